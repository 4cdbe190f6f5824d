// Redlich-Kister (CRVN_GM20) in the consistency suite. The pair parameters are given in
// both orders, consistently (odd terms change sign), so that the list order does not matter.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

struct Terms {
  int64_t i, j;
  std::vector<double> p;  // P(1..10) for (i, j)
};

// `fixed`: GAMFIX by global component (empty: none fixed).
Model redlich_kister(std::string name, int64_t n, const std::vector<Terms>& terms,
                     std::vector<State> states, std::vector<double> fixed = {}) {
  auto call = std::make_shared<corvane_test::Gm20>(n);
  for (const Terms& t : terms)
    for (std::size_t k = 0; k < t.p.size(); ++k) {
      const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;  // A0, A2, A4 even; A1, A3 odd
      const auto e = static_cast<int64_t>(k) + 1;
      call->p(e, t.i, t.j) = t.p[k];
      call->p(e, t.j, t.i) = sign * t.p[k];
    }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  if (!fixed.empty()) call->gamfix = std::move(fixed);
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  m.has_derivative = false;
  m.has_pairs = false;
  m.skip_reason = "no analytic derivative (DGAMA holds the large threshold) and no pair matrices";
  return m;
}

const std::vector<Terms> kTernary = {
    {1, 2, {100.0, 0.2, -30.0, 0.15, 10.0, -0.05, 0.0, 0.08, 5.0, 0.02}},
    {1, 3, {-50.0, 0.6, 20.0, -0.1, 0.0, 0.2, -8.0, 0.0, 0.0, 0.04}},
    {2, 3, {80.0, -0.4, 0.0, 0.3, 15.0, 0.0, 0.0, -0.06, 2.0, 0.0}}};

// Component 2 with a fixed activity coefficient: its ln gamma is a constant (a zero row of
// the composition derivatives), so neither Gibbs-Duhem nor the pure-component limit holds.
Model fixed_gamma() {
  Model m =
      redlich_kister("RedlichKisterTernaryFixedGamma", 3, kTernary, {{310.0, {0.2, 0.45, 0.35}}},
                     {CORVANE_HOST_DEFAULT_LARGE, 1.7, CORVANE_HOST_DEFAULT_LARGE});
  m.gibbs_duhem = m.pure_zero = m.dn_identities = false;
  m.skip_reason = "component 2 has a fixed activity coefficient";
  return m;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    RedlichKister, Consistency,
    ::testing::Values(redlich_kister("RedlichKisterBinary", 2, {{1, 2, {0.0, 0.285, 0.0, -0.087}}},
                                     {{323.15, {0.3, 0.7}}, {323.15, {0.9, 0.1}}, {323.15, {0.5, 0.5}}}),
                      // The third state has component 1 absent, the last two equal mole fractions.
                      redlich_kister("RedlichKisterTernaryFiveTerms", 3, kTernary,
                                     {{310.0, {0.2, 0.45, 0.35}},
                                      {350.0, {0.6, 0.1, 0.3}},
                                      {330.0, {0.0, 0.55, 0.45}},
                                      {320.0, {0.3, 0.3, 0.4}}}),
                      fixed_gamma()),
    [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
