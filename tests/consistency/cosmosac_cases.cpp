// COSMO-SAC (CRVN_GMCSAC) in the consistency suite. The model fills no pair matrices.
// Profiles are illustrative (Gaussian bumps on the 51-point grid), not published data.
#include <cmath>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"

namespace corvane::consistency {
namespace {

struct Bump {
  double centre, width, area;  // e/Å², e/Å², Å²
};

std::vector<double> profile(std::initializer_list<Bump> bumps) {
  std::vector<double> p(51, 0.0);
  for (const Bump& b : bumps) {
    std::vector<double> shape(51);
    double norm = 0.0;
    for (std::size_t k = 0; k < 51; ++k) {
      const double u = ((static_cast<double>(k) - 25.0) / 1000.0 - b.centre) / b.width;
      shape[k] = std::exp(-0.5 * u * u);
      norm += shape[k];
    }
    for (std::size_t k = 0; k < 51; ++k) p[k] += b.area * shape[k] / norm;
  }
  for (double& v : p)
    if (v < 1e-3) v = 0.0;
  return p;
}

struct Component {
  std::vector<double> profile;
  double volume;  // Å³
};

Model cosmosac(std::string name, std::vector<Component> comps, int64_t icsac,
               std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  auto sgprf = std::make_shared<std::vector<double>>(static_cast<std::size_t>(60 * n), 0.0);
  auto vol = std::make_shared<std::vector<double>>();
  for (std::size_t c = 0; c < comps.size(); ++c) {
    for (std::size_t k = 0; k < 51; ++k) (*sgprf)[60 * c + k] = comps[c].profile[k];
    vol->push_back(comps[c].volume);
  }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [sgprf, vol, n, icsac](double t, const std::vector<double>& x,
                                  const std::vector<int64_t>& idx, Result& out) {
    corvane_test::Gmcsac call;
    call.set(t, x, idx, 3);
    call.icsac = icsac, call.csacvl = *vol, call.sgprf = *sgprf;
    call.gama.assign(static_cast<std::size_t>(n), 0.0);
    call.dgama = call.gama;
    call.call();
    out.gama = std::move(call.gama);
    out.dgama = std::move(call.dgama);
  };
  m.states = std::move(states);
  m.has_pairs = false;
  m.skip_reason = "COSMO-SAC fills no pair matrices";
  return m;
}

Component polar() {
  return {profile({{-0.016, 0.003, 19.0}, {0.016, 0.003, 20.0}, {0.0, 0.004, 4.0}}), 25.7};
}
Component alcohol() {
  return {profile({{-0.013, 0.003, 7.0}, {0.0, 0.004, 62.0}, {0.015, 0.003, 9.0}}), 70.2};
}
Component ketone() {
  return {profile({{-0.004, 0.004, 45.0}, {0.011, 0.003, 18.0}, {0.003, 0.004, 40.0}}), 85.0};
}
Component nonpolar() { return {profile({{-0.002, 0.003, 70.0}, {0.003, 0.003, 70.0}}), 140.0}; }

std::vector<Model> models() {
  return {
      cosmosac("CosmoSacBinary", {polar(), alcohol()}, 0,
               {{298.15, {0.3, 0.7}}, {350.0, {0.8, 0.2}}}),
      cosmosac("CosmoSacBinaryVariant2", {polar(), ketone()}, 2,
               {{310.0, {0.5, 0.5}}, {920.0, {0.3, 0.7}}}),
      cosmosac("CosmoSacTernaryVariant3", {polar(), alcohol(), nonpolar()}, 3,
               // The non-polar component at x = 0: its points all lie within the polar
               // profile's, so the liquid stays smooth as its mole number goes negative.
               {{320.0, {0.2, 0.5, 0.3}}, {320.0, {0.4, 0.6, 0.0}}}),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(CosmoSac, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
