// NRTL with energy parameters (CRVN_GMSHLL): values against the binary NRTL equation,
// the gas constant from the host, exact derivatives, ideal self-pairs, codes, work array.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

constexpr double kSentinel = -777.0;

// CRVN_GMSHLL's call with sentinels in its outputs and SHWORK.
struct Shll : corvane_test::Gmshll {
  explicit Shll(int64_t ncc_) : Gmshll(ncc_) { corvane_host_reset(ncc_); }
  // Component m acting on l: SHPAR(1..4), E, F, H.
  void set(int64_t m, int64_t l, double p1, double p2, double p3, double p4, double ee = 0,
           double ff = 0, double hh = 0) {
    const auto o = static_cast<std::size_t>(8 * (m - 1) + 8 * ncc * (l - 1));
    par[o] = p1;
    par[o + 1] = p2;
    par[o + 2] = p3;
    par[o + 3] = p4;
    const auto q = static_cast<std::size_t>((m - 1) + ncc * (l - 1));
    e[q] = ee;
    f[q] = ff;
    h[q] = hh;
  }
  // tau and G of m on l, from the definitions, with gas constant r.
  void tau_g(int64_t m, int64_t l, double temp, double r, double& tau, double& g) const {
    const auto o = static_cast<std::size_t>(8 * (m - 1) + 8 * ncc * (l - 1));
    const auto q = static_cast<std::size_t>((m - 1) + ncc * (l - 1));
    const double tc = temp - 273.15;
    tau = par[o + 1] / temp + par[o] + (f[q] * tc + e[q] + h[q] / temp) / (r * temp);
    g = std::exp(-(par[o + 2] + par[o + 3] * tc) * tau);
  }
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_) {
    Frame::set(t_, std::move(x_), std::move(idx_), kcal_);
    gama.assign(x.size(), kSentinel);
    dgama = gama;
    gpair.assign(x.size() * x.size(), kSentinel);
    dgpair = gpair;
    work.assign(4 * x.size(), kSentinel);
    call();
  }
};

TEST(NrtlEnergy, BinaryEqualsTheNrtlEquation) {
  // ln g1 = x2 [tau21 (G21/(x1 + x2 G21))^2 + tau12 G12/(x2 + x1 G12)^2], with tau and G of
  // each direction from the definitions; the gas constant is the host's.
  struct Row {
    const char* what;
    double e12, f12, h12, e21, f21, h21, r;
  };
  const Row rows[] = {
      {"no energy terms", 0, 0, 0, 0, 0, 0, CORVANE_HOST_DEFAULT_GAS_CONSTANT},
      {"E only", -253.88, 0, 0, 845.21, 0, 0, CORVANE_HOST_DEFAULT_GAS_CONSTANT},
      {"E, F, H", 300.0, -1.2, 2.0e4, -150.0, 0.8, -1.5e4, CORVANE_HOST_DEFAULT_GAS_CONSTANT},
      {"J/(mol K) gas constant", 300.0, -1.2, 2.0e4, -150.0, 0.8, -1.5e4, 8.314462618},
  };
  for (const Row& r : rows) {
    Shll m(2);
    m.set(1, 2, 0.3, 40.0, 0.25, 0.001, r.e12, r.f12, r.h12);
    m.set(2, 1, -0.1, 120.0, 0.3, -0.0005, r.e21, r.f21, r.h21);
    corvane_host_set_gas_constant(r.r);
    const double t = 335.0, x1 = 0.35, x2 = 0.65;
    double t12, g12, t21, g21;
    m.tau_g(1, 2, t, r.r, t12, g12);
    m.tau_g(2, 1, t, r.r, t21, g21);
    m.eval(t, {x1, x2}, {1, 2}, 1);
    const double l1 =
        x2 * x2 *
        (t21 * std::pow(g21 / (x1 + x2 * g21), 2) + t12 * g12 / std::pow(x2 + x1 * g12, 2));
    const double l2 =
        x1 * x1 *
        (t12 * std::pow(g12 / (x2 + x1 * g12), 2) + t21 * g21 / std::pow(x1 + x2 * g21, 2));
    EXPECT_NEAR(m.gama[0], l1, 1e-14) << r.what;
    EXPECT_NEAR(m.gama[1], l2, 1e-14) << r.what;
    // Row 1 (component 1) as solvent, column 2 dilute: tau12 + G21 tau21.
    EXPECT_NEAR(m.gpair[2], t12 + g21 * t21, 1e-14) << r.what;
    EXPECT_NEAR(m.gpair[1], t21 + g12 * t12, 1e-14) << r.what;
  }
}

TEST(NrtlEnergy, DerivativesAreExactWithTemperatureDependentAlpha) {
  // alpha' = P4 is not 0 in every pair and all energy terms are present: the derivative is
  // that of the returned value, checked against a central difference of GAMA and GPAIR.
  Shll m(3);
  m.set(1, 2, 0.3, 40.0, 0.25, 0.002, 300.0, -1.2, 2.0e4);
  m.set(2, 1, -0.1, 120.0, 0.3, -0.001, -150.0, 0.8, -1.5e4);
  m.set(1, 3, 0.8, -60.0, 0.2, 0.003, 90.0, 0.5, 0.0);
  m.set(3, 1, 0.1, 200.0, 0.2, 0.0015, 0.0, 0.0, 8.0e3);
  m.set(2, 3, -0.4, 30.0, 0.47, -0.002, 500.0, -2.0, 1.0e4);
  m.set(3, 2, 0.6, -10.0, 0.47, 0.001, -220.0, 1.0, -5.0e3);
  for (const double t : {300.0, 365.0}) {
    const std::vector<double> x = {0.2, 0.5, 0.3};
    const std::vector<int64_t> idx = {1, 2, 3};
    const double dt = 1e-3;
    m.eval(t + dt, x, idx, 1);
    const std::vector<double> gu = m.gama, pu = m.gpair;
    m.eval(t - dt, x, idx, 1);
    const std::vector<double> gd = m.gama, pd = m.gpair;
    m.eval(t, x, idx, 2);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(m.gama[i], kSentinel);
      EXPECT_NEAR(m.dgama[i], (gu[i] - gd[i]) / (2 * dt), 1e-9) << "T " << t << " i " << i;
    }
    for (std::size_t k = 0; k < 9; ++k)
      EXPECT_NEAR(m.dgpair[k], (pu[k] - pd[k]) / (2 * dt), 1e-9) << "T " << t << " pair " << k;
    // The work array holds S, C and their temperature derivatives.
    m.eval(t + dt, x, idx, 3);
    const std::vector<double> wu = m.work;
    m.eval(t - dt, x, idx, 3);
    const std::vector<double> wd = m.work;
    m.eval(t, x, idx, 3);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(m.work[6 + k], (wu[k] - wd[k]) / (2 * dt), 1e-9) << "work " << k;
  }
}

TEST(NrtlEnergy, SameGlobalComponentTwiceIsIdeal) {
  Shll m(2);
  m.set(1, 2, 0.3, 40.0, 0.25, 0.001, 200.0);
  m.set(2, 1, -0.1, 120.0, 0.3, 0.0, -80.0);
  m.set(1, 1, 5.0, 500.0, 0.3, 0.0, 900.0);  // never read: a component on itself
  m.eval(320.0, {0.5, 0.5}, {1, 2}, 3);
  const std::vector<double> g = m.gama, dg = m.dgama;
  m.eval(320.0, {0.2, 0.3, 0.5}, {1, 1, 2}, 3);
  EXPECT_NEAR(m.gama[0], g[0], 1e-15);
  EXPECT_NEAR(m.gama[1], g[0], 1e-15);
  EXPECT_NEAR(m.gama[2], g[1], 1e-15);
  EXPECT_NEAR(m.dgama[1], dg[0], 1e-17);
  EXPECT_EQ(m.gpair[1], 0.0) << "global 1 dilute in global 1";
  EXPECT_EQ(m.dgpair[1], 0.0);
}

TEST(NrtlEnergy, CalculationCodeSelectsOutputs) {
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  const Row rows[] = {{0, false, false}, {-1, false, false}, {1, true, false},
                      {2, false, true},  {3, true, true},    {6, false, true}};
  for (const Row& r : rows) {
    Shll m(2);
    m.set(1, 2, 0.3, 40.0, 0.25, 0.001);
    m.eval(320.0, {0.4, 0.6}, {1, 2}, r.kcal);
    EXPECT_EQ(m.gama[0] != kSentinel, r.values) << r.kcal;
    EXPECT_EQ(m.dgama[0] != kSentinel, r.derivs) << r.kcal;
    EXPECT_EQ(m.gpair[2] != kSentinel, r.values) << r.kcal;
    EXPECT_EQ(m.dgpair[2] != kSentinel, r.derivs) << r.kcal;
    EXPECT_EQ(m.work[0] != kSentinel, r.values || r.derivs) << "nothing computed for " << r.kcal;
  }
}

}  // namespace
