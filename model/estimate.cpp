#include "estimate.hpp"

#include <mutex>

#include <cmath>
#include <set>
#include <sstream>

#include "case.hpp"
#include "evaluate.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::model {
namespace {
// The estimators clamp their results to -kClamp..kClamp (K).
constexpr double kClamp = 30000.0;

std::string non_finite(double v) { return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"); }

// Two numbers: a list of two, or (where one_ok) a single number used for both.
std::array<double, 2> two(const nlohmann::json& v, const std::string& what, bool one_ok) {
  if (one_ok && v.is_number()) {
    const double d = number(v, what);
    return {d, d};
  }
  if (!v.is_array() || v.size() != 2)
    throw CaseError(what + " must be " + (one_ok ? "a number or " : "") +
                    "a list of two numbers");
  return {number(v[0], what + "[0]"), number(v[1], what + "[1]")};
}

const char* routine_of(const std::string& model) {
  if (model == "nrtl") return "CRVN_PCRENB";
  if (model == "wilson") return "CRVN_PCWSNB";
  if (model == "uniquac") return "CRVN_PCUNQB";
  return nullptr;
}

}  // namespace

EstimateCase parse_estimate_case(const nlohmann::json& j, const std::string& file) {
  EstimateCase c;
  c.file = file;
  if (!j.is_object()) throw CaseError("the case must be a JSON object");
  static const std::set<std::string> known = {"model", "components", "alpha", "r", "q", "data",
                                              "diagnostic_level", "description", "source"};
  for (const auto& [key, value] : j.items())
    if (!known.count(key)) throw CaseError("unknown key '" + key + "'");
  if (!j.contains("model") || !j.at("model").is_string())
    throw CaseError("missing 'model' (nrtl, wilson or uniquac)");
  c.model = j.at("model").get<std::string>();
  if (routine_of(c.model) == nullptr)
    throw CaseError("unknown model '" + c.model + "' for estimate (known: nrtl, wilson, uniquac)");
  if (j.contains("components")) {
    const auto& v = j.at("components");
    if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string())
      throw CaseError("'components' must be a list of two names");
    c.components = {v[0].get<std::string>(), v[1].get<std::string>()};
  }
  if (j.contains("alpha")) {
    if (c.model != "nrtl") throw CaseError("'alpha' belongs to the nrtl model only");
    c.has_alpha = true;
    c.alpha = number(j.at("alpha"), "alpha");
  }
  if (c.model == "uniquac") {
    if (!j.contains("r") || !j.contains("q"))
      throw CaseError("the uniquac model needs 'r' and 'q' (two numbers each)");
    c.r = two(j.at("r"), "r", false);
    c.q = two(j.at("q"), "q", false);
  } else if (j.contains("r") || j.contains("q")) {
    throw CaseError("'r' and 'q' belong to the uniquac model only");
  }
  if (!j.contains("data") || !j.at("data").is_array() || j.at("data").empty())
    throw CaseError("'data' must be a non-empty list of points");
  for (std::size_t p = 0; p < j.at("data").size(); ++p) {
    const auto& pt = j.at("data")[p];
    const std::string where = "data[" + std::to_string(p) + "]";
    if (!pt.is_object()) throw CaseError(where + " must be an object");
    for (const auto& [key, value] : pt.items())
      if (key != "T" && key != "ln_gamma_inf" && key != "gamma_inf")
        throw CaseError("unknown key '" + where + "." + key + "'");
    if (!pt.contains("T")) throw CaseError(where + " has no 'T' (K)");
    const std::array<double, 2> t = two(pt.at("T"), where + ".T", true);
    if (t[0] <= 0.0 || t[1] <= 0.0) throw CaseError(where + ".T must be positive (K)");
    const bool has_ln = pt.contains("ln_gamma_inf"), has_g = pt.contains("gamma_inf");
    if (has_ln == has_g)
      throw CaseError(where + " needs exactly one of 'ln_gamma_inf' and 'gamma_inf'");
    std::array<double, 2> l{};
    if (has_ln) {
      l = two(pt.at("ln_gamma_inf"), where + ".ln_gamma_inf", false);
    } else {
      const std::array<double, 2> g = two(pt.at("gamma_inf"), where + ".gamma_inf", false);
      if (g[0] <= 0.0 || g[1] <= 0.0) throw CaseError(where + ".gamma_inf must be positive");
      l = {std::log(g[0]), std::log(g[1])};
    }
    c.data.push_back({t[0], t[1], l[0], l[1]});
  }
  if (j.contains("diagnostic_level"))
    c.diagnostic_level = integer(j.at("diagnostic_level"), "diagnostic_level");
  return c;
}

EstimateCase load_estimate_case(const std::string& path) {
  return parse_estimate_case(read_json_file(path), path);
}

EstimateOutput run_estimate(const EstimateCase& c) {
  EstimateOutput r;
  r.input = c;
  r.routine = routine_of(c.model);
  // On a context of the thread's own, laid out afresh for every estimate.
  static const uint64_t key = new_host_key();
  const HostScope scope(key);
  corvane_host_reset(2);
  corvane_host_set_print_echo(0);
  corvane_host_set_diagnostic_level(c.diagnostic_level);

  std::vector<double> t, l;
  for (const auto& p : c.data) {
    t.insert(t.end(), {p.t1, p.t2});
    l.insert(l.end(), {p.l1, p.l2});
  }
  const auto n = static_cast<int64_t>(c.data.size());
  std::vector<double> b(2 * c.data.size(), 0.0);
  if (c.model == "nrtl") {
    // Without a given factor the estimator chooses its default.
    double c12 = c.has_alpha ? c.alpha : 0.0, c21 = 0.0;
    CRVN_PCRENB(t.data(), l.data(), &n, b.data(), &c12, &c21);
    r.alpha_used = c12;
    if (c.has_alpha && c.alpha != c12) {
      std::ostringstream w;
      w << "alpha = " << c.alpha << " is not a usable nonrandomness factor; the estimator used "
        << c12 << " instead";
      r.warnings.push_back(w.str());
    }
  } else if (c.model == "wilson") {
    CRVN_PCWSNB(t.data(), l.data(), &n, b.data());
  } else {
    const int64_t id[2] = {1, 2};
    const double big = corvane_host_large_threshold();
    const double ralt[2] = {big, big}, qalt[2] = {big, big};
    CRVN_PCUNQB(t.data(), l.data(), &n, id, c.r.data(), c.q.data(), ralt, qalt, b.data(),
                &r.ierr);
  }
  for (std::size_t p = 0; p < c.data.size(); ++p) {
    r.b.push_back({b[2 * p], b[2 * p + 1]});
    // A result at the clamp does not reproduce the data point.
    for (std::size_t k = 0; k < 2; ++k)
      if (std::abs(b[2 * p + k]) == kClamp)
        r.warnings.push_back("point " + std::to_string(p + 1) + ": " + (k == 0 ? "B12" : "B21") +
                             " = " + std::to_string(static_cast<int>(b[2 * p + k])) +
                             " K is clamped; the parameters do not reproduce this point's "
                             "infinite-dilution values");
  }
  const int64_t unit = corvane_host_word('I', 5);
  for (int64_t k = 0; k < corvane_host_unit_count(unit); ++k)
    r.trace.emplace_back(corvane_host_unit_record(unit, k));
  return r;
}

std::vector<std::string> estimate_problems(const EstimateOutput& r) {
  std::vector<std::string> out;
  for (std::size_t p = 0; p < r.b.size(); ++p)
    for (std::size_t k = 0; k < 2; ++k)
      if (!std::isfinite(r.b[p][k]))
        out.push_back("point " + std::to_string(p + 1) + ": " + (k == 0 ? "B12" : "B21") +
                      " from " + r.routine + " is not finite: " + non_finite(r.b[p][k]));
  return out;
}

}  // namespace corvane::model
