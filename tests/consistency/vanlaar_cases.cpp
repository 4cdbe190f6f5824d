// Van Laar in the consistency suite.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

// VLPAR(6, n, n) from (i, j, a0, a1, c0, c1) rows.
struct Entry {
  int64_t i, j;
  double a0, a1, c0, c1;
};

Model vanlaar(std::string name, int64_t n, std::vector<Entry> entries, std::vector<State> states,
              bool gibbs_duhem) {
  auto call = std::make_shared<corvane_test::Gm04>(n);
  for (const Entry& e : entries) {
    call->p(1, e.i, e.j) = e.a0;
    call->p(2, e.i, e.j) = e.a1;
    call->p(3, e.i, e.j) = e.c0;
    call->p(4, e.i, e.j) = e.c1;
  }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  m.gibbs_duhem = gibbs_duhem;
  // Not derived from one excess Gibbs energy: no symmetry and no Gibbs-Duhem relation for
  // the composition derivatives either.
  m.dn_identities = gibbs_duhem;
  m.skip_reason =
      "the averaged multicomponent form and its correction terms are not an excess Gibbs "
      "energy model";
  return m;
}

std::vector<Model> models() {
  return {
      // A binary with coefficients of one sign and no correction: the classical van Laar
      // equation, an excess Gibbs energy model.
      vanlaar("VanLaarBinary", 2, {{1, 2, 0.4, 150.0, 0, 0}, {2, 1, -0.1, 300.0, 0, 0}},
              {{300.0, {0.3, 0.7}}, {350.0, {0.8, 0.2}}}, true),
      vanlaar("VanLaarTernaryCorrection", 3,
              {{1, 2, 0.5, 120.0, 0.2, 10.0}, {2, 1, 0.3, 90.0, -0.1, 25.0},
               {1, 3, 1.1, -40.0, 0.05, 0.0}, {3, 1, 0.7, 60.0, 0.0, 30.0},
               {2, 3, 0.2, 200.0, 0.3, -15.0}, {3, 2, 0.9, -30.0, 0.1, 5.0}},
              {{310.0, {0.2, 0.5, 0.3}}, {360.0, {0.6, 0.1, 0.3}}}, false),
      // Opposite signs of A and B switch on the sign correction.
      vanlaar("VanLaarOppositeSigns", 2, {{1, 2, 0.6, 80.0, 0, 0}, {2, 1, -0.5, -60.0, 0, 0}},
              {{320.0, {0.4, 0.6}}}, false),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(VanLaar, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
