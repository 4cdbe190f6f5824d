// The reference host's liquid-volume service (HOST_LIQUID_VOLUME, DIPPR equation 105).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"

namespace {

struct Call {
  std::vector<double> v, dv;
  void run(double t, std::vector<int64_t> idx, int64_t code = 3) {
    const auto n = static_cast<int64_t>(idx.size());
    v.assign(idx.size(), -1.0);
    dv.assign(idx.size(), -1.0);
    HOST_LIQUID_VOLUME(&t, &n, idx.data(), &code, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, v.data(), dv.data(), nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST(LiquidVolume, PublishedCoefficientsGiveMeasuredDensities) {
  // Perry's DIPPR 105 coefficients (kmol/m3); densities at 298.15 K for comparison:
  // water 997.0, methanol 786.6, ethanol 785.1 kg/m3.
  struct Row {
    const char* name;
    double a, b, c, d, molar_mass, density;
  };
  const Row rows[] = {{"water", 5.459, 0.30542, 647.13, 0.081, 18.015, 997.0},
                      {"methanol", 2.288, 0.2685, 512.64, 0.2453, 32.042, 786.6},
                      {"ethanol", 1.648, 0.27627, 513.92, 0.2331, 46.069, 785.1}};
  corvane_host_reset(3);
  for (int64_t c = 1; c <= 3; ++c) {
    const Row& r = rows[c - 1];
    ASSERT_TRUE(corvane_host_set_liquid_volume(c, r.a, r.b, r.c, r.d));
  }
  Call call;
  call.run(298.15, {3, 1, 2});
  for (std::size_t k = 0; k < 3; ++k) {
    const Row& r = rows[(k + 2) % 3];
    EXPECT_NEAR(r.molar_mass / call.v[k], r.density, 0.006 * r.density) << r.name;
    EXPECT_GT(call.dv[k], 0.0) << r.name << " expands on heating";
  }
}

TEST(LiquidVolume, DerivativeIsExactAndHeldAboveTheCriticalTemperature) {
  corvane_host_reset(2);
  corvane_host_set_liquid_volume(1, 2.288, 0.2685, 512.64, 0.2453);
  // Rackett form for component 2: A = Pc/(R Tc), B = Z_RA, C = Tc, D = 2/7.
  const double tc = 562.05, pc = 4.895e3, zra = 0.2698, r = 8.314462618;  // kPa, kJ/(kmol K)
  corvane_host_set_liquid_volume(2, pc / (r * tc), zra, tc, 2.0 / 7.0);
  Call up, dn, at;
  for (const double t : {280.0, 400.0, 500.0}) {
    const double h = 1e-4;
    up.run(t + h, {1, 2});
    dn.run(t - h, {1, 2});
    at.run(t, {1, 2});
    for (std::size_t k = 0; k < 2; ++k)
      EXPECT_NEAR(at.dv[k], (up.v[k] - dn.v[k]) / (2 * h), 1e-9 * at.v[k]) << t;
    EXPECT_NEAR(at.v[1], r * tc / pc * std::pow(zra, 1 + std::pow(1 - t / tc, 2.0 / 7.0)), 1e-15);
  }
  at.run(600.0, {1});
  EXPECT_EQ(at.v[0], 0.2685 / 2.288);
  EXPECT_EQ(at.dv[0], 0.0);
}

TEST(LiquidVolume, CodesDefaultsAndSetup) {
  corvane_host_reset(2);
  Call c;
  c.run(300.0, {1, 2});
  EXPECT_EQ(c.v, (std::vector<double>{1.0, 1.0})) << "unset: 1 m3/kmol";
  EXPECT_EQ(c.dv, (std::vector<double>{0.0, 0.0}));
  corvane_host_set_liquid_volume(1, 5.459, 0.30542, 647.13, 0.081);
  c.run(300.0, {1}, 1);
  EXPECT_GT(c.v[0], 0.0);
  EXPECT_EQ(c.dv[0], -1.0) << "code 1: volumes only";
  c.run(300.0, {1}, 2);
  EXPECT_EQ(c.v[0], -1.0) << "code 2: derivatives only";
  EXPECT_GT(c.dv[0], 0.0);
  EXPECT_EQ(corvane_host_liquid_volume_calls(), 3);
  // Refused: out of range, non-positive A, B or C.
  EXPECT_FALSE(corvane_host_set_liquid_volume(3, 1.0, 0.3, 500.0, 0.3));
  EXPECT_FALSE(corvane_host_set_liquid_volume(0, 1.0, 0.3, 500.0, 0.3));
  EXPECT_FALSE(corvane_host_set_liquid_volume(1, 0.0, 0.3, 500.0, 0.3));
  EXPECT_FALSE(corvane_host_set_liquid_volume(1, 1.0, -0.3, 500.0, 0.3));
  EXPECT_FALSE(corvane_host_set_liquid_volume(1, 1.0, 0.3, 0.0, 0.3));
  // Reset forgets coefficients and calls.
  corvane_host_reset(2);
  EXPECT_EQ(corvane_host_liquid_volume_calls(), 0);
  EXPECT_EQ(corvane_host_liquid_volume_argument(1), nullptr);
  c.run(300.0, {1});
  EXPECT_EQ(c.v[0], 1.0);
}

}  // namespace
