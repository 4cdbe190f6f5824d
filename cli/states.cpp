#include "states.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/model.hpp"

namespace corvane::cli {
namespace {

struct States {
  std::vector<double> t, x;  // x row-major in the model's component order
  std::vector<int> line;     // the file's line of each state
};

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, ',')) out.push_back(trim(f));
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// The states of the file; throws std::runtime_error naming the line.
States read_states(const std::string& path, const Model& m) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the states file");
  const std::vector<std::string>& names = m.components();
  const std::size_t n = names.size();
  States s;
  std::vector<std::size_t> column_of;  // column of each component
  std::size_t columns = 0;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    const std::string line = trim(text);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = fields(line);
    const std::string at = "line " + std::to_string(number) + ": ";
    if (columns == 0) {
      // The header: T and every component once, in any order.
      if (f.empty() || f[0] != "T")
        throw std::runtime_error(at + "the header must start with T, then the components");
      column_of.assign(n, 0);
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 1; k < f.size(); ++k)
          if (f[k] == names[i]) column_of[i] = k;
        if (column_of[i] == 0)
          throw std::runtime_error(at + "the header has no column for component '" + names[i] + "'");
      }
      if (f.size() != n + 1)
        throw std::runtime_error(at + "the header has " + std::to_string(f.size() - 1) +
                                 " component columns for " + std::to_string(n) + " components");
      columns = f.size();
      continue;
    }
    if (f.size() != columns)
      throw std::runtime_error(at + std::to_string(f.size()) + " values for " +
                               std::to_string(columns) + " columns");
    std::vector<double> v(columns);
    for (std::size_t k = 0; k < columns; ++k) {
      std::size_t used = 0;
      try {
        v[k] = std::stod(f[k], &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != f[k].size())
        throw std::runtime_error(at + "'" + f[k] + "' is not a number");
    }
    s.t.push_back(v[0]);
    for (std::size_t i = 0; i < n; ++i) s.x.push_back(v[column_of[i]]);
    s.line.push_back(number);
  }
  if (columns == 0) throw std::runtime_error("no header line (T,<component>,...)");
  return s;
}

// The shortest text that reads back as v.
std::string shortest(double v) {
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, v + 0.0);
  return std::string(b, r.ptr);
}

}  // namespace

int run_states(const std::string& case_file, const std::string& states_file, int threads,
               bool as_json, std::ostream& out, std::ostream& err) {
  std::optional<Model> m;
  try {
    m.emplace(Model::from_file(case_file));
  } catch (const std::exception& e) {
    err << "corvane: " << case_file << ": " << e.what() << '\n';
    return 2;
  }
  States s;
  try {
    s = read_states(states_file, *m);
  } catch (const std::exception& e) {
    err << "corvane: " << states_file << ": " << e.what() << '\n';
    return 2;
  }
  Request req;
  req.pairs = false;
  const Batch b = m->evaluate_many(s.t, s.x, req, threads);
  const std::vector<std::string>& names = m->components();
  const std::size_t n = names.size();
  const auto value = [](double v) { return std::isfinite(v) ? shortest(v) : std::string(); };
  if (as_json) {
    nlohmann::json states = nlohmann::json::array();
    for (std::size_t k = 0; k < b.count; ++k) {
      nlohmann::json row;
      row["T"] = s.t[k];
      row["x"] = std::vector<double>(s.x.begin() + static_cast<std::ptrdiff_t>(k * n),
                                     s.x.begin() + static_cast<std::ptrdiff_t>((k + 1) * n));
      const auto part = [&](const std::vector<double>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (std::size_t i = 0; i < n; ++i) {
          const double d = v[k * n + i];
          a.push_back(std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr));
        }
        return a;
      };
      row["ln_gamma"] = part(b.ln_gamma);
      row["dln_gamma_dT"] = part(b.dln_gamma_dT);
      row["status"] = b.status[k];
      if (b.status[k] != 0) row["error"] = b.error[k];
      states.push_back(row);
    }
    out << nlohmann::json({{"model", m->name()}, {"routine", m->routine()},
                           {"components", names}, {"states", states}})
               .dump(2)
        << '\n';
  } else {
    out << "T";
    for (const auto& c : names) out << ",x_" << c;
    for (const auto& c : names) out << ",ln_gamma_" << c;
    for (const auto& c : names) out << ",dln_gamma_dT_" << c;
    out << '\n';
    for (std::size_t k = 0; k < b.count; ++k) {
      out << shortest(s.t[k]);
      for (std::size_t i = 0; i < n; ++i) out << ',' << shortest(s.x[k * n + i]);
      for (std::size_t i = 0; i < n; ++i) out << ',' << value(b.ln_gamma[k * n + i]);
      for (std::size_t i = 0; i < n; ++i) out << ',' << value(b.dln_gamma_dT[k * n + i]);
      out << '\n';
    }
  }
  int status = 0;
  for (std::size_t k = 0; k < b.count; ++k) {
    if (b.status[k] == 0) continue;
    err << "corvane: " << states_file << ": line " << s.line[k] << ": " << b.error[k] << '\n';
    status = 3;
  }
  return status;
}

}  // namespace corvane::cli
