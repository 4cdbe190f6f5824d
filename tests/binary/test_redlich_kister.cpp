// Redlich-Kister (CRVN_GM20): the binary identities, multicomponent values against the
// derivative of the excess Gibbs energy, list order, override, work array, trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

constexpr double kSentinel = -777.0;

// CRVN_GM20's call with sentinels in its outputs and RKWORK, pair matrices 1 x 1.
struct RedlichKister : corvane_test::Gm20 {
  explicit RedlichKister(int64_t ncc_) : Gm20(ncc_) {
    work.assign(static_cast<std::size_t>(5 * ncc_ * ncc_), kSentinel);
    corvane_host_reset(ncc_);
  }
  // A_k = p[2k]/T + p[2k+1] for the pair (c1, c2).
  void set(int64_t c1, int64_t c2, std::vector<double> p) {
    for (std::size_t k = 0; k < p.size(); ++k)
      par[k + static_cast<std::size_t>(10 * (c1 - 1) + 10 * ncc * (c2 - 1))] = p[k];
  }
  double a(int64_t c1, int64_t c2, int k, double temp) const {
    const auto o = static_cast<std::size_t>(10 * (c1 - 1) + 10 * ncc * (c2 - 1) + 2 * k);
    return par[o] / temp + par[o + 1];
  }
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_) {
    Frame::set(t_, std::move(x_), std::move(idx_), kcal_);
    pairs({1}, {1});
    gama.assign(x.size(), kSentinel);
    dgama.assign(x.size(), kSentinel);
    gpair.assign(4, kSentinel);
    dgpair = gpair;
    call();
  }
  // d(n G^E/RT)/dn_i by central difference, G^E/RT = sum_{i<j} x_i x_j sum_k A_k (x_i - x_j)^k
  // over the listed pairs in list order.
  double lngamma_from_ge(double temp, const std::vector<double>& xs,
                         const std::vector<int64_t>& list, std::size_t i) const {
    const auto nge = [&](std::vector<double> moles) {
      double tot = 0.0;
      for (const double v : moles) tot += v;
      double g = 0.0;
      for (std::size_t p = 0; p < moles.size(); ++p)
        for (std::size_t q = p + 1; q < moles.size(); ++q) {
          const double xp = moles[p] / tot, xq = moles[q] / tot;
          for (int k = 0; k < 5; ++k)
            g += xp * xq * a(list[p], list[q], k, temp) * std::pow(xp - xq, k);
        }
      return tot * g;
    };
    const double h = 1e-5;
    std::vector<double> up = xs, dn = xs;
    up[i] += h;
    dn[i] -= h;
    return (nge(up) - nge(dn)) / (2 * h);
  }
};

TEST(RedlichKister, BinaryWithA0OnlyIsContinuousThroughEqualFractions) {
  RedlichKister m(2);
  m.set(1, 2, {150.0, 0.3});
  const double t = 300.0, a0 = 150.0 / t + 0.3;
  for (const double x1 : {0.0, 0.2, 0.5, 0.7, 1.0}) {
    m.eval(t, {x1, 1.0 - x1}, {1, 2}, 1);
    EXPECT_NEAR(m.gama[0], a0 * (1 - x1) * (1 - x1), 1e-14) << x1;
    EXPECT_NEAR(m.gama[1], a0 * x1 * x1, 1e-14) << x1;
  }
  m.eval(t, {0.5, 0.5}, {1, 2}, 1);
  EXPECT_DOUBLE_EQ(m.gama[0], a0 / 4);
  EXPECT_DOUBLE_EQ(m.gama[1], a0 / 4);
}

// The bundled example's pair (A0 = 0.285, A1 = -0.087) at x1 = 0.5 and on either side of it.
TEST(RedlichKister, EqualFractionsGiveTheLimitFromEitherSide) {
  RedlichKister m(2);
  m.set(1, 2, {0.0, 0.285, 0.0, -0.087});
  const double t = 323.15;
  m.eval(t, {0.5, 0.5}, {1, 2}, 1);
  const std::vector<double> mid = m.gama;
  for (const double h : {-1e-12, 1e-12}) {
    m.eval(t, {0.5 + h, 0.5 - h}, {1, 2}, 1);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(m.gama[i], mid[i], 1e-11) << h << " " << i;
  }
  // Hand-derived: ln gamma_1 = x2^2 (A0 + A1 (3 x1 - x2)) - ... at x1 = x2 = 1/2 is
  // (A0 + A1)/4 and ln gamma_2 = (A0 - A1)/4.
  EXPECT_NEAR(mid[0], (0.285 - 0.087) / 4, 1e-15);
  EXPECT_NEAR(mid[1], (0.285 + 0.087) / 4, 1e-15);
}

// Five terms on every pair of a ternary: with two equal mole fractions the values are the
// derivatives of the excess Gibbs energy, as everywhere, and the composition derivatives
// match central differences of the returned values in every mole number.
TEST(RedlichKister, TernaryWithTwoEqualFractionsIsTheLimit) {
  RedlichKister m(3);
  m.set(1, 2, {100.0, 0.2, -30.0, 0.15, 10.0, -0.05, 0.0, 0.08, 5.0, 0.02});
  m.set(1, 3, {-50.0, 0.6, 20.0, -0.1, 0.0, 0.2, -8.0, 0.0, 0.0, 0.04});
  m.set(2, 3, {80.0, -0.4, 0.0, 0.3, 15.0, 0.0, 0.0, -0.06, 2.0, 0.0});
  const double t = 320.0;
  const std::vector<int64_t> idx = {1, 2, 3};
  for (const std::vector<double>& x :
       {std::vector<double>{0.3, 0.3, 0.4}, std::vector<double>{0.25, 0.5, 0.25}}) {
    m.eval(t, x, idx, 1);
    const std::vector<double> at = m.gama;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(at[i], m.lngamma_from_ge(t, x, idx, i), 1e-8) << x[0] << " " << i + 1;
    const int64_t n = 3;
    std::vector<double> d(9, -1.0);
    int64_t status = 0;
    CRVN_XDGDN(&n, d.data(), &status);
    m.eval(t, x, idx, 1);
    EXPECT_EQ(status, 1);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m.gama[i], at[i]);
    const double h = 1e-6;
    for (std::size_t l = 0; l < 3; ++l) {
      const auto moved = [&](double step) {
        std::vector<double> y = x;
        y[l] += step;
        for (double& v : y) v /= 1.0 + step;
        m.eval(t, y, idx, 1);
        return m.gama;
      };
      const std::vector<double> up = moved(h), down = moved(-h);
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(d[i + 3 * l], (up[i] - down[i]) / (2 * h), 1e-7)
            << "d ln gamma_" << i + 1 << "/d n_" << l + 1 << " at x1 = " << x[0];
    }
  }
}

// Off equal fractions the values are those of earlier releases bit for bit (recorded from
// the build before the equal-fraction case was mended).
TEST(RedlichKister, ValuesOffEqualFractionsKeepTheirBits) {
  struct Row {
    double t;
    int64_t n;
    std::vector<double> x, lng;
  };
  const Row rows[] = {
      {300, 2, {0.3, 0.7}, {0x1.19ef836964d6dp-2, 0x1.161a1db877ab2p-5}},
      {307, 2, {0.5 - 1e-9, 0.5 + 1e-9}, {0x1.27f152f5cf8a6p-3, 0x1.e4d0cd524090dp-4}},
      {314, 2, {0.1, 0.9}, {0x1.85a08e19caab2p-2, 0x1.76097de840facp-10}},
      {321, 2, {0.999, 0.001}, {0x1.8876104d694p-20, 0x1.52e0ef832a5c9p-1}},
      {328, 3, {0.2, 0.45, 0.35}, {0x1.47802ecd632e5p-2, 0x1.1a2d5df228db4p-5, -0x1.108ec608dbfe6p-4}},
      {335, 3, {0.6, 0.1, 0.3}, {0x1.9040dcbc77d14p-4, 0x1.2554c1f5ffabfp-3, 0x1.dac0f9103b5a6p-4}},
      {349, 3, {0.25, 0.5, 0.25000000000000006},
       {0x1.18cdf39e3c625p-2, 0x1.407cd1066cf9p-5, -0x1.a3d42a22362a4p-5}},
      {356, 3, {1e-12, 0.4, 0.599999999999},
       {0x1.2d63c491895c5p-1, -0x1.26c21c8cbd3cp-8, -0x1.71a3df22eada5p-4}},
      {363, 3, {0.7, 0.2, 0.1}, {0x1.015d60c5715c8p-4, 0x1.b35d632de20e2p-3, 0x1.75bf46ed8302dp-3}},
  };
  RedlichKister m(3);
  m.set(1, 2, {100.0, 0.2, -30.0, 0.15, 10.0, -0.05, 0.0, 0.08, 5.0, 0.02});
  m.set(1, 3, {-50.0, 0.6, 20.0, -0.1, 0.0, 0.2, -8.0, 0.0, 0.0, 0.04});
  m.set(2, 3, {80.0, -0.4, 0.0, 0.3, 15.0, 0.0, 0.0, -0.06, 2.0, 0.0});
  for (const Row& r : rows) {
    m.eval(r.t, r.x, r.n == 2 ? std::vector<int64_t>{1, 2} : std::vector<int64_t>{1, 2, 3}, 1);
    for (std::size_t i = 0; i < r.lng.size(); ++i) EXPECT_EQ(m.gama[i], r.lng[i]) << r.t << " " << i;
  }
}

TEST(RedlichKister, ValuesAreTheDerivativesOfTheExcessGibbsEnergy) {
  struct Row {
    const char* what;
    int64_t n;
    std::vector<double> x;
    std::vector<int64_t> idx;
  };
  RedlichKister m(3);
  m.set(1, 2, {100.0, 0.2, -30.0, 0.15, 10.0, -0.05, 0.0, 0.08, 5.0, 0.02});
  m.set(1, 3, {-50.0, 0.6, 20.0, -0.1, 0.0, 0.2, -8.0, 0.0, 0.0, 0.04});
  m.set(2, 3, {80.0, -0.4, 0.0, 0.3, 15.0, 0.0, 0.0, -0.06, 2.0, 0.0});
  const Row rows[] = {{"binary, five terms", 2, {0.3, 0.7}, {1, 2}},
                      {"ternary", 3, {0.2, 0.45, 0.35}, {1, 2, 3}},
                      {"ternary, dilute", 3, {0.02, 0.9, 0.08}, {1, 2, 3}}};
  const double t = 325.0;
  for (const Row& r : rows) {
    m.eval(t, r.x, r.idx, 1);
    for (std::size_t i = 0; i < r.x.size(); ++i)
      EXPECT_NEAR(m.gama[i], m.lngamma_from_ge(t, r.x, r.idx, i), 1e-8) << r.what << " " << i + 1;
  }
}

TEST(RedlichKister, TwoTermsEqualThreeSuffixMargules) {
  // G^E/RT = x1 x2 (A0 + A1 (x1 - x2)) is Margules with A12 = A0 - A1, A21 = A0 + A1.
  RedlichKister rk(2);
  rk.set(1, 2, {0.0, 0.285, 0.0, -0.087});
  corvane_test::Gm21 margules(2);
  margules.gamfix.assign(2, CORVANE_HOST_DEFAULT_MISSING);
  margules.p(2, 1, 2) = 0.372;  // a(1,2)
  margules.p(2, 2, 1) = 0.198;  // a(2,1)
  const double t = 323.15;
  std::vector<double> x = {0.35, 0.65};
  std::vector<int64_t> idx = {1, 2};
  margules.set(t, x, idx, 1);
  margules.pairs({1}, {1});
  margules.call();
  rk.eval(t, x, idx, 1);
  EXPECT_NEAR(rk.gama[0], margules.gama[0], 1e-15);
  EXPECT_NEAR(rk.gama[1], margules.gama[1], 1e-15);
}

TEST(RedlichKister, PairParametersFollowTheListOrder) {
  RedlichKister m(2);
  m.set(1, 2, {0.0, 0.5, 0.0, 0.2});
  m.set(2, 1, {0.0, 0.9});  // read only when global 2 is listed first
  const double t = 300.0, x1 = 0.3, x2 = 0.7;
  m.eval(t, {x1, x2}, {1, 2}, 1);
  const double first = m.gama[0];
  EXPECT_NEAR(first, m.lngamma_from_ge(t, {x1, x2}, {1, 2}, 0), 1e-9);
  m.eval(t, {x2, x1}, {2, 1}, 1);
  EXPECT_NEAR(m.gama[1], 0.9 * x2 * x2, 1e-14);
  EXPECT_NE(m.gama[1], first);
}

TEST(RedlichKister, WorkArrayHoldsTheSignedTermsWithLeadingDimensionNcc) {
  RedlichKister m(3);
  m.set(3, 1, {0.0, 1.0, 0.0, 2.0, 0.0, 3.0, 0.0, 4.0, 0.0, 5.0});
  // Two listed of three: positions (1, 2) hold global 3, 1.
  m.eval(300.0, {0.4, 0.6}, {3, 1}, 1);
  const auto w = [&](int64_t i, int64_t j, int64_t k1) {
    return m.work[static_cast<std::size_t>((i - 1) + 3 * (j - 1) + 9 * (k1 - 1))];
  };
  for (int64_t k = 0; k < 5; ++k) {
    const double ak = static_cast<double>(k + 1);
    EXPECT_EQ(w(1, 2, k + 1), ak);
    EXPECT_EQ(w(2, 1, k + 1), k % 2 == 0 ? ak : -ak);
    EXPECT_EQ(w(1, 1, k + 1), 0.0);
    EXPECT_EQ(w(2, 2, k + 1), 0.0);
    EXPECT_EQ(w(3, 1, k + 1), kSentinel) << "outside the listed block";
  }
}

TEST(RedlichKister, OverrideUsesTheLargeThresholdAndDerivativeGetsIt) {
  RedlichKister m(2);
  m.set(1, 2, {0.0, 0.5});
  corvane_host_set_large_threshold(100.0);
  m.gamfix = {150.0, 3.0};  // 150 is below the missing marker but not below the threshold
  m.eval(300.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_NEAR(m.gama[0], 0.5 * 0.36, 1e-15);
  EXPECT_EQ(m.gama[1], std::log(3.0));
  EXPECT_EQ(m.dgama[0], 100.0);
  EXPECT_EQ(m.dgama[1], 100.0);
  // KCAL = 2: GAMA and the work array untouched, no pair matrices.
  m.work.assign(m.work.size(), kSentinel);
  m.eval(300.0, {0.4, 0.6}, {1, 2}, 2);
  EXPECT_EQ(m.gama[0], kSentinel);
  EXPECT_EQ(m.dgama[0], 100.0);
  EXPECT_EQ(m.work[0], kSentinel);
  EXPECT_EQ(m.gpair[0], kSentinel);
  EXPECT_EQ(m.dgpair[0], kSentinel);
}

TEST(RedlichKister, TraceTagAndUnit) {
  RedlichKister m(2);
  corvane_host_set_units(41, 42);
  for (const int64_t level : {0, 6}) {
    corvane_host_set_diagnostic_level(level);
    m.eval(300.0, {0.4, 0.6}, {1, 2}, 1);
    EXPECT_EQ(corvane_host_unit_count(42), 0) << level;
  }
  corvane_host_set_diagnostic_level(7);
  m.eval(300.0, {0.4, 0.6}, {1, 2}, 1);
  ASSERT_EQ(corvane_host_unit_count(42), 5);
  EXPECT_EQ(corvane_host_unit_count(41), 0);
  EXPECT_STREQ(corvane_host_unit_record(42, 1), " GM20C   ");
  EXPECT_STREQ(corvane_host_unit_record(42, 2),
               "               T=  0.30000E+03          KCAL=    1");
}

}  // namespace
