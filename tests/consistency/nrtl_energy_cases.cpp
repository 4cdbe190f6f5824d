// NRTL with energy parameters (CRVN_GMSHLL) in the consistency suite; every check applies.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

struct Coef {
  int64_t m, l;
  double p1, p2, p3, p4, e, f, h;
};

Model nrtl_energy(std::string name, int64_t n, const std::vector<Coef>& coef,
                  std::vector<State> states) {
  auto call = std::make_shared<corvane_test::Gmshll>(n);
  for (const Coef& c : coef) {
    call->p(1, c.m, c.l) = c.p1;
    call->p(2, c.m, c.l) = c.p2;
    call->p(3, c.m, c.l) = c.p3;
    call->p(4, c.m, c.l) = c.p4;
    const auto q = static_cast<std::size_t>((c.m - 1) + n * (c.l - 1));
    call->e[q] = c.e;
    call->f[q] = c.f;
    call->h[q] = c.h;
  }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  return m;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NrtlEnergy, Consistency,
                         ::testing::Values(
                             // Energy parameters only, in cal/mol, with a constant alpha.
                             nrtl_energy("NrtlEnergyBinaryEnergyOnly", 2,
                                         {{1, 2, 0, 0, 0.2994, 0, -253.88, 0, 0},
                                          {2, 1, 0, 0, 0.2994, 0, 845.21, 0, 0}},
                                         {{333.15, {0.3, 0.7}}, {350.0, {0.8, 0.2}}}),
                             // The last state has component 1 absent.
                             nrtl_energy("NrtlEnergyTernaryAllTerms", 3,
                                         {{1, 2, 0.3, 40.0, 0.25, 0.002, 300.0, -1.2, 2.0e4},
                                          {2, 1, -0.1, 120.0, 0.3, -0.001, -150.0, 0.8, -1.5e4},
                                          {1, 3, 0.8, -60.0, 0.2, 0.003, 90.0, 0.5, 0.0},
                                          {3, 1, 0.1, 200.0, 0.2, 0.0015, 0.0, 0.0, 8.0e3},
                                          {2, 3, -0.4, 30.0, 0.47, -0.002, 500.0, -2.0, 1.0e4},
                                          {3, 2, 0.6, -10.0, 0.47, 0.001, -220.0, 1.0, -5.0e3}},
                                         {{300.0, {0.2, 0.5, 0.3}},
                                          {365.0, {0.6, 0.1, 0.3}},
                                          {320.0, {0.0, 0.4, 0.6}}})),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
