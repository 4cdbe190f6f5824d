// Wagner interaction parameters (CRVN_GM23) in the consistency suite: symmetric eps so that
// the list order does not matter; solvent is global component 1. With symmetric eps, and the
// solvent's Q in every solute's ln gamma, the model is the derivative of one excess Gibbs
// energy, G^E/RT = sum_i x_i ln gamma_inf(i) + 1/2 sum_{j,k solutes} eps(j,k) x_j x_k: Gibbs-
// Duhem and the identities of the composition derivatives hold exactly.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

// `fixed`: GAMFIX by global component (empty: none fixed).
Model wagner(std::string name, std::vector<double> fixed = {}) {
  const int64_t n = 3;
  auto call = std::make_shared<corvane_test::Gm23>(n);
  const auto set_eps = [&](int64_t i, int64_t j, double p1, double p2) {
    for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
      call->p(1, a, b) = p1;
      call->p(2, a, b) = p2;
    }
  };
  set_eps(2, 2, 1500.0, 2.0);
  set_eps(3, 3, -200.0, 1.0);
  set_eps(2, 3, 3000.0, -1.5);
  call->inf[3] = -900.0;
  call->inf[4] = 1.2;
  call->inf[6] = 400.0;
  call->inf[7] = -0.5;
  call->iprint = 4;
  call->solvent = {1.0, 0.0, 0.0};
  call->ids.assign(6, 0);
  Model m;
  m.name = std::move(name);
  if (!fixed.empty()) call->gamfix = std::move(fixed);
  m.n = n;
  m.setup = [] {
    corvane_host_reset(3);
    corvane_host_set_print_echo(0);
  };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  // The last state has solute 2 at infinite dilution.
  m.states = {
      {1600.0, {0.9, 0.04, 0.06}}, {1873.0, {0.8, 0.15, 0.05}}, {1700.0, {0.95, 0.0, 0.05}}};
  m.has_derivative = false;
  m.has_pairs = false;
  m.pure_zero = false;
  m.skip_reason =
      "no analytic derivative (marker) and zero pair matrices; a pure solute is not its "
      "reference state (ln gamma = ln gamma_inf + eps(i,i)/2)";
  return m;
}

// Solute 3 with a fixed activity coefficient: a constant ln gamma (a zero row of the
// composition derivatives), so Gibbs-Duhem does not hold.
Model fixed_gamma() {
  Model m =
      wagner("WagnerFixedGamma", {CORVANE_HOST_DEFAULT_MISSING, CORVANE_HOST_DEFAULT_MISSING, 0.4});
  m.gibbs_duhem = m.dn_identities = false;
  m.skip_reason = "solute 3 has a fixed activity coefficient; no analytic derivative, no pairs";
  return m;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Wagner, Consistency,
                         ::testing::Values(wagner("WagnerSolventAndTwoSolutes"), fixed_gamma()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
