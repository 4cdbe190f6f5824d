// The reference host's shared electrolyte services: the water lookup, the molar volumes and
// the water properties behind the long-range ion terms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"

namespace {

TEST(ElectrolyteHost, WaterPropertiesMatchPublishedValues) {
  // Liquid water at 1 atm: density (kg/m3) from the IAPWS-95 formulation, dielectric constant
  // 78.38 at 25 deg C (Bradley and Pitzer 1979), A_phi 0.3767 and 0.3915 kg^1/2 mol^-1/2 at 0
  // and 25 deg C (Archer and Wang, J. Phys. Chem. Ref. Data 19 (1990) 371).
  EXPECT_NEAR(corvane_host_water_density(298.15), 997.047, 0.005);
  EXPECT_NEAR(corvane_host_water_density(323.15), 988.03, 0.01);
  EXPECT_NEAR(corvane_host_water_density(373.15), 958.35, 0.02);
  EXPECT_NEAR(corvane_host_water_dielectric(298.15), 78.38, 0.01);
  EXPECT_NEAR(corvane_host_water_aphi(273.15), 0.3767, 3e-4);
  EXPECT_NEAR(corvane_host_water_aphi(298.15), 0.3915, 3e-4);
  // A_phi grows with T (eps T falls): a sign error in the temperature dependence shows here.
  EXPECT_GT(corvane_host_water_aphi(348.15), corvane_host_water_aphi(323.15));
}

TEST(ElectrolyteHost, WaterPropertiesHoldOnlyInTheirStatedRange) {
  // Liquid water at 1 atm from 273.15 to 423.15 K, bounds included; outside no value (the
  // dielectric constant at 1 atm would fall to 1.85 at 628 K and below 0 at 629 K, the
  // density would be held at its fit's end).
  EXPECT_EQ(CORVANE_HOST_WATER_TMIN, 273.15);
  EXPECT_EQ(CORVANE_HOST_WATER_TMAX, 423.15);
  for (const double t : {273.15, 423.15}) {
    EXPECT_GT(corvane_host_water_density(t), 900.0) << t;
    EXPECT_GT(corvane_host_water_dielectric(t), 40.0) << t;
    EXPECT_TRUE(std::isfinite(corvane_host_water_aphi(t))) << t;
  }
  corvane_host_reset(2);
  ASSERT_TRUE(corvane_host_set_water(1));
  const double charge[2] = {0.0, 0.0};
  const std::vector<int64_t> idx{1, 2};
  const int64_t n = 2, water = 1;
  for (const double t : {273.14, 423.16, 628.0, 629.0, 700.0}) {
    EXPECT_TRUE(std::isnan(corvane_host_water_density(t))) << t;
    EXPECT_TRUE(std::isnan(corvane_host_water_dielectric(t))) << t;
    EXPECT_TRUE(std::isnan(corvane_host_water_aphi(t))) << t;
    const double x[2] = {0.5, 0.5};
    double v[2] = {-1, -1}, cell = 0.0;
    HOST_MOLAR_VOLUME(&t, nullptr, &n, idx.data(), nullptr, nullptr, nullptr, nullptr, charge,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, &water, x, v, nullptr, nullptr, &cell);
    EXPECT_TRUE(std::isnan(v[0])) << t;
    EXPECT_EQ(v[1], 1.0) << t;  // a component without a volume correlation: 1 m3/kmol
  }
}

TEST(ElectrolyteHost, WaterIndexGivesTheGlobalNumberOfListedWater) {
  corvane_host_reset(4);
  int64_t w = -1;
  const std::vector<int64_t> idx{4, 2};
  const int64_t n = 2;
  HOST_WATER_INDEX(&n, idx.data(), &w, nullptr);
  EXPECT_EQ(w, 0) << "no water set";
  ASSERT_TRUE(corvane_host_set_water(2));
  HOST_WATER_INDEX(&n, idx.data(), &w, nullptr);
  EXPECT_EQ(w, 2);
  ASSERT_TRUE(corvane_host_set_water(3));
  w = -1;
  HOST_WATER_INDEX(&n, idx.data(), &w, nullptr);
  EXPECT_EQ(w, 0) << "water not listed";
  EXPECT_EQ(corvane_host_water_index_calls(), 3);
  EXPECT_FALSE(corvane_host_set_water(5));
  EXPECT_EQ(corvane_host_water(), 3);
  corvane_host_reset(4);
  EXPECT_EQ(corvane_host_water(), 0);
}

TEST(ElectrolyteHost, MolarVolumesOfWaterIonsAndOtherSolvents) {
  corvane_host_reset(3);
  ASSERT_TRUE(corvane_host_set_water(1));
  // Ethanol, DIPPR 105 (Perry's): A = 1.648 kmol/m3, B = 0.27627, C = 513.92 K, D = 0.2331.
  ASSERT_TRUE(corvane_host_set_liquid_volume(3, 1.648, 0.27627, 513.92, 0.2331));
  const double charge[3] = {0.0, 1.0, 0.0};
  const std::vector<int64_t> idx{3, 2, 1};
  const int64_t n = 3, water = 1;
  const double t = 298.15, x[3] = {0.2, 0.1, 0.7};
  double v[3] = {-1, -1, -1}, cell = 7.0;
  HOST_MOLAR_VOLUME(&t, nullptr, &n, idx.data(), nullptr, nullptr, nullptr, nullptr, charge,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, &water, x, v, nullptr, nullptr, &cell);
  EXPECT_NEAR(v[0], 46.069 / 785.1, 2e-4);  // ethanol, 785.1 kg/m3 at 25 deg C
  EXPECT_EQ(v[1], 0.0);                     // an ion
  EXPECT_NEAR(v[2], 18.015268 / 997.047, 1e-6);
  EXPECT_EQ(cell, 7.0);
  EXPECT_EQ(corvane_host_molar_volume_calls(), 1);
}

TEST(ElectrolyteHost, DielectricSettingsAreChecked) {
  corvane_host_reset(2);
  EXPECT_TRUE(corvane_host_set_dielectric(2, 24.1, 12000.0, 298.15));
  EXPECT_FALSE(corvane_host_set_dielectric(3, 24.1, 0.0, 298.15));
  EXPECT_FALSE(corvane_host_set_dielectric(1, NAN, 0.0, 298.15));
  EXPECT_FALSE(corvane_host_set_dielectric(1, 24.1, 0.0, 0.0));
}

}  // namespace
