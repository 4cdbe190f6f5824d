// Wilson (CRVN_GM03): values against the textbook equation, term counts, the switch, exact
// derivatives (terms 5 and the extra P7/T^2 term included), calculation codes, pair matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/derivatives.hpp"

namespace {

constexpr double kSentinel = -777.0;

// CRVN_GM03's call (WILPAR(7, ncc, ncc), WILNT(ncc, ncc), WILSW(ncc)) with sentinels in its
// outputs and work arrays.
struct Wilson : corvane_test::Gm03 {
  explicit Wilson(int64_t ncc_) : Gm03(ncc_) { corvane_host_reset(ncc_); }
  double& terms(int64_t i, int64_t j) {
    return nt[static_cast<std::size_t>((i - 1) + ncc * (j - 1))];
  }
  // ln Lambda(i, j) = a + b/T with two terms.
  void set(int64_t i, int64_t j, double a, double b) {
    p(1, i, j) = a;
    p(2, i, j) = b;
    terms(i, j) = 2;
  }
  // Pair matrices over all listed positions unless irow/icol are given.
  // With reset false the outputs and work arrays keep what the previous call left.
  void eval(double t_, const std::vector<double>& x_, std::vector<int64_t> idx_, int64_t kcal_,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}, bool reset = true) {
    std::vector<double> g = std::move(gama), dg = std::move(dgama), gp = std::move(gpair),
                        dgp = std::move(dgpair);
    Frame::set(t_, x_, std::move(idx_), kcal_);
    gama = std::move(g), dgama = std::move(dg), gpair = std::move(gp), dgpair = std::move(dgp);
    if (!irow_.empty() || !icol_.empty()) pairs(std::move(irow_), std::move(icol_));
    if (irow.empty()) irow = {1};
    if (icol.empty()) icol = {1};
    const auto mm = static_cast<std::size_t>(std::max<int64_t>(n * n, 1));
    if (reset) {
      ws.assign(mm, kSentinel), wu = ws, wt = ws, wlnl = ws, wlam = ws, wdl = ws;
      gama.assign(std::max<std::size_t>(x.size(), 1), kSentinel), dgama = gama;
      gpair.assign(std::max<std::size_t>(mm, 25), kSentinel), dgpair = gpair;
    }
    call();
  }
};

// The textbook multicomponent Wilson equation, written out on a Lambda matrix.
std::vector<double> wilson_textbook(const std::vector<std::vector<double>>& lam,
                                    const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> s(n, 0.0), g(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) s[i] += x[j] * lam[i][j];
  for (std::size_t i = 0; i < n; ++i) {
    double cross = 0.0;
    for (std::size_t k = 0; k < n; ++k) cross += x[k] * lam[k][i] / s[k];
    g[i] = 1.0 - std::log(s[i]) - cross;
  }
  return g;
}

TEST(Wilson, BinaryMatchesTextbookEquation) {
  // ln g1 = -ln(x1 + L12 x2) + x2 (L12/(x1 + L12 x2) - L21/(x2 + L21 x1)).
  Wilson m(2);
  m.set(1, 2, -0.8, -120.0);
  m.set(2, 1, 0.4, -260.0);
  const double t = 330.0, x1 = 0.35, x2 = 0.65;
  const double l12 = std::exp(-0.8 - 120.0 / t), l21 = std::exp(0.4 - 260.0 / t);
  m.eval(t, {x1, x2}, {1, 2}, 1);
  const double d1 = x1 + l12 * x2, d2 = x2 + l21 * x1;
  EXPECT_NEAR(m.gama[0], -std::log(d1) + x2 * (l12 / d1 - l21 / d2), 1e-14);
  EXPECT_NEAR(m.gama[1], -std::log(d2) - x1 * (l12 / d1 - l21 / d2), 1e-14);
  // Infinite dilution: ln g1(x1 -> 0) = -ln L12 + 1 - L21 (column 1 in row 2).
  EXPECT_NEAR(m.gpair[1], 1.0 - std::log(l12) - l21, 1e-14);
  EXPECT_NEAR(m.gpair[2], 1.0 - std::log(l21) - l12, 1e-14);
}

TEST(Wilson, TernaryWithAllTermsMatchesIndependentSum) {
  Wilson m(3);
  const double t = 345.0;
  std::vector<std::vector<double>> lam(3, std::vector<double>(3, 1.0));
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int64_t i = 1; i <= 3; ++i)
    for (int64_t j = 1; j <= 3; ++j) {
      if (i == j) continue;
      const double p[8] = {
          0,          0.3 * u(rng), 150 * u(rng), 0.05 * u(rng), 1e-4 * u(rng), 2e4 * u(rng),
          5 * u(rng), 1e4 * u(rng)};
      for (int64_t k = 1; k <= 7; ++k) m.p(k, i, j) = p[k];
      m.terms(i, j) = 7;
      // Seven terms: B(6) = B(7) = 0, so P6 and P7 enter only through the extra P7/T^2.
      lam[i - 1][j - 1] = std::exp(p[1] + p[2] / t + p[3] * std::log(t) + p[4] * t +
                                   p[5] / (t * t) + p[7] / (t * t));
    }
  const std::vector<double> x = {0.2, 0.5, 0.3};
  m.eval(t, x, {1, 2, 3}, 1);
  const std::vector<double> ref = wilson_textbook(lam, x);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-13) << i;
}

TEST(Wilson, TermCountIsReadInZeroToSeven) {
  // One binary, the pair (1, 2) with coefficients P1..P7; the pair (2, 1) right after it
  // in memory holds large values that a read past seven entries would pick up.
  struct Row {
    double stored;
    int64_t n;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {{0.0, 0},  {0.985, 0}, {0.995, 1}, {1.0, 1},  {1.995, 2}, {2.5, 2},
                      {4.99, 5}, {7.0, 7},   {9.0, 7},   {1e30, 7}, {-3.0, 0},  {nan, 0}};
  const double t = 310.0;
  const double p[8] = {0, 0.2, -90.0, 0.03, -2e-4, 3e3, 11.0, -4e3};
  for (const Row& r : rows) {
    Wilson m(2);
    for (int64_t k = 1; k <= 7; ++k) m.p(k, 1, 2) = p[k];
    for (int64_t k = 1; k <= 7; ++k) m.p(k, 2, 1) = 1e3;
    m.terms(1, 2) = r.stored;
    m.eval(t, {0.4, 0.6}, {1, 2}, 3);
    const double b[8] = {0, 1, 1 / t, std::log(t), t, 1 / (t * t), 0, 0};
    double expect = 0.0;
    for (int64_t k = 1; k <= r.n; ++k) expect += p[k] * b[k];
    if (r.n >= 2) expect += p[7] / (t * t);
    EXPECT_NEAR(m.wlnl[2], expect, 1e-14) << "WILNT " << r.stored;  // WLNL(1, 2)
    EXPECT_EQ(m.wlam[2], std::exp(m.wlnl[2])) << "WILNT " << r.stored;
    if (r.n <= 1) {
      EXPECT_EQ(m.wdl[2], 0.0) << "a pair with fewer than two terms has DL = 0";
    }
  }
}

TEST(Wilson, DerivativeIsExactForEveryTermCountAndSwitch) {
  // Term 5 (1/T^2) and the extra P7/T^2 term, counts 2..7, any switch value other than 1.
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double switch_values[] = {0.0, 1.0, 2.0, -0.5};
  for (int trial = 0; trial < 60; ++trial) {
    const int64_t n = 2 + trial % 4;
    Wilson m(n);
    for (int64_t i = 1; i <= n; ++i) {
      m.sw[static_cast<std::size_t>(i - 1)] = switch_values[(trial + i) % 4];
      for (int64_t j = 1; j <= n; ++j) {
        if (i == j) continue;
        m.p(1, i, j) = 0.5 * u(rng);
        m.p(2, i, j) = 200 * u(rng);
        m.p(3, i, j) = 0.05 * u(rng);
        m.p(4, i, j) = 5e-4 * u(rng);
        m.p(5, i, j) = 3e4 * u(rng);
        m.p(6, i, j) = 3 * u(rng);
        m.p(7, i, j) = 2e4 * u(rng);
        m.terms(i, j) = static_cast<double>((trial + i + 2 * j) % 9);
      }
    }
    std::vector<double> x(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (double& v : x) sum += (v = 0.05 + (u(rng) + 1.0));
    for (double& v : x) v /= sum;
    std::vector<int64_t> idx(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = n - i;
    corvane::test::expect_derivatives_match(m, 300.0 + 80.0 * (u(rng) + 1.0), x, idx, "random");
  }
}

TEST(Wilson, SwitchedComponentHasARowOfOnes) {
  Wilson m(3);
  m.set(1, 2, -0.8, -120.0);
  m.set(1, 3, 0.2, -50.0);
  m.set(2, 1, 0.4, -260.0);
  m.set(2, 3, -0.1, 80.0);
  m.set(3, 1, 0.3, -30.0);
  m.set(3, 2, 0.6, -200.0);
  m.sw[0] = 1.0;
  const double t = 320.0;
  const std::vector<double> x = {0.3, 0.3, 0.3};  // sum 0.9: not normalised
  m.eval(t, x, {1, 2, 3}, 3);
  std::vector<std::vector<double>> lam(3, std::vector<double>(3, 1.0));
  lam[1][0] = std::exp(0.4 - 260.0 / t), lam[1][2] = std::exp(-0.1 + 80.0 / t);
  lam[2][0] = std::exp(0.3 - 30.0 / t), lam[2][1] = std::exp(0.6 - 200.0 / t);
  const std::vector<double> ref = wilson_textbook(lam, x);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-14);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(m.wlnl[3 * j], 0.0);
    EXPECT_EQ(m.wlam[3 * j], 1.0);
    EXPECT_EQ(m.wdl[3 * j], 0.0);
  }
  EXPECT_EQ(m.wu[0], 0.0);
  EXPECT_NEAR(m.ws[0], 0.9, 1e-15);
}

TEST(Wilson, CalculationCodeSelectsOutputs) {
  struct Row {
    int64_t kcal;
    bool values, derivs, work;
  };
  const Row rows[] = {{0, false, false, false}, {1, true, false, true}, {2, false, true, true},
                      {3, true, true, true},    {4, false, true, true}, {-1, false, false, true}};
  for (const Row& r : rows) {
    Wilson m(2);
    m.set(1, 2, -0.8, -120.0);
    m.set(2, 1, 0.4, -260.0);
    m.eval(330.0, {0.4, 0.6}, {1, 2}, r.kcal);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(m.gama[k] != kSentinel, r.values) << "KCAL " << r.kcal;
      EXPECT_EQ(m.dgama[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(m.gpair[1] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(m.dgpair[1] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    EXPECT_EQ(m.ws[0] != kSentinel, r.work) << "KCAL " << r.kcal;
    EXPECT_EQ(m.wlam[2] != kSentinel, r.work) << "KCAL " << r.kcal;
    EXPECT_EQ(m.wdl[2] != kSentinel, r.derivs) << "KCAL " << r.kcal;
  }
}

TEST(Wilson, PairMatricesIncludingTheDiagonal) {
  Wilson m(3);
  m.set(1, 2, -0.8, -120.0);
  m.set(2, 1, 0.4, -260.0);
  m.set(1, 3, 0.1, 40.0);
  m.set(3, 1, -0.2, -90.0);
  const double t = 300.0;
  // Rows: positions 2, 1; columns: positions 1, 1, 3 (global numbers 3, 1, 2).
  m.eval(t, {0.2, 0.5, 0.3}, {3, 1, 2}, 3, {2, 1}, {1, 1, 3});
  // (1,1): column 3 in row 1; (2,1): row and column the same list position -> 0.
  const double l13 = std::exp(0.1 + 40.0 / t), l31 = std::exp(-0.2 - 90.0 / t);
  EXPECT_NEAR(m.gpair[0], 1.0 - std::log(l31) - l13, 1e-14);
  EXPECT_EQ(m.gpair[1], 0.0);
  EXPECT_EQ(m.dgpair[1], 0.0);
  EXPECT_EQ(m.gpair[3], 0.0);
  // (1,3): column global 2 in row global 1.
  const double l12 = std::exp(-0.8 - 120.0 / t), l21 = std::exp(0.4 - 260.0 / t);
  EXPECT_NEAR(m.gpair[4], 1.0 - std::log(l21) - l12, 1e-14);
  EXPECT_NEAR(m.dgpair[4], -(260.0 + 120.0 * l12) / (t * t), 1e-16);
  for (std::size_t k = 6; k < m.gpair.size(); ++k) EXPECT_EQ(m.gpair[k], kSentinel);
  // NCOL = 0: nothing written whatever NROW is; N = 0: nothing written.
  m.eval(t, {0.2, 0.5, 0.3}, {3, 1, 2}, 3, {1, 2, 3, 1, 2}, {});
  for (double v : m.gpair) EXPECT_EQ(v, kSentinel);
  m.eval(t, {}, {}, 3, {1}, {1});
  for (double v : m.gpair) EXPECT_EQ(v, kSentinel);
  for (double v : m.dgpair) EXPECT_EQ(v, kSentinel);
}

}  // namespace
