#include "unifac_table.hpp"

#include <cstdlib>
#include <sstream>
#include <string>

#include "case.hpp"
#include "names.hpp"

namespace corvane::model {
extern const char* const kUnifacOriginalTsv;  // generated from data/unifac/original.tsv
extern const char* const kUnifacDortmundTsv;  // data/unifac/dortmund.tsv
extern const char* const kUnifacPsrkTsv;      // data/unifac/psrk.tsv
extern const char* const kUnifacVtprTsv;      // data/unifac/vtpr.tsv
extern const char* const kUnifacLyngbyTsv;    // data/unifac/lyngby.tsv
}

namespace corvane::model::unifac_table {
namespace {

std::vector<std::string> fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  return f;
}

double real(const std::string& s, const std::string& where) {
  std::size_t used = 0;
  double v = 0.0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != s.size()) throw TableError(where + ": '" + s + "' is not a number");
  return v;
}

int integer(const std::string& s, const std::string& where) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != s.size() || v < 1) throw TableError(where + ": '" + s + "' is not a group number");
  return v;
}

}  // namespace

const Subgroup* Table::find(std::string_view name) const {
  const Subgroup* folded = nullptr;
  int n_folded = 0;
  for (const auto& s : subgroups) {
    if (s.name == name) return &s;
    if (names::iequal(s.name, name)) {
      folded = &s;
      ++n_folded;
    }
  }
  return n_folded == 1 ? folded : nullptr;
}

std::optional<int> Table::main_group(std::string_view name) const {
  std::optional<int> folded;
  int n_folded = 0;
  for (const auto& [n, mname] : main_groups) {
    if (mname == name) return n;
    if (names::iequal(mname, name)) {
      folded = n;
      ++n_folded;
    }
  }
  return n_folded == 1 ? folded : std::nullopt;
}

std::string Table::subgroup_hint(std::string_view name) const {
  std::vector<std::string> known;
  for (const auto& s : subgroups) known.push_back(s.name);
  return names::hint(name, known);
}

std::string Table::main_group_hint(std::string_view name) const {
  std::vector<std::string> known;
  for (const auto& [n, mname] : main_groups) known.push_back(mname);
  return names::hint(name, known);
}

const Subgroup* Table::by_number(int number) const {
  for (const auto& s : subgroups)
    if (s.number == number) return &s;
  return nullptr;
}

std::optional<std::array<double, 3>> Table::interaction_abc(int n, int m) const {
  if (n == m) return std::array<double, 3>{0.0, 0.0, 0.0};
  const auto it = a.find({n, m});
  if (it == a.end()) return std::nullopt;
  const auto bi = b.find({n, m});
  const auto ci = c.find({n, m});
  return std::array<double, 3>{it->second, bi != b.end() ? bi->second : 0.0,
                               ci != c.end() ? ci->second : 0.0};
}

std::optional<double> Table::interaction(int n, int m) const {
  if (n == m) return 0.0;
  const auto it = a.find({n, m});
  if (it == a.end()) return std::nullopt;
  return it->second;
}

Table parse(std::string_view text, const std::string& origin) {
  Table t;
  t.origin = origin;
  std::istringstream in{std::string(text)};
  std::string section;
  int lineno = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineno;
    const std::string where = origin + ":" + std::to_string(lineno);
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto f = fields(line);
    if (f.empty()) continue;
    if (f[0].front() == '[') {
      section = f[0];
      if (section != "[maingroups]" && section != "[subgroups]" && section != "[interactions]" &&
          section != "[interactions_abc]")
        throw TableError(where + ": unknown section " + section);
      continue;
    }
    if (section == "[maingroups]") {
      if (f.size() != 2) throw TableError(where + ": expected 'number name'");
      t.main_groups[integer(f[0], where)] = f[1];
    } else if (section == "[subgroups]") {
      if (f.size() != 5) throw TableError(where + ": expected 'name number main R Q'");
      Subgroup s{f[0], integer(f[1], where), integer(f[2], where), real(f[3], where),
                 real(f[4], where)};
      if (!t.main_groups.count(s.main_group))
        throw TableError(where + ": main group " + f[2] + " is not listed");
      if (t.find(s.name) || t.by_number(s.number))
        throw TableError(where + ": subgroup " + s.name + " listed twice");
      t.subgroups.push_back(s);
    } else if (section == "[interactions]") {
      if (f.size() != 4) throw TableError(where + ": expected 'n m a(n,m) a(m,n)'");
      const int n = integer(f[0], where), m = integer(f[1], where);
      if (!t.main_groups.count(n) || !t.main_groups.count(m) || n == m)
        throw TableError(where + ": pair of unknown or equal main groups");
      t.a[{n, m}] = real(f[2], where);
      t.a[{m, n}] = real(f[3], where);
    } else if (section == "[interactions_abc]") {
      if (f.size() != 8)
        throw TableError(where + ": expected 'n m a_nm b_nm c_nm a_mn b_mn c_mn'");
      const int n = integer(f[0], where), m = integer(f[1], where);
      if (!t.main_groups.count(n) || !t.main_groups.count(m) || n == m)
        throw TableError(where + ": pair of unknown or equal main groups");
      t.a[{n, m}] = real(f[2], where);
      t.b[{n, m}] = real(f[3], where);
      t.c[{n, m}] = real(f[4], where);
      t.a[{m, n}] = real(f[5], where);
      t.b[{m, n}] = real(f[6], where);
      t.c[{m, n}] = real(f[7], where);
    } else {
      throw TableError(where + ": data before the first section");
    }
  }
  if (t.subgroups.empty()) throw TableError(origin + ": no subgroups");
  return t;
}

namespace {

// The text of the table file an environment variable names, through the case reader's guard
// (a regular file of bounded size only: a FIFO or a device would block or never end).
std::string table_file_text(const char* env, const char* path) {
  try {
    return read_file_text(path);
  } catch (const CaseError& e) {
    throw TableError(std::string(env) + " file " + path + ": " + e.what());
  }
}

}  // namespace

const Table& bundled() {
  static const Table t = [] {
    if (const char* path = std::getenv("CORVANE_UNIFAC_DATA"); path != nullptr && *path)
      return parse(table_file_text("CORVANE_UNIFAC_DATA", path), path);
    return parse(kUnifacOriginalTsv, "bundled data/unifac/original.tsv");
  }();
  return t;
}

const Table& bundled(Variant v) {
  struct Source {
    const char* env;
    const char* text;
    const char* origin;
  };
  auto load = [](const Source& s) {
    if (const char* path = std::getenv(s.env); path != nullptr && *path)
      return parse(table_file_text(s.env, path), path);
    return parse(s.text, s.origin);
  };
  switch (v) {
    case Variant::dortmund: {
      static const Table t = load({"CORVANE_UNIFAC_DORTMUND_DATA", kUnifacDortmundTsv,
                                   "bundled data/unifac/dortmund.tsv"});
      return t;
    }
    case Variant::psrk: {
      static const Table t =
          load({"CORVANE_UNIFAC_PSRK_DATA", kUnifacPsrkTsv, "bundled data/unifac/psrk.tsv"});
      return t;
    }
    case Variant::vtpr: {
      static const Table t =
          load({"CORVANE_UNIFAC_VTPR_DATA", kUnifacVtprTsv, "bundled data/unifac/vtpr.tsv"});
      return t;
    }
    case Variant::lyngby:
      break;
  }
  static const Table t =
      load({"CORVANE_UNIFAC_LYNGBY_DATA", kUnifacLyngbyTsv, "bundled data/unifac/lyngby.tsv"});
  return t;
}

}  // namespace corvane::model::unifac_table
