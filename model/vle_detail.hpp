// Helpers shared by the phase-equilibrium solvers of model/vle.cpp, model/vle_phase.cpp and
// model/lle.cpp: input checks, messages, the bracketed root search on a function of one
// variable, and the Cholesky solve of their Newton steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "corvane/lle.hpp"
#include "corvane/vle.hpp"

namespace corvane::vle_detail {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The bubble-temperature search stays below this (K): far above any liquid.
inline constexpr double kSearchHigh = 5000.0;
// The root search: bracket expansions, refinement steps, and the relative width (of T) at
// which a bracket counts as converged.
inline constexpr int kMaxExpansions = 60;
inline constexpr int kMaxRefinements = 200;
inline constexpr double kRelTol = 1e-12;
// Mole fractions must sum to 1 within this.
inline constexpr double kSumTol = 1e-6;
// The Newton steps of a bubble temperature: at most this many, each at most this fraction
// of T, converged when ln of the bubble-pressure ratio is within kBubbleNewtonTol of 0.
inline constexpr int kBubbleNewtonSteps = 8;
inline constexpr double kBubbleNewtonStep = 0.05;
inline constexpr double kBubbleNewtonTol = 1e-12;

inline std::string shown(double v, int digits = 10) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

[[noreturn]] inline void bad(const std::string& what, const std::string& parameter) {
  throw ModelError(what, parameter);
}

inline void check_temperature(double T, const char* name = "T") {
  if (!std::isfinite(T) || T <= 0.0) bad(std::string(name) + " must be a positive temperature in K, got " + shown(T), name);
}

inline void check_pressure(double P) {
  if (!std::isfinite(P) || P <= 0.0) bad("P must be a positive pressure in Pa, got " + shown(P), "P");
}

// x: one mole fraction per component, finite, not negative, summing to 1 within kSumTol;
// `name` names it in messages and as the offending parameter.
inline void check_composition(std::span<const double> x, std::size_t n, const char* name = "x") {
  const std::string v = name;
  if (x.size() != n)
    bad(v + " has " + std::to_string(x.size()) + " mole fractions for " + std::to_string(n) +
            " components", v);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0.0)
      bad("mole fraction " + v + "[" + std::to_string(i) + "] must be finite and not negative, got " +
              shown(x[i]), v);
    sum += x[i];
  }
  if (std::abs(sum - 1.0) > kSumTol) bad("the mole fractions sum to " + shown(sum) + ", not 1", v);
}

// Solves the symmetric m x m system a x = b (row-major; the lower triangle is read) in place
// by its Cholesky factor, which overwrites the lower triangle of a; false when a is not
// positive definite (b is then left part-way).
inline bool cholesky_solve(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
  for (std::size_t j = 0; j < m; ++j) {
    double d = a[j * m + j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j * m + k] * a[j * m + k];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    d = std::sqrt(d);
    a[j * m + j] = d;
    for (std::size_t i = j + 1; i < m; ++i) {
      double s = a[i * m + j];
      for (std::size_t k = 0; k < j; ++k) s -= a[i * m + k] * a[j * m + k];
      a[i * m + j] = s / d;
    }
  }
  for (std::size_t i = 0; i < m; ++i) {
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= a[i * m + k] * b[k];
    b[i] = s / a[i * m + i];
  }
  for (std::size_t i = m; i-- > 0;) {
    double s = b[i];
    for (std::size_t k = i + 1; k < m; ++k) s -= a[k * m + i] * b[k];
    b[i] = s / a[i * m + i];
  }
  return true;
}

// The phase fraction b with sum z (K - 1)/(1 + b (K - 1)) = 0 (Rachford-Rice: a vapour over a
// liquid, or one liquid over another) between the poles 1/(1 - K_max) < b < 1/(1 - K_min):
// a bracketed Newton search on the decreasing sum from `start` (the middle of the bracket,
// clipped to -1..2, when start lies outside it). A root outside [0, 1] (a "negative flash")
// is allowed while K is not converged. Nothing when every K lies on one side of 1.
inline std::optional<double> rachford_rice(std::span<const double> z, std::span<const double> K,
                                           double start) {
  double k_min = std::numeric_limits<double>::infinity(), k_max = 0.0;
  for (const double k : K) k_min = std::min(k_min, k), k_max = std::max(k_max, k);
  if (!(k_max > 1.0 && k_min < 1.0)) return std::nullopt;
  double lo = 1.0 / (1.0 - k_max), hi = 1.0 / (1.0 - k_min);
  double b = start > lo && start < hi ? start : 0.5 * (std::max(lo, -1.0) + std::min(hi, 2.0));
  for (int k = 0; k < 200; ++k) {
    double f = 0.0, df = 0.0;
    for (std::size_t a = 0; a < z.size(); ++a) {
      const double c = K[a] - 1.0, d = 1.0 + b * c;
      f += z[a] * c / d;
      df -= z[a] * c * c / (d * d);
    }
    if (f == 0.0) return b;
    (f > 0.0 ? lo : hi) = b;
    double next = b - f / df;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - b) <= 1e-15 * std::max(1.0, std::abs(b))) return next;
    b = next;
  }
  return b;
}

// ln of sum exp(s_i) without overflow or underflow.
inline double log_sum_exp(std::span<const double> s) {
  double m = -std::numeric_limits<double>::infinity();
  for (const double v : s) m = std::max(m, v);
  if (!std::isfinite(m)) return m;
  double sum = 0.0;
  for (const double v : s) sum += std::exp(v - m);
  return m + std::log(sum);
}

// A value and its derivative (NaN when not known) of a function of T.
struct Point {
  double f = kNaN;
  double df = kNaN;
};

// A root of f on [lo, hi] near `guess`. f is expected to increase with T (vapour pressures
// do), so the bracket is first sought in the direction the sign points to, then in the other.
// Inside a bracket: Newton steps while they stay inside and shrink the bracket fast enough,
// secant (Illinois) steps when there is no derivative, bisection otherwise; every step keeps a
// sign change, so the search always ends. Returns nullopt when no sign change is found.
template <class F>
std::optional<double> find_root(F&& f, double guess, double lo, double hi, int& evaluations,
                                bool& converged) {
  converged = true;
  guess = std::clamp(guess, lo, hi);
  auto eval = [&](double t) {
    ++evaluations;
    return f(t);
  };
  double a = guess;
  Point pa = eval(a);
  if (pa.f == 0.0) return a;
  double b = a;
  Point pb = pa;
  bool found = false;
  for (const int pass : {0, 1}) {
    const double dir = ((pa.f < 0.0) == (pass == 0)) ? 1.0 : -1.0;
    double x0 = guess, step = std::max(1.0, 0.02 * guess);
    Point p0 = pa;
    for (int k = 0; k < kMaxExpansions; ++k) {
      const double x1 = std::clamp(x0 + dir * step, lo, hi);
      if (x1 == x0) break;
      const Point p1 = eval(x1);
      if (!std::isfinite(p1.f)) break;
      if ((p1.f < 0.0) != (p0.f < 0.0) || p1.f == 0.0) {
        a = x0, pa = p0, b = x1, pb = p1;
        found = true;
        break;
      }
      x0 = x1, p0 = p1;
      step *= 2.0;
    }
    if (found) break;
  }
  if (!found) return std::nullopt;
  if (pb.f == 0.0) return b;
  if (a > b) std::swap(a, b), std::swap(pa, pb);
  // Invariant: pa.f and pb.f have opposite signs; fa and fb are their values, one of them
  // halved each time the same end is kept twice (Illinois), for the false-position step.
  double x = std::abs(pa.f) < std::abs(pb.f) ? a : b;
  Point px = x == a ? pa : pb;
  double fa = pa.f, fb = pb.f;
  double dx = b - a, dx_old = dx;
  int kept = 0;  // -1: a was replaced last, 1: b was
  for (int k = 0; k < kMaxRefinements; ++k) {
    const double tol = kRelTol * std::max(1.0, std::abs(x));
    double next = 0.5 * (a + b);
    bool newton = false;
    if (std::isfinite(px.df) && px.df != 0.0) {
      const double t = x - px.f / px.df;
      // A Newton step inside the bracket that at least halves the step before the last.
      if (t > a && t < b && std::abs(2.0 * px.f) <= std::abs(dx_old * px.df)) {
        next = t;
        newton = true;
      }
    } else if (!std::isfinite(px.df)) {
      const double t = (a * fb - b * fa) / (fb - fa);
      if (t > a && t < b) next = t;
    }
    dx_old = dx;
    dx = next - x;
    const Point pn = eval(next);
    if (!std::isfinite(pn.f)) {
      converged = false;
      return next;
    }
    if (pn.f == 0.0) return next;
    if ((pn.f < 0.0) == (pa.f < 0.0)) {
      a = next, pa = pn, fa = pn.f;
      if (kept == -1) fb *= 0.5;
      kept = -1;
    } else {
      b = next, pb = pn, fb = pn.f;
      if (kept == 1) fa *= 0.5;
      kept = 1;
    }
    x = next, px = pn;
    if ((newton && std::abs(dx) <= tol) || b - a <= tol) return x;
  }
  converged = false;
  return x;
}

// Evaluates the activity model at T, x with the temperature prepended to its errors.
bool activity_at(const ActivityFunction& f, double T, std::span<const double> x,
                 std::span<double> lng, std::span<double> dlng);
// One line per correlation with a stated range that does not include T.
void range_warnings(const std::vector<VapourPressure>& p_sat, const std::vector<std::string>& names,
                    double T, std::vector<std::string>& out);
// One line per correlation with a stated range whose vapour pressures over that range do
// not include P: the pressure itself is then suspect (a value in another unit shows here).
std::vector<std::string> pressure_warnings(const std::vector<VapourPressure>& p_sat,
                                           const std::vector<std::string>& names, double P);
// One line per correlation that a sweep used outside its stated range.
std::vector<std::string> sweep_warnings(const Sweep& s, const std::vector<VapourPressure>& p_sat,
                                        const std::vector<std::string>& names);

// ln gamma at the near-pure starts of the stability test (at T, of the present components),
// kept for the next test at the same T of a liquid with the same components.
struct TrialCache {
  double T = kNaN;
  std::vector<std::size_t> present;
  std::vector<std::vector<double>> pure_lng;
};
// corvane::lle (split false: corvane::stability, the liquid returned as one phase) with the
// trial phases `first` (full compositions, e.g. those of a neighbouring liquid) tried before
// the test's own starts, a first trial that reaches tpd < -1e-10 ending the test (the liquid
// is unstable), and the near-pure starts' ln gamma from `cache` where it holds them. The
// test's result in `test` when given. The same results as corvane::lle and stability where
// `first` is empty.
std::vector<LiquidPhase> lle_near(const Model& m, double T, std::span<const double> x,
                                  const std::vector<std::vector<double>>& first, TrialCache* cache,
                                  Stability* test, bool split = true);
// The two liquids the feed z splits into at T, solved from the distribution ratios xa/xb of
// a neighbouring split without a stability test: the two liquids (ordered as by corvane::lle,
// evaluations in each), or one entry with an empty x and the evaluations spent when that
// start converges to no consistent split.
std::vector<LiquidPhase> split_from(const Model& m, double T, std::span<const double> z,
                                    std::span<const double> xa, std::span<const double> xb);

}  // namespace corvane::vle_detail

namespace corvane {

// What a sweep or a search carries from one liquid to the next at the model's liquid checks:
// the trial phase of the last stability test (when it found one other than the liquid), the
// liquids of the last split, and the near-pure starts' ln gamma at the last T.
struct VleSystem::Neighbour {
  std::vector<double> trial;
  std::vector<std::vector<double>> liquids;
  vle_detail::TrialCache cache;
};

}  // namespace corvane
