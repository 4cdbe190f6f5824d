// NRTL-SAC (CRVN_GM05N) in the consistency suite. Its segment parameters do not depend on
// temperature: the derivative check holds the zero derivatives against the zero change of
// the values.
#include <array>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

using Segments = std::array<double, 4>;  // X, Y-, Y+, Z

Model gm05n(std::string name, std::vector<Segments> comps, std::vector<State> states,
            int64_t iopt2 = 0) {
  const auto n = static_cast<int64_t>(comps.size());
  auto xyze = std::make_shared<std::vector<double>>(static_cast<std::size_t>(5 * n), 0.0);
  for (std::size_t c = 0; c < comps.size(); ++c)
    for (std::size_t m = 0; m < 4; ++m) (*xyze)[5 * c + m] = comps[c][m];
  Model md;
  md.name = std::move(name);
  md.n = n;
  md.setup = [n] { corvane_host_reset(n); };
  md.eval = [xyze, n, iopt2](double t, const std::vector<double>& x,
                             const std::vector<int64_t>& idx, Result& out) {
    corvane_test::Gm05n call(n);
    call.xyze = *xyze;
    call.iopt = {0, iopt2};
    call_into(call, t, x, idx, out);
  };
  md.states = std::move(states);
  return md;
}

// Chen, C.-C.; Song, Y. Ind. Eng. Chem. Res. 2004, 43, 8354-8362: methanol, acetone,
// water, ethanol, n-hexane.
const Segments kMethanol{0.088, 0.149, 0.027, 0.562}, kAcetone{0.131, 0.109, 0.513, 0.0},
    kWater{0.0, 0.0, 0.0, 1.0}, kEthanol{0.256, 0.081, 0.0, 0.507}, kHexane{1.0, 0.0, 0.0, 0.0};

std::vector<Model> models() {
  return {
      gm05n("NrtlSacMethanolAcetoneWater", {kMethanol, kAcetone, kWater},
            {{298.15, {0.2, 0.3, 0.5}}, {330.0, {0.6, 0.1, 0.3}}}),
      gm05n("NrtlSacEthanolHexane", {kEthanol, kHexane}, {{298.15, {0.7, 0.3}}}),
      // Acetone at x = 0: the mixture has no Y- or Y+ segments, whose derivatives remain.
      gm05n("NrtlSacHexaneWaterAcetoneAbsent", {kHexane, kWater, kAcetone},
            {{298.15, {0.4, 0.6, 0.0}}}),
      // Without the combinatorial term, and with segment totals far from 1.
      gm05n("NrtlSacResidualOnly", {{0.5, 0.0, 1.2, 0.3}, {0.0, 2.0, 0.0, 0.4}, kWater},
            {{300.0, {0.25, 0.25, 0.5}}}, 1),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NrtlSac, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
