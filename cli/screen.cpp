#include "screen.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "case.hpp"
#include "corvane/model.h"
#include "corvane/model.hpp"

namespace corvane::cli {
namespace {

using model::CaseError;

const std::set<std::string> kScreenKeys = {"components", "T", "compute", "x", "derivative"};

std::string g10(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The restriction of one parameter's value to a system (see screen.hpp).
nlohmann::json restrict_value(const nlohmann::json& v, const std::set<std::string>& pool,
                              const std::set<std::string>& inside) {
  if (v.is_object() && !v.empty() &&
      std::all_of(v.items().begin(), v.items().end(),
                  [&](const auto& kv) { return pool.count(kv.key()) != 0; })) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& kv : v.items())
      if (inside.count(kv.key()) != 0) out[kv.key()] = kv.value();
    return out;
  }
  if (v.is_array() && !v.empty() &&
      std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) {
        return e.is_object() && e.contains("pair");
      })) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : v) {
      const nlohmann::json& p = e["pair"];
      bool in = p.is_array();
      if (in)
        for (const auto& c : p) in = in && c.is_string() && inside.count(c.get<std::string>()) != 0;
      if (in) out.push_back(e);
    }
    return out;
  }
  return v;
}

int status_of(const corvane::ModelError& e) {
  switch (e.kind()) {
    case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
    case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
    default: return CORVANE_MODEL_BAD_INPUT;
  }
}

std::string join(const std::vector<std::string>& system) {
  std::string s;
  for (const auto& c : system) s += (s.empty() ? "" : " + ") + c;
  return s;
}

}  // namespace

nlohmann::json ScreenCase::description(std::size_t s) const {
  const std::set<std::string> inside(systems[s].begin(), systems[s].end());
  nlohmann::json d = model;
  d["components"] = systems[s];
  for (const char* group : {"parameters", "options"}) {
    if (!d.contains(group) || !d[group].is_object()) continue;
    for (auto& kv : d[group].items()) kv.value() = restrict_value(kv.value(), pool, inside);
  }
  return d;
}

std::string ScreenCase::describe(std::size_t row) const {
  const std::size_t s = row / per_system(), r = row % per_system();
  const double t = T[r / x.size()];
  const std::vector<double>& xs = x[r % x.size()];
  if (!ln_gamma)
    return "row " + std::to_string(row) + " (solute " + systems[s][0] + ", solvent " +
           systems[s][1] + ", T = " + g10(t) + " K)";
  std::string xt;
  for (const double v : xs) xt += (xt.empty() ? "" : ", ") + g10(v);
  return "row " + std::to_string(row) + " (" + join(systems[s]) + ", T = " + g10(t) +
         " K, x = [" + xt + "])";
}

ScreenCase load_screen_case(const std::string& path) {
  ScreenCase c;
  c.file = path;
  nlohmann::json j = model::read_json_file(path);
  if (!j.is_object()) throw CaseError("the screening case must be a JSON object");
  if (!j.contains("screen") || !j["screen"].is_object())
    throw CaseError("the screening case needs a \"screen\" object", "screen");
  const nlohmann::json s = j["screen"];
  for (const auto& kv : s.items())
    if (kScreenKeys.count(kv.key()) == 0)
      throw CaseError("unknown key \"" + kv.key() + "\" in \"screen\"", kv.key());
  for (const char* k : {"screen", "T", "x", "compute"}) j.erase(k);
  c.model = j;

  const char* const bad_lists =
      "\"components\" must be a non-empty list of non-empty lists of component names";
  const nlohmann::json lists = s.value("components", nlohmann::json());
  if (!lists.is_array() || lists.empty()) throw CaseError(bad_lists, "components");
  for (const auto& l : lists) {
    if (!l.is_array() || l.empty()) throw CaseError(bad_lists, "components");
    std::vector<std::string> names;
    for (const auto& name : l) {
      if (!name.is_string()) throw CaseError(bad_lists, "components");
      names.push_back(name.get<std::string>());
      c.pool.insert(names.back());
    }
    c.lists.push_back(std::move(names));
  }
  const std::string compute = s.contains("compute") && !s["compute"].is_null()
                                  ? (s["compute"].is_string() ? s["compute"].get<std::string>() : s["compute"].dump())
                                  : "infinite_dilution";
  if (compute != "infinite_dilution" && compute != "ln_gamma")
    throw CaseError("\"compute\" must be \"infinite_dilution\" or \"ln_gamma\", got '" + compute + "'",
                    "compute");
  c.ln_gamma = compute == "ln_gamma";
  if (s.contains("derivative") && !s["derivative"].is_null()) {
    if (!s["derivative"].is_boolean()) throw CaseError("\"derivative\" must be true or false", "derivative");
    c.derivative = s["derivative"].get<bool>();
  }
  const char* const bad_t = "\"T\" must be a non-empty list of positive, finite temperatures in K";
  nlohmann::json ts = s.value("T", nlohmann::json());
  if (ts.is_number()) ts = nlohmann::json::array({ts});
  if (!ts.is_array() || ts.empty()) throw CaseError(bad_t, "T");
  for (const auto& t : ts) {
    if (!t.is_number()) throw CaseError(bad_t, "T");
    const double v = t.get<double>();
    if (!(std::isfinite(v) && v > 0.0)) throw CaseError(bad_t, "T");
    c.T.push_back(v);
  }
  const std::size_t k = c.lists.size();
  if (!c.ln_gamma) {
    if (k != 2)
      throw CaseError("\"infinite_dilution\" screens two lists (solutes, solvents), got " +
                      std::to_string(k), "components");
    if (s.contains("x") && !s["x"].is_null())
      throw CaseError("\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0", "x");
    c.x = {{0.0, 1.0}};
  } else {
    const std::string bad_x =
        "\"x\" must be a list of compositions of " + std::to_string(k) + " mole fractions each";
    nlohmann::json xs = s.value("x", nlohmann::json());
    if (xs.is_array() && !xs.empty() && xs[0].is_number()) xs = nlohmann::json::array({xs});
    if (!xs.is_array() || xs.empty()) throw CaseError(bad_x, "x");
    for (const auto& row : xs) {
      if (!row.is_array() || row.size() != k) throw CaseError(bad_x, "x");
      std::vector<double> v;
      for (const auto& e : row) {
        if (!e.is_number()) throw CaseError(bad_x, "x");
        v.push_back(e.get<double>());
      }
      c.x.push_back(std::move(v));
    }
  }
  // The product of the lists, the first varying slowest; a choice naming a component twice
  // is left out.
  std::vector<std::size_t> at(k, 0);
  for (;;) {
    std::vector<std::string> sys;
    for (std::size_t i = 0; i < k; ++i) sys.push_back(c.lists[i][at[i]]);
    const std::set<std::string> distinct(sys.begin(), sys.end());
    if (distinct.size() == sys.size()) c.systems.push_back(std::move(sys));
    std::size_t i = k;
    while (i > 0 && ++at[i - 1] == c.lists[i - 1].size()) at[--i] = 0;
    if (i == 0) break;
  }
  if (c.systems.empty()) throw CaseError("no system: every choice names a component twice", "components");
  return c;
}

ScreenOutput run_screen(const ScreenCase& c, unsigned threads) {
  ScreenOutput r;
  r.input = &c;
  const std::size_t k = c.lists.size();
  r.width = c.ln_gamma ? k : 1;
  if (!c.ln_gamma) {
    r.columns = {"solute", "solvent", "T", "ln_gamma_inf"};
    if (c.derivative) r.columns.push_back("dln_gamma_inf_dT");
  } else {
    for (std::size_t i = 1; i <= k; ++i) r.columns.push_back("component_" + std::to_string(i));
    r.columns.push_back("T");
    for (const char* name : {"x_", "ln_gamma_", "dln_gamma_dT_"}) {
      if (std::string(name) == "dln_gamma_dT_" && !c.derivative) continue;
      for (std::size_t i = 1; i <= k; ++i) r.columns.push_back(name + std::to_string(i));
    }
  }
  r.columns.push_back("status");

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t rows = c.rows();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r.values.assign(rows * r.width * (c.derivative ? 2 : 1), nan);
  r.status.assign(rows, 0);
  std::vector<std::string> reasons(rows);

  // Each system's model once, then the rows in chunks, each thread taking the next chunk.
  std::vector<std::optional<corvane::Model>> models(c.systems.size());
  std::vector<std::string> build_errors(c.systems.size());
  const auto pool = [&](std::size_t count, const auto& work) {
    std::atomic<std::size_t> next{0};
    const auto loop = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> team;
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    for (unsigned t = 1; t < n; ++t) team.emplace_back(loop);
    loop();
    for (auto& t : team) t.join();
  };
  pool(c.systems.size(), [&](std::size_t s) {
    try {
      models[s].emplace(corvane::Model::from_json(c.description(s).dump(), "system " + join(c.systems[s])));
    } catch (const std::exception& e) {
      build_errors[s] = e.what();
    }
  });
  for (std::size_t s = 0; s < c.systems.size(); ++s)
    if (!build_errors[s].empty())
      throw CaseError(build_errors[s].rfind("system " + join(c.systems[s]) + ": ", 0) == 0
                          ? build_errors[s]
                          : "system " + join(c.systems[s]) + ": " + build_errors[s]);

  constexpr std::size_t kChunk = 64;
  const std::size_t chunks = (rows + kChunk - 1) / kChunk;
  corvane::Request req;
  req.gamma = true;
  req.derivative = c.derivative;
  req.pairs = false;
  const std::size_t deriv_at = rows * r.width;
  pool(chunks, [&](std::size_t chunk) {
    corvane::Result res;
    for (std::size_t row = chunk * kChunk; row < std::min(rows, (chunk + 1) * kChunk); ++row) {
      const std::size_t s = row / c.per_system(), rest = row % c.per_system();
      const double t = c.T[rest / c.x.size()];
      const std::vector<double>& x = c.x[rest % c.x.size()];
      try {
        models[s]->evaluate(t, x, res, req);
        for (std::size_t i = 0; i < r.width; ++i) {
          r.values[row * r.width + i] = res.ln_gamma[i];
          if (c.derivative && res.has_derivative)
            r.values[deriv_at + row * r.width + i] = res.dln_gamma_dT[i];
        }
      } catch (const corvane::ModelError& e) {
        r.status[row] = status_of(e);
        reasons[row] = e.what();
      } catch (const std::exception& e) {
        r.status[row] = CORVANE_MODEL_BAD_INPUT;
        reasons[row] = e.what();
      }
    }
  });
  for (std::size_t row = 0; row < rows; ++row)
    if (r.status[row] != 0) r.problems.push_back(c.describe(row) + ": " + reasons[row]);
  return r;
}

namespace {

// The cells of one row, as JSON values (strings, numbers, null for a value that is not finite).
nlohmann::json row_cells(const ScreenOutput& r, std::size_t row) {
  const ScreenCase& c = *r.input;
  const std::size_t s = row / c.per_system(), rest = row % c.per_system();
  const auto num = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); };
  const std::size_t deriv_at = c.rows() * r.width;
  nlohmann::json cells = nlohmann::json::array();
  for (const auto& name : c.systems[s]) cells.push_back(name);
  cells.push_back(c.T[rest / c.x.size()]);
  if (c.ln_gamma)
    for (const double v : c.x[rest % c.x.size()]) cells.push_back(v);
  for (std::size_t i = 0; i < r.width; ++i) cells.push_back(num(r.values[row * r.width + i]));
  if (c.derivative)
    for (std::size_t i = 0; i < r.width; ++i) cells.push_back(num(r.values[deriv_at + row * r.width + i]));
  cells.push_back(r.status[row]);
  return cells;
}

std::string csv_cell(const nlohmann::json& v) {
  if (v.is_null()) return "nan";
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string q = "\"";
    for (const char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
  }
  if (v.is_number_float()) {  // the shortest text that reads back as the same double
    char b[32];
    const auto res = std::to_chars(b, b + sizeof b, v.get<double>());
    return std::string(b, res.ptr);
  }
  return v.dump();
}

}  // namespace

void print_screen_csv(std::ostream& out, const ScreenOutput& r) {
  for (std::size_t i = 0; i < r.columns.size(); ++i) out << (i ? "," : "") << r.columns[i];
  out << '\n';
  for (std::size_t row = 0; row < r.input->rows(); ++row) {
    const nlohmann::json cells = row_cells(r, row);
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csv_cell(cells[i]);
    out << '\n';
  }
}

void print_screen_table(std::ostream& out, const ScreenOutput& r) {
  const ScreenCase& c = *r.input;
  std::vector<std::size_t> w(r.columns.size());
  std::vector<std::vector<std::string>> text;
  // T and the mole fractions as given; the values in scientific notation.
  const std::size_t names = c.ln_gamma ? c.lists.size() : 2;
  const std::size_t plain = names + 1 + (c.ln_gamma ? c.lists.size() : 0);
  for (std::size_t row = 0; row < c.rows(); ++row) {
    const nlohmann::json cells = row_cells(r, row);
    std::vector<std::string> line;
    for (const auto& v : cells) {
      std::ostringstream o;
      if (line.size() >= names && line.size() < plain)
        o << g10(v.get<double>());
      else if (v.is_null())
        o << "nan";
      else if (v.is_string())
        o << v.get<std::string>();
      else if (v.is_number_integer())
        o << v.get<int64_t>();
      else
        o << std::scientific << std::setprecision(8) << v.get<double>() + 0.0;
      line.push_back(o.str());
    }
    text.push_back(std::move(line));
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    w[i] = r.columns[i].size();
    for (const auto& line : text) w[i] = std::max(w[i], line[i].size());
  }
  out << "screen of " << c.model.value("model", std::string()) << ": " << c.systems.size()
      << " systems x " << c.T.size() << " T" << (c.ln_gamma ? " x " + std::to_string(c.x.size()) + " x" : std::string())
      << " = " << c.rows() << " rows (" << (c.ln_gamma ? "ln gamma" : "ln gamma at infinite dilution")
      << ")\n\n";
  const auto print = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out << (i ? "  " : "");
      if (i < names)
        out << std::left << std::setw(static_cast<int>(w[i])) << cells[i] << std::right;
      else
        out << std::setw(static_cast<int>(w[i])) << cells[i];
    }
    out << '\n';
  };
  print(r.columns);
  for (const auto& line : text) print(line);
}

nlohmann::json screen_json(const ScreenOutput& r) {
  const ScreenCase& c = *r.input;
  nlohmann::json j;
  j["model"] = c.model.value("model", std::string());
  j["compute"] = c.ln_gamma ? "ln_gamma" : "infinite_dilution";
  j["columns"] = r.columns;
  j["rows"] = nlohmann::json::array();
  for (std::size_t row = 0; row < c.rows(); ++row) j["rows"].push_back(row_cells(r, row));
  j["problems"] = r.problems;
  return j;
}

}  // namespace corvane::cli
