// The COSMO-SAC segment activity solver, shared by the molecular form (51-point grid) and
// the electrolyte form (102-point doubled grid).
//
// For the grid points m of a range istart..iend it solves
//   ln Gamma(m) = -ln( sum_n p(n) Gamma(n) psi(m,n) ),  psi(m,n) = exp(-W(m,n) / (R T)),
// R = 0.001987094 kcal/(mol K), by damped successive substitution while the mean absolute
// residual is above 0.5, then by the host's nonlinear solver (reverse communication, the
// exact Jacobian on request), and on request gives d ln Gamma/dT from one host linear
// solve of the differentiated equations. exp and log are the deterministic vectorised forms
// of frame/fastmath.hpp, applied to the whole range at once.
//
// A form differs from another in four points, collected in a SolverForm: how the exchange
// energy of a pair of grid points is obtained, the divisor of the tolerance handed to the
// nonlinear solver, the size word at its position 36, and whether the residual guards its
// logarithm. The grid size is a template parameter and sizes all scratch (thread-local,
// rebuilt on every call but for the exchange matrix, which is kept while the exchange rule,
// range, T, variant and charge densities are those it was built for, and the exchange
// energies behind it, which are kept across a change of T outside variant 2, the one whose
// energies depend on T; at a new T only the exponentials of the distinct energies are
// evaluated, as one vectorised batch); grids of 51 and 102
// points are instantiated, and one of 162 points (two halves of 81) for the electrolyte
// form's widest profiles, whose storage is taken from the heap on a thread's first use.
//
// Solutions of the liquids that a model solves on every call at an unchanged temperature
// (its pure components) are kept per thread and found again by solve_kept, keyed on every
// input of the solve, so that they give the bits a new solve would give.
//
// Use: build the exchange matrix for a range, a temperature and a grid once
// (`build_exchange`), then solve for one or more profiles on it (`solve`); the exported
// CRVN_SGAMMA does both for one profile. A caller that solves the mixture and every pure
// component over the same range and temperature builds the matrix once.
//
// Derivatives in the profile (`profile_derivatives`, for the composition derivatives of
// the models): at the solution of F(m) = ln Gamma(m) + ln S(m) = 0, S(m) = sum_n p(n)
// Gamma(n) psi(m,n), a change dp of the profile moves ln Gamma by
//   (I + A) d ln Gamma = -B dp,  A(m,n) = G(n) psi(m,n)/S(m),  B(m,n) = Gamma(n) psi(m,n)/S(m),
// I + A being dF/d ln Gamma, the matrix of the temperature derivative. It is factorised once
// (an LU of the solver's own: the host's linear solve takes one right-hand side and keeps no
// factors) for all the changes asked for. A point without positive probability takes part
// through B: its derivative is the one for a probability growing from 0. A row whose guarded
// residual is the constant 0 (S not positive, or -ln S within 1e-14 of 0) has d ln Gamma = 0.
#pragma once

#include <cstdint>

#include "cosmosac/exchange.hpp"

namespace corvane::cosmosac {

inline constexpr double kGasConstant = 0.001987094;  // kcal/(mol K)

// Exchange energy of the pair of grid points (m, n) (1-based grid indices) with charge
// densities sm, sn (e/Å²) at T (K) in variant icsac.
using ExchangeRule = Exchange (*)(int64_t m, int64_t n, double sm, double sn, double t,
                                  int64_t icsac);

struct SolverForm {
  ExchangeRule exchange;
  double tol_divisor;     // nonlinear-solver tolerance = TOL / tol_divisor
  int64_t size_word;      // integer at position 36 of the nonlinear solver
  bool guarded_residual;  // -ln S only when S > 0, and a magnitude <= 1e-14 taken as 0
};

// The molecular form: CRVN_CSACEX for every pair, TOL/10000, 5763 = 51 x 113.
extern const SolverForm kMolecularForm;

// The electrolyte form on the doubled grid of 102 points: two halves of 51 segment kinds,
// CRVN_CSACEX for a pair within points 1..51, CRVN_CSACEX2 within 52..102, CRVN_CSACEX1 for
// a mixed pair; TOL/1000000, 21930 = 102 x 215, the guarded residual.
extern const SolverForm kIonForm;
// The same on a doubled grid of 162 points (halves 1..81 and 82..162), for profiles whose
// span in one half exceeds 51 points; size word 34830 = 162 x 215.
extern const SolverForm kWideIonForm;

// How the pass loop of the last solve ended.
enum class SolveExit {
  tolerance,         // mean residual at the start of a pass below TOL
  solver_converged,  // the nonlinear solver reported convergence (flag 0)
  solver_failed,     // the nonlinear solver reported failure (flag < 0)
  pass_limit,        // MAXIT reached
  no_segments,       // no point of the range has positive probability
};

// What the last solve did (per thread), for tests and diagnostics.
struct SolveStats {
  int64_t passes = 0;               // passes made
  int64_t substitution_passes = 0;  // of which damped substitution
  int64_t reused_passes = 0;        // passes at the previous pass's iterate (residuals kept)
  int64_t solver_calls = 0;         // nonlinear-solver calls
  int64_t jacobian_fills = 0;       // Jacobians built on the solver's request
  int64_t final_flag = 0;           // reverse-communication flag when the loop ended
  SolveExit exit = SolveExit::tolerance;
  bool kept = false;                // the solution was a kept one (solve_kept): no pass made
};

// Solves on a grid of at most Grid points.
template <int Grid>
struct SegmentSolver {
  static constexpr int kGrid = Grid;

  // Builds psi(m,n) and the temperature factor (W - T dW/dT)/(R T) of every pair of the
  // range from the lower triangle. The range must satisfy 1 <= istart <= iend <= Grid.
  static void build_exchange(const SolverForm& form, int64_t istart, int64_t iend, double t,
                             const double* sigma, int64_t icsac);

  // Solves for the profile psig on the matrix of the last build_exchange (same range and
  // T). Arrays are indexed by grid index (element m of a 1-based array). Returns IERR:
  // 0 on success, 1 when the iteration failed (record written on the host unit; lngseg
  // holds the last iterate, dlngseg is untouched).
  static int64_t solve(const SolverForm& form, const double* psig, bool deriv,
                       double* lngseg, double* dlngseg, double tol, int64_t maxit);

  // d ln Gamma along ncol changes of the profile, at the solution of the last solve on this
  // grid, whose profile psig and result lngseg (grid-indexed, as handed to and returned by
  // solve) are passed again: change c is dp[ld c + j] and its result goes to dln[ld c + j],
  // j = m - istart over the K points of the range; dln may be dp. To be called after solve()
  // and before the next solve or build on the grid. After a solve that failed or had no
  // point of positive probability (whose ln Gamma is not a differentiable function of the
  // profile), and at a singular I + A, every result is 0.
  static void profile_derivatives(const double* psig, const double* lngseg, const double* dp,
                                  int64_t ncol, int64_t ld, double* dln);

  // build_exchange then solve, with the guards of the exported routine: a range outside
  // 1..Grid is refused with 1 and nothing written; an empty range (iend < istart) returns
  // 0 without writing.
  static int64_t run(const SolverForm& form, int64_t istart, int64_t iend, double t,
                     const double* sigma, const double* psig, bool deriv, double* lngseg,
                     double* dlngseg, double tol, int64_t maxit, int64_t icsac);

  // run() for a liquid whose segment solution is asked for again and again at one
  // temperature (a pure component from call to call of a model): the solutions of
  // successful solves are kept per thread, keyed on everything a solve reads (the form, the
  // range, T, the variant, the charge densities and the profile over the range, the
  // tolerance and the pass limit, and whether the derivative was formed), and a solve
  // whose key is held writes the kept ln Gamma (and d ln Gamma/dT) instead, the same bits
  // as solving again, without the passes or the host calls. A failed solve is not kept:
  // it is made, and reported, every time. The matrix of the last build_exchange is the
  // one of the last solve actually made (profile_derivatives needs that solve).
  static int64_t solve_kept(const SolverForm& form, int64_t istart, int64_t iend, double t,
                            const double* sigma, const double* psig, bool deriv,
                            double* lngseg, double* dlngseg, double tol, int64_t maxit,
                            int64_t icsac);

  // Forgets the kept solutions of this thread (for tests).
  static void forget_kept();

  static const SolveStats& last_stats();
};

extern template struct SegmentSolver<51>;
extern template struct SegmentSolver<102>;
extern template struct SegmentSolver<162>;

}  // namespace corvane::cosmosac
