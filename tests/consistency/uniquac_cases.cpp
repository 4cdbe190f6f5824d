// UNIQUAC in the consistency suite, with LTERM and CTERM of the textbook equation (z = 10).
#include <cmath>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "models/uniquac_terms.hpp"

namespace corvane::consistency {
namespace {

struct Component {
  double r, q, q1;
};
// ln tau(c1, c2) = U1 + U2/T + U3 ln T + U4 T + U7/T^2.
struct Entry {
  int64_t c1, c2;
  double u1, u2, u3, u4, u7;
};

Model uniquac(std::string name, std::vector<Component> comps, std::vector<Entry> entries,
              std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  const auto nn = static_cast<std::size_t>(n);
  // Each call starts from a copy: CHKFLG 1 (check every component) and written back.
  auto call = std::make_shared<corvane_test::Gm06>(n);
  call->iprint = 4;
  call->chkflg.assign(nn, 1.0);
  for (std::size_t i = 0; i < nn; ++i) {
    const Component& c = comps[i];
    call->r[i] = c.r, call->q[i] = c.q, call->q1[i] = c.q1;
    call->lterm[i] = model::uniquac_lterm(c.r, c.q);
    call->cterm[i] = model::uniquac_cterm(c.r, c.q, c.q1);
  }
  for (const Entry& e : entries) {
    call->p(1, e.c1, e.c2) = e.u1, call->p(2, e.c1, e.c2) = e.u2, call->p(3, e.c1, e.c2) = e.u3;
    call->p(4, e.c1, e.c2) = e.u4, call->p(7, e.c1, e.c2) = e.u7;
  }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] {
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
  };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  return m;
}

std::vector<Model> models() {
  // Water (1) + cyclohexanol (2) at 90 C: r, q and u12 - u22 = 255.3078, u21 - u11 =
  // 316.5399 cal/mol (as quoted from Gmehling, Onken and Arlt, DECHEMA Chemistry Data
  // Series, 1984), tau_ij = exp(-(u_ij - u_jj)/(R T)), R = 1.98721 cal/(mol K).
  const double r = 1.98721;
  return {
      uniquac("UniquacWaterCyclohexanol", {{0.92, 1.4, 1.4}, {4.3489, 3.512, 3.512}},
              {{1, 2, 0, -255.3078 / r, 0, 0, 0}, {2, 1, 0, -316.5399 / r, 0, 0, 0}},
              {{363.15, {0.2, 0.8}}, {330.0, {0.9, 0.1}}}),
      // Acetone, methanol, water with the q' of the alcohol and water differing from q, and
      // every temperature term.
      uniquac("UniquacTernaryAllTerms",
              {{2.5735, 2.336, 2.336}, {1.4311, 1.432, 0.96}, {0.92, 1.40, 1.00}},
              {{1, 2, 0.1, -80.0, 0.01, 0, 500.0},
               {2, 1, 0.2, 40.0, 0, -1e-4, 0},
               {1, 3, -0.3, -120.0, 0.01, 2e-4, 1e3},
               {3, 1, 0.5, -300.0, -0.02, 0, -2e3},
               {2, 3, 0.0, -60.0, 0, -1e-4, 0},
               {3, 2, 0.1, 70.0, 0, 0, 0}},
              {{300.0, {0.2, 0.5, 0.3}}, {345.0, {0.6, 0.1, 0.3}}, {320.0, {0.7, 0.0, 0.3}}}),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Uniquac, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
