// Electrolyte COSMO-SAC (CRVN_ECOSMO) in the consistency suite: neutral mixtures using both
// halves of the doubled grid (Gibbs-Duhem, pure components, derivative), one whose
// profiles need the wide grid, and water + ethanol + a salt (derivative, list order).
// Profiles are illustrative (Gaussian bumps), not published data. Also the reductions:
// N = 1, and a salt listed at X = 0 leaving the neutral components' values alone.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/cosmosac_electrolyte_fixture.hpp"

namespace corvane::consistency {
namespace {

using test::ElectrolyteLiquid;

Model ecosmo(std::string name, std::shared_ptr<ElectrolyteLiquid> liquid, int64_t n, int64_t icsac,
             std::vector<State> states) {
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [] { test::electrolyte_host(5); };
  m.eval = [liquid, icsac](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                           Result& out) {
    // A copy per call: the liquid holds the outputs and the work array, and the
    // concurrent-call test calls this on 8 threads at once.
    ElectrolyteLiquid l = *liquid;
    l.ecosmo(t, x, idx, 3, icsac);
    out.gama = l.gama;
    out.dgama = l.dgama;
  };
  m.states = std::move(states);
  m.has_pairs = false;
  m.skip_reason = "electrolyte COSMO-SAC fills no pair matrices";
  return m;
}

std::shared_ptr<ElectrolyteLiquid> neutral_pair(int64_t ngrid) {
  auto l = std::make_shared<ElectrolyteLiquid>(5, ngrid, 51);
  l->neutral(1, test::water_a(), test::water_b(), 25.7);
  l->neutral(2, test::ethanol_a(), test::ethanol_b(), 70.2);
  return l;
}

std::shared_ptr<ElectrolyteLiquid> wide_neutral() {
  // A third component whose first set reaches -0.032 and +0.030 e/Å²: 63 points.
  auto l = std::make_shared<ElectrolyteLiquid>(5, 81, 51);
  l->neutral(1, test::water_a(), test::water_b(), 25.7);
  l->neutral(2, test::ethanol_a(), test::ethanol_b(), 70.2);
  l->neutral(3, test::bumps({{-0.022, 0.002, 6.0}, {0.0, 0.004, 60.0}, {0.020, 0.002, 8.0}}, 81),
             test::bumps({{-0.008, 0.002, 3.0}}, 51), 90.0);
  return l;
}

std::shared_ptr<ElectrolyteLiquid> salt_solution() {
  auto l = neutral_pair(51);
  l->ion(3, 1.0, 10.0);
  l->ion(4, -1.0, 40.0);
  l->pair(3, 4, test::salt_a(), test::salt_b());
  return l;
}

std::vector<Model> models() {
  Model salt = ecosmo("SaltInWaterEthanol", salt_solution(), 4, 0,
                      {{298.15, {0.80, 0.14, 0.03, 0.03}}, {340.0, {0.60, 0.30, 0.05, 0.05}}});
  // Gibbs-Duhem and the pure-component limit belong to the neutral short-range part; with
  // ions the long-range term's solvent properties move with the composition.
  // For the same reason the composition derivatives are not those of one excess Gibbs
  // energy: the host's term differentiates at fixed solvent properties (A_x), so the
  // columns of the solvents break Gibbs-Duhem and symmetry; the central difference holds.
  salt.gibbs_duhem = false;
  salt.pure_zero = false;
  salt.dn_identities = false;
  salt.skip_reason = "ions: no pure-ion limit, solvent properties change with composition";
  return {
      ecosmo("NeutralBothHalves", neutral_pair(51), 2, 0,
             {{298.15, {0.3, 0.7}}, {350.0, {0.8, 0.2}}}),
      ecosmo("NeutralBothHalvesVariant2", neutral_pair(61), 2, 2, {{310.0, {0.5, 0.5}}}),
      ecosmo("NeutralWideGrid", wide_neutral(), 3, 0, {{320.0, {0.2, 0.5, 0.3}}}),
      salt,
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ElectrolyteCosmoSac, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

TEST(ElectrolyteCosmoSacReductions, SingleComponentAndIonFreeMixture) {
  test::electrolyte_host(5);
  auto l = salt_solution();
  for (int64_t c : {1, 3}) {
    l->ecosmo(300.0, {1.0}, {c});
    EXPECT_EQ(l->gama[0], 0.0);
    EXPECT_EQ(l->dgama[0], 0.0);
  }
  // The salt listed with X = 0: no ions present, so no long-range term; the neutral
  // components' values are those of the salt-free liquid (the ions only widen the range).
  l->ecosmo(300.0, {0.4, 0.6}, {1, 2});
  const std::vector<double> g = l->gama, d = l->dgama;
  l->ecosmo(300.0, {0.4, 0.6, 0.0, 0.0}, {1, 2, 3, 4});
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(l->gama[i], g[i], 1e-9);
    EXPECT_NEAR(l->dgama[i], d[i], 1e-10);
  }
  EXPECT_EQ(corvane_host_elec_rn_calls(), 0);
}

}  // namespace corvane::consistency
