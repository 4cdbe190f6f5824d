// The consistency suite: identities every model must satisfy, run as parameterised tests
// over each model that joins with an instantiation in its own *_cases.cpp file:
//   - the analytic temperature derivative equals a central difference of the routine's
//     own values (GAMA and GPAIR);
//   - Gibbs-Duhem at fixed T: sum_i x_i d(ln gamma_i) = 0 along a composition change;
//   - ln gamma of a pure component is 0;
//   - results do not change when the listed components are permuted;
//   - the pair matrices equal the infinite-dilution limit of GAMA;
//   - the composition derivatives (CRVN_XDGDN) equal a central difference of the routine's
//     own ln gamma in each mole number, satisfy Gibbs-Duhem (sum_i x_i d ln gamma_i/d n_j
//     = 0) and are symmetric (the Hessian of n GE/RT), vanish in the row of a pure
//     component, and asking for them changes none of the routine's results.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/calls.hpp"

namespace corvane::consistency {

struct Result {
  std::vector<double> gama, dgama;    // by list position
  std::vector<double> gpair, dgpair;  // N x N, rows and columns all listed positions
  std::vector<double> dgdn;           // N x N, d ln gamma_i/d n_j at i + N j, when asked for
  int64_t dn_status = 0;              // the request's status (1: written)
};

struct State {
  double t;
  std::vector<double> x;  // by global component 1..N
};

struct Model {
  std::string name;
  int64_t n = 0;
  // Resets the host and lays out the model's parameters for global components 1..n.
  std::function<void()> setup;
  // Evaluates with KCAL = 3 at T for the listed components idx (global numbers, a
  // permutation of 1..n) with mole fractions x by list position; pair matrices over all
  // list positions.
  std::function<void(double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                     Result& out)>
      eval;
  std::vector<State> states;
  bool has_derivative = true;
  bool has_pairs = true;
  bool gibbs_duhem = true;
  bool pure_zero = true;
  // Relative tolerance of the derivative check against the central difference.
  double derivative_tol = 1e-6;
  // Tolerance of the Gibbs-Duhem sum (scaled by the size of the d ln gamma terms).
  double gibbs_duhem_tol = 1e-6;
  // Mole fraction of the solute in the infinite-dilution check, and the tolerance.
  double dilute_x = 0.0;
  double dilute_tol = 1e-7;
  // Why a check that is off is off (printed with the skip).
  std::string skip_reason;
  // Composition derivatives (every model gives them): the relative tolerance against the
  // central difference, and whether the identities of a model derived from one excess Gibbs
  // energy (Gibbs-Duhem, symmetry) hold.
  double dn_tol = 1e-6;
  bool dn_identities = true;
};

inline std::ostream& operator<<(std::ostream& os, const Model& m) { return os << m.name; }

// Global numbers 1..n.
std::vector<int64_t> iota_idx(int64_t n);

// A call of a binary-interaction routine through its call builder (a copy of `c`, which holds
// the parameters): T, x and the list, pair matrices over every listed position, KCAL = 3;
// its outputs into `out`.
template <class Call>
void call_into(Call c, double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
               Result& out) {
  c.set(t, x, idx, 3);
  c.size_outputs();
  c.call();
  out.gama = std::move(c.gama);
  out.dgama = std::move(c.dgama);
  out.gpair = std::move(c.gpair);
  out.dgpair = std::move(c.dgpair);
}

class Consistency : public ::testing::TestWithParam<Model> {
 protected:
  void SetUp() override { GetParam().setup(); }
  Result run(double t, const std::vector<double>& x) const;
  // The same with the composition derivatives asked for.
  Result run_dn(double t, const std::vector<double>& x) const;
};

}  // namespace corvane::consistency
