// Vapour-liquid equilibrium with an ideal-gas vapour over any activity model: vapour-pressure
// correlations, bubble points, sweeps and the VLE case file (include/corvane/vle.hpp).
#include "corvane/vle.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

#include "case.hpp"
#include "corvane/components.hpp"
#include "corvane/lle.hpp"
#include "vle_detail.hpp"

namespace corvane {
using namespace vle_detail;

namespace {

constexpr double kCelsiusOffset = 273.15;  // K
constexpr PressureUnit kUnits[] = {
    {"Pa", 1.0},          {"kPa", 1e3},
    {"MPa", 1e6},         {"bar", 1e5},
    {"atm", 101325.0},    {"mmHg", 133.322387415},
    {"Torr", 101325.0 / 760.0}, {"psi", 6894.757293168361},
};

}  // namespace

const PressureUnit* find_pressure_unit(std::string_view name) {
  for (const auto& u : kUnits)
    if (u.name == name) return &u;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Vapour pressures

VapourPressure VapourPressure::antoine(double a, double b, double c, std::string_view p_unit,
                                       bool celsius, bool log10) {
  const PressureUnit* u = find_pressure_unit(p_unit);
  if (u == nullptr) {
    std::string names;
    for (const auto& k : kUnits) names += (names.empty() ? "" : ", ") + std::string(k.name);
    bad("unknown pressure unit '" + std::string(p_unit) + "' (known: " + names + ")", "P_unit");
  }
  for (const double v : {a, b, c})
    if (!std::isfinite(v)) bad("Antoine coefficients must be finite numbers", "A");
  VapourPressure p;
  p.form_ = Form::antoine;
  p.c_[0] = a, p.c_[1] = b, p.c_[2] = c;
  p.ln_unit_ = std::log(u->pascal);
  p.ln_base_ = log10 ? std::log(10.0) : 1.0;
  p.offset_ = celsius ? kCelsiusOffset : 0.0;
  p.unit_name_ = std::string(u->name);
  return p;
}

VapourPressure VapourPressure::dippr101(double a, double b, double c, double d, double e) {
  for (const double v : {a, b, c, d, e})
    if (!std::isfinite(v)) bad("DIPPR 101 coefficients must be finite numbers", "A");
  VapourPressure p;
  p.form_ = Form::dippr101;
  p.c_[0] = a, p.c_[1] = b, p.c_[2] = c, p.c_[3] = d, p.c_[4] = e;
  return p;
}

VapourPressure& VapourPressure::valid_between(double t_min, double t_max) {
  if (!std::isfinite(t_min) || !std::isfinite(t_max) || !(t_min < t_max) || t_min <= domain_low())
    bad("T_range must be two increasing temperatures where the correlation is defined", "T_range");
  range_ = std::make_pair(t_min, t_max);
  return *this;
}

std::optional<std::pair<double, double>> VapourPressure::validity() const { return range_; }

double VapourPressure::domain_low() const {
  if (form_ == Form::dippr101) return 0.0;
  // T/t_unit + c > 0 (with B > 0 the pressure falls to zero at that limit).
  return std::max(0.0, offset_ - c_[2]);
}

double VapourPressure::ln_pressure(double T) const {
  if (!(T > domain_low()) || !std::isfinite(T))
    bad("the " + std::string(form_ == Form::antoine ? "Antoine" : "DIPPR 101") +
            " correlation is not defined at T = " + shown(T) + " K (it needs T > " +
            shown(domain_low()) + " K)", "T");
  if (form_ == Form::antoine) return ln_unit_ + ln_base_ * (c_[0] - c_[1] / (T - offset_ + c_[2]));
  return c_[0] + c_[1] / T + c_[2] * std::log(T) + c_[3] * std::pow(T, c_[4]);
}

double VapourPressure::dln_pressure_dT(double T) const {
  (void)ln_pressure(T);  // domain check
  if (form_ == Form::antoine) {
    const double u = T - offset_ + c_[2];
    return ln_base_ * c_[1] / (u * u);
  }
  return -c_[1] / (T * T) + c_[2] / T + c_[3] * c_[4] * std::pow(T, c_[4] - 1.0);
}

double VapourPressure::pressure(double T) const { return std::exp(ln_pressure(T)); }

double VapourPressure::saturation_temperature(double P) const {
  check_pressure(P);
  if (form_ == Form::antoine) {
    // T/t_unit = B/(A - log_b(P/p_unit)) - C, defined while P is below the T -> infinity limit.
    const double denom = c_[0] - (std::log(P) - ln_unit_) / ln_base_;
    if (!(denom > 0.0) || !(c_[1] > 0.0))
      throw VleNoSolution("the Antoine correlation reaches no " + shown(P) + " Pa at any temperature", "P");
    return c_[1] / denom - c_[2] + offset_;
  }
  const double target = std::log(P);
  const double lo = range_ ? std::max(1e-3, 0.5 * range_->first) : 1.0;
  const double guess = range_ ? 0.5 * (range_->first + range_->second) : 300.0;
  int evaluations = 0;
  bool converged = true;
  const auto root = find_root(
      [&](double t) { return Point{ln_pressure(t) - target, dln_pressure_dT(t)}; }, guess, lo,
      kSearchHigh, evaluations, converged);
  if (!root || !converged)
    throw VleNoSolution("the DIPPR 101 correlation reaches no " + shown(P) + " Pa between " +
                            shown(lo) + " and " + shown(kSearchHigh) + " K", "P");
  return *root;
}

std::string VapourPressure::describe() const {
  // " + v" or " - |v|" followed by what v multiplies.
  auto term = [](double v, const std::string& what) {
    return std::string(v < 0.0 ? " - " : " + ") + shown(std::abs(v)) + what;
  };
  if (form_ == Form::antoine)
    return std::string("Antoine: ") + (ln_base_ == 1.0 ? "ln" : "log10") + "(P/" + unit_name_ +
           ") = " + shown(c_[0]) + term(-c_[1], "") + "/(T/" + (offset_ == 0.0 ? "K" : "degC") +
           term(c_[2], "") + ")";
  return "DIPPR 101: ln(P/Pa) = " + shown(c_[0]) + term(c_[1], "/T") + term(c_[2], " ln T") +
         term(c_[3], " T^" + shown(c_[4])) + " (T in K)";
}

namespace {

// One correlation; messages start with `label`, the offending key is named below `where`.
VapourPressure correlation_from(const nlohmann::json& j, const std::string& label,
                                const std::string& where) {
  auto fail = [&](const std::string& what, const std::string& key) -> void {
    bad(label + ": " + what, key.empty() ? where : where + "." + key);
  };
  if (!j.is_object()) fail("must be an object with \"form\" and its coefficients", "");
  if (!j.contains("form") || !j.at("form").is_string())
    fail("missing \"form\" (\"antoine\" or \"dippr101\")", "form");
  const std::string form = j.at("form").get<std::string>();
  std::set<std::string> allowed = {"form", "T_range", "source", "description"};
  auto coefficient = [&](const char* name) {
    if (!j.contains(name)) fail(std::string("missing coefficient ") + name, name);
    try {
      return model::number(j.at(name), name);
    } catch (const model::CaseError& e) {
      fail(e.what(), name);
    }
    return 0.0;
  };
  std::optional<VapourPressure> p;
  double t_offset = 0.0;
  try {
    if (form == "antoine") {
      allowed.insert({"A", "B", "C", "P_unit", "T_unit", "log"});
      for (const auto& [key, value] : j.items())
        if (!allowed.count(key)) fail("unknown key '" + model::excerpt_text(key) + "'", key);
      const double a = coefficient("A"), b = coefficient("B"), c = coefficient("C");
      if (!j.contains("P_unit") || !j.at("P_unit").is_string())
        fail("missing \"P_unit\" (the pressure unit of the coefficients, e.g. \"mmHg\")", "P_unit");
      if (!j.contains("T_unit") || !j.at("T_unit").is_string())
        fail("missing \"T_unit\" (\"K\" or \"C\", the temperature unit of the coefficients)", "T_unit");
      const std::string tu = j.at("T_unit").get<std::string>();
      if (tu != "K" && tu != "C") fail("\"T_unit\" must be \"K\" or \"C\", got '" + model::excerpt_text(tu) + "'", "T_unit");
      bool log10 = true;
      if (j.contains("log")) {
        const auto& l = j.at("log");
        const std::string s = l.is_string() ? l.get<std::string>() : (l.is_number() ? l.dump() : "");
        if (s == "10") log10 = true;
        else if (s == "e") log10 = false;
        else fail("\"log\" must be \"10\" or \"e\"", "log");
      }
      p = VapourPressure::antoine(a, b, c, j.at("P_unit").get<std::string>(), tu == "C", log10);
      if (tu == "C") t_offset = kCelsiusOffset;
    } else if (form == "dippr101") {
      allowed.insert({"A", "B", "C", "D", "E"});
      for (const auto& [key, value] : j.items())
        if (!allowed.count(key)) fail("unknown key '" + model::excerpt_text(key) + "'", key);
      p = VapourPressure::dippr101(coefficient("A"), coefficient("B"), coefficient("C"),
                                   coefficient("D"), coefficient("E"));
    } else {
      fail("unknown form '" + model::excerpt_text(form) + "' (known: antoine, dippr101)", "form");
    }
    if (j.contains("T_range")) {
      const auto& r = j.at("T_range");
      if (!r.is_array() || r.size() != 2) fail("\"T_range\" must be [T_min, T_max]", "T_range");
      p->valid_between(model::number(r[0], "T_range") + t_offset,
                       model::number(r[1], "T_range") + t_offset);
    }
  } catch (const model::CaseError& e) {
    fail(e.what(), "T_range");
  } catch (const VleNoSolution&) {
    throw;
  } catch (const ModelError& e) {
    if (e.parameter().rfind(where, 0) == 0) throw;
    fail(e.what(), e.parameter());
  }
  return *p;
}

// " (did you mean the bundled component 'ethanol'?)" for the bundled component whose name
// or alias is nearest a name of at least 4 characters, within two edits (case ignored);
// else nothing.
std::string near_miss(const std::string& name) {
  auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return t;
  };
  auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t k = 0; k <= b.size(); ++k) row[k] = k;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diag = row[0];
      row[0] = i;
      for (std::size_t k = 1; k <= b.size(); ++k) {
        const std::size_t up = row[k];
        row[k] = std::min({row[k] + 1, row[k - 1] + 1, diag + (a[i - 1] == b[k - 1] ? 0 : 1)});
        diag = up;
      }
    }
    return row[b.size()];
  };
  const std::string key = lower(name);
  if (key.size() < 4) return {};
  const BundledComponent* best = nullptr;
  std::size_t best_distance = 3;
  for (const auto& c : bundled_components()) {
    std::vector<std::string> names = c.aliases;
    names.insert(names.begin(), c.name);
    for (const auto& n : names) {
      const std::size_t d = distance(key, lower(n));
      if (d < best_distance) best = &c, best_distance = d;
    }
  }
  return best == nullptr ? std::string()
                         : " (did you mean the bundled component '" + best->name + "'?)";
}

// A string in place of a correlation names a bundled component; with by_name (a case file),
// a component left out takes the bundled correlation of its own name.
std::vector<VapourPressure> correlations_from(const nlohmann::json& j,
                                              const std::vector<std::string>& components,
                                              const std::string& origin, bool by_name) {
  if (!j.is_object())
    bad(origin + ": \"vapour_pressure\" must be an object with one correlation per component",
        "vapour_pressure");
  for (const auto& [key, value] : j.items())
    if (std::find(components.begin(), components.end(), key) == components.end())
      bad(origin + ": vapour_pressure names unknown component '" + model::excerpt_text(key) + "'",
          "vapour_pressure." + key);
  std::vector<VapourPressure> out;
  for (const auto& name : components) {
    if (!j.contains(name)) {
      const BundledComponent* c = by_name ? find_component(name) : nullptr;
      if (c == nullptr)
        bad(origin + ": vapour_pressure has no correlation for '" + name + "'" +
                (by_name ? near_miss(name) : std::string()),
            "vapour_pressure." + name);
      out.push_back(c->vapour_pressure());
      continue;
    }
    if (j.at(name).is_string()) {
      const std::string wanted = j.at(name).get<std::string>();
      const BundledComponent* c = find_component(wanted);
      if (c == nullptr)
        bad(origin + ": vapour_pressure." + name + " names '" + model::excerpt_text(wanted) +
                "', which is no bundled component" + near_miss(wanted),
            "vapour_pressure." + name);
      out.push_back(c->vapour_pressure());
      continue;
    }
    out.push_back(correlation_from(j.at(name), origin + ": vapour_pressure." + name,
                                   "vapour_pressure." + name));
  }
  return out;
}

// Whether every component has a bundled vapour pressure (a case may then leave out
// "vapour_pressure").
bool all_bundled(const std::vector<std::string>& components) {
  return std::all_of(components.begin(), components.end(),
                     [](const std::string& n) { return find_component(n) != nullptr; });
}

}  // namespace

VapourPressure VapourPressure::from_json(std::string_view text) {
  nlohmann::json j;
  try {
    j = model::parse_json_text(text);
  } catch (const model::CaseError& e) {
    bad(std::string("vapour pressure: ") + e.what(), "vapour_pressure");
  }
  return correlation_from(j, "vapour_pressure", "vapour_pressure");
}

std::vector<VapourPressure> vapour_pressures_from_json(std::string_view text,
                                                       const std::vector<std::string>& components) {
  nlohmann::json j;
  try {
    j = model::parse_json_text(text);
  } catch (const model::CaseError& e) {
    bad(std::string("vapour_pressure: ") + e.what(), "vapour_pressure");
  }
  return correlations_from(j, components, "vapour_pressure", false);
}

// ---------------------------------------------------------------------------------------
// Activity of a model

ActivityFunction activity_of(const Model& model) {
  return [model](double T, std::span<const double> x, std::span<double> ln_gamma,
                 std::span<double> dln_gamma_dT) {
    Request req;
    req.gamma = true;
    req.derivative = !dln_gamma_dT.empty();
    req.pairs = false;
    const Result r = model.evaluate(T, x, req);
    std::copy(r.ln_gamma.begin(), r.ln_gamma.end(), ln_gamma.begin());
    if (!dln_gamma_dT.empty() && r.has_derivative && r.dln_gamma_dT.size() == dln_gamma_dT.size()) {
      for (const double v : r.dln_gamma_dT)
        if (!std::isfinite(v)) return false;
      std::copy(r.dln_gamma_dT.begin(), r.dln_gamma_dT.end(), dln_gamma_dT.begin());
      return true;
    }
    return false;
  };
}

// ---------------------------------------------------------------------------------------
// Bubble points

VleSystem::VleSystem(ActivityFunction activity, std::vector<std::string> components,
                     std::vector<VapourPressure> p_sat)
    : activity_(std::move(activity)), components_(std::move(components)), p_sat_(std::move(p_sat)) {
  if (!activity_) bad("no activity function", "activity");
  if (components_.empty()) bad("no components", "components");
  if (p_sat_.size() != components_.size())
    bad(std::to_string(p_sat_.size()) + " vapour-pressure correlations for " +
            std::to_string(components_.size()) + " components", "vapour_pressure");
}

VleSystem::VleSystem(const Model& model, std::vector<VapourPressure> p_sat)
    : VleSystem(activity_of(model), model.components(), std::move(p_sat)) {
  model_ = model;
}

namespace vle_detail {

bool activity_at(const ActivityFunction& f, double T, std::span<const double> x,
                 std::span<double> lng, std::span<double> dlng) {
  try {
    return f(T, x, lng, dlng);
  } catch (const VleNoSolution&) {
    throw;
  } catch (const ModelError& e) {
    throw ModelError("at T = " + shown(T) + " K: " + e.what(), e.parameter(), e.messages(), e.kind());
  }
}

void range_warnings(const std::vector<VapourPressure>& p_sat,
                    const std::vector<std::string>& names, double T,
                    std::vector<std::string>& out) {
  for (std::size_t i = 0; i < p_sat.size(); ++i) {
    const auto r = p_sat[i].validity();
    if (r && (T < r->first || T > r->second))
      out.push_back("T = " + shown(T) + " K is outside the range of the vapour-pressure correlation of '" +
                    names[i] + "' (" + shown(r->first) + " to " + shown(r->second) + " K)");
  }
}

std::vector<std::string> pressure_warnings(const std::vector<VapourPressure>& p_sat,
                                           const std::vector<std::string>& names, double P) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p_sat.size(); ++i) {
    const auto r = p_sat[i].validity();
    if (!r) continue;
    const double p_lo = p_sat[i].pressure(r->first), p_hi = p_sat[i].pressure(r->second);
    if (P < std::min(p_lo, p_hi) || P > std::max(p_lo, p_hi))
      out.push_back("P = " + shown(P) +
                    " Pa is outside the range of the vapour-pressure correlation of '" + names[i] +
                    "' (" + shown(p_lo, 4) + " Pa at " + shown(r->first) + " K to " +
                    shown(p_hi, 4) + " Pa at " + shown(r->second) + " K)");
  }
  return out;
}

}  // namespace vle_detail

BubblePoint VleSystem::one_liquid_bubble_pressure(double T, std::span<const double> x) const {
  check_temperature(T);
  const std::size_t n = size();
  check_composition(x, n);
  BubblePoint b;
  b.T = T;
  b.x.assign(x.begin(), x.end());
  b.ln_gamma.assign(n, 0.0);
  b.p_sat.resize(n);
  std::vector<double> none;
  activity_at(activity_, T, x, b.ln_gamma, none);
  b.evaluations = 1;
  std::vector<double> s(n, -std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < n; ++i) {
    b.p_sat[i] = p_sat_[i].pressure(T);
    if (x[i] > 0.0) s[i] = std::log(x[i]) + b.ln_gamma[i] + p_sat_[i].ln_pressure(T);
  }
  const double ln_p = log_sum_exp(s);
  b.P = std::exp(ln_p);
  if (!std::isfinite(b.P) || !(b.P > 0.0))
    throw VleNoSolution("the bubble pressure at T = " + shown(T) + " K is not a finite positive number", "P");
  b.y.resize(n);
  for (std::size_t i = 0; i < n; ++i) b.y[i] = x[i] > 0.0 ? std::exp(s[i] - ln_p) : 0.0;
  range_warnings(p_sat_, components_, T, b.warnings);
  return b;
}

BubblePoint VleSystem::one_liquid_bubble_temperature(double P, std::span<const double> x,
                                                     std::optional<double> guess) const {
  check_pressure(P);
  const std::size_t n = size();
  check_composition(x, n);
  double lo = 0.0;
  for (const auto& p : p_sat_) lo = std::max(lo, p.domain_low());
  // Just inside the domain where every correlation is defined.
  lo = lo == 0.0 ? 1.0 : lo * (1.0 + 1e-9) + 1e-9;
  double t0 = 0.0;
  if (guess) {
    check_temperature(*guess, "T_guess");
    t0 = *guess;
  } else {
    double wsum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (x[i] <= 0.0) continue;
      try {
        t0 += x[i] * p_sat_[i].saturation_temperature(P);
        wsum += x[i];
      } catch (const VleNoSolution&) {
      }
    }
    t0 = wsum > 0.0 ? t0 / wsum : std::max(lo, 300.0);
  }
  t0 = std::clamp(t0, lo, kSearchHigh);

  std::vector<double> lng(n), dlng(n), s(n);
  const double ln_target = std::log(P);
  int evaluations = 0;
  // The bubble point at T from the evaluation there (lng, and s = ln(x_i gamma_i Psat_i)).
  auto point_at = [&](double T, int count) {
    const double ln_p = log_sum_exp(s);
    BubblePoint b;
    b.T = T;
    b.P = P;  // the condition solved (the sum at T agrees to the search's tolerance)
    b.x.assign(x.begin(), x.end());
    b.ln_gamma = lng;
    b.p_sat.resize(n);
    b.y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      b.p_sat[i] = p_sat_[i].pressure(T);
      b.y[i] = x[i] > 0.0 ? std::exp(s[i] - ln_p) : 0.0;
    }
    b.warnings = pressure_warnings(p_sat_, components_, P);
    range_warnings(p_sat_, components_, T, b.warnings);
    b.evaluations = count;
    return b;
  };
  // Newton steps with the model's exact d ln gamma/dT from t0 (the previous point of a sweep
  // needs two or three): converged when ln(sum x_i gamma_i Psat_i / P) is within kBubbleNewtonTol,
  // the point then taken from that evaluation. A step that the sum does not support (no
  // derivative, a sum falling with T, a step beyond kBubbleNewtonStep of T or out of the domain,
  // too many steps) hands over to the bracketed search below from t0.
  // The value at t0 when the Newton steps stop there (no derivative): the search's first.
  std::optional<double> at_t0;
  {
    double T = t0;
    for (int k = 0; k < kBubbleNewtonSteps; ++k) {
      ++evaluations;
      const bool has_d = activity_at(activity_, T, x, lng, dlng);
      for (std::size_t i = 0; i < n; ++i)
        s[i] = x[i] > 0.0 ? std::log(x[i]) + lng[i] + p_sat_[i].ln_pressure(T)
                          : -std::numeric_limits<double>::infinity();
      const double ln_p = log_sum_exp(s), res = ln_p - ln_target;
      if (!std::isfinite(res)) break;
      if (std::abs(res) <= kBubbleNewtonTol) return point_at(T, evaluations);
      if (!has_d) {
        if (k == 0) at_t0 = res;
        break;
      }
      double d = 0.0;
      for (std::size_t i = 0; i < n; ++i)
        if (x[i] > 0.0) d += std::exp(s[i] - ln_p) * (dlng[i] + p_sat_[i].dln_pressure_dT(T));
      if (!(d > 0.0) || !std::isfinite(d)) break;
      const double step = -res / d;
      if (!(std::abs(step) <= kBubbleNewtonStep * T) || !(T + step > lo && T + step < kSearchHigh)) break;
      T += step;
    }
  }
  int count_offset = 0;  // the search's evaluations that the Newton steps had made
  double last_T = kNaN;  // where lng and s were last evaluated by the search
  auto f = [&](double T) {
    if (at_t0 && T == t0) {
      const Point p{*at_t0, kNaN};
      at_t0.reset();
      --count_offset;
      return p;
    }
    const bool has_d = activity_at(activity_, T, x, lng, dlng);
    last_T = T;
    for (std::size_t i = 0; i < n; ++i)
      s[i] = x[i] > 0.0 ? std::log(x[i]) + lng[i] + p_sat_[i].ln_pressure(T)
                        : -std::numeric_limits<double>::infinity();
    const double ln_p = log_sum_exp(s);
    Point pt{ln_p - ln_target, kNaN};
    if (has_d && std::isfinite(ln_p)) {
      double d = 0.0;
      for (std::size_t i = 0; i < n; ++i)
        if (x[i] > 0.0) d += std::exp(s[i] - ln_p) * (dlng[i] + p_sat_[i].dln_pressure_dT(T));
      pt.df = d;
    }
    return pt;
  };
  int count = 0;
  bool converged = true;
  const auto root = find_root(f, t0, lo, kSearchHigh, count, converged);
  evaluations += count + count_offset;
  if (!root)
    throw VleNoSolution("no bubble temperature at P = " + shown(P) + " Pa between " +
                            shown(lo, 6) + " and " + shown(kSearchHigh, 6) + " K", "P");
  if (!converged)
    throw VleNoSolution("the bubble-temperature search at P = " + shown(P) +
                            " Pa did not converge (last T = " + shown(*root) + " K)", "P");
  // The point from the search's last evaluation when that was at the root, else evaluated.
  if (*root == last_T) return point_at(*root, evaluations);
  BubblePoint b = one_liquid_bubble_pressure(*root, x);
  std::vector<std::string> warnings = pressure_warnings(p_sat_, components_, P);
  warnings.insert(warnings.end(), b.warnings.begin(), b.warnings.end());
  b.warnings = std::move(warnings);
  b.evaluations += evaluations;
  b.P = P;  // the condition solved (the sum at T agrees to the search's tolerance)
  return b;
}

bool VleSystem::split_bubble_pressure(BubblePoint& b, Neighbour* near) const {
  const std::size_t n = size();
  std::vector<LiquidPhase> liquids;
  if (near && near->liquids.size() == 2) {
    // From the neighbour's liquids: a split that converges lowers the Gibbs energy below the
    // liquid's, so the liquid is unstable and no stability test is needed.
    liquids = split_from(*model_, b.T, b.x, near->liquids[0], near->liquids[1]);
    b.evaluations += liquids.front().evaluations;
    if (liquids.size() < 2) liquids.clear();
  }
  if (liquids.empty()) {
    if (near) {
      const std::vector<std::vector<double>> first =
          near->trial.empty() ? std::vector<std::vector<double>>{} : std::vector<std::vector<double>>{near->trial};
      Stability st;
      liquids = lle_near(*model_, b.T, b.x, first, &near->cache, &st);
      near->trial = st.trial;
    } else {
      liquids = lle(*model_, b.T, b.x);
    }
    b.evaluations += liquids.front().evaluations;
  }
  if (near) {
    near->liquids.clear();
    if (liquids.size() == 2) near->liquids = {liquids[0].x, liquids[1].x};
  }
  if (liquids.size() < 2) return false;
  // The vapour over the first liquid (the second has the same activities, to 1e-10).
  const LiquidPhase& a = liquids.front();
  std::vector<double> s(n, -std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < n; ++i)
    if (a.x[i] > 0.0) s[i] = std::log(a.x[i]) + a.ln_gamma[i] + p_sat_[i].ln_pressure(b.T);
  const double ln_p = log_sum_exp(s);
  b.P = std::exp(ln_p);
  if (!std::isfinite(b.P) || !(b.P > 0.0))
    throw VleNoSolution("the bubble pressure of the two liquids at T = " + shown(b.T) +
                            " K is not a finite positive number", "P");
  for (std::size_t i = 0; i < n; ++i) b.y[i] = a.x[i] > 0.0 ? std::exp(s[i] - ln_p) : 0.0;
  b.ln_gamma = a.ln_gamma;
  b.split = true;
  b.liquids.clear();
  for (const LiquidPhase& l : liquids) b.liquids.push_back({l.x, l.fraction, l.ln_gamma});
  return true;
}

BubblePoint VleSystem::bubble_pressure(double T, std::span<const double> x,
                                       const BubbleOptions& options) const {
  BubblePoint b = one_liquid_bubble_pressure(T, x);
  if (options.check_stability && model_ && size() > 1) split_bubble_pressure(b);
  return b;
}

BubblePoint VleSystem::bubble_temperature(double P, std::span<const double> x,
                                          std::optional<double> guess,
                                          const BubbleOptions& options) const {
  Neighbour near;
  return bubble_temperature_near(P, x, guess, options, near);
}

BubblePoint VleSystem::bubble_temperature_near(double P, std::span<const double> x,
                                               std::optional<double> guess,
                                               const BubbleOptions& options, Neighbour& near) const {
  BubblePoint one = one_liquid_bubble_temperature(P, x, guess);
  if (!options.check_stability || !model_ || size() < 2) return one;
  BubblePoint b = one;
  if (!split_bubble_pressure(b, &near)) {
    one.evaluations = b.evaluations;
    return one;
  }
  // The liquid splits at its one-liquid bubble T: the T where the bubble pressure of the
  // liquids x splits into there is P (x itself where it is stable), from that T. Each T of
  // the search starts the split from the liquids of the one before.
  int evaluations = b.evaluations;
  const double ln_target = std::log(P);
  double lo = 0.0;
  for (const auto& p : p_sat_) lo = std::max(lo, p.domain_low());
  lo = lo == 0.0 ? 1.0 : lo * (1.0 + 1e-9) + 1e-9;
  auto f = [&](double T) {
    BubblePoint last = one_liquid_bubble_pressure(T, x);
    split_bubble_pressure(last, &near);
    evaluations += last.evaluations;
    return Point{std::log(last.P) - ln_target, kNaN};
  };
  int count = 0;
  bool converged = true;
  const auto root = find_root(f, one.T, lo, kSearchHigh, count, converged);
  if (!root || !converged)
    throw VleNoSolution("the liquid splits into two liquids at P = " + shown(P) +
                            " Pa, and the search for the T of their bubble point did not converge", "P");
  // The point reported: the split that corvane::lle gives at the T found (the same liquids
  // as a liquid-liquid flash there, to the bit).
  b = bubble_pressure(*root, x);
  evaluations += b.evaluations;
  if (b.split) near.liquids = {b.liquids[0].x, b.liquids[1].x};
  if (!(std::abs(std::log(b.P) - ln_target) <= 1e-9))
    throw VleNoSolution("the bubble point of the two liquids at P = " + shown(P) +
                            " Pa did not converge (the sum at T = " + shown(b.T) + " K gives " +
                            shown(b.P) + " Pa)", "P");
  std::vector<std::string> warnings = pressure_warnings(p_sat_, components_, P);
  warnings.insert(warnings.end(), b.warnings.begin(), b.warnings.end());
  b.warnings = std::move(warnings);
  b.evaluations = evaluations;
  b.P = P;
  return b;
}

std::vector<double> VleSystem::grid(std::size_t points) {
  if (points < 2) bad("a sweep needs at least 2 points", "points");
  std::vector<double> g(points);
  for (std::size_t k = 0; k < points; ++k)
    g[k] = static_cast<double>(k) / static_cast<double>(points - 1);
  return g;
}

std::vector<std::string> vle_detail::sweep_warnings(const Sweep& s,
                                                    const std::vector<VapourPressure>& p_sat,
                                                    const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p_sat.size(); ++i) {
    const auto r = p_sat[i].validity();
    if (!r) continue;
    std::size_t outside = 0;
    for (const auto& b : s.points) outside += (b.T < r->first || b.T > r->second) ? 1 : 0;
    if (outside > 0)
      out.push_back("the vapour-pressure correlation of '" + names[i] + "' (" + shown(r->first) +
                    " to " + shown(r->second) + " K) is extrapolated at " + std::to_string(outside) +
                    " of " + std::to_string(s.points.size()) + " points");
  }
  return out;
}

namespace {

std::vector<double> binary_x(double x1) { return {x1, 1.0 - x1}; }

// A binary's vapour over two liquids is one point at fixed P (Txy) or T (Pxy): when the
// last point of the sweep is one, a liquid x1 strictly between its two liquids boils there
// too, split by the lever rule (for no evaluation).
std::optional<BubblePoint> on_three_phase_point(const Sweep& s, double x1) {
  if (s.points.empty() || !s.points.back().split) return std::nullopt;
  const BubblePoint& b = s.points.back();
  const double xa = b.liquids[0].x[0], xb = b.liquids[1].x[0];
  if (!((x1 - xa) * (x1 - xb) < 0.0)) return std::nullopt;
  BubblePoint c = b;
  c.x = binary_x(x1);
  c.liquids[0].fraction = (x1 - xb) / (xa - xb);
  c.liquids[1].fraction = 1.0 - c.liquids[0].fraction;
  c.evaluations = 0;
  return c;
}

void check_sweep(std::size_t n, std::span<const double> x1) {
  if (n != 2) bad("a sweep needs a binary; this system has " + std::to_string(n) + " components", "components");
  if (x1.empty()) bad("a sweep needs at least one composition", "x1");
  for (const double v : x1)
    if (!std::isfinite(v) || v < 0.0 || v > 1.0) bad("x1 values must lie in [0, 1], got " + shown(v), "x1");
}

}  // namespace

Sweep VleSystem::pxy(double T, std::span<const double> x1, const BubbleOptions& options) const {
  check_temperature(T);
  check_sweep(size(), x1);
  Sweep s;
  s.kind = Sweep::Kind::pxy;
  s.fixed = T;
  const bool check = options.check_stability && model_;
  Neighbour near;
  for (const double v : x1) {
    if (auto c = on_three_phase_point(s, v)) {
      s.points.push_back(std::move(*c));
      continue;
    }
    BubblePoint b = one_liquid_bubble_pressure(T, binary_x(v));
    if (check) {
      // At one T: the stability test from the previous point's trial phase, with the
      // near-pure starts' ln gamma kept; the split (where there is one) that of lle().
      near.liquids.clear();
      split_bubble_pressure(b, &near);
    }
    s.points.push_back(std::move(b));
  }
  s.warnings = sweep_warnings(s, p_sat_, components_);
  return s;
}

Sweep VleSystem::txy(double P, std::span<const double> x1, const BubbleOptions& options) const {
  check_pressure(P);
  check_sweep(size(), x1);
  Sweep s;
  s.kind = Sweep::Kind::txy;
  s.fixed = P;
  std::optional<double> guess;
  Neighbour near;
  for (std::size_t k = 0; k < x1.size(); ++k) {
    if (auto c = on_three_phase_point(s, x1[k])) {
      s.points.push_back(std::move(*c));
      continue;
    }
    // Each point starts from the parabola through its three predecessors (the line through
    // two, the neighbour's T, before that): two or three Newton steps on a smooth curve.
    if (k >= 3 && !s.points[k - 3].split && !s.points[k - 2].split && !s.points[k - 1].split) {
      const double xs[3] = {s.points[k - 3].x[0], s.points[k - 2].x[0], s.points[k - 1].x[0]};
      const double ts[3] = {s.points[k - 3].T, s.points[k - 2].T, s.points[k - 1].T};
      if (xs[0] != xs[1] && xs[1] != xs[2] && xs[0] != xs[2]) {
        double g = 0.0;
        for (int i = 0; i < 3; ++i) {
          double l = 1.0;
          for (int j = 0; j < 3; ++j)
            if (j != i) l *= (x1[k] - xs[j]) / (xs[i] - xs[j]);
          g += l * ts[i];
        }
        guess = g;
      }
    } else if (k >= 2) {
      const BubblePoint& a = s.points[k - 2];
      const BubblePoint& b = s.points[k - 1];
      const double dx = b.x[0] - a.x[0];
      if (dx != 0.0 && !a.split && !b.split) guess = b.T + (b.T - a.T) * (x1[k] - b.x[0]) / dx;
    }
    s.points.push_back(bubble_temperature_near(P, binary_x(x1[k]), guess, options, near));
    guess = s.points.back().T;
  }
  s.warnings = pressure_warnings(p_sat_, components_, P);
  for (std::string& w : sweep_warnings(s, p_sat_, components_)) s.warnings.push_back(std::move(w));
  return s;
}

// ---------------------------------------------------------------------------------------
// VLE case files

namespace {

// The keys of a liquid-liquid request ("lle", "binodal", "tie_lines"); r has its type.
VleRequest liquid_liquid_request(const nlohmann::json& j, std::size_t n, VleRequest r,
                                 const std::string& type, const std::string& origin) {
  auto fail = [&](const std::string& what, const std::string& key) -> void {
    bad(origin + ": vle: " + what, "vle." + key);
  };
  auto number = [&](const nlohmann::json& v, const std::string& key) {
    try {
      return model::number(v, key);
    } catch (const model::CaseError& e) {
      fail(e.what(), key);
    }
    return 0.0;
  };
  auto list = [&](const char* key) {
    const auto& v = j.at(key);
    if (!v.is_array() || v.empty()) fail(std::string("\"") + key + "\" must be a list of numbers", key);
    std::vector<double> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(number(v[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
  };
  auto composition = [&](const char* key) {
    std::vector<double> out = list(key);
    if (out.size() != n)
      fail("\"" + std::string(key) + "\" has " + std::to_string(out.size()) + " values for " + std::to_string(n) + " components", key);
    try {
      check_composition(out, n);
    } catch (const ModelError& e) {
      fail(e.what(), key);
    }
    return out;
  };
  auto temperature = [&](const nlohmann::json& v, const std::string& key) {
    const double t = number(v, key);
    if (!(t > 0.0)) fail("\"" + key + "\" must be positive (K)", key);
    return t;
  };
  const std::set<std::string> allowed =
      r.type == VleRequest::Type::lle       ? std::set<std::string>{"type", "T", "z"}
      : r.type == VleRequest::Type::binodal ? std::set<std::string>{"type", "T", "T_range", "points"}
                                            : std::set<std::string>{"type", "T", "from", "to", "feeds"};
  for (const auto& [key, value] : j.items())
    if (!allowed.count(key)) fail("\"" + key + "\" is not used by " + type, key);
  if (r.type == VleRequest::Type::binodal) {
    if (n != 2) fail("binodal needs a binary; the case has " + std::to_string(n) + " components", "type");
    if (j.contains("T") == j.contains("T_range"))
      fail("binodal takes \"T\" (a list of temperatures in K) or \"T_range\" ([T_min, T_max] with \"points\")", "T");
    if (j.contains("points") && !j.contains("T_range")) fail("\"points\" goes with \"T_range\"", "points");
    if (j.contains("T")) {
      const auto& v = j.at("T");
      if (!v.is_array() || v.empty()) fail("\"T\" must be a list of temperatures (K)", "T");
      for (std::size_t i = 0; i < v.size(); ++i) r.temperatures.push_back(temperature(v[i], "T"));
    } else {
      const auto& v = j.at("T_range");
      if (!v.is_array() || v.size() != 2) fail("\"T_range\" must be [T_min, T_max] (K)", "T_range");
      const double lo = temperature(v[0], "T_range"), hi = temperature(v[1], "T_range");
      if (!(hi > lo)) fail("\"T_range\" must be [T_min, T_max] with T_max > T_min", "T_range");
      int64_t points = 21;
      if (j.contains("points")) {
        try {
          points = model::integer(j.at("points"), "points");
        } catch (const model::CaseError& e) {
          fail(e.what(), "points");
        }
      }
      if (points < 2 || points > 10001) fail("\"points\" must be 2..10001", "points");
      for (int64_t k = 0; k < points; ++k)
        r.temperatures.push_back(k + 1 == points ? hi : lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(points - 1));
    }
    return r;
  }
  if (!j.contains("T")) fail("missing \"T\" (K) for " + type, "T");
  r.T = temperature(j.at("T"), "T");
  if (r.type == VleRequest::Type::lle) {
    if (!j.contains("z")) fail("missing \"z\" (the feed's mole fractions)", "z");
    r.z = composition("z");
    return r;
  }
  if (n != 3) fail("tie_lines needs a ternary; the case has " + std::to_string(n) + " components", "type");
  if (j.contains("from") != j.contains("to")) fail("give \"from\" and \"to\" (the line of feeds) or neither", j.contains("from") ? "to" : "from");
  if (j.contains("from")) r.from = composition("from"), r.to = composition("to");
  if (j.contains("feeds")) {
    int64_t feeds = 0;
    try {
      feeds = model::integer(j.at("feeds"), "feeds");
    } catch (const model::CaseError& e) {
      fail(e.what(), "feeds");
    }
    if (feeds < 2 || feeds > 10001) fail("\"feeds\" must be 2..10001", "feeds");
    r.feeds = static_cast<std::size_t>(feeds);
  }
  return r;
}

VleRequest request_from(const nlohmann::json& j, std::size_t n, const std::string& origin,
                        std::vector<std::string>& warnings) {
  auto fail = [&](const std::string& what, const std::string& key) -> void {
    bad(origin + ": vle: " + what, "vle." + key);
  };
  auto num = [&](const char* key) {
    try {
      return model::number(j.at(key), key);
    } catch (const model::CaseError& e) {
      fail(e.what(), key);
    }
    return 0.0;
  };
  if (!j.is_object()) bad(origin + ": \"vle\" must be an object", "vle");
  static const std::set<std::string> known = {"type", "T", "P", "P_unit", "x", "x1", "points",
                                              "y", "z", "refine", "T_range", "from", "to",
                                              "feeds"};
  for (const auto& [key, value] : j.items())
    if (!known.count(key)) fail("unknown key '" + model::excerpt_text(key) + "'", key);
  if (!j.contains("type") || !j.at("type").is_string())
    fail("missing \"type\" (\"bubble_T\", \"bubble_P\", \"Txy\", \"Pxy\", \"dew_T\", \"dew_P\", "
         "\"azeotrope\", \"flash\", \"lle\", \"binodal\" or \"tie_lines\")", "type");
  const std::string type = j.at("type").get<std::string>();
  VleRequest r;
  if (type == "bubble_T") r.type = VleRequest::Type::bubble_T;
  else if (type == "bubble_P") r.type = VleRequest::Type::bubble_P;
  else if (type == "Txy") r.type = VleRequest::Type::txy;
  else if (type == "Pxy") r.type = VleRequest::Type::pxy;
  else if (type == "dew_T") r.type = VleRequest::Type::dew_T;
  else if (type == "dew_P") r.type = VleRequest::Type::dew_P;
  else if (type == "azeotrope") r.type = VleRequest::Type::azeotrope;
  else if (type == "flash") r.type = VleRequest::Type::flash;
  else if (type == "lle") r.type = VleRequest::Type::lle;
  else if (type == "binodal") r.type = VleRequest::Type::binodal;
  else if (type == "tie_lines") r.type = VleRequest::Type::tie_lines;
  else fail("unknown type '" + model::excerpt_text(type) +
                "' (known: bubble_T, bubble_P, Txy, Pxy, dew_T, dew_P, azeotrope, flash, lle, "
                "binodal, tie_lines)", "type");
  if (r.liquid_liquid()) return liquid_liquid_request(j, n, std::move(r), type, origin);
  const bool at_t = r.type == VleRequest::Type::bubble_P || r.type == VleRequest::Type::pxy ||
                    r.type == VleRequest::Type::dew_P;
  const bool sweep = r.type == VleRequest::Type::txy || r.type == VleRequest::Type::pxy;
  // An azeotrope search takes T or P; a flash takes both.
  const bool t_and_p = r.type == VleRequest::Type::azeotrope || r.type == VleRequest::Type::flash;
  if (j.contains("P_unit")) {
    const auto& u = j.at("P_unit");
    const PressureUnit* pu = u.is_string() ? find_pressure_unit(u.get<std::string>()) : nullptr;
    if (pu == nullptr) fail("unknown pressure unit " + model::excerpt(u), "P_unit");
    r.pressure_unit = std::string(pu->name);
    r.pressure_factor = pu->pascal;
  }
  if (t_and_p) {
    const bool flash = r.type == VleRequest::Type::flash;
    if (!flash && j.contains("T") == j.contains("P"))
      fail(j.contains("T") ? "give \"T\" or \"P\" for azeotrope, not both"
                           : "missing \"T\" (K) or \"P\" (in P_unit, default Pa) for azeotrope",
           j.contains("T") ? "P" : "T");
    if (flash && !j.contains("T")) fail("missing \"T\" (K) for flash", "T");
    if (flash && !j.contains("P")) fail("missing \"P\" (in P_unit, default Pa) for flash", "P");
    if (j.contains("T")) {
      r.T = num("T");
      if (!(r.T > 0.0)) fail("\"T\" must be positive (K)", "T");
    }
    if (j.contains("P")) {
      r.P = num("P") * r.pressure_factor;
      if (!(r.P > 0.0)) fail("\"P\" must be positive", "P");
      if (!j.contains("P_unit"))
        warnings.push_back("vle: no \"P_unit\" given: \"P\" = " + shown(r.P) + " is taken in Pa");
    }
  } else if (at_t) {
    if (!j.contains("T")) fail("missing \"T\" (K) for " + type, "T");
    if (j.contains("P")) fail("\"P\" is not used by " + type + " (it gives the pressure)", "P");
    r.T = num("T");
    if (!(r.T > 0.0)) fail("\"T\" must be positive (K)", "T");
  } else {
    if (!j.contains("P")) fail("missing \"P\" (in P_unit, default Pa) for " + type, "P");
    if (j.contains("T")) fail("\"T\" is not used by " + type + " (it gives the temperature)", "T");
    r.P = num("P") * r.pressure_factor;
    if (!(r.P > 0.0)) fail("\"P\" must be positive", "P");
    // Pa is the default, but 101.325 meant in kPa reads as a near vacuum and still solves.
    if (!j.contains("P_unit"))
      warnings.push_back("vle: no \"P_unit\" given: \"P\" = " + shown(r.P) + " is taken in Pa");
  }
  auto fractions = [&](const char* key) {
    const auto& v = j.at(key);
    if (!v.is_array() || v.empty()) fail(std::string("\"") + key + "\" must be a list of mole fractions", key);
    std::vector<double> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        out.push_back(model::number(v[i], std::string(key) + "[" + std::to_string(i) + "]"));
      } catch (const model::CaseError& e) {
        fail(e.what(), key);
      }
    }
    return out;
  };
  if (!sweep && j.contains("refine")) fail("\"refine\" is for sweeps", "refine");
  if (!sweep && r.type != VleRequest::Type::bubble_T && r.type != VleRequest::Type::bubble_P) {
    // Dew points take the vapour "y", a flash the feed "z", an azeotrope search neither.
    const char* key = r.type == VleRequest::Type::flash ? "z"
                      : r.type == VleRequest::Type::azeotrope ? nullptr
                                                              : "y";
    for (const char* other : {"x", "x1", "points", "y", "z"})
      if (j.contains(other) && (key == nullptr || std::string(other) != key))
        fail("\"" + std::string(other) + "\" is not used by " + type, other);
    if (r.type == VleRequest::Type::azeotrope && n > 3)
      fail("azeotrope needs a binary or a ternary; the case has " + std::to_string(n) + " components", "type");
    if (key != nullptr) {
      const std::string what = key[0] == 'y' ? "the vapour's mole fractions" : "the feed's mole fractions";
      if (!j.contains(key)) fail("missing \"" + std::string(key) + "\" (" + what + ")", key);
      std::vector<double>& v = key[0] == 'y' ? r.y : r.z;
      v = fractions(key);
      if (v.size() != n)
        fail("\"" + std::string(key) + "\" has " + std::to_string(v.size()) + " values for " + std::to_string(n) +
                 " components", key);
      try {
        check_composition(v, n, key);
      } catch (const ModelError& e) {
        fail(e.what(), key);
      }
    }
    return r;
  }
  if (sweep) {
    if (j.contains("refine")) {
      r.refine = num("refine");
      if (!(*r.refine > 0.0 && *r.refine < 1.0))
        fail("\"refine\" must be a tolerance between 0 and 1 (a fraction of the axes)", "refine");
    }
    if (n != 2) fail(type + " needs a binary; the case has " + std::to_string(n) + " components", "type");
    if (j.contains("x")) fail("\"x\" is for bubble points; a sweep takes \"points\" or \"x1\"", "x");
    if (j.contains("x1") && j.contains("points")) fail("give \"points\" or \"x1\", not both", "x1");
    if (j.contains("x1")) {
      r.x1 = fractions("x1");
      for (const double v : r.x1)
        if (v < 0.0 || v > 1.0) fail("\"x1\" values must lie in [0, 1]", "x1");
    } else {
      int64_t points = 21;
      if (j.contains("points")) {
        try {
          points = model::integer(j.at("points"), "points");
        } catch (const model::CaseError& e) {
          fail(e.what(), "points");
        }
      }
      if (points < 2 || points > 10001) fail("\"points\" must be 2..10001", "points");
      r.x1 = VleSystem::grid(static_cast<std::size_t>(points));
    }
  } else {
    if (j.contains("x1") || j.contains("points")) fail("\"x1\" and \"points\" are for sweeps; a bubble point takes \"x\"", j.contains("x1") ? "x1" : "points");
    if (!j.contains("x")) fail("missing \"x\" (the liquid's mole fractions)", "x");
    r.x = fractions("x");
    if (r.x.size() != n)
      fail("\"x\" has " + std::to_string(r.x.size()) + " values for " + std::to_string(n) + " components", "x");
    try {
      check_composition(r.x, n);
    } catch (const ModelError& e) {
      fail(e.what(), "x");
    }
  }
  return r;
}

}  // namespace

VleCase parse_vle_case(std::string_view text, const std::string& origin) {
  nlohmann::json j;
  try {
    j = model::parse_json_text(text);
  } catch (const model::CaseError& e) {
    bad(origin + ": " + e.what(), "");
  }
  if (!j.is_object()) bad(origin + ": the case must be a JSON object", "");
  // A liquid-liquid request needs no vapour pressures.
  const auto* type = j.contains("vle") && j.at("vle").is_object() && j.at("vle").contains("type")
                         ? &j.at("vle").at("type") : nullptr;
  const bool liquid_liquid = type != nullptr && type->is_string() &&
                             (*type == "lle" || *type == "binodal" || *type == "tie_lines");
  // Without "vapour_pressure", the bundled correlations of the components' names serve when
  // there is one for every component.
  std::vector<std::string> names;
  if (j.contains("components") && j.at("components").is_array())
    for (const auto& v : j.at("components"))
      if (v.is_string()) names.push_back(v.get<std::string>());
  const bool bundled = !j.contains("vapour_pressure") && !names.empty() && all_bundled(names);
  if (!j.contains("vapour_pressure") && !bundled && !liquid_liquid)
    bad(origin + ": missing \"vapour_pressure\" (one correlation per component)", "vapour_pressure");
  nlohmann::json model_part = j;
  model_part.erase("vapour_pressure");
  model_part.erase("vle");
  const Model m = Model::from_json(model_part.dump(), origin);
  std::optional<VleSystem> system;
  if (j.contains("vapour_pressure") || bundled)
    system.emplace(m, correlations_from(j.contains("vapour_pressure") ? j.at("vapour_pressure")
                                                                       : nlohmann::json::object(),
                                        m.components(), origin, true));
  VleCase c{origin, std::move(system), std::nullopt, m.warnings(), m};
  if (j.contains("vle")) c.request = request_from(j.at("vle"), m.size(), origin, c.warnings);
  return c;
}

VleCase load_vle_case(const std::string& path) {
  nlohmann::json j;
  try {
    j = model::read_json_file(path);
  } catch (const model::CaseError& e) {
    bad(path + ": " + e.what(), "");
  }
  return parse_vle_case(j.dump(), path);
}

VleSystem VleSystem::from_json(std::string_view text, const std::string& origin) {
  VleCase c = parse_vle_case(text, origin);
  if (!c.system) bad(origin + ": missing \"vapour_pressure\" (one correlation per component)", "vapour_pressure");
  return std::move(*c.system);
}

VleSystem VleSystem::from_file(const std::string& path) {
  VleCase c = load_vle_case(path);
  if (!c.system) bad(path + ": missing \"vapour_pressure\" (one correlation per component)", "vapour_pressure");
  return std::move(*c.system);
}

}  // namespace corvane
