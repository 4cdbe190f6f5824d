// Wilson in the consistency suite.
#include <cmath>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

// ln Lambda(i, j) = P1 + P2/T + ... with `terms` coefficients (P7 enters as P7/T^2).
struct Entry {
  int64_t i, j;
  double terms;
  double p[7];
};

// `switched` lists the components whose Lambda row is all ones (WILSW = 1).
Model wilson(std::string name, int64_t n, std::vector<Entry> entries, std::vector<State> states,
             const std::vector<int64_t>& switched = {}) {
  auto call = std::make_shared<corvane_test::Gm03>(n);
  for (const Entry& e : entries) {
    for (int k = 0; k < 7; ++k) call->p(k + 1, e.i, e.j) = e.p[k];
    call->nt[static_cast<std::size_t>((e.i - 1) + n * (e.j - 1))] = e.terms;
  }
  for (const int64_t c : switched) call->sw[static_cast<std::size_t>(c - 1)] = 1.0;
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
  // Methanol (1) + water (2): ln Lambda12 = ln(V2/V1) - a12/(R T) with V in cm3/mol and a in
  // cal/mol (Smith, Van Ness and Abbott, Introduction to Chemical Engineering
  // Thermodynamics, 7th ed., Table 12.5), R = 1.98720 cal/(mol K).
  const double r = 1.98720;
  return {
      wilson("WilsonMethanolWater", 2,
             {{1, 2, 2, {std::log(18.07 / 40.73), -107.38 / r, 0, 0, 0, 0, 0}},
              {2, 1, 2, {std::log(40.73 / 18.07), -469.55 / r, 0, 0, 0, 0, 0}}},
             {{330.0, {0.3, 0.7}}, {360.0, {0.85, 0.15}}}),
      // Every term, the extra P7/T^2 included, with term counts 5, 6 and 7.
      wilson("WilsonTernaryAllTerms", 3,
             {{1, 2, 7, {0.2, -150.0, 0.03, -2e-4, 4e3, 1.5, -3e3}},
              {2, 1, 5, {-0.3, -90.0, -0.02, 1e-4, -6e3, 0, 2e3}},
              {1, 3, 6, {0.1, 60.0, 0.01, 3e-4, 2e3, -2.0, 1e3}},
              {3, 1, 7, {-0.1, -200.0, 0, 0, -1e3, 0, 5e3}},
              {2, 3, 2, {0.4, -300.0, 0, 0, 0, 0, -4e3}},
              {3, 2, 9, {-0.2, 40.0, -0.01, 0, 3e3, 0, 0}}},
             {{310.0, {0.2, 0.5, 0.3}}, {370.0, {0.6, 0.1, 0.3}}, {340.0, {0.4, 0.0, 0.6}}}),
      // Component 2 switched: its row of Lambda is all ones and its S the sum of x.
      wilson("WilsonSwitchedComponent", 3,
             {{1, 2, 2, {0.2, -150.0, 0, 0, 0, 0, 0}},
              {2, 1, 2, {-0.3, -90.0, 0, 0, 0, 0, 0}},
              {1, 3, 2, {0.1, 60.0, 0, 0, 0, 0, 0}},
              {3, 1, 2, {-0.1, -200.0, 0, 0, 0, 0, 0}},
              {2, 3, 2, {0.4, -300.0, 0, 0, 0, 0, 0}},
              {3, 2, 2, {-0.2, 40.0, 0, 0, 0, 0, 0}}},
             {{320.0, {0.3, 0.45, 0.25}}}, {2}),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Wilson, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
