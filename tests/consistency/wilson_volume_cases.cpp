// Wilson with liquid molar volumes (CRVN_GM03VL) in the consistency suite; with zero
// diagonal coefficients every check applies. Volumes from the reference host's DIPPR 105
// service with Perry's coefficients for methanol, water and ethanol.
#include <array>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

struct Coef {
  int64_t i, j;
  std::array<double, 5> p;
};

Model wilson_volume(std::string name, int64_t n, const std::vector<Coef>& coef,
                    std::vector<State> states) {
  auto call = std::make_shared<corvane_test::Gm03vl>(n);
  for (const Coef& c : coef)
    for (std::size_t k = 0; k < 5; ++k) call->p(static_cast<int64_t>(k) + 1, c.i, c.j) = c.p[k];
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] {
    corvane_host_reset(n);
    const double dippr[3][4] = {{2.288, 0.2685, 512.64, 0.2453},
                                {5.459, 0.30542, 647.13, 0.081},
                                {1.648, 0.27627, 513.92, 0.2331}};
    for (int64_t c = 1; c <= n; ++c) {
      const double* d = dippr[c - 1];
      corvane_host_set_liquid_volume(c, d[0], d[1], d[2], d[3]);
    }
  };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  return m;
}

// Diagonal coefficients not zero: S_i carries exp(A(ci,ci)) while the cross sum takes 1 for
// the component itself, so ln gamma is no longer the derivative of one excess Gibbs energy
// (no Gibbs-Duhem relation, no symmetry, no zero for a pure component) and the pair
// matrices, which leave exp(A(r,r)) out, are not the dilute limit.
Model diagonal_coefficients() {
  Model m = wilson_volume("WilsonVolumeDiagonalCoefficients", 3,
                          {{1, 1, {0.3, 0, 0, 0, 0}},
                           {2, 2, {-0.2, 40.0, 0, 0, 0}},
                           {1, 2, {0, -54.0, 0, 0, 0}},
                           {2, 1, {0, -236.0, 0, 0, 0}},
                           {1, 3, {0.3, 20.0, 0, 0, 0}},
                           {3, 1, {-0.1, -90.0, 0, 0, 0}},
                           {2, 3, {0.05, -300.0, 0, 0, 0}},
                           {3, 2, {0.2, 150.0, 0, 0, 0}}},
                          {{310.0, {0.3, 0.5, 0.2}}});
  m.gibbs_duhem = false;
  m.pure_zero = false;
  m.has_pairs = false;
  m.dn_identities = false;
  m.skip_reason =
      "diagonal coefficients not zero: not one excess Gibbs energy, and the pair matrices "
      "are not the dilute limit";
  return m;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    WilsonVolume, Consistency,
    ::testing::Values(
        // Energy parameters only (P2 = -a/R, a in cal/mol), volumes of methanol and water.
        wilson_volume("WilsonVolumeBinary", 2,
                      {{1, 2, {0, -54.036, 0, 0, 0}}, {2, 1, {0, -236.28, 0, 0, 0}}},
                      {{320.0, {0.3, 0.7}}, {345.0, {0.75, 0.25}}}),
        wilson_volume(
            "WilsonVolumeTernaryAllTerms", 3,
            {{1, 2, {0.1, -54.0, 0.01, -2e-4, 3000.0}},
             {2, 1, {-0.2, -236.0, 0.02, 1e-4, -1500.0}},
             {1, 3, {0.3, 20.0, -0.01, 0.0, 500.0}},
             {3, 1, {-0.1, -90.0, 0.0, 3e-4, 0.0}},
             {2, 3, {0.05, -300.0, 0.03, -1e-4, 2000.0}},
             {3, 2, {0.2, 150.0, -0.02, 2e-4, -800.0}}},
            {{300.0, {0.25, 0.45, 0.3}}, {350.0, {0.5, 0.2, 0.3}}, {330.0, {0.0, 0.6, 0.4}}}),
        diagonal_coefficients()),
    [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
