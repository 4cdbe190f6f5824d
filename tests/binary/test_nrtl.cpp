// NRTL (CRVN_GM05): values against the textbook equation, switches, the exponent cap, alpha = 0,
// exact derivatives on randomised inputs, calculation codes and pair matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/derivatives.hpp"

namespace {

constexpr double kSentinel = -777.0;

// CRVN_GM05's call (NRTLPAR(8, ncc, ncc), p(k, j, i) the pair j acting on i) with sentinels in
// its outputs and work arrays.
struct Nrtl : corvane_test::Gm05 {
  explicit Nrtl(int64_t ncc_) : Gm05(ncc_) { corvane_host_reset(ncc_); }
  // tau(j on i) = a + b/T, alpha = c.
  void set(int64_t j, int64_t i, double a, double b, double c) {
    p(1, j, i) = a;
    p(2, j, i) = b;
    p(3, j, i) = c;
  }
  void eval(double t_, const std::vector<double>& x_, std::vector<int64_t> idx_, int64_t kcal_,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}) {
    Frame::set(t_, x_, std::move(idx_), kcal_);
    if (!irow_.empty() || !icol_.empty()) {
      pairs(std::move(irow_), std::move(icol_));
      if (icol.empty()) icol = {1};
    }
    const auto mm = static_cast<std::size_t>(n * n);
    ws.assign(x.size(), kSentinel), wc = ws, wds = ws, wdc = ws, ww = ws;
    wg.assign(mm, kSentinel), wtau = wg;
    gama.assign(x.size(), kSentinel), dgama = gama;
    gpair.assign(std::max<std::size_t>(mm, 25), kSentinel), dgpair = gpair;
    call();
  }
};

// Textbook multicomponent NRTL on tau[j][i], G[j][i] of j acting on i.
std::vector<double> nrtl_textbook(const std::vector<std::vector<double>>& tau,
                                  const std::vector<std::vector<double>>& g,
                                  const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> s(n, 0.0), c(n, 0.0), out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      s[i] += x[j] * g[j][i];
      c[i] += x[j] * g[j][i] * tau[j][i];
    }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = c[i] / s[i];
    for (std::size_t j = 0; j < n; ++j) out[i] += x[j] * g[i][j] / s[j] * (tau[i][j] - c[j] / s[j]);
  }
  return out;
}

TEST(Nrtl, BinaryMatchesTextbookEquation) {
  // ln g1 = x2^2 [tau21 (G21/(x1 + x2 G21))^2 + tau12 G12/(x2 + x1 G12)^2].
  Nrtl m(2);
  m.set(1, 2, 0.1, -120.0, 0.3);  // tau12: 1 acting on 2
  m.set(2, 1, -0.2, 420.0, 0.3);  // tau21
  const double t = 340.0, x1 = 0.3, x2 = 0.7;
  const double t12 = 0.1 - 120.0 / t, t21 = -0.2 + 420.0 / t;
  const double g12 = std::exp(-0.3 * t12), g21 = std::exp(-0.3 * t21);
  m.eval(t, {x1, x2}, {1, 2}, 1);
  EXPECT_NEAR(
      m.gama[0],
      x2 * x2 * (t21 * std::pow(g21 / (x1 + x2 * g21), 2) + t12 * g12 / std::pow(x2 + x1 * g12, 2)),
      1e-14);
  EXPECT_NEAR(
      m.gama[1],
      x1 * x1 * (t12 * std::pow(g12 / (x2 + x1 * g12), 2) + t21 * g21 / std::pow(x1 + x2 * g21, 2)),
      1e-14);
  // ln g1 at infinite dilution in 2 = tau21 + tau12 G12 (row 2, column 1).
  EXPECT_NEAR(m.gpair[1], t21 + t12 * g12, 1e-14);
}

TEST(Nrtl, TernaryWithAllTermsMatchesIndependentSum) {
  Nrtl m(3);
  const double t = 355.0;
  std::vector<std::vector<double>> tau(3, std::vector<double>(3, 0.0)),
      g(3, std::vector<double>(3, 1.0));
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int64_t j = 1; j <= 3; ++j)
    for (int64_t i = 1; i <= 3; ++i) {
      if (i == j) continue;
      const double p[7] = {0,
                           0.5 * u(rng),
                           300 * u(rng),
                           0.3 + 0.1 * u(rng),
                           1e-3 * u(rng),
                           0.02 * u(rng),
                           1e-4 * u(rng)};
      for (int64_t k = 1; k <= 6; ++k) m.p(k, j, i) = p[k];
      const double tj = p[1] + p[2] / t + p[5] * std::log(t) + p[6] * t;
      tau[j - 1][i - 1] = tj;
      g[j - 1][i - 1] = std::exp(-(p[3] + p[4] * (t - 273.15)) * tj);
    }
  const std::vector<double> x = {0.25, 0.45, 0.3};
  m.eval(t, x, {1, 2, 3}, 1);
  const auto ref = nrtl_textbook(tau, g, x);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-13) << i;
}

// G in WG is exp of the exponent -alpha tau (capped at 80) formed from the tau in WTAU,
// within 1 ulp of the exact exponential, for every pair: random parameters with every term,
// a pair at the cap and a switched pair (G exactly 1).
TEST(Nrtl, GIsTheExponentialOfItsExponentToOneUlp) {
  const int64_t n = 4;
  Nrtl m(n);
  const double t = 341.7;
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t i = 1; i <= n; ++i) {
      if (i == j) continue;
      const double p[6] = {0.5 * u(rng), 300 * u(rng), 0.3 + 0.1 * u(rng), 1e-3 * u(rng),
                           0.02 * u(rng), 1e-4 * u(rng)};
      for (int64_t k = 1; k <= 6; ++k) m.p(k, j, i) = p[k - 1];
    }
  m.set(2, 3, -500.0, 0.0, 1.0);  // -alpha tau = 500: capped
  m.pair_switch(4, 1) = 0.0;      // 4 on 1 switched off
  m.eval(t, {0.1, 0.2, 0.3, 0.4}, {1, 2, 3, 4}, 1);
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t i = 1; i <= n; ++i) {
      const std::size_t e = static_cast<std::size_t>((i - 1) + n * (j - 1));  // j acting on i
      const double alpha = m.p(3, j, i) + m.p(4, j, i) * (t - 273.15);
      const double ex = std::min(-alpha * m.wtau[e], 80.0);
      const bool ideal = i == j || (j == 4 && i == 1);
      const long double want = ideal ? 1.0L : std::exp(static_cast<long double>(ex));
      const double g = m.wg[e];
      const long double ulp = std::nextafter(g, 2 * g) - g;
      EXPECT_LE(std::fabs(g - want), ulp) << j << " on " << i;
      if (ideal) {
        EXPECT_EQ(g, 1.0) << j << " on " << i;
      }
    }
  EXPECT_LE(std::fabs(m.wg[2 + n * 1] - std::exp(80.0L)), std::exp(80.0) * 2 * DBL_EPSILON);  // 2 on 3
}

// tau and G are kept between calls while T and the parameters are unchanged. After a change
// of any input they depend on, a call must give the bits of a fresh calculation (the same
// call after one at another T), WG and WTAU included, and differ from the call before.
TEST(Nrtl, KeptPairValuesFollowEveryInputTheyDependOn) {
  const int64_t n = 3;
  Nrtl m(n);
  double t = 0.0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  const auto reset = [&] {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int64_t j = 1; j <= n; ++j)
      for (int64_t i = 1; i <= n; ++i) {
        if (i == j) continue;
        const double p[6] = {0.5 * u(rng), 300 * u(rng), 0.3 + 0.1 * u(rng), 1e-3 * u(rng),
                             0.02 * u(rng), 1e-4 * u(rng)};
        for (int64_t k = 1; k <= 6; ++k) m.p(k, j, i) = p[k - 1];
        m.pair_switch(j, i) = 1.0;
      }
    m.sw.assign(static_cast<std::size_t>(n), 0.0);
    t = 340.0;
    x = {0.2, 0.3, 0.5};
    idx = {1, 2, 3};
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  std::vector<Step> steps;
  for (int64_t k = 1; k <= 6; ++k)
    steps.push_back({"a parameter of 3 on 1", [&m, k] { m.p(k, 3, 1) *= 1.001; }});
  steps.push_back({"the switch of component 2", [&] { m.sw[1] = 1.0; }});
  steps.push_back({"the pair switch of 1 on 3", [&] { m.pair_switch(1, 3) = 0.0; }});
  steps.push_back({"the order of the list", [&] { idx = {3, 1, 2}; x = {0.5, 0.2, 0.3}; }});
  steps.push_back({"a shorter list", [&] { idx = {1, 3}; x = {0.4, 0.6}; }});
  steps.push_back({"T by one ulp", [&] { t = std::nextafter(t, 400.0); }});
  for (const int64_t kcal : {1, 3}) {
    reset();
    const auto run = [&] {
      m.eval(t, x, idx, kcal);
      return std::vector<std::vector<double>>{m.gama, m.dgama, m.gpair, m.dgpair, m.wg, m.wtau};
    };
    auto before = run();
    EXPECT_EQ(run(), before) << "unchanged inputs";
    for (const Step& st : steps) {
      st.change();
      const auto kept = run();
      // Values are kept from the second call at a temperature on: the third reuses them.
      const auto second = run(), third = run();
      EXPECT_EQ(second, kept);
      EXPECT_EQ(third, kept);
      m.eval(t + 25.0, x, idx, kcal);
      const auto fresh = run();
      // Kept again for the next change: a call that follows one at the same T.
      run();
      for (std::size_t k = 0; k < kept.size(); ++k)
        for (std::size_t e = 0; e < kept[k].size(); ++e)
          EXPECT_EQ(kept[k][e], fresh[k][e])
              << "KCAL " << kcal << ", " << st.what << ": output " << k << ", element " << e;
      EXPECT_NE(kept, before) << "KCAL " << kcal << ", " << st.what;
      before = kept;
    }
  }
}

// The kept pair values are per thread: two threads, each at its own temperature, calling
// in turn many times, get the bits of a serial call at their temperature every time.
TEST(Nrtl, KeptPairValuesArePerThread) {
  const int64_t n = 4;
  Nrtl a(n), b(n);  // the host's component count is the same for both
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t i = 1; i <= n; ++i)
      if (i != j) a.set(j, i, 0.5 * u(rng), 300 * u(rng), 0.3 + 0.1 * u(rng));
  b.par = a.par;
  const std::vector<double> x = {0.1, 0.2, 0.3, 0.4};
  const std::vector<int64_t> idx = {1, 2, 3, 4};
  a.eval(310.0, x, idx, 3);
  const std::vector<double> want_a = a.gama, dwant_a = a.dgama;
  b.eval(350.0, x, idx, 3);
  const std::vector<double> want_b = b.gama, dwant_b = b.dgama;
  std::vector<int> bad(2, 0);
  const auto loop = [&](Nrtl& m, double t, const std::vector<double>& g,
                        const std::vector<double>& dg, int& wrong) {
    for (int k = 0; k < 20000; ++k) {
      m.eval(t, x, idx, 3);
      if (m.gama != g || m.dgama != dg) ++wrong;
    }
  };
  std::thread ta(loop, std::ref(a), 310.0, std::cref(want_a), std::cref(dwant_a), std::ref(bad[0]));
  std::thread tb(loop, std::ref(b), 350.0, std::cref(want_b), std::cref(dwant_b), std::ref(bad[1]));
  ta.join();
  tb.join();
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0);
}

TEST(Nrtl, DerivativeIsExactOnRandomInputsWithSwitches) {
  // Every switch value, pairs switched off with parameters left in place, and components
  // listed twice.
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double switch_values[] = {0.0, 1.0, 2.0, 0.0, -1.0};
  for (int trial = 0; trial < 60; ++trial) {
    const int64_t n = 2 + trial % 4;
    Nrtl m(n);
    for (int64_t i = 1; i <= n; ++i) {
      m.sw[static_cast<std::size_t>(i - 1)] = switch_values[(trial + i) % 5];
      for (int64_t j = 1; j <= n; ++j) {
        for (int64_t k = 1; k <= 8; ++k) m.p(k, j, i) = 0.0;
        m.p(1, j, i) = 0.8 * u(rng);
        m.p(2, j, i) = 400 * u(rng);
        m.p(3, j, i) = 0.3 + 0.15 * u(rng);
        m.p(4, j, i) = 2e-3 * u(rng);
        m.p(5, j, i) = 0.05 * u(rng);
        m.p(6, j, i) = 2e-3 * u(rng);
        m.pair_switch(j, i) = (trial + 3 * i + j) % 4 == 0 ? 0.0 : 1.0;
      }
    }
    std::vector<double> x(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (double& v : x) sum += (v = 0.05 + (u(rng) + 1.0));
    for (double& v : x) v /= sum;
    std::vector<int64_t> idx(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = (i + trial) % n + 1;
    if (trial % 5 == 0) idx.back() = idx.front();  // the same component twice
    corvane::test::expect_derivatives_match(m, 290.0 + 60.0 * (u(rng) + 1.0), x, idx, "random");
  }
}

TEST(Nrtl, SwitchesMakeInteractionsIdeal) {
  Nrtl m(3);
  m.set(1, 2, 0.1, -120.0, 0.3);
  m.set(2, 1, -0.2, 420.0, 0.3);
  m.set(1, 3, 0.4, 90.0, 0.2);
  m.set(3, 1, 0.3, 150.0, 0.2);
  m.set(2, 3, -0.5, 200.0, 0.4);
  m.set(3, 2, 0.6, -80.0, 0.4);
  const double t = 330.0;
  const std::vector<double> x = {0.2, 0.5, 0.3};
  auto tau = [&](int64_t j, int64_t i) { return m.p(1, j, i) + m.p(2, j, i) / t; };
  std::vector<std::vector<double>> tt(3, std::vector<double>(3, 0.0)),
      g(3, std::vector<double>(3, 1.0));
  for (int64_t j = 1; j <= 3; ++j)
    for (int64_t i = 1; i <= 3; ++i)
      if (i != j) {
        tt[j - 1][i - 1] = tau(j, i);
        g[j - 1][i - 1] = std::exp(-m.p(3, j, i) * tau(j, i));
      }
  // NRTLPSW(3, 1) = 0 makes 3 acting on 1 ideal; NRTLSW(2) = 1 makes all acting on 2 ideal;
  // NRTLSW(3) = 2 behaves like 0 for ln gamma.
  m.pair_switch(3, 1) = 0.0;
  m.sw[1] = 1.0;
  m.sw[2] = 2.0;
  tt[2][0] = 0.0, g[2][0] = 1.0;
  tt[0][1] = tt[2][1] = 0.0, g[0][1] = g[2][1] = 1.0;
  m.eval(t, x, {1, 2, 3}, 3);
  const auto ref = nrtl_textbook(tt, g, x);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-14) << i;
  EXPECT_EQ(m.wds[1], 0.0);
  EXPECT_EQ(m.wdc[1], 0.0);
  // The infinite-dilution matrix uses the same switched values: column 1 in row 3 is
  // tau(3 on 1) + G(1 on 3) tau(1 on 3) with tau(3 on 1) switched off.
  EXPECT_NEAR(m.gpair[2], 0.0 + g[0][2] * tt[0][2], 1e-14);
  corvane::test::expect_derivatives_match(m, t, x, {1, 2, 3}, "switches");
}

TEST(Nrtl, ExponentCapGivesAConstantG) {
  // alpha tau = -100: G = exp(80) exactly, with zero derivative.
  Nrtl m(2);
  m.set(1, 2, -250.0, 0.0, 0.4);
  m.p(6, 1, 2) = -0.2;  // tau12 = -250 - 0.2 T, far below the cap at every T near 300 K
  m.set(2, 1, 0.3, 100.0, 0.4);
  const double t = 300.0;
  m.eval(t, {0.5, 0.5}, {1, 2}, 3);
  EXPECT_EQ(m.wg[1], std::exp(80.0));  // WG(2, 1): component 1 acting on component 2
  corvane::test::expect_derivatives_match(m, t, {0.5, 0.5}, {1, 2}, "cap");
}

TEST(Nrtl, AlphaZeroKeepsTheSlopeOfAlpha) {
  // alpha(T0) = 0 exactly with P4 != 0: G = 1 at T0 but its slope is -P4 tau.
  Nrtl m(2);
  const double t0 = 323.15;
  m.set(1, 2, 0.5, 300.0, -0.004 * (t0 - 273.15));
  m.p(4, 1, 2) = 0.004;
  m.set(2, 1, 1.2, -100.0, 0.3);
  m.eval(t0, {0.4, 0.6}, {1, 2}, 3);
  ASSERT_EQ(m.p(3, 1, 2) + m.p(4, 1, 2) * (t0 - 273.15), 0.0);
  corvane::test::expect_derivatives_match(m, t0, {0.4, 0.6}, {1, 2}, "alpha = 0");
}

TEST(Nrtl, ZeroSumLeavesTheComponentUntouched) {
  // x1 = 0 and G(2 on 1) underflows: S_1 = 0, so ln gamma_1 and its derivative stay as given.
  Nrtl m(2);
  m.set(2, 1, 900.0, 0.0, 1.0);
  m.set(1, 2, 0.2, 50.0, 0.3);
  m.eval(300.0, {0.0, 1.0}, {1, 2}, 3);
  EXPECT_EQ(m.ws[0], 0.0);
  EXPECT_EQ(m.gama[0], kSentinel);
  EXPECT_EQ(m.dgama[0], kSentinel);
  EXPECT_EQ(m.gama[1], 0.0);
  EXPECT_EQ(m.dgama[1], 0.0);
}

TEST(Nrtl, CalculationCodeSelectsOutputs) {
  struct Row {
    int64_t kcal;
    bool values, derivs, work;
  };
  const Row rows[] = {{0, false, false, false}, {1, true, false, true}, {2, false, true, true},
                      {3, true, true, true},    {5, false, true, true}, {-2, false, false, true}};
  for (const Row& r : rows) {
    Nrtl m(2);
    m.set(1, 2, 0.1, -120.0, 0.3);
    m.set(2, 1, -0.2, 420.0, 0.3);
    m.eval(330.0, {0.4, 0.6}, {1, 2}, r.kcal);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(m.gama[k] != kSentinel, r.values) << "KCAL " << r.kcal;
      EXPECT_EQ(m.dgama[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
      EXPECT_EQ(m.ws[k] != kSentinel, r.work) << "KCAL " << r.kcal;
      EXPECT_EQ(m.wds[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(m.wg[1] != kSentinel, r.work) << "KCAL " << r.kcal;
    EXPECT_EQ(m.gpair[1] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(m.dgpair[1] != kSentinel, r.derivs) << "KCAL " << r.kcal;
  }
  // NCOL = 0: no pair element, whatever NROW is.
  Nrtl m(2);
  m.eval(330.0, {0.4, 0.6}, {1, 2}, 3, {1, 2, 1}, {});
  for (double v : m.gpair) EXPECT_EQ(v, kSentinel);
}

TEST(Nrtl, ValuesOnlyWithPairMatricesTouchNoDerivativeStorage) {
  // KCAL = 1 with pair matrices: the derivative scratch is never formed, and no pointer into
  // it either (an offset on its null base is undefined behaviour, flagged by clang's
  // UndefinedBehaviorSanitizer). With alpha 0.3 and tau 0 every G is 1: all values are 0.
  Nrtl m(2);
  m.set(1, 2, 0.0, 0.0, 0.3);
  m.set(2, 1, 0.0, 0.0, 0.3);
  m.eval(330.0, {0.3, 0.7}, {1, 2}, 1, {1, 2}, {1, 2});
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(m.gama[k], 0.0);
    EXPECT_EQ(m.dgama[k], kSentinel);
  }
  for (std::size_t e = 0; e < 4; ++e) {
    EXPECT_EQ(m.gpair[e], 0.0) << e;
    EXPECT_EQ(m.dgpair[e], kSentinel) << e;
  }
}

TEST(Nrtl, SameComponentListedTwiceIsIdeal) {
  Nrtl m(2);
  m.set(1, 2, 0.1, -120.0, 0.3);
  m.set(2, 1, -0.2, 420.0, 0.3);
  m.p(1, 1, 1) = 5.0;  // ignored: a component never interacts with itself
  m.eval(330.0, {0.3, 0.2, 0.5}, {1, 1, 2}, 3);
  Nrtl b(2);
  b.set(1, 2, 0.1, -120.0, 0.3);
  b.set(2, 1, -0.2, 420.0, 0.3);
  b.eval(330.0, {0.5, 0.5}, {1, 2}, 3);
  EXPECT_NEAR(m.gama[0], b.gama[0], 1e-14);
  EXPECT_NEAR(m.gama[1], b.gama[0], 1e-14);
  EXPECT_NEAR(m.gama[2], b.gama[1], 1e-14);
  EXPECT_EQ(m.wtau[3], 0.0);  // WTAU(1, 2): list positions 1 and 2, both component 1
  EXPECT_EQ(m.wg[3], 1.0);
}

}  // namespace
