// Shared machinery of the estimators that turn a pair of infinite-dilution ln gamma values
// into a model's two binary parameters (NRTL, Wilson, UNIQUAC).
//
// Each estimator reduces the two model equations to one equation f(x) = target in the
// unknown x = B12 (the partner B21 = y(x) follows from the other equation). When both
// ln gamma(inf) are negative f can fold back on itself and hold up to three roots: the
// stationary points of f are located first (two passes over fixed intervals), the intervals
// between them are searched for a root each with the host's root finder, and the root
// nearest the origin (smallest |B12| + |B21|) is kept. This file holds that plan, the
// driver of the host root finder's reverse-communication protocol, the capped exponential
// and the result clamp; the model files hold the functions, the ranges and the trace lines.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "corvane/host.h"
#include "frame/format.hpp"
#include "frame/host_access.hpp"
#include "frame/trace.hpp"

namespace corvane::estimate {

// Largest exponent argument: ln(1e20).
inline constexpr double kExpCap = 46.05170186;
// Results are clamped to +-30000 (K; the parameters are B in tau = B/T and the like).
inline constexpr double kBLimit = 30000.0;
// Root-finder tolerances: on x (K) and on the function value.
inline constexpr double kTolX = 1e-6;
inline constexpr double kTolF = 1e-4;
// Relative settling test of the fixed-point iterations: |1 - |z/x|| <= 1e-6.
inline constexpr double kSettle = 1e-6;
// Bound on the calls of one root search: the host bounds its own evaluations; this only
// keeps a misbehaving root finder from holding the estimator for ever.
inline constexpr int kMaxRootCalls = 100000;

inline double capexp(double u) { return std::exp(std::min(u, kExpCap)); }

// Clamp of a result to -30000..30000. A NaN (only from non-finite arithmetic) stays NaN.
inline double clamp_b(double b) {
  if (b > kBLimit) return kBLimit;
  if (b < -kBLimit) return -kBLimit;
  return b;
}

// One parameter couple (B12, B21).
struct Couple {
  double b12 = 0.0;
  double b21 = 0.0;
};

// Largest magnitude of ln gamma(inf) the equations are given. With the exponentials capped
// at 1e20, parameters within the clamp give |ln gamma(inf)| of at most about
// 1e20 * 30000 / T, so larger values, and infinite ones, have their solutions far beyond
// the clamp, and taking them at this bound changes no clamped result. It keeps the
// equations, which multiply ln gamma(inf) by temperatures and capped exponentials, within
// the range of doubles.
inline constexpr double kLnGammaBound = 1e100;

inline double bounded_ln_gamma(double l) {
  return std::clamp(l, -kLnGammaBound, kLnGammaBound);
}

// A column can be worked on when its temperatures are finite and non-zero and its
// ln gamma(inf) values are numbers (infinite ones are taken at kLnGammaBound). Every
// equation divides by the temperatures; a column that fails this test gets zero parameters
// and leaves the carried start value alone, so one bad column (a temperature of 0, say)
// cannot spoil the columns after it.
inline bool usable_column(double d1, double d2, double l1, double l2) {
  return std::isfinite(d1) && std::isfinite(d2) && d1 != 0.0 && d2 != 0.0 &&
         !std::isnan(l1) && !std::isnan(l2);
}

// Whether a column's result can be stored: a NaN arises only where the arithmetic left the
// range of doubles (temperatures far beyond any physical range). Such a column is treated
// as an unusable one: zero parameters, and the start value is not carried on.
inline bool usable_result(Couple b) { return !std::isnan(b.b12) && !std::isnan(b.b21); }

// The fixed-point start value carried from column to column within one call: unset until
// a column has produced a finite result, so the first usable column starts from its own
// default and a non-finite result is never handed on.
class CarriedStart {
 public:
  [[nodiscard]] double value_or(double fallback) const { return set_ ? value_ : fallback; }
  void offer(double v) {
    if (std::isfinite(v)) {
      value_ = v;
      set_ = true;
    }
  }

 private:
  double value_ = 0.0;
  bool set_ = false;
};

// One search of the host root finder: f(x) = target on [lo, hi], from start, with the
// direction word. f is handed to the finder as it is; the sixth control word carries the
// target. Returns the root, or nothing when the finder reports failure.
template <class Fn>
std::optional<double> find_root(double lo, double hi, double start, double direction,
                                double target, Fn&& f) {
  std::array<double, 6> ctrl{lo, hi, kTolX, kTolF, direction, target};
  int64_t iflag = 1;
  double x = start;
  double fx = f(x);
  for (int calls = 0; calls < kMaxRootCalls; ++calls) {
    HOST_ROOT_FIND(&iflag, &x, &fx, ctrl.data());
    if (iflag == 0) return x;
    if (iflag < 0) return std::nullopt;
    fx = f(x);
  }
  return std::nullopt;
}

// A stationary-point pass: search range, start value and direction word.
struct Pass {
  double lo, hi, start, direction;
};

// The plan of one multiple-root search. The model supplies:
//   double slope(double x), double value(double x), double partner(double x)
// and the trace hooks
//   pass_failed(pass), point_kept(pass, count, x), intervals_chosen(kept, mark),
//   solutions_header(), root_failed(k), root_found(k, count, x, y).
struct Plan {
  std::array<Pass, 2> passes;
  double compare;     // pass 1 keeps its point when value >= compare, pass 2 when <=
  double outer_lo;    // the outer ends of the root intervals
  double outer_hi;
  double single_dir;  // direction word of the intervals around a single kept point
  double target;      // the root searches solve value(x) = target
};

// Up to three roots in the order found; the one with the smallest |B12| + |B21| wins, the
// earlier one on ties.
struct RootTable {
  std::array<Couple, 3> roots{};
  int count = 0;
  void add(Couple c) {
    if (count < 3) roots[static_cast<std::size_t>(count++)] = c;
  }
  [[nodiscard]] std::optional<Couple> nearest() const {
    if (count == 0) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t k = 1; k < static_cast<std::size_t>(count); ++k)
      if (std::abs(roots[k].b12) + std::abs(roots[k].b21) <
          std::abs(roots[best].b12) + std::abs(roots[best].b21))
        best = k;
    return roots[best];
  }
};

// Runs the stationary-point passes and the interval-wise root searches. Returns the root
// nearest the origin, or nothing when no stationary point was kept or no root was found
// (the caller then falls back on its fixed-point iteration).
template <class Model>
std::optional<Couple> multiple_root_search(const Plan& plan, Model& m) {
  std::array<double, 2> kept{};
  int nkept = 0;
  int mark = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    const Pass& p = plan.passes[static_cast<std::size_t>(pass - 1)];
    const std::optional<double> e =
        find_root(p.lo, p.hi, p.start, p.direction, 0.0, [&](double x) { return m.slope(x); });
    if (!e) {
      m.pass_failed(pass);
      continue;
    }
    const double v = m.value(*e);
    const bool keep = pass == 1 ? v >= plan.compare : v <= plan.compare;
    if (!keep) {
      mark = pass;
      continue;
    }
    kept[static_cast<std::size_t>(nkept++)] = *e;
    m.point_kept(pass, nkept, *e);
  }
  m.intervals_chosen(nkept, mark);
  if (nkept == 0) return std::nullopt;

  struct Interval {
    double lo, hi, direction;
  };
  std::array<Interval, 3> iv{};
  int niv = 0;
  const double e1 = kept[0];
  if (nkept == 2) {
    const double e2 = kept[1];
    iv = {{{plan.outer_lo, e1, 1.0}, {e1, e2, -1.0}, {e2, plan.outer_hi, 1.0}}};
    niv = 3;
  } else if (mark == 1) {
    iv[0] = {e1, plan.outer_hi, plan.single_dir};
    niv = 1;
  } else if (mark == 2) {
    iv[0] = {plan.outer_lo, e1, plan.single_dir};
    niv = 1;
  } else {
    iv[0] = {plan.outer_lo, e1, plan.single_dir};
    iv[1] = {e1, plan.outer_hi, plan.single_dir};
    niv = 2;
  }

  m.solutions_header();
  RootTable table;
  for (int k = 1; k <= niv; ++k) {
    const Interval& in = iv[static_cast<std::size_t>(k - 1)];
    const std::optional<double> x = find_root(in.lo, in.hi, in.lo, in.direction, plan.target,
                                              [&](double t) { return m.value(t); });
    if (!x) {
      m.root_failed(k);
      continue;
    }
    const Couple c{*x, m.partner(*x)};
    table.add(c);
    m.root_found(k, table.count, c.b12, c.b21);
  }
  return table.nearest();
}

// Trace output of the estimators: the unit of the console writes, no message gate.
class Tracer {
 public:
  Tracer() : level_(host::diagnostic_level()), unit_(host::global_unit()) {}
  [[nodiscard]] int64_t level() const { return level_; }
  [[nodiscard]] bool at(int64_t min_level) const { return level_ >= min_level; }
  // Writes the records when the level is at least min_level.
  void write(int64_t min_level, const msg::Form& form,
             std::span<const msg::Item> items = {}) const {
    if (at(min_level)) trace::write(unit_, form, items);
  }
  // Writes whatever the level.
  void always(const msg::Form& form, std::span<const msg::Item> items = {}) const {
    trace::write(unit_, form, items);
  }

 private:
  int64_t level_;
  int64_t unit_;
};

}  // namespace corvane::estimate
