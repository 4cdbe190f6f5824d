// Margules (CRVN_GM21), composition polynomial (CRVN_GM22) and fixed activity coefficients
// (CRVN_GM19) in the consistency suite.
#include <cmath>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::consistency {
namespace {

constexpr const char* kNoDerivative =
    "no analytic derivative (DGAMA holds the missing-value marker) and no pair matrices";

// Margules: MARGPAR(3, n, n) from (i, j, p1, p2, p3) rows; zero diagonal.
struct Coef {
  int64_t i, j;
  double p1, p2, p3;
};

// `gamfix`: GAMFIX by global component (empty: none given).
Model margules(std::string name, int64_t n, const std::vector<Coef>& coef,
               std::vector<State> states, std::vector<double> gamfix = {}) {
  auto call = std::make_shared<corvane_test::Gm21>(n);
  for (const Coef& c : coef) {
    call->p(1, c.i, c.j) = c.p1;
    call->p(2, c.i, c.j) = c.p2;
    call->p(3, c.i, c.j) = c.p3;
  }
  if (gamfix.empty()) gamfix.assign(static_cast<std::size_t>(n), CORVANE_HOST_DEFAULT_MISSING);
  call->gamfix = std::move(gamfix);
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  m.has_derivative = false;
  m.has_pairs = false;
  m.skip_reason = kNoDerivative;
  return m;
}

// Polynomial: POLYPAR(15, n) given as the constant parts P(3k+2) = c_k per component.
Model polynomial(std::string name, const std::vector<std::vector<double>>& c,
                 std::vector<State> states, bool excess_gibbs) {
  const auto n = static_cast<int64_t>(c.size());
  auto call = std::make_shared<corvane_test::Gm22>(n);
  call->gamfix.assign(static_cast<std::size_t>(n), CORVANE_HOST_DEFAULT_MISSING);
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t k = 0; k < c[i].size(); ++k) call->par[15 * i + 3 * k + 1] = c[i][k];
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  m.has_derivative = false;
  m.has_pairs = false;
  m.gibbs_duhem = excess_gibbs;
  m.pure_zero = excess_gibbs;
  // Independent polynomials have a matrix that is neither symmetric nor Gibbs-Duhem.
  m.dn_identities = excess_gibbs;
  m.skip_reason = excess_gibbs ? kNoDerivative
                               : "no analytic derivative and no pair matrices; independent "
                                 "polynomials per component are not an excess Gibbs energy "
                                 "model and need not vanish for the pure component";
  return m;
}

// ln gamma_1 = x2^2 (A12 + 2 (A21 - A12) x1) written in x1 (and component 2 alike):
// A12 + (2D - 2 A12) x + (A12 - 4D) x^2 + 2D x^3 with D = A21 - A12.
std::vector<double> margules_as_polynomial(double a12, double a21) {
  const double d = a21 - a12;
  return {a12, 2 * d - 2 * a12, a12 - 4 * d, 2 * d, 0.0};
}

Model fixed(std::vector<double> gamval, std::vector<State> states) {
  const auto n = static_cast<int64_t>(gamval.size());
  auto call = std::make_shared<corvane_test::Gm19>(n);
  call->gamval = std::move(gamval);
  Model m;
  m.name = "FixedGamma";
  m.n = n;
  m.setup = [n] { corvane_host_reset(n); };
  m.eval = [call](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                  Result& out) { call_into(*call, t, x, idx, out); };
  m.states = std::move(states);
  // Constant ln gamma_i = ln GAMVAL_i is the derivative of n GE/RT = sum_i n_i ln GAMVAL_i:
  // Gibbs-Duhem and the symmetry of the (zero) composition derivatives hold, but the
  // reference is not the pure liquid.
  m.pure_zero = false;
  m.skip_reason = "fixed activity coefficients need not vanish for the pure component";
  return m;
}

// Component 2 with a gamma from GAMFIX: a constant, so its row of the composition
// derivatives is 0, and the mixture no longer has one excess Gibbs energy.
Model margules_gamfix() {
  Model m = margules("MargulesGamfix", 3,
                     {{1, 2, 0.0, 0.372, 0.0},
                      {2, 1, 0.0, 0.198, 0.0},
                      {1, 3, 0.0, 0.9, 0.0},
                      {3, 1, 0.0, -0.3, 0.0},
                      {2, 3, 0.0, 0.2, 0.0},
                      {3, 2, 0.0, 0.45, 0.0}},
                     {{323.15, {0.3, 0.3, 0.4}}},
                     {CORVANE_HOST_DEFAULT_MISSING, 1.6, CORVANE_HOST_DEFAULT_MISSING});
  m.gibbs_duhem = false;
  m.pure_zero = false;
  m.dn_identities = false;
  m.skip_reason =
      "no analytic derivative and no pair matrices; a gamma fixed by GAMFIX is not part of "
      "an excess Gibbs energy";
  return m;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Margules, Consistency,
    ::testing::Values(
        margules("MargulesBinary", 2, {{1, 2, 0.0, 0.372, 0.0}, {2, 1, 0.0, 0.198, 0.0}},
                 {{323.15, {0.3, 0.7}}, {323.15, {0.85, 0.15}}}),
        margules("MargulesTernaryTemperature", 3,
                 {{1, 2, 120.0, 0.1, 0.02},
                  {2, 1, -40.0, 0.6, 0.0},
                  {1, 3, 0.0, 0.9, -0.05},
                  {3, 1, 200.0, -0.3, 0.01},
                  {2, 3, 50.0, 0.2, 0.0},
                  {3, 2, -10.0, 0.45, 0.03}},
                 {{310.0, {0.2, 0.5, 0.3}}, {360.0, {0.6, 0.1, 0.3}}, {330.0, {0.5, 0.0, 0.5}}}),
        margules_gamfix()),
    [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(Polynomial, Consistency,
                         ::testing::Values(polynomial("PolynomialFromMargules",
                                                      {margules_as_polynomial(0.372, 0.198),
                                                       margules_as_polynomial(0.198, 0.372)},
                                                      {{323.15, {0.3, 0.7}}, {323.15, {0.6, 0.4}}},
                                                      true),
                                           polynomial("PolynomialGeneral",
                                                      {{0.3, -0.2, 0.5, 0.1, -0.05},
                                                       {0.1, 0.4, -0.3, 0.2, 0.01},
                                                       {-0.2, 0.0, 0.6, 0.0, 0.3}},
                                                      {{300.0, {0.2, 0.3, 0.5}}}, false)),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(FixedGamma, Consistency,
                         ::testing::Values(fixed({1.45, 1.22, 0.8}, {{300.0, {0.2, 0.3, 0.5}}})),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
