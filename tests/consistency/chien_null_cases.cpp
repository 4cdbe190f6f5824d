// Chien-Null in the consistency suite. The model has no temperature derivative; every
// sub-model derives from one excess Gibbs energy, so Gibbs-Duhem, the pure-component limit,
// list-order independence and the pair matrices as infinite-dilution limits all hold.
#include <array>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

// Parameters of one ordered pair (i, j) under sub-model `code` (both flag entries).
struct Entry {
  int64_t i, j;
  double code;
  std::array<double, 4> v;  // the array elements 1..4 of (i, j) for that code
};

struct Arrays {
  int64_t n;
  std::vector<double> ichnul, cnpar6, nrtlpar, cnrs, cnpar3, cnpar4, delta, vmol;
  std::vector<int64_t> ids;
};

Model chien_null(std::string name, int64_t n, const std::vector<Entry>& entries,
                 std::vector<double> delta, std::vector<double> vmol, std::vector<State> states) {
  auto a = std::make_shared<Arrays>();
  const auto nn = static_cast<std::size_t>(n * n);
  a->n = n;
  a->ichnul.assign(nn, 0.0);
  a->cnpar6.assign(6 * nn, 0.0);
  a->nrtlpar.assign(8 * nn, 0.0);
  a->cnrs.assign(nn, 0.0);
  a->cnpar3.assign(3 * nn, 0.0);
  a->cnpar4.assign(5 * nn, 0.0);
  a->delta = std::move(delta);
  a->vmol = std::move(vmol);
  a->ids.assign(static_cast<std::size_t>(2 * n), 0x2020202020202020);
  for (const Entry& e : entries) {
    auto at = [&](int64_t k, int64_t kk) {
      return static_cast<std::size_t>((k - 1) + kk * (e.i - 1) + kk * n * (e.j - 1));
    };
    a->ichnul[at(1, 1)] = e.code;
    const auto c = static_cast<int>(e.code);
    for (int64_t k = 1; k <= 4; ++k) {
      const double v = e.v[static_cast<std::size_t>(k - 1)];
      if (c == 1 || c == 2) {
        if (k == 1) a->cnrs[at(1, 1)] = v;
      } else if (c == 3 && k <= 3) {
        a->cnpar3[at(k, 3)] = v;
      } else if (c == 4 && k <= 3) {
        a->cnpar4[at(k, 5)] = v;
      } else if (c == 5) {
        a->nrtlpar[at(k, 8)] = v;
      } else if (c == 6 && k <= 3) {
        a->cnpar6[at(k, 6)] = v;
      }
    }
  }
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] {
    corvane_host_reset(n);
    corvane_host_set_gas_constant(8.314462618);  // delta in (J/cm3)^0.5, V in cm3/mol
  };
  m.eval = [a](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
               Result& out) {
    const auto un = static_cast<std::size_t>(a->n);
    corvane_test::Gm24 call(a->n);
    call.ids = a->ids, call.ichnul = a->ichnul, call.cnpar6 = a->cnpar6;
    call.nrtlpar = a->nrtlpar, call.cnrs = a->cnrs, call.cnpar3 = a->cnpar3;
    call.cnpar4 = a->cnpar4;
    call.set(t, x, idx, 1);
    call.delta.resize(un), call.vmol.resize(un);  // by list position
    for (std::size_t p = 0; p < un; ++p) {
      call.delta[p] = a->delta[static_cast<std::size_t>(idx[p] - 1)];
      call.vmol[p] = a->vmol[static_cast<std::size_t>(idx[p] - 1)];
    }
    call.size_outputs();
    call.call();
    out.gama = std::move(call.gama), out.gpair = std::move(call.gpair);
    out.dgama.assign(un, 0.0);
    out.dgpair.assign(un * un, 0.0);
  };
  m.states = std::move(states);
  m.has_derivative = false;
  m.skip_reason = "the Chien-Null routine provides no temperature derivative";
  return m;
}

// Both directions of a pair under one code.
std::vector<Entry> pair(int64_t i, int64_t j, double code, std::array<double, 4> ij,
                        std::array<double, 4> ji) {
  return {{i, j, code, ij}, {j, i, code, ji}};
}

std::vector<Entry> join(std::initializer_list<std::vector<Entry>> parts) {
  std::vector<Entry> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The general form with A = 100 both ways for the pair (1, 2): ln gamma_1 is near 100 x_2^2
// and comes back at the cap in the first state, ln gamma_2 in the second. A value at the cap
// is a constant (a zero row of the composition derivatives), so Gibbs-Duhem does not hold.
Model capped() {
  Model m =
      chien_null("CappedLnGamma", 3,
                 join({pair(1, 2, 6, {100.0, 0.0, 1.0, 0}, {100.0, 0.0, 1.0, 0}),
                       pair(1, 3, 5, {0.3, 150.0, 0.3, 0.0}, {1.1, -80.0, 0.3, 0.0}),
                       pair(2, 3, 3, {0.4, 120.0, 0.001, 0}, {0.9, -60.0, 0.0005, 0})}),
                 {0, 0, 0}, {0, 0, 0}, {{300.0, {0.05, 0.85, 0.1}}, {330.0, {0.8, 0.05, 0.15}}});
  m.gibbs_duhem = m.dn_identities = false;
  m.skip_reason = "a ln gamma at the cap; no temperature derivative";
  return m;
}

std::vector<Model> models() {
  return {
      // NRTL sub-model, ternary, non-randomness with a fourth element.
      chien_null("NrtlTernary", 3,
                 join({pair(1, 2, 5, {0.3, 150.0, 0.3, 0.0}, {1.1, -80.0, 0.3, 0.0}),
                       pair(1, 3, 5, {-0.2, 420.0, 0.2, 0.1}, {0.4, 95.0, 0.2, 0.1}),
                       pair(2, 3, 5, {0.0, 210.0, 0.47, 0.0}, {-0.5, 300.0, 0.47, 0.0})}),
                 {0, 0, 0}, {0, 0, 0}, {{300.0, {0.2, 0.5, 0.3}}, {350.0, {0.6, 0.1, 0.3}}}),
      // Margules, van Laar and the general form, one pair each; the last state has
      // component 1 absent.
      chien_null(
          "MixedSubModels", 3,
          join({pair(1, 2, 3, {0.4, 120.0, 0.001, 0}, {0.9, -60.0, 0.0005, 0}),
                pair(1, 3, 4, {0.5, 200.0, 0.002, 0}, {0.2, 150.0, 0.0, 0}),
                pair(2, 3, 6, {0.8, 50.0, 1.3, 0}, {0.4, 90.0, 0.7, 0})}),
          {0, 0, 0}, {0, 0, 0},
          {{310.0, {0.25, 0.35, 0.4}}, {340.0, {0.7, 0.2, 0.1}}, {320.0, {0.0, 0.45, 0.55}}}),
      // Regular-solution pairs (solubility parameters in (J/cm3)^0.5, molar volumes in
      // cm3/mol) beside an NRTL pair.
      chien_null("RegularSolutionAndNrtl", 3,
                 join({pair(1, 2, 1, {0.01, 0, 0, 0}, {0.015, 0, 0, 0}),
                       pair(1, 3, 2, {-0.02, 0, 0, 0}, {0.005, 0, 0, 0}),
                       pair(2, 3, 5, {0.5, 80.0, 0.3, 0}, {-0.1, 120.0, 0.3, 0})}),
                 {14.9, 18.8, 20.0}, {131.6, 89.4, 106.3},
                 {{298.15, {0.3, 0.3, 0.4}}, {330.0, {0.1, 0.6, 0.3}}}),
      capped(),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ChienNull, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
