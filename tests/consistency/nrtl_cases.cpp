// NRTL in the consistency suite.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

// Pair j acting on i: NRTLPAR(1..6, j, i) = tau terms a, b, alpha P3, P4, tau terms e, f.
struct Entry {
  int64_t j, i;
  double p[6];
};

Model nrtl(std::string name, int64_t n, std::vector<Entry> entries, std::vector<State> states,
           std::vector<double> sw = {}) {
  auto call = std::make_shared<corvane_test::Gm05>(n);
  if (!sw.empty()) call->sw = std::move(sw);
  for (const Entry& e : entries)
    for (int k = 0; k < 6; ++k) call->p(k + 1, e.j, e.i) = e.p[k];
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  return m;
}

std::vector<Model> models() {
  // Methanol (1) + water (2): tau12 = b12/(R T), b12 = -253.88 cal/mol, b21 = 845.21 cal/mol,
  // alpha = 0.2994 (Smith, Van Ness and Abbott, 7th ed., Table 12.5), R = 1.98720 cal/(mol K).
  const double r = 1.98720;
  return {
      nrtl("NrtlMethanolWater", 2,
           {{1, 2, {0, -253.88 / r, 0.2994, 0, 0, 0}}, {2, 1, {0, 845.21 / r, 0.2994, 0, 0, 0}}},
           {{330.0, {0.3, 0.7}}, {365.0, {0.8, 0.2}}}),
      // All temperature terms and a temperature-dependent alpha; component 3 has the switch
      // value 2 (ln gamma as for 0).
      nrtl("NrtlTernaryAllTerms", 3,
           {{1, 2, {0.3, -120.0, 0.3, 1e-3, 0.02, -1e-4}},
            {2, 1, {-0.2, 380.0, 0.3, 1e-3, -0.03, 2e-4}},
            {1, 3, {0.5, 90.0, 0.25, -5e-4, 0, 3e-4}},
            {3, 1, {0.1, 200.0, 0.25, -5e-4, 0.01, 0}},
            {2, 3, {-0.4, 150.0, 0.4, 0, 0, 0}},
            {3, 2, {0.6, -60.0, 0.4, 0, -0.02, 1e-4}}},
           {{305.0, {0.2, 0.5, 0.3}}, {355.0, {0.5, 0.2, 0.3}}}, {0.0, 0.0, 2.0}),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Nrtl, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
