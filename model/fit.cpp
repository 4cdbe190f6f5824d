// Regression of activity-model parameters to measured binary data (corvane/fit.hpp): the fit
// case reader, the weighted residuals with their Jacobian, Levenberg-Marquardt from several
// starts, the statistics of the best minimum and the fitted case files.
#include "corvane/fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "case.hpp"
#include "corvane/lle.hpp"
#include "fit_detail.hpp"

namespace corvane {
namespace {

using json = nlohmann::json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The residual of a quantity whose calculation failed: far above any sensible fit, so that
// the minimiser turns back from the step that led there.
constexpr double kFailed = 1e3;

[[noreturn]] void bad(const std::string& what, const std::string& key) { throw ModelError(what, key); }

double num(const json& v, const std::string& what) {
  try {
    return model::number(v, what);
  } catch (const model::CaseError& e) {
    bad(e.what(), what);
  }
}

int integer_in(const json& v, const std::string& what, int lo, int hi) {
  int64_t k = 0;
  try {
    k = model::integer(v, what);
  } catch (const model::CaseError& e) {
    bad(e.what(), what);
  }
  if (k < lo || k > hi)
    bad(what + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi), what);
  return static_cast<int>(k);
}

std::string str(const json& v, const std::string& what) {
  if (!v.is_string()) bad(what + " must be a string, got " + model::excerpt(v), what);
  return v.get<std::string>();
}

std::string shown(double v) {
  std::ostringstream o;
  o.precision(6);
  o << v;
  return o.str();
}

double temperature_in(double v, bool celsius) { return celsius ? v + 273.15 : v; }

double he_factor(const std::string& unit, const std::string& what) {
  if (unit == "J/mol") return 1.0;
  if (unit == "kJ/mol") return 1000.0;
  if (unit == "cal/mol") return 4.184;
  bad(what + " must be \"J/mol\", \"kJ/mol\" or \"cal/mol\", got \"" + unit + "\"", what);
}

FitDataSet::Kind kind_of(const std::string& s, const std::string& what) {
  if (s == "Txy") return FitDataSet::Kind::txy;
  if (s == "Pxy") return FitDataSet::Kind::pxy;
  if (s == "gamma") return FitDataSet::Kind::gamma;
  if (s == "HE") return FitDataSet::Kind::excess_enthalpy;
  if (s == "LLE") return FitDataSet::Kind::tie_lines;
  bad(what + " must be \"Txy\", \"Pxy\", \"gamma\", \"HE\" or \"LLE\", got \"" + s + "\"", what);
}

// The rows of a CSV or TSV data file: '#' starts a comment line, fields are separated by
// tabs (when a line has one) or commas, an empty field or null, NA or nan is a value not
// measured. The first row is the header of column names when `header` (else a first row
// that is not numbers is skipped). Each row's line number goes into `lines`.
json read_table(const std::filesystem::path& file, bool header, std::vector<std::string>& names,
                std::vector<std::size_t>& lines, const std::string& what) {
  std::string text;
  try {
    text = model::read_file_text(file.string());
  } catch (const model::CaseError& e) {
    bad(what + ": " + e.what(), what);
  }
  json rows = json::array();
  std::istringstream in(text);
  std::string line;
  bool first = true;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const char sep = line.find('\t') != std::string::npos ? '\t' : ',';
    std::vector<std::string> fields;
    std::string f;
    std::istringstream ls(line);
    while (std::getline(ls, f, sep)) {
      const auto a = f.find_first_not_of(" \t"), b = f.find_last_not_of(" \t");
      fields.push_back(a == std::string::npos ? std::string() : f.substr(a, b - a + 1));
    }
    if (!line.empty() && line.back() == sep) fields.emplace_back();
    json row = json::array();
    bool numeric = true;
    for (const auto& v : fields) {
      if (v.empty() || v == "null" || v == "NA" || v == "nan") {
        row.push_back(nullptr);
        continue;
      }
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      if (end != v.c_str() + v.size() || !std::isfinite(d)) {
        numeric = false;
        break;
      }
      row.push_back(d);
    }
    if (first) {
      first = false;
      if (header) {
        names = fields;
        continue;
      }
      if (!numeric) continue;
    }
    if (!numeric)
      bad(what + " line " + std::to_string(number) + ": a value is not a number", what);
    rows.push_back(row);
    lines.push_back(number);
  }
  return rows;
}

// Reads one data set; a data file is looked for in `folder`.
FitDataSet read_set(const json& given, std::size_t index, const std::filesystem::path& folder) {
  const std::string where = "data[" + std::to_string(index) + "]";
  if (!given.is_object()) bad(where + " must be an object", where);
  static const std::set<std::string> known = {"type", "name", "source", "columns", "points",
                                              "file", "T", "P", "T_unit", "P_unit", "HE_unit",
                                              "sigma", "description"};
  for (const auto& [k, v] : given.items())
    if (!known.count(k)) bad(where + ": unknown key '" + k + "'", where + "." + k);
  // The points of a data file become the set's "points" (and its header the "columns").
  json j = given;
  std::vector<std::size_t> file_lines;
  std::string file_name;
  if (j.contains("file")) {
    if (j.contains("points")) bad(where + ": give \"points\" or \"file\", not both", where + ".file");
    file_name = str(j.at("file"), where + ".file");
    std::filesystem::path f(file_name);
    if (f.is_relative()) f = folder / f;
    std::vector<std::string> names;
    j["points"] = read_table(f, !j.contains("columns"), names, file_lines, where + ".file " + file_name);
    if (!j.contains("columns")) j["columns"] = names;
  }
  FitDataSet s;
  if (!j.contains("type")) bad(where + ": missing \"type\"", where + ".type");
  s.kind = kind_of(str(j.at("type"), where + ".type"), where + ".type");
  s.name = j.contains("name") ? str(j.at("name"), where + ".name") : "set " + std::to_string(index + 1);
  if (!j.contains("source") || !j.at("source").is_string() || j.at("source").get<std::string>().empty())
    bad(where + ": missing \"source\" (the publication the data come from)", where + ".source");
  s.source = j.at("source").get<std::string>();
  bool celsius = false;
  if (j.contains("T_unit")) {
    const std::string u = str(j.at("T_unit"), where + ".T_unit");
    if (u != "K" && u != "C") bad(where + ".T_unit must be \"K\" or \"C\"", where + ".T_unit");
    celsius = u == "C";
  }
  if (j.contains("P_unit")) {
    s.pressure_unit = str(j.at("P_unit"), where + ".P_unit");
    const PressureUnit* u = find_pressure_unit(s.pressure_unit);
    if (u == nullptr)
      bad(where + ".P_unit: unknown pressure unit \"" + s.pressure_unit +
              "\" (Pa, kPa, MPa, bar, atm, mmHg, Torr, psi)",
          where + ".P_unit");
    s.pressure_factor = u->pascal;
  }
  double he_unit = 1.0;
  if (j.contains("HE_unit")) he_unit = he_factor(str(j.at("HE_unit"), where + ".HE_unit"), where + ".HE_unit");

  const bool needs_p_unit = s.kind == FitDataSet::Kind::txy || s.kind == FitDataSet::Kind::pxy;
  if (needs_p_unit && !j.contains("P_unit"))
    bad(where + ": missing \"P_unit\" (the unit of the pressures)", where + ".P_unit");
  if (s.kind == FitDataSet::Kind::txy) {
    if (!j.contains("P")) bad(where + ": a Txy set needs \"P\"", where + ".P");
    s.fixed = num(j.at("P"), where + ".P") * s.pressure_factor;
    if (!(s.fixed > 0)) bad(where + ".P must be above 0", where + ".P");
  } else if (j.contains("P")) {
    bad(where + ": \"P\" belongs to a Txy set", where + ".P");
  }
  if (s.kind == FitDataSet::Kind::pxy) {
    if (!j.contains("T")) bad(where + ": a Pxy set needs \"T\"", where + ".T");
    s.fixed = temperature_in(num(j.at("T"), where + ".T"), celsius);
    if (!(s.fixed > 0)) bad(where + ".T must be above 0 K", where + ".T");
  } else if (j.contains("T")) {
    bad(where + ": \"T\" belongs to a Pxy set (give T per point in \"columns\")", where + ".T");
  }

  if (j.contains("sigma")) {
    const json& sg = j.at("sigma");
    if (!sg.is_object()) bad(where + ".sigma must be an object", where + ".sigma");
    for (const auto& [k, v] : sg.items()) {
      const std::string w = where + ".sigma." + k;
      const double d = num(v, w);
      if (!(d > 0)) bad(w + " must be above 0", w);
      if (k == "T") s.sigma_T = d;
      else if (k == "P") s.sigma_P = d * s.pressure_factor;
      else if (k == "P_relative") s.sigma_P_relative = d;
      else if (k == "y") s.sigma_y = d;
      else if (k == "x") s.sigma_x = d;
      else if (k == "ln_gamma") s.sigma_ln_gamma = d;
      else if (k == "HE") s.sigma_he = d * he_unit;
      else bad(where + ".sigma: unknown key '" + k + "' (T, P, P_relative, y, x, ln_gamma, HE)", w);
    }
  }

  // Columns: which ones each kind needs and which it may have.
  static const std::set<std::string> all = {"T", "P", "x1", "y1", "gamma1", "gamma2", "ln_gamma1",
                                            "ln_gamma2", "HE", "x1_I", "x1_II"};
  if (!j.contains("columns") || !j.at("columns").is_array())
    bad(where + ": missing \"columns\" (a list of column names)", where + ".columns");
  std::vector<std::string> cols;
  for (const auto& c : j.at("columns")) {
    const std::string name = str(c, where + ".columns");
    if (!all.count(name)) bad(where + ".columns: unknown column \"" + name + "\"", where + ".columns");
    if (std::find(cols.begin(), cols.end(), name) != cols.end())
      bad(where + ".columns: \"" + name + "\" given twice", where + ".columns");
    cols.push_back(name);
  }
  auto has = [&](const char* c) { return std::find(cols.begin(), cols.end(), c) != cols.end(); };
  auto require = [&](const char* c) {
    if (!has(c))
      bad(where + ": a " + kind_name(s.kind) + " set needs the column \"" + c + "\"", where + ".columns");
  };
  auto refuse = [&](const char* c) {
    if (has(c))
      bad(where + ": the column \"" + std::string(c) + "\" does not belong to a " + kind_name(s.kind) + " set",
          where + ".columns");
  };
  switch (s.kind) {
    case FitDataSet::Kind::txy:
      // T-x-y, T-x, or x-y (isobaric, no temperatures).
      require("x1");
      if (!has("T") && !has("y1")) require("T");
      for (const char* c : {"P", "gamma1", "gamma2", "ln_gamma1", "ln_gamma2", "HE", "x1_I", "x1_II"}) refuse(c);
      break;
    case FitDataSet::Kind::pxy:
      require("x1");
      if (!has("P") && !has("y1")) require("P");
      for (const char* c : {"T", "gamma1", "gamma2", "ln_gamma1", "ln_gamma2", "HE", "x1_I", "x1_II"}) refuse(c);
      break;
    case FitDataSet::Kind::gamma:
      require("T"), require("x1");
      for (const char* c : {"P", "y1", "HE", "x1_I", "x1_II"}) refuse(c);
      if ((has("gamma1") && has("ln_gamma1")) || (has("gamma2") && has("ln_gamma2")))
        bad(where + ": give gamma or ln_gamma of a component, not both", where + ".columns");
      if (!has("gamma1") && !has("ln_gamma1") && !has("gamma2") && !has("ln_gamma2"))
        bad(where + ": a gamma set needs gamma1, gamma2, ln_gamma1 or ln_gamma2", where + ".columns");
      break;
    case FitDataSet::Kind::excess_enthalpy:
      require("T"), require("x1"), require("HE");
      for (const char* c : {"P", "y1", "gamma1", "gamma2", "ln_gamma1", "ln_gamma2", "x1_I", "x1_II"}) refuse(c);
      break;
    case FitDataSet::Kind::tie_lines:
      require("T"), require("x1_I"), require("x1_II");
      for (const char* c : {"P", "x1", "y1", "gamma1", "gamma2", "ln_gamma1", "ln_gamma2", "HE"}) refuse(c);
      break;
  }
  if (!j.contains("points") || !j.at("points").is_array() || j.at("points").empty())
    bad(where + (file_lines.empty() && !given.contains("file") ? ": missing \"points\" (a non-empty list of rows)"
                                                              : ".file " + file_name + ": no rows of data"),
        where + (given.contains("file") ? ".file" : ".points"));
  std::size_t row = 0;
  for (const auto& r : j.at("points")) {
    const std::string w = file_lines.empty() ? where + ".points[" + std::to_string(row) + "]"
                                             : where + ".file " + file_name + " line " + std::to_string(file_lines[row]);
    ++row;
    if (!r.is_array() || r.size() != cols.size())
      bad(w + " must be a list of " + std::to_string(cols.size()) + " values (one per column)", w);
    FitPoint p;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const std::string& name = cols[c];
      if (r[c].is_null()) {
        // Values a point may lack: the vapour, one of the activity coefficients, and the T
        // of a Txy or the P of a Pxy point (an x-y point).
        if (name == "y1" || name.rfind("gamma", 0) == 0 || name.rfind("ln_gamma", 0) == 0 ||
            (name == "T" && s.kind == FitDataSet::Kind::txy) || (name == "P" && s.kind == FitDataSet::Kind::pxy))
          continue;
        bad(w + ": " + name + " may not be null", w);
      }
      const double v = num(r[c], w + "." + name);
      if (name == "T") p.T = temperature_in(v, celsius);
      else if (name == "P") p.P = v * s.pressure_factor;
      else if (name == "x1") p.x1 = v;
      else if (name == "y1") p.y1 = v;
      else if (name == "gamma1" || name == "gamma2") {
        if (!(v > 0)) bad(w + ": " + name + " must be above 0", w);
        p.ln_gamma[name == "gamma1" ? 0 : 1] = std::log(v);
      } else if (name == "ln_gamma1") p.ln_gamma[0] = v;
      else if (name == "ln_gamma2") p.ln_gamma[1] = v;
      else if (name == "HE") p.he = v * he_unit;
      else if (name == "x1_I") p.x1_a = v;
      else if (name == "x1_II") p.x1_b = v;
    }
    if (s.kind == FitDataSet::Kind::txy) p.P = s.fixed;
    if (s.kind == FitDataSet::Kind::pxy) p.T = s.fixed;
    for (const double f : {p.x1, p.y1, p.x1_a, p.x1_b})
      if (!std::isnan(f) && !(f >= 0 && f <= 1)) bad(w + ": mole fractions must lie in 0..1", w);
    if ((s.kind == FitDataSet::Kind::txy || s.kind == FitDataSet::Kind::pxy) && !(p.x1 > 0 && p.x1 < 1))
      bad(w + ": x1 of a " + std::string(kind_name(s.kind)) + " point must lie strictly between 0 and 1 (pure components carry no information on the mixture)", w);
    if (s.kind == FitDataSet::Kind::txy && std::isnan(p.T) && std::isnan(p.y1))
      bad(w + ": a Txy point needs T or y1", w);
    if (s.kind == FitDataSet::Kind::pxy && std::isnan(p.P) && std::isnan(p.y1))
      bad(w + ": a Pxy point needs P or y1", w);
    if (!(p.T > 0) && !(s.kind == FitDataSet::Kind::txy && std::isnan(p.T))) bad(w + ": T must be above 0 K", w);
    if (s.kind == FitDataSet::Kind::pxy && !(p.P > 0) && !std::isnan(p.P)) bad(w + ": P must be above 0", w);
    if (s.kind == FitDataSet::Kind::tie_lines && p.x1_a == p.x1_b)
      bad(w + ": the two liquids of a tie line must differ", w);
    s.points.push_back(p);
  }
  return s;
}

// Reads one adjustable parameter.
FitParameter read_parameter(const json& j, std::size_t index, const json& parameters,
                            const std::vector<std::string>& components) {
  const std::string where = "fit.parameters[" + std::to_string(index) + "]";
  if (!j.is_object()) bad(where + " must be an object", where);
  static const std::set<std::string> known = {"name", "pair", "pairs", "component", "components",
                                              "element", "start", "bounds", "label"};
  for (const auto& [k, v] : j.items())
    if (!known.count(k)) bad(where + ": unknown key '" + k + "'", where + "." + k);
  FitParameter p;
  if (!j.contains("name")) bad(where + ": missing \"name\" (a parameter of the model)", where + ".name");
  p.name = str(j.at("name"), where + ".name");
  auto component = [&](const json& v, const std::string& w) {
    const std::string c = str(v, w);
    if (std::find(components.begin(), components.end(), c) == components.end())
      bad(w + ": unknown component \"" + c + "\"", w);
    return c;
  };
  auto pair = [&](const json& v, const std::string& w) {
    if (!v.is_array() || v.size() != 2) bad(w + " must be a pair of component names", w);
    std::vector<std::string> t = {component(v[0], w), component(v[1], w)};
    if (t[0] == t[1]) bad(w + ": a component paired with itself", w);
    return t;
  };
  int forms = 0;
  if (j.contains("pair")) ++forms, p.targets.push_back(pair(j.at("pair"), where + ".pair"));
  if (j.contains("pairs")) {
    ++forms;
    if (!j.at("pairs").is_array() || j.at("pairs").empty()) bad(where + ".pairs must be a list of pairs", where + ".pairs");
    for (const auto& v : j.at("pairs")) p.targets.push_back(pair(v, where + ".pairs"));
  }
  if (j.contains("component")) ++forms, p.targets.push_back({component(j.at("component"), where + ".component")});
  if (j.contains("components")) {
    ++forms;
    if (!j.at("components").is_array() || j.at("components").empty())
      bad(where + ".components must be a list of names", where + ".components");
    for (const auto& v : j.at("components")) p.targets.push_back({component(v, where + ".components")});
  }
  if (forms > 1) bad(where + ": give one of pair, pairs, component, components", where);
  if (forms == 0) p.targets.push_back({});
  p.element = j.contains("element") ? integer_in(j.at("element"), where + ".element", 1, 64) : 1;
  if (j.contains("bounds")) {
    const json& b = j.at("bounds");
    if (!b.is_array() || b.size() != 2) bad(where + ".bounds must be [lower, upper] (null for none)", where + ".bounds");
    if (!b[0].is_null()) p.lower = num(b[0], where + ".bounds");
    if (!b[1].is_null()) p.upper = num(b[1], where + ".bounds");
    if (!(p.lower < p.upper)) bad(where + ".bounds: the lower bound must lie below the upper", where + ".bounds");
  }
  // The start: given, else the value the case's parameters hold at the first target, else 0
  // (within the bounds).
  if (j.contains("start")) {
    p.start = num(j.at("start"), where + ".start");
  } else {
    p.start = fit_detail::read_value(parameters, p.name, p.targets.front(), p.element).value_or(0.0);
  }
  if (std::isfinite(p.lower) && std::isfinite(p.upper) && !(p.start > p.lower && p.start < p.upper))
    p.start = j.contains("start") ? p.start : 0.5 * (p.lower + p.upper);
  if (!(p.start >= p.lower && p.start <= p.upper))
    bad(where + ".start " + shown(p.start) + " lies outside the bounds", where + ".start");
  if (j.contains("label")) {
    p.label = str(j.at("label"), where + ".label");
  } else {
    p.label = p.name;
    if (!p.targets.front().empty()) {
      p.label += "[";
      for (std::size_t t = 0; t < p.targets.size(); ++t) {
        if (t > 0) p.label += ";";
        for (std::size_t k = 0; k < p.targets[t].size(); ++k) p.label += (k ? "," : "") + p.targets[t][k];
      }
      p.label += "]";
    }
    p.label += "(" + std::to_string(p.element) + ")";
  }
  return p;
}

}  // namespace

namespace fit_detail {

std::optional<double> read_value(const json& parameters, const std::string& name,
                                 const std::vector<std::string>& target, int element) {
  if (!parameters.is_object() || !parameters.contains(name)) return std::nullopt;
  const json& p = parameters.at(name);
  const json* values = nullptr;
  if (target.size() == 2) {
    if (!p.is_array()) return std::nullopt;
    for (const auto& e : p)
      if (e.is_object() && e.contains("pair") && e.at("pair") == json(target) && e.contains("values"))
        values = &e.at("values");
  } else if (target.size() == 1) {
    if (!p.is_object() || !p.contains(target[0])) return std::nullopt;
    values = &p.at(target[0]);
  } else {
    values = &p;
  }
  if (values == nullptr) return std::nullopt;
  if (values->is_number()) return element == 1 ? std::optional<double>(values->get<double>()) : std::nullopt;
  if (values->is_array() && static_cast<int>(values->size()) >= element && (*values)[element - 1].is_number())
    return (*values)[element - 1].get<double>();
  return std::nullopt;
}

void write_value(json& parameters, const std::string& name, const std::vector<std::string>& target,
                 int element, double value) {
  auto put = [&](json& values) {
    if (values.is_number()) values = json::array({values});
    if (!values.is_array()) values = json::array();
    while (static_cast<int>(values.size()) < element) values.push_back(0.0);
    values[element - 1] = value;
  };
  if (!parameters.is_object()) parameters = json::object();
  if (target.size() == 2) {
    json& p = parameters[name];
    if (!p.is_array()) p = json::array();
    for (auto& e : p)
      if (e.is_object() && e.contains("pair") && e.at("pair") == json(target)) return put(e["values"]);
    p.push_back({{"pair", target}, {"values", json::array()}});
    put(p.back()["values"]);
  } else if (target.size() == 1) {
    json& p = parameters[name];
    if (!p.is_object()) p = json::object();
    if (!p.contains(target[0])) p[target[0]] = json::array();
    put(p[target[0]]);
  } else {
    json& p = parameters[name];
    if (element == 1 && (p.is_null() || p.is_number())) {
      p = value;
    } else {
      put(p);
    }
  }
}

}  // namespace fit_detail

const char* kind_name(FitDataSet::Kind kind) {
  switch (kind) {
    case FitDataSet::Kind::txy: return "Txy";
    case FitDataSet::Kind::pxy: return "Pxy";
    case FitDataSet::Kind::gamma: return "gamma";
    case FitDataSet::Kind::excess_enthalpy: return "HE";
    case FitDataSet::Kind::tie_lines: return "LLE";
  }
  return "?";
}

FitProblem FitProblem::from_file(const std::string& path) {
  std::string text;
  try {
    text = model::read_file_text(path);
  } catch (const model::CaseError& e) {
    bad(path + ": " + e.what(), e.key());
  }
  // Data files are named relative to the case.
  return parse(text, path, std::filesystem::path(path).parent_path());
}

FitProblem FitProblem::from_json(std::string_view text, const std::string& origin) {
  return parse(text, origin, std::filesystem::current_path());
}

FitProblem FitProblem::parse(std::string_view text, const std::string& origin, const std::filesystem::path& folder) {
  json j;
  try {
    j = model::parse_json_text(text);
  } catch (const model::CaseError& e) {
    bad(origin + ": " + e.what(), e.key());
  }
  if (!j.is_object()) bad(origin + ": a fit case must be a JSON object", "");
  FitProblem p;
  p.origin_ = origin;
  try {
    static const std::set<std::string> known = {"model", "components", "parameters", "options",
                                                "diagnostic_level", "iprint", "description",
                                                "source", "vapour_pressure", "fit", "data"};
    for (const auto& [k, v] : j.items())
      if (!known.count(k)) bad("unknown key '" + model::excerpt_text(k) + "'", k);
    if (j.contains("description") && j.at("description").is_string())
      p.description_ = j.at("description").get<std::string>();
    json m = j;
    m.erase("vapour_pressure"), m.erase("fit"), m.erase("data");
    if (!m.contains("parameters")) m["parameters"] = json::object();
    // The model as given must be usable (its errors name the key).
    const Model base = Model::from_json(m.dump(), origin);
    p.model_name_ = base.name();
    p.components_ = base.components();
    if (p.components_.size() != 2) bad("a fit needs a binary (two components)", "components");
    p.model_text_ = m.dump();
    if (j.contains("vapour_pressure")) {
      p.p_sat_text_ = j.at("vapour_pressure").dump();
      p.p_sat_ = vapour_pressures_from_json(p.p_sat_text_, p.components_);
    }
    if (!j.contains("fit") || !j.at("fit").is_object())
      bad("missing \"fit\" (an object naming the adjustable parameters)", "fit");
    const json& f = j.at("fit");
    static const std::set<std::string> fit_keys = {"parameters", "starts", "max_evaluations",
                                                   "check_stability"};
    for (const auto& [k, v] : f.items())
      if (!fit_keys.count(k)) bad("fit: unknown key '" + k + "'", "fit." + k);
    if (!f.contains("parameters") || !f.at("parameters").is_array() || f.at("parameters").empty())
      bad("fit.parameters must be a non-empty list", "fit.parameters");
    if (f.at("parameters").size() > 12) bad("fit.parameters: at most 12 parameters", "fit.parameters");
    for (std::size_t k = 0; k < f.at("parameters").size(); ++k)
      p.parameters_.push_back(read_parameter(f.at("parameters")[k], k, m.at("parameters"), p.components_));
    if (f.contains("starts")) p.options_.starts = integer_in(f.at("starts"), "fit.starts", 1, 1000);
    if (f.contains("max_evaluations"))
      p.options_.max_evaluations = integer_in(f.at("max_evaluations"), "fit.max_evaluations", 1, 1000000);
    if (f.contains("check_stability")) {
      if (!f.at("check_stability").is_boolean()) bad("fit.check_stability must be true or false", "fit.check_stability");
      p.options_.check_stability = f.at("check_stability").get<bool>();
    }
    if (!j.contains("data") || !j.at("data").is_array() || j.at("data").empty())
      bad("missing \"data\" (a non-empty list of measured sets)", "data");
    for (std::size_t k = 0; k < j.at("data").size(); ++k) {
      p.data_.push_back(read_set(j.at("data")[k], k, folder));
      const auto kind = p.data_.back().kind;
      if ((kind == FitDataSet::Kind::txy || kind == FitDataSet::Kind::pxy) && p.p_sat_.empty())
        bad("data[" + std::to_string(k) + "]: a " + kind_name(kind) + " set needs \"vapour_pressure\"", "vapour_pressure");
    }
    // Every parameter must reach the model: the case with the starts must build.
    std::vector<double> starts;
    for (const auto& q : p.parameters_) starts.push_back(q.start);
    const Model check = p.model(starts);
    // HE data need the model's temperature derivative.
    for (std::size_t k = 0; k < p.data_.size(); ++k) {
      const auto& s = p.data_[k];
      if (s.kind != FitDataSet::Kind::excess_enthalpy) continue;
      const double x[2] = {0.5, 0.5};
      const Result r = check.run(s.points.front().T, std::span<const double>(x, 2));
      if (!r.has_derivative)
        bad("data[" + std::to_string(k) + "]: HE data need d ln gamma/dT, which the model " + p.model_name_ +
                " does not give",
            "data[" + std::to_string(k) + "].type");
    }
  } catch (const ModelError& e) {
    const std::string what = e.what();
    if (what.rfind(origin, 0) == 0) throw;
    throw ModelError(origin + ": " + what, e.parameter(), e.messages(), e.kind());
  }
  return p;
}

std::string FitProblem::model_json(const std::vector<double>& values) const {
  json m = json::parse(model_text_);
  for (std::size_t k = 0; k < parameters_.size() && k < values.size(); ++k)
    for (const auto& t : parameters_[k].targets)
      fit_detail::write_value(m["parameters"], parameters_[k].name, t, parameters_[k].element, values[k]);
  return m.dump();
}

Model FitProblem::model(const std::vector<double>& values) const {
  return Model::from_json(model_json(values), origin_);
}

// ---------------------------------------------------------------------------------------
// Residuals and their Jacobian

namespace {

struct Evaluator {
  const FitProblem& problem;
  long evaluations = 0;

  std::vector<double> ln_gamma(const Model& m, double T, double x1, std::vector<double>* dT = nullptr) {
    Request q;
    q.derivative = dT != nullptr;
    q.pairs = false;
    const double x[2] = {x1, 1.0 - x1};
    ++evaluations;
    const Result r = m.evaluate(T, std::span<const double>(x, 2), q);
    if (dT != nullptr) {
      if (!r.has_derivative) throw ModelError("the model gives no d ln gamma/dT", "model");
      *dT = r.dln_gamma_dT;
    }
    return r.ln_gamma;
  }
  double he(const Model& m, double T, double x1) {
    std::vector<double> d;
    ln_gamma(m, T, x1, &d);
    return -gas_constant * T * T * (x1 * d[0] + (1.0 - x1) * d[1]);
  }
};

// The calculated values of one point: the quantities in the order the residuals take them.
struct Quantities {
  std::vector<double> values;
  bool split = false;  // a bubble point over two liquids (its derivatives by differences)
};

// The quantities a point of a set gives (those measured), in order: Txy T, y1; Pxy P, y1;
// gamma ln_gamma1, ln_gamma2 (those given); HE; LLE x1_I, x1_II.
std::vector<std::string> quantity_names(const FitDataSet& s, const FitPoint& p) {
  switch (s.kind) {
    case FitDataSet::Kind::txy:
    case FitDataSet::Kind::pxy: {
      std::vector<std::string> q;
      const bool txy = s.kind == FitDataSet::Kind::txy;
      if (!std::isnan(txy ? p.T : p.P)) q.emplace_back(txy ? "T" : "P");
      if (!std::isnan(p.y1)) q.emplace_back("y1");
      return q;
    }
    case FitDataSet::Kind::gamma: {
      std::vector<std::string> q;
      if (!std::isnan(p.ln_gamma[0])) q.push_back("ln_gamma1");
      if (!std::isnan(p.ln_gamma[1])) q.push_back("ln_gamma2");
      return q;
    }
    case FitDataSet::Kind::excess_enthalpy: return {"HE"};
    case FitDataSet::Kind::tie_lines: return {"x1_I", "x1_II"};
  }
  return {};
}

double measured(const FitPoint& p, const std::string& q) {
  if (q == "T") return p.T;
  if (q == "P") return p.P;
  if (q == "y1") return p.y1;
  if (q == "ln_gamma1") return p.ln_gamma[0];
  if (q == "ln_gamma2") return p.ln_gamma[1];
  if (q == "HE") return p.he;
  if (q == "x1_I") return p.x1_a;
  return p.x1_b;
}

double sigma_of(const FitDataSet& s, const FitPoint& p, const std::string& q) {
  if (q == "T") return s.sigma_T;
  if (q == "P") return std::isnan(s.sigma_P) ? s.sigma_P_relative * p.P : s.sigma_P;
  if (q == "y1") return s.sigma_y;
  if (q == "HE") return s.sigma_he;
  if (q == "x1_I" || q == "x1_II") return s.sigma_x;
  return s.sigma_ln_gamma;
}

// Calculates the quantities of one point with model m; when dtheta is given (the models at
// theta +- h_k and the steps), also their derivatives (rows: quantities, columns: parameters).
Quantities calculate(Evaluator& ev, const FitDataSet& s, const FitPoint& p, const Model& m,
                     const std::vector<std::string>& names,
                     const std::vector<std::pair<Model, Model>>* shifted = nullptr,
                     const std::vector<double>* steps = nullptr,
                     std::vector<std::vector<double>>* deriv = nullptr) {
  const FitProblem& pr = ev.problem;
  const std::size_t np = shifted ? shifted->size() : 0;
  Quantities out;
  const double x[2] = {p.x1, 1.0 - p.x1};
  const std::span<const double> xs(x, 2);
  BubbleOptions bo;
  bo.check_stability = pr.options().check_stability;
  // d ln gamma / d theta_k at (T, x) by central differences of model evaluations.
  auto dlng_dtheta = [&](double T, double x1) {
    std::vector<std::array<double, 2>> g(np);
    for (std::size_t k = 0; k < np; ++k) {
      const auto a = ev.ln_gamma((*shifted)[k].first, T, x1);
      const auto b = ev.ln_gamma((*shifted)[k].second, T, x1);
      for (int i = 0; i < 2; ++i) g[k][i] = (a[i] - b[i]) / (2.0 * (*steps)[k]);
    }
    return g;
  };
  if (deriv) deriv->assign(names.size(), std::vector<double>(np, 0.0));

  switch (s.kind) {
    case FitDataSet::Kind::txy:
    case FitDataSet::Kind::pxy: {
      const bool txy = s.kind == FitDataSet::Kind::txy;
      auto solve = [&](const Model& mm) {
        const VleSystem sys(mm, pr.vapour_pressures());
        BubblePoint b = txy ? sys.bubble_temperature(p.P, xs, std::isnan(p.T) ? std::optional<double>() : p.T, bo)
                            : sys.bubble_pressure(p.T, xs, bo);
        ev.evaluations += b.evaluations;
        return b;
      };
      const BubblePoint b = solve(m);
      out.split = b.split;
      // Rows of the point: the T (or P) when measured, then y1 when measured.
      const int it = names.front() == "y1" ? -1 : 0;
      const int iy = names.back() == "y1" ? static_cast<int>(names.size()) - 1 : -1;
      if (it >= 0) out.values.push_back(txy ? b.T : b.P);
      if (iy >= 0) out.values.push_back(b.y[0]);
      if (!deriv) break;
      if (b.split) {
        for (std::size_t k = 0; k < np; ++k) {
          const BubblePoint a = solve((*shifted)[k].first), c = solve((*shifted)[k].second);
          const double h2 = 2.0 * (*steps)[k];
          if (it >= 0) (*deriv)[0][k] = txy ? (a.T - c.T) / h2 : (a.P - c.P) / h2;
          if (iy >= 0) (*deriv)[static_cast<std::size_t>(iy)][k] = (a.y[0] - c.y[0]) / h2;
        }
        break;
      }
      // Implicit-function theorem on ln(sum x_i gamma_i Psat_i) - ln P = 0.
      const auto g = dlng_dtheta(b.T, p.x1);
      if (txy) {
        std::vector<double> dT;
        ev.ln_gamma(m, b.T, p.x1, &dT);
        double FT = 0;
        double a[2];
        for (int i = 0; i < 2; ++i) {
          a[i] = dT[i] + pr.vapour_pressures()[i].dln_pressure_dT(b.T);
          FT += b.y[i] * a[i];
        }
        for (std::size_t k = 0; k < np; ++k) {
          const double Fk = b.y[0] * g[k][0] + b.y[1] * g[k][1];
          const double dTk = -Fk / FT;
          if (it >= 0) (*deriv)[0][k] = dTk;
          if (iy >= 0) (*deriv)[static_cast<std::size_t>(iy)][k] = b.y[0] * (g[k][0] + a[0] * dTk);
        }
      } else {
        for (std::size_t k = 0; k < np; ++k) {
          const double dlnP = b.y[0] * g[k][0] + b.y[1] * g[k][1];
          if (it >= 0) (*deriv)[0][k] = b.P * dlnP;
          if (iy >= 0) (*deriv)[static_cast<std::size_t>(iy)][k] = b.y[0] * (g[k][0] - dlnP);
        }
      }
      break;
    }
    case FitDataSet::Kind::gamma: {
      const auto lg = ev.ln_gamma(m, p.T, p.x1);
      for (const auto& n : names) out.values.push_back(lg[n == "ln_gamma1" ? 0 : 1]);
      if (!deriv) break;
      const auto g = dlng_dtheta(p.T, p.x1);
      for (std::size_t q = 0; q < names.size(); ++q)
        for (std::size_t k = 0; k < np; ++k) (*deriv)[q][k] = g[k][names[q] == "ln_gamma1" ? 0 : 1];
      break;
    }
    case FitDataSet::Kind::excess_enthalpy: {
      out.values.push_back(ev.he(m, p.T, p.x1));
      if (!deriv) break;
      for (std::size_t k = 0; k < np; ++k)
        (*deriv)[0][k] = (ev.he((*shifted)[k].first, p.T, p.x1) - ev.he((*shifted)[k].second, p.T, p.x1)) /
                         (2.0 * (*steps)[k]);
      break;
    }
    case FitDataSet::Kind::tie_lines: {
      const double z1 = 0.5 * (p.x1_a + p.x1_b);
      const double z[2] = {z1, 1.0 - z1};
      const auto phases = lle(m, p.T, std::span<const double>(z, 2));
      if (!phases.empty()) ev.evaluations += phases.front().evaluations;
      if (phases.size() < 2) {
        // One liquid: both calculated liquids are the feed (no derivative: the minimiser
        // must start where the model splits).
        out.values = {z1, z1};
        break;
      }
      // Calculated liquid I is the one on the side of measured liquid I.
      double a = phases[0].x[0], b = phases[1].x[0];
      if ((a - b) * (p.x1_a - p.x1_b) < 0) std::swap(a, b);
      out.values = {a, b};
      if (!deriv) break;
      // F_i = ln(x_i gamma_i)(I) - ln(x_i gamma_i)(II) = 0; unknowns a = x1(I), b = x1(II).
      auto slope = [&](double x1, double (&d)[2]) {
        Request q;
        q.derivative = false, q.pairs = false, q.dn = true;
        const double xx[2] = {x1, 1.0 - x1};
        ++ev.evaluations;
        const Result r = m.evaluate(p.T, std::span<const double>(xx, 2), q);
        double g[2];
        if (r.dln_gamma_dn.size() == 4) {
          // d/dx1 at total amount 1: d/dn1 - d/dn2.
          for (std::size_t i = 0; i < 2; ++i) g[i] = r.dln_gamma_dn_at(i, 0) - r.dln_gamma_dn_at(i, 1);
        } else {
          // A model without composition derivatives: central differences in x1.
          const double h = 1e-6 * std::min(x1, 1.0 - x1);
          const auto up = ev.ln_gamma(m, p.T, x1 + h), down = ev.ln_gamma(m, p.T, x1 - h);
          for (std::size_t i = 0; i < 2; ++i) g[i] = (up[i] - down[i]) / (2.0 * h);
        }
        d[0] = 1.0 / x1 + g[0];
        d[1] = -1.0 / (1.0 - x1) + g[1];
      };
      double da[2], db[2];
      slope(a, da), slope(b, db);
      const auto ga = dlng_dtheta(p.T, a), gb = dlng_dtheta(p.T, b);
      // [da0 -db0; da1 -db1] [dA; dB] = -[Fk0; Fk1]
      const double det = da[0] * (-db[1]) - (-db[0]) * da[1];
      for (std::size_t k = 0; k < np; ++k) {
        const double f0 = ga[k][0] - gb[k][0], f1 = ga[k][1] - gb[k][1];
        const double dA = (-f0 * (-db[1]) - (-db[0]) * (-f1)) / det;
        const double dB = (da[0] * (-f1) - (-f0) * da[1]) / det;
        (*deriv)[0][k] = dA, (*deriv)[1][k] = dB;
      }
      break;
    }
  }
  return out;
}

}  // namespace

long FitProblem::residuals(const std::vector<double>& values, std::vector<double>& r,
                           std::vector<double>* jacobian) const {
  Evaluator ev{*this};
  const Model m = model(values);
  const std::size_t np = parameters_.size();
  std::vector<std::pair<Model, Model>> shifted;
  std::vector<double> steps;
  if (jacobian) {
    for (std::size_t k = 0; k < np; ++k) {
      const double h = 1e-5 * std::max(std::abs(values[k]), 1.0);
      std::vector<double> a = values, b = values;
      a[k] += h, b[k] -= h;
      shifted.emplace_back(model(a), model(b));
      steps.push_back(h);
    }
  }
  r.clear();
  if (jacobian) jacobian->clear();
  for (const auto& s : data_) {
    for (const auto& p : s.points) {
      const auto names = quantity_names(s, p);
      std::vector<std::vector<double>> d;
      Quantities q;
      bool ok = true;
      try {
        q = calculate(ev, s, p, m, names, jacobian ? &shifted : nullptr, jacobian ? &steps : nullptr,
                      jacobian ? &d : nullptr);
        for (const double v : q.values) ok = ok && std::isfinite(v);
      } catch (const std::exception&) {
        ok = false;
      }
      for (std::size_t i = 0; i < names.size(); ++i) {
        const double sg = sigma_of(s, p, names[i]);
        r.push_back(ok ? (q.values[i] - measured(p, names[i])) / sg : kFailed);
        if (jacobian)
          for (std::size_t k = 0; k < np; ++k) {
            const double v = ok ? d[i][k] / sg : 0.0;
            jacobian->push_back(std::isfinite(v) ? v : 0.0);
          }
      }
    }
  }
  return ev.evaluations;
}

// ---------------------------------------------------------------------------------------
// The fit

namespace {

// Bounds by a change of variable: theta = lo + (hi - lo)/(1 + exp(-u)) with both bounds,
// lo + exp(u) or hi - exp(u) with one, u itself with none.
struct Transform {
  double lo, hi;
  [[nodiscard]] double to_theta(double u) const {
    if (std::isfinite(lo) && std::isfinite(hi)) return lo + (hi - lo) / (1.0 + std::exp(-u));
    if (std::isfinite(lo)) return lo + std::exp(u);
    if (std::isfinite(hi)) return hi - std::exp(u);
    return u;
  }
  [[nodiscard]] double dtheta_du(double u) const {
    if (std::isfinite(lo) && std::isfinite(hi)) {
      const double s = 1.0 / (1.0 + std::exp(-u));
      return (hi - lo) * s * (1.0 - s);
    }
    if (std::isfinite(lo)) return std::exp(u);
    if (std::isfinite(hi)) return -std::exp(u);
    return 1.0;
  }
  [[nodiscard]] double to_u(double theta) const {
    const double tiny = 1e-9;
    if (std::isfinite(lo) && std::isfinite(hi)) {
      double s = (theta - lo) / (hi - lo);
      s = std::clamp(s, tiny, 1.0 - tiny);
      return std::log(s / (1.0 - s));
    }
    if (std::isfinite(lo)) return std::log(std::max(theta - lo, tiny * std::max(std::abs(lo), 1.0)));
    if (std::isfinite(hi)) return std::log(std::max(hi - theta, tiny * std::max(std::abs(hi), 1.0)));
    return theta;
  }
};

struct Objective : Eigen::DenseFunctor<double> {
  const FitProblem& problem;
  std::vector<Transform> tr;
  long evaluations = 0;
  Objective(const FitProblem& p, std::vector<Transform> t, int m)
      : Eigen::DenseFunctor<double>(static_cast<int>(t.size()), m), problem(p), tr(std::move(t)) {}

  [[nodiscard]] std::vector<double> theta(const Eigen::VectorXd& u) const {
    std::vector<double> v(tr.size());
    for (std::size_t k = 0; k < tr.size(); ++k) v[k] = tr[k].to_theta(u[static_cast<Eigen::Index>(k)]);
    return v;
  }
  int operator()(const Eigen::VectorXd& u, Eigen::VectorXd& f) {
    std::vector<double> r;
    try {
      evaluations += problem.residuals(theta(u), r);
    } catch (const std::exception&) {
      f.setConstant(kFailed);
      return 0;
    }
    for (std::size_t i = 0; i < r.size(); ++i) f[static_cast<Eigen::Index>(i)] = r[i];
    return 0;
  }
  int df(const Eigen::VectorXd& u, Eigen::MatrixXd& J) {
    std::vector<double> r, jac;
    try {
      evaluations += problem.residuals(theta(u), r, &jac);
    } catch (const std::exception&) {
      J.setZero();
      return 0;
    }
    const std::size_t p = tr.size();
    for (std::size_t i = 0; i < r.size(); ++i)
      for (std::size_t k = 0; k < p; ++k)
        J(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) =
            jac[i * p + k] * tr[k].dtheta_du(u[static_cast<Eigen::Index>(k)]);
    return 0;
  }
};

double halton(int index, int base) {
  double f = 1.0, r = 0.0;
  for (int i = index; i > 0; i /= base) {
    f /= base;
    r += f * (i % base);
  }
  return r;
}

std::vector<std::vector<double>> starting_points(const FitProblem& pr) {
  static const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  std::vector<std::vector<double>> s;
  std::vector<double> first;
  for (const auto& p : pr.parameters()) first.push_back(p.start);
  s.push_back(first);
  for (int n = 1; n < pr.options().starts; ++n) {
    std::vector<double> v;
    for (std::size_t k = 0; k < pr.parameters().size(); ++k) {
      const auto& p = pr.parameters()[k];
      const double h = halton(n, primes[k % 12]);
      if (std::isfinite(p.lower) && std::isfinite(p.upper)) {
        v.push_back(p.lower + (0.02 + 0.96 * h) * (p.upper - p.lower));
      } else {
        const double spread = 2.0 * std::max(std::abs(p.start), 1.0);
        double t = p.start + (2.0 * h - 1.0) * spread;
        if (std::isfinite(p.lower)) t = std::max(t, p.lower + 1e-3 * spread);
        if (std::isfinite(p.upper)) t = std::min(t, p.upper - 1e-3 * spread);
        v.push_back(t);
      }
    }
    s.push_back(v);
  }
  return s;
}

const char* lm_status(Eigen::LevenbergMarquardtSpace::Status s) {
  using namespace Eigen::LevenbergMarquardtSpace;
  switch (s) {
    case RelativeReductionTooSmall: return "converged (relative reduction of the objective)";
    case RelativeErrorTooSmall: return "converged (relative change of the parameters)";
    case RelativeErrorAndReductionTooSmall: return "converged";
    case CosinusTooSmall: return "converged (residuals orthogonal to the Jacobian)";
    case TooManyFunctionEvaluation: return "stopped: too many evaluations of the objective";
    case FtolTooSmall:
    case XtolTooSmall:
    case GtolTooSmall: return "converged (no further improvement possible)";
    case ImproperInputParameters: return "failed: improper input";
    default: return "failed";
  }
}

bool converged(Eigen::LevenbergMarquardtSpace::Status s) {
  using namespace Eigen::LevenbergMarquardtSpace;
  return s == RelativeReductionTooSmall || s == RelativeErrorTooSmall ||
         s == RelativeErrorAndReductionTooSmall || s == CosinusTooSmall || s == FtolTooSmall ||
         s == XtolTooSmall || s == GtolTooSmall;
}

}  // namespace

FitResult fit(const FitProblem& pr) {
  FitResult res;
  const std::size_t np = pr.parameters().size();
  std::vector<Transform> tr;
  for (const auto& p : pr.parameters()) tr.push_back({p.lower, p.upper});
  std::size_t m = 0;
  for (const auto& s : pr.data())
    for (const auto& p : s.points) m += quantity_names(s, p).size();
  res.residual_count = m;
  if (m < np)
    throw ModelError(pr.origin() + ": " + std::to_string(m) + " measured values cannot determine " +
                         std::to_string(np) + " parameters",
                     "data");

  for (const auto& start : starting_points(pr)) {
    FitStart fs;
    fs.start = start;
    Objective f(pr, tr, static_cast<int>(m));
    Eigen::VectorXd u(static_cast<Eigen::Index>(np));
    for (std::size_t k = 0; k < np; ++k) u[static_cast<Eigen::Index>(k)] = tr[k].to_u(start[k]);
    Eigen::LevenbergMarquardt<Objective> lm(f);
    lm.setXtol(1e-10);
    lm.setFtol(1e-12);
    lm.setMaxfev(pr.options().max_evaluations > 0 ? pr.options().max_evaluations
                                                  : static_cast<Eigen::Index>(100 * (np + 1)));
    const auto status = lm.minimize(u);
    fs.values = f.theta(u);
    fs.iterations = static_cast<int>(lm.iterations());
    fs.status = lm_status(status);
    res.evaluations += f.evaluations;
    fs.failed = !converged(status) && status != Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation;
    try {
      std::vector<double> r;
      res.evaluations += pr.residuals(fs.values, r);
      double obj = 0;
      bool any_failed = false;
      for (const double v : r) obj += v * v, any_failed = any_failed || v == kFailed;
      fs.objective = obj;
      if (any_failed) fs.status += "; some points could not be calculated";
    } catch (const std::exception& e) {
      // The parameters where the minimiser stopped make no usable model.
      fs.failed = true;
      fs.status = std::string("failed: ") + e.what();
    }
    res.starts.push_back(fs);
  }

  // Distinct minima, best first.
  std::vector<std::size_t> order(res.starts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& A = res.starts[a];
    const auto& B = res.starts[b];
    if (A.failed != B.failed) return !A.failed;
    return A.objective < B.objective;
  });
  for (const std::size_t i : order) {
    const auto& s = res.starts[i];
    if (s.failed || !std::isfinite(s.objective)) continue;
    bool known = false;
    for (const auto& mv : res.minima) {
      bool same = true;
      for (std::size_t k = 0; k < np; ++k)
        same = same && std::abs(mv[k] - s.values[k]) <= pr.options().distinct * std::max(std::abs(mv[k]), 1.0);
      known = known || same;
    }
    if (!known) res.minima.push_back(s.values), res.minima_objective.push_back(s.objective);
  }
  if (res.minima.empty()) throw ModelError(pr.origin() + ": the fit failed from every starting point", "fit");
  const std::vector<double> best = res.minima.front();
  res.objective = res.minima_objective.front();
  // Another minimum of comparable quality makes the choice matter: say so. (All are listed.)
  if (res.minima.size() > 1 && res.minima_objective[1] <= 1.5 * res.objective + 1.0) {
    std::ostringstream w;
    w << res.minima.size() << " distinct minima from " << res.starts.size()
      << " starts; the best (objective " << shown(res.objective) << ") is reported, another has objective "
      << shown(res.minima_objective[1]) << " at (";
    for (std::size_t k = 0; k < np; ++k) w << (k ? ", " : "") << shown(res.minima[1][k]);
    w << ")";
    res.warnings.push_back(w.str());
  }

  // Statistics at the best minimum.
  std::vector<double> r, jac;
  res.evaluations += pr.residuals(best, r, &jac);
  Eigen::MatrixXd J(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(np));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t k = 0; k < np; ++k) J(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = jac[i * np + k];
  const Eigen::MatrixXd JtJ = J.transpose() * J;
  res.reduced_chi2 = m > np ? res.objective / static_cast<double>(m - np) : kNaN;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(JtJ);
  const double top = es.eigenvalues().maxCoeff();
  const bool singular = !(top > 0) || es.eigenvalues().minCoeff() <= 1e-12 * top;
  Eigen::MatrixXd cov = Eigen::MatrixXd::Constant(static_cast<Eigen::Index>(np), static_cast<Eigen::Index>(np), kNaN);
  if (!singular) cov = JtJ.inverse() * res.reduced_chi2;
  res.correlation.assign(np * np, kNaN);
  for (std::size_t k = 0; k < np; ++k) {
    const auto& p = pr.parameters()[k];
    FittedParameter f;
    f.label = p.label;
    f.value = best[k];
    f.start = p.start;
    const auto K = static_cast<Eigen::Index>(k);
    f.standard_error = std::sqrt(cov(K, K));
    const double span = std::isfinite(p.lower) && std::isfinite(p.upper) ? p.upper - p.lower : std::max(std::abs(best[k]), 1.0);
    f.at_bound = (std::isfinite(p.lower) && best[k] - p.lower <= 1e-6 * span) ||
                 (std::isfinite(p.upper) && p.upper - best[k] <= 1e-6 * span);
    if (f.at_bound)
      res.warnings.push_back(p.label + " is at a bound (" + shown(best[k]) +
                             "): the minimum lies beyond it, and its standard error does not apply");
    res.parameters.push_back(f);
    // Symmetric by construction (the inverse need not be to the last bit), 1 on the diagonal.
    for (std::size_t l = 0; l <= k; ++l) {
      const auto L = static_cast<Eigen::Index>(l);
      const double c = l == k ? cov(K, K) / cov(K, K)
                              : 0.5 * (cov(K, L) + cov(L, K)) / std::sqrt(cov(K, K) * cov(L, L));
      res.correlation[k * np + l] = res.correlation[l * np + k] = c;
    }
  }
  if (m == np)
    res.warnings.push_back("as many measured values as parameters: no standard errors (the residual variance is undefined)");
  if (singular)
    res.warnings.push_back("the data do not determine every parameter (the Jacobian is singular at the minimum): "
                           "fix one or add data");
  for (std::size_t k = 0; k < np; ++k)
    for (std::size_t l = k + 1; l < np; ++l) {
      const double c = res.correlation[k * np + l];
      if (std::abs(c) > 0.95)
        res.warnings.push_back(pr.parameters()[k].label + " and " + pr.parameters()[l].label +
                               " are strongly correlated (r = " + shown(c) +
                               "): the data determine a combination of them, not each");
    }

  // Deviations and their summaries.
  {
    Evaluator ev{pr};
    const Model mb = pr.model(best);
    std::map<std::string, std::pair<double, int>> sums;
    std::size_t failed = 0;
    for (std::size_t si = 0; si < pr.data().size(); ++si) {
      const auto& s = pr.data()[si];
      for (std::size_t pi = 0; pi < s.points.size(); ++pi) {
        const auto& p = s.points[pi];
        const auto names = quantity_names(s, p);
        Quantities q;
        bool ok = true;
        try {
          q = calculate(ev, s, p, mb, names);
        } catch (const std::exception&) {
          ok = false;
          ++failed;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
          FitDeviation d;
          d.set = si, d.point = pi, d.quantity = names[i];
          d.measured = measured(p, names[i]);
          d.calculated = ok ? q.values[i] : kNaN;
          d.sigma = sigma_of(s, p, names[i]);
          d.failed = !ok;
          res.deviations.push_back(d);
          if (!ok) continue;
          std::string key = names[i];
          if (key == "y1") key = "y";
          if (key == "x1_I" || key == "x1_II") key = "x";
          if (key == "ln_gamma1" || key == "ln_gamma2") key = "ln_gamma";
          auto& e = sums[key];
          e.first += std::abs(d.deviation()), ++e.second;
          if (key == "P") {
            auto& rel = sums["P%"];
            rel.first += 100.0 * std::abs(d.deviation()) / d.measured, ++rel.second;
          }
        }
      }
    }
    res.evaluations += ev.evaluations;
    for (const auto& [k, v] : sums) res.mad[k] = v.first / v.second;
    if (failed > 0)
      res.warnings.push_back(std::to_string(failed) + " points could not be calculated with the fitted parameters");
  }

  // The fitted case files.
  {
    json mj = json::parse(pr.model_json(best));
    std::string what = "Fitted by corvane fit to " + pr.origin() + " (";
    for (std::size_t k = 0; k < pr.data().size(); ++k)
      what += (k ? "; " : "") + std::string(kind_name(pr.data()[k].kind)) + ": " + pr.data()[k].source;
    what += ").";
    mj["description"] = what;
    const auto& s0 = pr.data().front();
    const double T0 = s0.points.front().T;
    json e = mj;
    e["T"] = std::isfinite(T0) ? T0 : 298.15;
    e["x"] = {0.5, 0.5};
    res.fitted_case = e.dump(2);
    json v = mj;
    bool vle_case = true;
    if (s0.kind == FitDataSet::Kind::txy) {
      v["vle"] = {{"type", "Txy"}, {"P", s0.fixed / s0.pressure_factor}, {"P_unit", s0.pressure_unit}, {"points", 21}};
    } else if (s0.kind == FitDataSet::Kind::pxy) {
      v["vle"] = {{"type", "Pxy"}, {"T", s0.fixed}, {"P_unit", s0.pressure_unit}, {"points", 21}};
    } else if (s0.kind == FitDataSet::Kind::tie_lines) {
      std::vector<double> ts;
      for (const auto& p : s0.points) ts.push_back(p.T);
      std::sort(ts.begin(), ts.end());
      ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
      v["vle"] = {{"type", "binodal"}, {"T", ts}};
    } else if (!pr.vapour_pressures().empty()) {
      v["vle"] = {{"type", "bubble_P"}, {"T", T0}, {"x", {0.5, 0.5}}};
    } else {
      vle_case = false;
    }
    if (vle_case) {
      if (!pr.vapour_pressure_json().empty()) v["vapour_pressure"] = json::parse(pr.vapour_pressure_json());
      res.fitted_vle_case = v.dump(2);
    }
  }
  return res;
}

}  // namespace corvane
