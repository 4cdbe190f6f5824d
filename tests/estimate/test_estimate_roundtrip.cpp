// Round trips through the model routines: NRTL (CRVN_GM05, tau = B/T), Wilson (CRVN_GM03,
// ln Lambda = B/T) and UNIQUAC (CRVN_GM06, ln tau = B/T, z = 10) give their infinite-dilution
// ln gamma in the pair matrices for known B12, B21; the estimators (CRVN_PCRENB, CRVN_PCWSNB,
// CRVN_PCUNQB) must give the parameters back within their solver tolerances.
//
// Convention of every model here: B12 belongs to the factor of component 1 acting on
// component 2 (NRTLPAR(., 1, 2), WILPAR(., 1, 2), UNIQ(., 1, 2)) and B21 to the reverse,
// so that ln gamma1(inf) = tau21 + tau12 G12 (NRTL), 1 - ln A12 - A21 (Wilson) and
// q1 (C1 - ln tau21 - tau12) (UNIQUAC). Component 1 is global component 3 of three and
// component 2 is global component 1, so a swapped index shows.
//
// When both ln gamma(inf) are negative the data admit several couples. Those are found
// here independently of the estimators: ln gamma(inf) of one component is linear in B21
// (ln gamma1 for NRTL and UNIQUAC, ln gamma2 for Wilson), so for each trial B12 that
// equation gives B21 from two model evaluations, and the other equation's residual,
// again from the model routine, is scanned over B12 in -12 T .. 12 T and bisected. The
// estimator must return the couple nearest the origin (smallest |B12| + |B21|).
//
// Tolerances are those of the solvers. The host root finder stops when its bracket is at
// most 2 (1e-6 + 2 eps |x|) wide and the function is within 1e-4 of the target, so B12 is
// within twice that of the root and B21 = y(B12) within |y'| times as much. A fixed-point
// iteration stops when |1 - |z/x|| <= 1e-6, which leaves the iterate within
// 1e-6 |x| / (1 - |k|) of the fixed point for a contraction factor k (the partner again
// |y'| times as much).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "models/uniquac_terms.hpp"
#include "support/calls.hpp"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kRootTolX = 1e-6;  // host root finder: on B12 (K)
constexpr double kRootTolF = 1e-4;  // host root finder: on the function value
constexpr double kSettle = 1e-6;    // fixed-point iterations: relative settling
// Rounding of the data: the pair matrices and the estimators' own equations differ in
// the last bits, which moves a root by a few eps of the terms over the slope.
constexpr double kRounding = 1e-9;  // K

constexpr int64_t kNcc = 3;
constexpr int64_t kGlobal1 = 3;  // component 1
constexpr int64_t kGlobal2 = 1;  // component 2
constexpr double kUnset = -777.0;

const std::vector<double> kTemps = {280.0, 320.0, 360.0};

struct Couple {
  double b12, b21;
};
using Lng = std::array<double, 2>;  // ln gamma1(inf), ln gamma2(inf)

std::size_t at(int64_t k) { return static_cast<std::size_t>(k); }

// The columns of an estimator's call at temperatures t (both components dilute at each),
// BPAIR set to kUnset.
void columns(const std::vector<double>& t, const std::vector<Lng>& lng,
             corvane_test::Columns& call) {
  std::vector<double> tinf, linf;
  for (std::size_t p = 0; p < t.size(); ++p) {
    tinf.insert(tinf.end(), {t[p], t[p]});
    linf.insert(linf.end(), {lng[p][0], lng[p][1]});
  }
  call.columns(std::move(tinf), std::move(linf));
  call.bpair.assign(2 * t.size(), kUnset);
}

// Error bounds (K) of a result under the solver tolerances.
struct Tol {
  double b12, b21;
};

// ---- The models -----------------------------------------------------------------------

class Model {
 public:
  virtual ~Model() = default;
  // ln gamma(inf) of both components from the model routine's pair matrix: row 2, column 1
  // (component 1 dilute in 2) and row 1, column 2.
  virtual Lng lng_inf(Couple b, double t) = 0;
  // Runs the estimator over columns at the given temperatures (D1 = D2 = T).
  virtual std::vector<Couple> estimate(const std::vector<double>& t,
                                       const std::vector<Lng>& lng) = 0;
  // Whether the estimator takes its multiple-root search for these data.
  [[nodiscard]] virtual bool searches(const Lng& l) const { return l[0] < 0 && l[1] < 0; }
  // Error bounds of a result at root b: by the root search or by the fixed-point iteration.
  [[nodiscard]] virtual Tol root_tol(Couple b, double t) const = 0;
  [[nodiscard]] virtual Tol fixed_tol(Couple b, double t) const = 0;
  // Contraction factor of the fixed-point iteration at b (its bound needs |k| < 1).
  [[nodiscard]] virtual double contraction(Couple b, double t) const = 0;
  // Which ln gamma(inf) is linear in B21, and the bound on the other one's residual that
  // the root finder's function tolerance leaves.
  [[nodiscard]] virtual int linear_eq() const = 0;
  [[nodiscard]] virtual double residual_tol(double t) const = 0;

  // B21 that makes the linear equation hold for this B12 (two model evaluations).
  double partner(double b12, double t, const Lng& target) {
    const int e = linear_eq();
    const double g0 = lng_inf({b12, 0.0}, t)[at(e)];
    const double g1 = lng_inf({b12, t}, t)[at(e)];
    return (target[at(e)] - g0) * t / (g1 - g0);
  }
  // Residual of the other equation along the curve of the linear one.
  double residual(double b12, double t, const Lng& target) {
    const int o = 1 - linear_eq();
    return lng_inf({b12, partner(b12, t, target)}, t)[at(o)] - target[at(o)];
  }
  // Every couple reproducing the data with B12 in -12 T .. 12 T, in increasing B12.
  std::vector<Couple> all_roots(double t, const Lng& target) {
    std::vector<Couple> roots;
    const double lo = -12.0 * t, hi = 12.0 * t;
    const int cells = 2400;  // steps of T/100; the couples of these data lie 60 K or more apart
    double xa = lo, fa = residual(lo, t, target);
    for (int k = 1; k <= cells; ++k) {
      const double xb = lo + (hi - lo) * k / cells;
      const double fb = residual(xb, t, target);
      if (std::isfinite(fa) && std::isfinite(fb) && (fa < 0) != (fb < 0)) {
        double a = xa, b = xb, f = fa;
        for (int it = 0; it < 200 && b - a > 4 * kEps * std::abs(a); ++it) {
          const double m = 0.5 * (a + b);
          const double fm = residual(m, t, target);
          if ((fm < 0) == (f < 0)) {
            a = m;
            f = fm;
          } else {
            b = m;
          }
        }
        const double x = 0.5 * (a + b);
        roots.push_back({x, partner(x, t, target)});
      }
      xa = xb;
      fa = fb;
    }
    return roots;
  }
};

double norm1(Couple b) { return std::abs(b.b12) + std::abs(b.b21); }

// The bound of a root search: B12 to twice the finder's bracket, B21 through the slope of
// the estimator's partner equation.
Tol root_bound(double b12, double partner_slope) {
  const double x = 2.0 * (kRootTolX + 2.0 * kEps * std::abs(b12)) + kRounding;
  return {x, std::abs(partner_slope) * x + kRounding};
}
// The bound of a fixed-point iteration on v with contraction k; the other parameter follows
// through the slope of the equation that gives it.
double fixed_iterate_bound(double v, double k) {
  return kSettle * std::abs(v) / (1.0 - std::abs(k)) + kRounding;
}

// NRTL, tau = B/T, one alpha for both pairs.
class NrtlModel : public Model {
 public:
  explicit NrtlModel(double alpha) : c_(alpha) {}
  Lng lng_inf(Couple b, double t) override {
    corvane_test::Gm05 call(kNcc);
    call.p(2, kGlobal1, kGlobal2) = b.b12;  // tau12: component 1 acting on component 2
    call.p(2, kGlobal2, kGlobal1) = b.b21;
    call.p(3, kGlobal1, kGlobal2) = c_;
    call.p(3, kGlobal2, kGlobal1) = c_;
    call.set(t, {0.4, 0.6}, {kGlobal1, kGlobal2}, 1);
    call.gpair.assign(4, kUnset), call.dgpair.assign(4, kUnset);
    call.call();
    return {call.gpair[1], call.gpair[2]};
  }
  std::vector<Couple> estimate(const std::vector<double>& t, const std::vector<Lng>& lng) override {
    corvane_test::Pcrenb call;
    columns(t, lng, call);
    call.c12 = c_, call.c21 = 0.0;
    call.call();
    const std::vector<double>& bp = call.bpair;
    EXPECT_EQ(call.c12, c_);
    EXPECT_EQ(call.c21, c_);
    std::vector<Couple> out;
    for (std::size_t p = 0; p < t.size(); ++p) out.push_back({bp[2 * p], bp[2 * p + 1]});
    return out;
  }
  // B21 = T L1 - B12 G12: dB21/dB12 = -G12 (1 - c tau12).
  [[nodiscard]] double partner_slope(Couple b, double t) const {
    return -std::exp(-c_ * b.b12 / t) * (1.0 - c_ * b.b12 / t);
  }
  [[nodiscard]] Tol root_tol(Couple b, double t) const override {
    return root_bound(b.b12, partner_slope(b, t));
  }
  [[nodiscard]] double contraction(Couple b, double t) const override {
    const double t12 = b.b12 / t, t21 = b.b21 / t;
    return std::exp(-c_ * (t12 + t21)) * (1.0 - c_ * t12) * (1.0 - c_ * t21);
  }
  // Iterates on B12.
  [[nodiscard]] Tol fixed_tol(Couple b, double t) const override {
    const double x = fixed_iterate_bound(b.b12, contraction(b, t));
    return {x, std::abs(partner_slope(b, t)) * x + kRounding};
  }
  [[nodiscard]] int linear_eq() const override { return 0; }
  // |v - T L2| <= 1e-4 with v in K.
  [[nodiscard]] double residual_tol(double t) const override { return kRootTolF / t; }

 private:
  double c_;
};

// Wilson, two terms: ln Lambda = B/T.
class WilsonModel : public Model {
 public:
  Lng lng_inf(Couple b, double t) override {
    corvane_test::Gm03 call(kNcc);
    call.p(2, kGlobal1, kGlobal2) = b.b12;  // Lambda12 enters S of component 1
    call.p(2, kGlobal2, kGlobal1) = b.b21;
    call.nt[at((kGlobal1 - 1) + kNcc * (kGlobal2 - 1))] = 2.0;
    call.nt[at((kGlobal2 - 1) + kNcc * (kGlobal1 - 1))] = 2.0;
    call.set(t, {0.4, 0.6}, {kGlobal1, kGlobal2}, 1);
    call.gpair.assign(4, kUnset), call.dgpair.assign(4, kUnset);
    call.call();
    return {call.gpair[1], call.gpair[2]};
  }
  std::vector<Couple> estimate(const std::vector<double>& t, const std::vector<Lng>& lng) override {
    corvane_test::Pcwsnb call;
    columns(t, lng, call);
    call.call();
    const std::vector<double>& bp = call.bpair;
    std::vector<Couple> out;
    for (std::size_t p = 0; p < t.size(); ++p) out.push_back({bp[2 * p], bp[2 * p + 1]});
    return out;
  }
  // The search takes B21 = (1 - L2 - A12) T: dB21/dB12 = -A12.
  [[nodiscard]] Tol root_tol(Couple b, double t) const override {
    return root_bound(b.b12, std::exp(b.b12 / t));
  }
  [[nodiscard]] double contraction(Couple b, double t) const override {
    return std::exp((b.b12 + b.b21) / t);
  }
  // Iterates on B21; B12 = (1 - L1 - A21) T follows with dB12/dB21 = -A21.
  [[nodiscard]] Tol fixed_tol(Couple b, double t) const override {
    const double x = fixed_iterate_bound(b.b21, contraction(b, t));
    return {std::exp(b.b21 / t) * x + kRounding, x};
  }
  [[nodiscard]] int linear_eq() const override { return 1; }
  // |q - (1 - L1)| <= 1e-4, q dimensionless.
  [[nodiscard]] double residual_tol(double /*t*/) const override { return kRootTolF; }
};

// UNIQUAC with q' = q (the estimator has no q') and the textbook l and c terms.
struct Structure {
  double r1, q1, r2, q2;
};
// Abrams and Prausnitz, AIChE J. 21 (1975) 116: acetone r 2.5735, q 2.336; water r 0.92,
// q 1.40; ethanol r 2.1055, q 1.972; n-hexane r 4.4998, q 3.856.
constexpr Structure kAcetoneWater{2.5735, 2.336, 0.92, 1.40};
constexpr Structure kEthanolHexane{2.1055, 1.972, 4.4998, 3.856};

class UniquacModel : public Model {
 public:
  explicit UniquacModel(Structure s) : s_(s) {}
  Lng lng_inf(Couple b, double t) override {
    // Global component 2 is not listed; its values would show if an index were wrong.
    corvane_test::Gm06 call(kNcc);
    call.r = {s_.r2, 7.0, s_.r1}, call.q = {s_.q2, 6.0, s_.q1}, call.q1 = call.q;
    for (std::size_t k = 0; k < 3; ++k) {
      call.lterm[k] = corvane::model::uniquac_lterm(call.r[k], call.q[k]);
      call.cterm[k] = corvane::model::uniquac_cterm(call.r[k], call.q[k], call.q1[k]);
    }
    call.p(2, kGlobal1, kGlobal2) = b.b12;  // tau12 enters the residual sum of component 2
    call.p(2, kGlobal2, kGlobal1) = b.b21;
    for (int64_t k = 0; k < 3; ++k) {
      const std::string name = "COMP" + std::to_string(k + 1);
      corvane_host_pack_id(name.c_str(), &call.ids[at(2 * k)]);
    }
    call.set(t, {0.4, 0.6}, {kGlobal1, kGlobal2}, 1);
    call.gpair.assign(4, kUnset), call.dgpair.assign(4, kUnset);
    call.call();
    return {call.gpair[1], call.gpair[2]};
  }
  std::vector<Couple> estimate(const std::vector<double>& t, const std::vector<Lng>& lng) override {
    corvane_test::Pcunqb call;
    columns(t, lng, call);
    // By global number; the alternatives are usable values that must not be taken.
    call.r = {s_.r2, 7.0, s_.r1}, call.q = {s_.q2, 6.0, s_.q1};
    call.ralt = {1.5, 1.5, 1.5}, call.qalt = {1.2, 1.2, 1.2};
    call.idpair[0] = kGlobal1, call.idpair[1] = kGlobal2;
    call.ierr = -1;
    call.call();
    const std::vector<double>& bp = call.bpair;
    EXPECT_EQ(call.ierr, 0);
    std::vector<Couple> out;
    for (std::size_t p = 0; p < t.size(); ++p) out.push_back({bp[2 * p], bp[2 * p + 1]});
    return out;
  }
  [[nodiscard]] bool searches(const Lng& l) const override {
    return l[0] < 0 && l[1] < 0 && (std::abs(l[0]) > 1e-6 || std::abs(l[1]) > 1e-6);
  }
  // B21 = (c1 - tau12) T: dB21/dB12 = -tau12, in the search and in the iteration.
  [[nodiscard]] Tol root_tol(Couple b, double t) const override {
    return root_bound(b.b12, std::exp(b.b12 / t));
  }
  [[nodiscard]] double contraction(Couple b, double t) const override {
    return std::exp((b.b12 + b.b21) / t);
  }
  [[nodiscard]] Tol fixed_tol(Couple b, double t) const override {
    const double x = fixed_iterate_bound(b.b12, contraction(b, t));
    return {x, std::exp(b.b12 / t) * x + kRounding};
  }
  [[nodiscard]] int linear_eq() const override { return 0; }
  // |q - c2| <= 1e-4 with c2 = C2 - L2/q2: L2 to 1e-4 q2.
  [[nodiscard]] double residual_tol(double /*t*/) const override { return kRootTolF * s_.q2; }

 private:
  Structure s_;
};

// ---- The round trips ------------------------------------------------------------------

struct Set {
  const char* what;
  Couple b;
  // Every column has both ln gamma(inf) negative and several couples reproducing them,
  // of which the given one is the nearest to the origin; otherwise every column is
  // settled by the fixed-point iteration.
  bool several_roots;
};

class EstimateRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(kNcc);
    corvane_host_set_print_echo(0);
  }

  static void expect_near(Couple got, Couple want, Tol tol, const std::string& what) {
    EXPECT_NEAR(got.b12, want.b12, tol.b12) << what << ": B12";
    EXPECT_NEAR(got.b21, want.b21, tol.b21) << what << ": B21";
  }

  // The data of b reproduced by the result within the solver tolerances: the equation
  // that gives the partner to rounding, the other to the root finder's function tolerance.
  static void expect_reproduces(Model& m, Couple got, double t, const Lng& want,
                                const std::string& what) {
    const Lng back = m.lng_inf(got, t);
    const int e = m.linear_eq();
    EXPECT_NEAR(back[at(e)], want[at(e)], 1e-10) << what << ": exact equation";
    EXPECT_NEAR(back[at(1 - e)], want[at(1 - e)], m.residual_tol(t)) << what << ": residual";
  }

  static void run(Model& m, const std::vector<Set>& sets) {
    for (const Set& set : sets) {
      std::vector<Lng> lng;
      for (double t : kTemps) lng.push_back(m.lng_inf(set.b, t));
      // All temperatures in one call: the start value carries from column to column.
      const std::vector<Couple> got = m.estimate(kTemps, lng);
      for (std::size_t p = 0; p < kTemps.size(); ++p) {
        const double t = kTemps[p];
        const std::string what = std::string(set.what) + " at " + std::to_string(t) + " K";
        ASSERT_EQ(m.searches(lng[p]), set.several_roots) << what << ": ln gamma(inf) signs";
        if (!set.several_roots) {
          ASSERT_LT(std::abs(m.contraction(set.b, t)), 1.0) << what << ": not a contraction";
          expect_near(got[p], set.b, m.fixed_tol(set.b, t), what);
          continue;
        }
        check_several(m, set.b, t, lng[p], got[p], what);
      }
    }
  }

  static void check_several(Model& m, Couple given, double t, const Lng& lng, Couple got,
                            const std::string& what) {
    const std::vector<Couple> roots = m.all_roots(t, lng);
    ASSERT_GE(roots.size(), 2u) << what;
    const Couple nearest = *std::min_element(
        roots.begin(), roots.end(), [](Couple a, Couple b) { return norm1(a) < norm1(b); });
    // The scan found the given couple, and it is the nearest one.
    EXPECT_NEAR(nearest.b12, given.b12, 1e-6 * t) << what << ": nearest root";
    EXPECT_NEAR(nearest.b21, given.b21, 1e-6 * t) << what << ": nearest root";
    ASSERT_LT(norm1(nearest), 12.0 * t) << what << ": a root outside the scan could be nearer";
    expect_near(got, nearest, m.root_tol(nearest, t), what);
    expect_reproduces(m, got, t, lng, what);
    // Each couple found is a solution through the model routine (not a sign change at a
    // discontinuity of the scanned residual).
    for (const Couple& other : roots) {
      const Lng data = m.lng_inf(other, t);
      EXPECT_NEAR(data[0], lng[0], 1e-9) << what << ": (" << other.b12 << ", " << other.b21 << ")";
      EXPECT_NEAR(data[1], lng[1], 1e-9) << what << ": (" << other.b12 << ", " << other.b21 << ")";
    }
  }
};

TEST_F(EstimateRoundTrip, Nrtl) {
  NrtlModel alpha03(0.3), alpha047(0.47), alpha02(0.2);
  run(alpha03, {
                   {"symmetric", {-300, -300}, true},
                   {"unequal", {-200, -400}, true},
                   {"opposite signs, a second root close by", {300, -400}, true},
                   {"weak", {-60, -90}, true},
                   {"both positive", {400, 200}, false},
                   {"opposite signs", {600, -100}, false},
                   {"B21 dominant", {-150, 800}, false},
               });
  run(alpha047, {
                    {"alpha 0.47", {-100, -500}, true},
                    {"alpha 0.47", {-100, 800}, false},
                });
  run(alpha02, {
                   {"alpha 0.2", {-150, -250}, true},
                   {"alpha 0.2", {350, 150}, false},
               });
}

TEST_F(EstimateRoundTrip, Wilson) {
  WilsonModel m;
  run(m, {
             {"both positive", {100, 50}, true},
             {"opposite signs", {-200, 300}, true},
             {"larger", {200, 150}, true},
             {"B21 larger", {80, 500}, true},
             {"opposite signs, a second root close by", {400, -300}, true},
             {"both negative", {-200, -100}, false},
             {"weak", {-150, -50}, false},
             {"strong", {-500, -100}, false},
             {"ln gamma2(inf) negative", {-600, 300}, false},
         });
}

TEST_F(EstimateRoundTrip, Uniquac) {
  UniquacModel aw(kAcetoneWater), eh(kEthanolHexane);
  run(aw, {
              {"acetone-water, equal", {150, 150}, true},
              {"acetone-water, far apart", {250, 20}, true},
              {"acetone-water, opposite signs", {300, -200}, true},
              {"acetone-water", {-200, -50}, false},
              {"acetone-water, B21 larger", {-50, -300}, false},
          });
  run(eh, {
              {"ethanol-hexane", {100, 50}, true},
              {"ethanol-hexane, opposite signs", {-100, 200}, true},
              {"ethanol-hexane, a second root close by", {200, -150}, true},
              {"ethanol-hexane", {-200, -50}, false},
              {"ethanol-hexane, equal", {-300, -300}, false},
          });
}

}  // namespace
