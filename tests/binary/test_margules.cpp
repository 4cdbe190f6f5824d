// Margules (CRVN_GM21), composition polynomial (CRVN_GM22) and fixed activity coefficients
// (CRVN_GM19): values, overrides, calculation codes, trace records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

constexpr double kSentinel = -777.0;
constexpr double kMarker = CORVANE_HOST_DEFAULT_MISSING;

// One of the three routines over global components 1..ncc, pair matrices over all listed
// positions.
// The three routines' calls share the frame; PAR is MARGPAR, POLYPAR or GAMVAL.
struct Closed : corvane_test::Frame {
  enum Kind { kMargules, kPolynomial, kFixed } kind;
  int64_t ncc;
  std::vector<double> par, gamfix;

  Closed(Kind k, int64_t ncc_) : kind(k), ncc(ncc_), gamfix(static_cast<std::size_t>(ncc_), kMarker) {
    corvane_host_reset(ncc_);
    const int64_t size = k == kMargules ? 3 * ncc_ * ncc_ : (k == kPolynomial ? 15 * ncc_ : ncc_);
    par.assign(static_cast<std::size_t>(size), k == kFixed ? 1.0 : 0.0);
  }
  // a(i,j) = p1/T + p2 + p3 ln T.
  void margules(int64_t i, int64_t j, double p1, double p2, double p3 = 0.0) {
    const std::size_t o = corvane_test::pair_at(3, ncc, 1, i, j);
    par[o] = p1;
    par[o + 1] = p2;
    par[o + 2] = p3;
  }
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_) {
    set(t_, std::move(x_), std::move(idx_), kcal_);
    gama.assign(x.size(), kSentinel);
    dgama.assign(x.size(), kSentinel);
    gpair.assign(x.size() * x.size() + 4, kSentinel);
    dgpair = gpair;
    switch (kind) {
      case kMargules: {
        corvane_test::Gm21 c(ncc);
        c.gamfix = gamfix, c.par = par;
        run(c);
        break;
      }
      case kPolynomial: {
        corvane_test::Gm22 c(ncc);
        c.gamfix = gamfix, c.par = par;
        run(c);
        break;
      }
      case kFixed: {
        corvane_test::Gm19 c(ncc);
        c.gamval = par;
        run(c);
        break;
      }
    }
  }
  // This frame through the routine's call builder, its outputs back here.
  template <class Call>
  void run(Call& c) {
    static_cast<corvane_test::Frame&>(c) = *this;
    c.call();
    static_cast<corvane_test::Frame&>(*this) = std::move(c);
  }
};

// A ternary with temperature-dependent coefficients and zero diagonal.
Closed ternary_margules() {
  Closed m(Closed::kMargules, 3);
  m.margules(1, 2, 120.0, 0.1, 0.02);
  m.margules(2, 1, -40.0, 0.6, 0.0);
  m.margules(1, 3, 0.0, 0.9, -0.05);
  m.margules(3, 1, 200.0, -0.3, 0.01);
  m.margules(2, 3, 50.0, 0.2, 0.0);
  m.margules(3, 2, -10.0, 0.45, 0.03);
  return m;
}

TEST(Margules, BinaryIsTheThreeSuffixEquation) {
  // ln g1 = x2^2 (a12 + 2 (a21 - a12) x1), ln g2 = x1^2 (a21 + 2 (a12 - a21) x2).
  Closed m(Closed::kMargules, 2);
  m.margules(1, 2, 90.0, 0.2, 0.01);
  m.margules(2, 1, -30.0, 0.5, -0.02);
  const double t = 320.0;
  const double a12 = 90.0 / t + 0.2 + 0.01 * std::log(t);
  const double a21 = -30.0 / t + 0.5 - 0.02 * std::log(t);
  for (const double x1 : {0.0, 0.15, 0.5, 0.8, 1.0}) {
    const double x2 = 1.0 - x1;
    m.eval(t, {x1, x2}, {1, 2}, 1);
    EXPECT_NEAR(m.gama[0], x2 * x2 * (a12 + 2 * (a21 - a12) * x1), 1e-14) << "x1 " << x1;
    EXPECT_NEAR(m.gama[1], x1 * x1 * (a21 + 2 * (a12 - a21) * x2), 1e-14) << "x1 " << x1;
  }
}

TEST(Margules, TernaryIsTheDerivativeOfItsExcessGibbsEnergy) {
  // G^E/RT = sum_{j<k} x_j x_k [ (a_jk + a_kj)/2 + (a_kj - a_jk)(x_j - x_k)/2 ], the binary
  // x1 x2 (a21 x1 + a12 x2) on each pair; ln gamma_i = d(n G^E/RT)/dn_i by central
  // difference in the mole numbers.
  Closed m = ternary_margules();
  const double t = 335.0;
  const auto a = [&](int64_t i, int64_t j) {
    const auto o = static_cast<std::size_t>(3 * (i - 1) + 9 * (j - 1));
    return m.par[o] / t + m.par[o + 1] + m.par[o + 2] * std::log(t);
  };
  const auto nge = [&](std::vector<double> nm) {
    const double tot = nm[0] + nm[1] + nm[2];
    double g = 0.0;
    for (int64_t j = 1; j <= 3; ++j)
      for (int64_t k = j + 1; k <= 3; ++k) {
        const double xj = nm[static_cast<std::size_t>(j - 1)] / tot;
        const double xk = nm[static_cast<std::size_t>(k - 1)] / tot;
        g += xj * xk * (0.5 * (a(j, k) + a(k, j)) + 0.5 * (a(k, j) - a(j, k)) * (xj - xk));
      }
    return tot * g;
  };
  const std::vector<double> x = {0.2, 0.5, 0.3};
  m.eval(t, x, {1, 2, 3}, 1);
  for (std::size_t i = 0; i < 3; ++i) {
    const double h = 1e-5;
    std::vector<double> up = x, dn = x;
    up[i] += h;
    dn[i] -= h;
    EXPECT_NEAR(m.gama[i], (nge(up) - nge(dn)) / (2 * h), 1e-9) << "component " << i + 1;
  }
}

TEST(Margules, PureComponentGivesHalfItsDiagonalCoefficient) {
  Closed m = ternary_margules();
  m.margules(2, 2, 0.0, 0.36);
  m.eval(300.0, {0.0, 1.0, 0.0}, {1, 2, 3}, 1);
  EXPECT_NEAR(m.gama[1], 0.18, 1e-15);
  m.margules(2, 2, 0.0, 0.0);
  m.eval(300.0, {0.0, 1.0, 0.0}, {1, 2, 3}, 1);
  EXPECT_EQ(m.gama[1], 0.0);
}

TEST(Polynomial, NestedPolynomialInOwnMoleFraction) {
  Closed m(Closed::kPolynomial, 2);
  // Component 2: p_k = P(3k+1)/T + P(3k+2) + P(3k+3) ln T.
  const double raw[15] = {10.0, 0.3,  0.01, -5.0, 0.2, 0.0,   0.0, -0.7,
                          0.02, 30.0, 0.1,  0.0,  2.0, -0.05, 0.0};
  for (std::size_t k = 0; k < 15; ++k) m.par[15 + k] = raw[k];
  m.par[1] = 0.42;  // component 1: the constant only
  const double t = 310.0;
  double pk[5];
  for (int k = 0; k < 5; ++k)
    pk[k] = raw[3 * k] / t + raw[3 * k + 1] + raw[3 * k + 2] * std::log(t);
  for (const double x2 : {0.0, 0.35, 1.0}) {
    m.eval(t, {1.0 - x2, x2}, {1, 2}, 1);
    double expect = 0.0;
    for (int k = 0; k < 5; ++k) expect += pk[k] * std::pow(x2, k);
    EXPECT_NEAR(m.gama[1], expect, 1e-14) << "x2 " << x2;
    EXPECT_EQ(m.gama[0], 0.42) << "only POLYPAR(2) given: a constant";
  }
}

TEST(ClosedForms, GamfixOverridesBelowTheMarkerOnly) {
  struct Row {
    double gamfix;
    bool overrides;
  };
  const Row rows[] = {{kMarker, false},
                      {std::nextafter(kMarker, 0.0), true},  // one bit off: a given value
                      {1.0, true},
                      {2.5, true}};
  for (const Closed::Kind kind : {Closed::kMargules, Closed::kPolynomial}) {
    for (const Row& r : rows) {
      Closed m(kind, 2);
      if (kind == Closed::kMargules) {
        m.margules(1, 2, 0.0, 0.4);
        m.margules(2, 1, 0.0, 0.7);
      } else {
        m.par[1] = 0.4;
        m.par[16] = 0.7;
      }
      m.eval(300.0, {0.4, 0.6}, {1, 2}, 1);
      const double formula = m.gama[1];
      m.gamfix[1] = r.gamfix;
      m.eval(300.0, {0.4, 0.6}, {1, 2}, 1);
      EXPECT_EQ(m.gama[1], r.overrides ? std::log(r.gamfix) : formula)
          << "kind " << kind << " GAMFIX " << r.gamfix;
    }
  }
}

TEST(ClosedForms, CalculationCodesAndNoDerivativeMarker) {
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  const Row rows[] = {{0, false, false}, {1, true, false}, {2, false, true},
                      {3, true, true},   {5, false, true}, {-2, false, false}};
  for (const Closed::Kind kind : {Closed::kMargules, Closed::kPolynomial}) {
    for (const Row& r : rows) {
      Closed m(kind, 2);
      m.eval(300.0, {0.4, 0.6}, {1, 2}, r.kcal);
      for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(m.gama[k] != kSentinel, r.values) << "KCAL " << r.kcal;
        EXPECT_EQ(m.dgama[k], r.derivs ? kMarker : kSentinel) << "KCAL " << r.kcal;
      }
      for (const double g : m.gpair) EXPECT_EQ(g, kSentinel);
      for (const double g : m.dgpair) EXPECT_EQ(g, kSentinel);
    }
  }
}

TEST(FixedGamma, ValuesZeroDerivativesAndColumnPairs) {
  Closed m(Closed::kFixed, 3);
  m.par = {1.5, 0.8, 2.0};
  // Listed as global 3, 1: GAMA by list position; GPAIR(l, h) = ln GAMVAL of column h.
  m.eval(300.0, {0.3, 0.7}, {3, 1}, 3);
  EXPECT_EQ(m.gama[0], std::log(2.0));
  EXPECT_EQ(m.gama[1], std::log(1.5));
  EXPECT_EQ(m.dgama[0], 0.0);
  EXPECT_EQ(m.dgama[1], 0.0);
  const double expect[4] = {std::log(2.0), std::log(2.0), std::log(1.5), std::log(1.5)};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(m.gpair[k], expect[k]) << k;
    EXPECT_EQ(m.dgpair[k], 0.0) << k;
  }
  for (std::size_t k = 4; k < m.gpair.size(); ++k) EXPECT_EQ(m.gpair[k], kSentinel);
  m.eval(300.0, {0.3, 0.7}, {3, 1}, 2);
  EXPECT_EQ(m.gama[0], kSentinel);
  EXPECT_EQ(m.gpair[0], kSentinel);
  EXPECT_EQ(m.dgpair[0], 0.0);
}

// ---- Trace output ---------------------------------------------------------------------------

TEST(ClosedFormTrace, LevelsAndUnitsPerRoutine) {
  // GM21 traces for L <= 0 or L >= 6 on the print-block unit; GM22 for L < 0 or L > 6 on
  // the print-block unit; GM19 for L < 0 or L > 6 on the global unit.
  const int64_t kPrintUnit = 31, kGlobalUnit = 32;
  struct Row {
    Closed::Kind kind;
    int64_t unit;
    bool at[5];  // levels -1, 0, 1, 6, 7
  };
  const Row rows[] = {{Closed::kMargules, kPrintUnit, {true, true, false, true, true}},
                      {Closed::kPolynomial, kPrintUnit, {true, false, false, false, true}},
                      {Closed::kFixed, kGlobalUnit, {true, false, false, false, true}}};
  const int64_t levels[5] = {-1, 0, 1, 6, 7};
  for (const Row& r : rows)
    for (int k = 0; k < 5; ++k) {
      Closed m(r.kind, 2);
      corvane_host_set_units(kPrintUnit, kGlobalUnit);
      corvane_host_set_diagnostic_level(levels[k]);
      m.eval(300.0, {0.4, 0.6}, {1, 2}, 1);
      const int64_t other = r.unit == kPrintUnit ? kGlobalUnit : kPrintUnit;
      EXPECT_EQ(corvane_host_unit_count(r.unit), r.at[k] ? 5 : 0)
          << "kind " << r.kind << " level " << levels[k];
      EXPECT_EQ(corvane_host_unit_count(other), 0);
    }
}

TEST(ClosedFormTrace, RecordsShowTheOutputsAsTheyStand) {
  Closed m(Closed::kMargules, 3);
  m.margules(1, 2, 0.0, 0.4);
  m.margules(2, 1, 0.0, 0.7);
  corvane_host_set_diagnostic_level(0);
  // KCAL = 2: GAMA keeps the caller's -777, DGAMA holds the marker.
  m.eval(300.0, {0.4, 0.6}, {1, 3}, 2);
  const int64_t unit = CORVANE_HOST_DEFAULT_PRINT_UNIT;
  const std::vector<std::string> expected = {
      "",
      " GM21    ",
      "               T=  0.30000E+03          KCAL=    2",
      "        X(   1)= 0.40000E+00   GAMA(   1)=-0.77700E+03  DGAMA(   1)= 0.10000E+36"
      "    IDX(   1)=   1",
      "        X(   2)= 0.60000E+00   GAMA(   2)=-0.77700E+03  DGAMA(   2)= 0.10000E+36"
      "    IDX(   2)=   3",
  };
  ASSERT_EQ(corvane_host_unit_count(unit), 5);
  for (int64_t k = 0; k < 5; ++k)
    EXPECT_EQ(corvane_host_unit_record(unit, k), expected[static_cast<std::size_t>(k)]) << k;
  // N = 0: the header only.
  corvane_host_clear_records();
  m.eval(300.0, {}, {}, 1);
  EXPECT_EQ(corvane_host_unit_count(unit), 3);
}

}  // namespace
