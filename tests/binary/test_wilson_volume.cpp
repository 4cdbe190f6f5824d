// Wilson with liquid molar volumes (CRVN_GM03VL): values against the Wilson equation,
// the diagonal rule, the call of the volume service, exact derivatives, work arrays.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace {

constexpr double kSentinel = -777.0;

struct WilsonVL {
  int64_t ncc;
  std::vector<double> par;
  std::vector<double> vl, dvl, wdvr, wlam, ws, wu, gama, dgama, gpair, dgpair;
  // Distinct words standing for the arguments the routine only passes on.
  std::array<int64_t, 37> pass{};
  // The frame of the last call, kept so that the addresses the service saw stay valid.
  double t_ = 0.0;
  int64_t n_ = 0;
  std::vector<int64_t> idx_;

  explicit WilsonVL(int64_t n) : ncc(n), par(static_cast<std::size_t>(7 * n * n), 0.0) {
    corvane_host_reset(n);
  }
  void set(int64_t i, int64_t j, std::array<double, 5> p) {
    for (std::size_t k = 0; k < 5; ++k)
      par[k + static_cast<std::size_t>(7 * (i - 1) + 7 * ncc * (j - 1))] = p[k];
  }
  double a(int64_t i, int64_t j, double t) const {
    const auto o = static_cast<std::size_t>(7 * (i - 1) + 7 * ncc * (j - 1));
    return par[o] + par[o + 1] / t + par[o + 2] * std::log(t) + par[o + 3] * t +
           par[o + 4] / (t * t);
  }
  void eval(double t, std::vector<double> x, std::vector<int64_t> idx, int64_t kcal) {
    t_ = t;
    n_ = static_cast<int64_t>(x.size());
    idx_ = idx;
    const auto s = x.size();
    std::vector<int64_t> pos(s);
    for (std::size_t k = 0; k < s; ++k) pos[k] = static_cast<int64_t>(k + 1);
    vl.assign(s, kSentinel);
    dvl = ws = wu = gama = dgama = vl;
    wdvr.assign(s * s, kSentinel);
    wlam = gpair = dgpair = wdvr;
    const int64_t* p = pass.data();
    CRVN_GM03VL(&t_, x.data(), &n_, &n_, &n_, idx_.data(), pos.data(), pos.data(), &kcal, p + 10,
                p + 11, par.data(), p + 13, p + 14, p + 15, p + 16, p + 17, p + 18, p + 19, p + 20,
                vl.data(), dvl.data(), wdvr.data(), wlam.data(), ws.data(), wu.data(), gama.data(),
                gpair.data(), dgama.data(), dgpair.data(), p + 31, p + 32, p + 33, p + 34, p + 35,
                p + 36);
  }
};

// Methanol (1) and water (2) volumes from DIPPR 105 (Perry's coefficients, as in the
// liquid-volume tests).
void set_volumes() {
  corvane_host_set_liquid_volume(1, 2.288, 0.2685, 512.64, 0.2453);
  corvane_host_set_liquid_volume(2, 5.459, 0.30542, 647.13, 0.081);
}

TEST(WilsonVolume, BinaryEqualsTheWilsonEquation) {
  // ln g1 = -ln(x1 + x2 L12) + x2 (L12/(x1 + x2 L12) - L21/(x2 + x1 L21)),
  // L12 = (V2/V1) exp(A12), with the volumes the host returns.
  WilsonVL m(2);
  set_volumes();
  m.set(1, 2, {0.1, -54.036, 0.0, 0.0, 0.0});
  m.set(2, 1, {-0.2, -236.28, 0.0, 0.0, 0.0});
  const double t = 330.0;
  for (const double x1 : {0.1, 0.5, 0.9}) {
    const double x2 = 1 - x1;
    m.eval(t, {x1, x2}, {1, 2}, 1);
    const double v1 = m.vl[0], v2 = m.vl[1];
    const double l12 = v2 / v1 * std::exp(m.a(1, 2, t)), l21 = v1 / v2 * std::exp(m.a(2, 1, t));
    const double d1 = x1 + x2 * l12, d2 = x2 + x1 * l21;
    EXPECT_NEAR(m.gama[0], -std::log(d1) + x2 * (l12 / d1 - l21 / d2), 1e-14) << x1;
    EXPECT_NEAR(m.gama[1], -std::log(d2) - x1 * (l12 / d1 - l21 / d2), 1e-14) << x1;
    // Column 2 dilute in row 1: 1 - ln L21 - L12.
    EXPECT_NEAR(m.gpair[2], 1 - std::log(l21) - l12, 1e-14);
  }
}

TEST(WilsonVolume, EqualVolumesAndZeroCoefficientsAreIdeal) {
  WilsonVL m(3);
  m.eval(310.0, {0.2, 0.3, 0.5}, {1, 2, 3}, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.gama[i], 0.0);
    EXPECT_EQ(m.dgama[i], 0.0);
  }
}

TEST(WilsonVolume, DiagonalCoefficientEntersTheOwnSumOnly) {
  // S_1 includes exp(A11); the second sum uses 1 for Lambda(1,1).
  WilsonVL m(2);
  m.set(1, 1, {0.3, 0.0, 0.0, 0.0, 0.0});
  m.set(1, 2, {0.2, 0.0, 0.0, 0.0, 0.0});
  m.set(2, 1, {-0.1, 0.0, 0.0, 0.0, 0.0});
  const double x1 = 0.4, x2 = 0.6;
  m.eval(300.0, {x1, x2}, {1, 2}, 1);
  const double l11 = std::exp(0.3), l12 = std::exp(0.2), l21 = std::exp(-0.1);
  const double s1 = x1 * l11 + x2 * l12, s2 = x1 * l21 + x2;
  EXPECT_NEAR(m.gama[0], 1 - std::log(s1) - (x1 / s1 + x2 * l21 / s2), 1e-15);
  EXPECT_NEAR(m.gama[1], 1 - std::log(s2) - (x2 / s2 + x1 * l12 / s1), 1e-15);
}

TEST(WilsonVolume, VolumeServiceIsCalledOnceWithTheArgumentsInOrder) {
  WilsonVL m(2);
  m.eval(300.0, {0.4, 0.6}, {2, 1}, 3);
  ASSERT_EQ(corvane_host_liquid_volume_calls(), 1);
  const auto arg = corvane_host_liquid_volume_argument;
  EXPECT_EQ(*static_cast<const double*>(arg(1)), 300.0);
  EXPECT_EQ(*static_cast<const int64_t*>(arg(2)), 2);
  EXPECT_EQ(static_cast<const int64_t*>(arg(3))[0], 2);
  EXPECT_EQ(*static_cast<const int64_t*>(arg(4)), 3);
  EXPECT_EQ(arg(5), &m.pass[11]);
  EXPECT_EQ(arg(6), &m.pass[10]);
  for (int64_t k = 0; k < 8; ++k) EXPECT_EQ(arg(7 + k), &m.pass[static_cast<std::size_t>(13 + k)]);
  EXPECT_EQ(arg(15), m.vl.data());
  EXPECT_EQ(arg(16), m.dvl.data());
  for (int64_t k = 0; k < 6; ++k) EXPECT_EQ(arg(17 + k), &m.pass[static_cast<std::size_t>(31 + k)]);
  for (const int64_t kcal : {1, 2, 0, -1}) m.eval(300.0, {0.4, 0.6}, {2, 1}, kcal);
  EXPECT_EQ(corvane_host_liquid_volume_calls(), 3) << "not called when nothing is selected";
  EXPECT_EQ(m.vl[0], kSentinel);
}

TEST(WilsonVolume, DerivativesAreExactWithTemperatureDependentVolumes) {
  // Every term of A and volumes that change with T: DGAMA and DGPAIR against a central
  // difference of GAMA and GPAIR.
  WilsonVL m(3);
  corvane_host_set_liquid_volume(1, 2.288, 0.2685, 512.64, 0.2453);
  corvane_host_set_liquid_volume(2, 5.459, 0.30542, 647.13, 0.081);
  corvane_host_set_liquid_volume(3, 1.648, 0.27627, 513.92, 0.2331);
  m.set(1, 2, {0.1, -54.0, 0.01, -2e-4, 3000.0});
  m.set(2, 1, {-0.2, -236.0, 0.02, 1e-4, -1500.0});
  m.set(1, 3, {0.3, 20.0, -0.01, 0.0, 500.0});
  m.set(3, 1, {-0.1, -90.0, 0.0, 3e-4, 0.0});
  m.set(2, 3, {0.05, -300.0, 0.03, -1e-4, 2000.0});
  m.set(3, 2, {0.2, 150.0, -0.02, 2e-4, -800.0});
  m.set(2, 2, {0.1, 10.0, 0.0, 0.0, 0.0});
  const std::vector<double> x = {0.25, 0.45, 0.3};
  const std::vector<int64_t> idx = {1, 2, 3};
  for (const double t : {300.0, 350.0}) {
    const double dt = 1e-3;
    m.eval(t + dt, x, idx, 1);
    const std::vector<double> gu = m.gama, pu = m.gpair, wu = m.ws;
    m.eval(t - dt, x, idx, 1);
    const std::vector<double> gd = m.gama, pd = m.gpair, wd = m.ws;
    m.eval(t, x, idx, 3);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(m.dgama[i], (gu[i] - gd[i]) / (2 * dt), 1e-9) << "T " << t << " i " << i;
      EXPECT_NEAR(m.wu[i], (wu[i] - wd[i]) / (2 * dt), 1e-9) << "WU holds dS/dT";
    }
    for (std::size_t k = 0; k < 9; ++k)
      EXPECT_NEAR(m.dgpair[k], (pu[k] - pd[k]) / (2 * dt), 1e-9) << "T " << t << " pair " << k;
  }
}

TEST(WilsonVolume, WorkArraysByListPosition) {
  WilsonVL m(2);
  set_volumes();
  m.set(1, 2, {0.2, 0.0, 0.0, 0.0, 0.0});
  m.eval(320.0, {0.3, 0.7}, {2, 1}, 1);  // position 1 is water, 2 is methanol
  const double v1 = m.vl[0], v2 = m.vl[1], d1 = m.dvl[0], d2 = m.dvl[1];
  EXPECT_GT(d1, 0.0);
  EXPECT_GT(d2, 0.0);
  // WDVR(j, i) = d(V(j)/V(i))/dT; WLAM(j, i) = Lambda(i, j).
  EXPECT_NEAR(m.wdvr[1], (d2 * v1 - v2 * d1) / (v1 * v1), 1e-18);
  EXPECT_NEAR(m.wdvr[2], (d1 * v2 - v1 * d2) / (v2 * v2), 1e-18);
  EXPECT_EQ(m.wdvr[0], 0.0);
  EXPECT_NEAR(m.wlam[2], std::exp(0.2) * v1 / v2, 1e-15);  // Lambda(2,1): methanol with water
  EXPECT_NEAR(m.wlam[1], v2 / v1, 1e-15);
  EXPECT_NEAR(m.ws[0], 0.3 + 0.7 * v2 / v1, 1e-15);
  EXPECT_EQ(m.wu[0], kSentinel) << "no derivative asked";
}

}  // namespace
