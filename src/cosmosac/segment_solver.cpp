// The COSMO-SAC segment activity solver (see segment_solver.hpp) and CRVN_SGAMMA.
#include "cosmosac/segment_solver.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "frame/fastmath.hpp"
#include "frame/format.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/trace.hpp"

namespace corvane::cosmosac {
namespace {

Exchange molecular_exchange(int64_t /*m*/, int64_t /*n*/, double sm, double sn, double t,
                            int64_t icsac) {
  return exchange_energy(sm, sn, t, icsac, kMolecularRow);
}

// Mean absolute residual above which a pass is a damped substitution step (half the step
// to the new estimate) rather than a call of the nonlinear solver.
constexpr double kSubstitutionLimit = 0.5;
constexpr double kBound = 100.0;          // bounds on ln Gamma handed to the solver
constexpr double kGuardedZero = 1e-14;    // guarded residual: |-ln S| at or below is 0

constexpr std::size_t kMaxPoints = 162;  // the largest grid instantiated

// Block rule of the doubled grid with halves 1..Half and Half+1..2 Half.
template <int64_t Half>
Exchange ion_exchange(int64_t m, int64_t n, double sm, double sn, double t, int64_t icsac) {
  const bool first_m = m <= Half, first_n = n <= Half;
  if (first_m && first_n) return exchange_energy(sm, sn, t, icsac, kMolecularRow);
  if (!first_m && !first_n) return exchange_energy(sm, sn, t, icsac, kIonIonRow);
  return exchange_energy(sm, sn, t, icsac, kIonMixedRow);
}

// Element-wise kernels of the pass loop, written four elements at a time over unaliased
// arrays so that the compiler's straight-line vectoriser packs them at -O2; each element is
// computed by exactly the operations, in the order, of the plain loop.

// s(m) += g psi(m).
[[gnu::always_inline]] inline void add_column(double* __restrict s,
                                              const double* __restrict col, double g,
                                              std::size_t k) {
  for (std::size_t m = 0; m < k; ++m) s[m] += g * col[m];
}

// s(m) = (((s(m) + g0 c0(m)) + g1 c1(m)) + g2 c2(m)) + g3 c3(m).
[[gnu::always_inline]] inline void add_columns4(
    double* __restrict s, const double* __restrict c0, const double* __restrict c1,
    const double* __restrict c2, const double* __restrict c3, double g0, double g1, double g2,
    double g3, std::size_t k) {
  std::size_t m = 0;
  for (; m + 4 <= k; m += 4) {
    double v0 = s[m], v1 = s[m + 1], v2 = s[m + 2], v3 = s[m + 3];
    v0 += g0 * c0[m];
    v1 += g0 * c0[m + 1];
    v2 += g0 * c0[m + 2];
    v3 += g0 * c0[m + 3];
    v0 += g1 * c1[m];
    v1 += g1 * c1[m + 1];
    v2 += g1 * c1[m + 2];
    v3 += g1 * c1[m + 3];
    v0 += g2 * c2[m];
    v1 += g2 * c2[m + 1];
    v2 += g2 * c2[m + 2];
    v3 += g2 * c2[m + 3];
    v0 += g3 * c3[m];
    v1 += g3 * c3[m + 1];
    v2 += g3 * c3[m + 2];
    v3 += g3 * c3[m + 3];
    s[m] = v0;
    s[m + 1] = v1;
    s[m + 2] = v2;
    s[m + 3] = v3;
  }
  for (; m < k; ++m) s[m] = (((s[m] + g0 * c0[m]) + g1 * c1[m]) + g2 * c2[m]) + g3 * c3[m];
}

// out(m) = (a col(m)) r(m).
[[gnu::always_inline]] inline void scaled_column(double* __restrict out,
                                                 const double* __restrict col,
                                                 const double* __restrict r, double a,
                                                 std::size_t k) {
  std::size_t m = 0;
  for (; m + 4 <= k; m += 4) {
    out[m] = a * col[m] * r[m];
    out[m + 1] = a * col[m + 1] * r[m + 1];
    out[m + 2] = a * col[m + 2] * r[m + 2];
    out[m + 3] = a * col[m + 3] * r[m + 3];
  }
  for (; m < k; ++m) out[m] = a * col[m] * r[m];
}

// S(m) += G(n) psi(m,n) over the columns n with G(n) non-zero, in order of n, four at a
// time: each S(m) receives the same additions in the same order as column by column, with
// a quarter of the loads and stores of S.
[[gnu::always_inline]] inline void column_sums_body(double* __restrict sum, const double* psi,
                                                    std::size_t ld, const double* g,
                                                    std::size_t uk) {
  std::size_t present[kMaxPoints];
  std::size_t npresent = 0;
  for (std::size_t jn = 0; jn < uk; ++jn)
    if (g[jn] != 0.0) present[npresent++] = jn;
  std::size_t q = 0;
  for (; q + 4 <= npresent; q += 4) {
    add_columns4(sum, psi + ld * present[q], psi + ld * present[q + 1],
                 psi + ld * present[q + 2], psi + ld * present[q + 3], g[present[q]],
                 g[present[q + 1]], g[present[q + 2]], g[present[q + 3]], uk);
  }
  for (; q < npresent; ++q) add_column(sum, psi + ld * present[q], g[present[q]], uk);
}

// J(m,n) = dF(m)/d ln Gamma(n) = -G(n) psi(m,n) / S(m) - delta(m,n), leading dimension K;
// zero in the columns of points without positive probability.
[[gnu::always_inline]] inline void jacobian_body(double* __restrict jac, const double* psi,
                                                 std::size_t ld, const double* g,
                                                 const double* p, const double* rsum,
                                                 std::size_t uk) {
  for (std::size_t jn = 0; jn < uk; ++jn) {
    double* out = jac + uk * jn;
    if (p[jn] > 0.0) {
      scaled_column(out, psi + ld * jn, rsum, -g[jn], uk);
    } else {
      for (std::size_t jm = 0; jm < uk; ++jm) out[jm] = 0.0;
    }
    out[jn] -= 1.0;
  }
}

// The system of the temperature derivative at the solution: I + A with
// A(m,n) = G(n) psi(m,n) / S(m) (leading dimension K, zero in the columns of points without
// positive probability), and b(m) = -sum_n A(m,n) factor(m,n), the sum in order of n.
[[gnu::always_inline]] inline void derivative_system_body(
    double* __restrict a, double* __restrict b, const double* psi, const double* factor,
    std::size_t ld, const double* g, const double* p, const double* rsum, std::size_t uk) {
  for (std::size_t j = 0; j < uk; ++j) b[j] = 0.0;
  for (std::size_t jn = 0; jn < uk; ++jn) {
    double* __restrict col_a = a + uk * jn;
    const double* col = psi + ld * jn;
    const double* fcol = factor + ld * jn;
    const double gn = g[jn];
    if (p[jn] > 0.0) {
      // Four rows at a time (straight-line code that the vectoriser packs).
      std::size_t jm = 0;
      for (; jm + 4 <= uk; jm += 4) {
        const double a0 = gn * col[jm] * rsum[jm], a1 = gn * col[jm + 1] * rsum[jm + 1];
        const double a2 = gn * col[jm + 2] * rsum[jm + 2], a3 = gn * col[jm + 3] * rsum[jm + 3];
        col_a[jm] = a0;
        col_a[jm + 1] = a1;
        col_a[jm + 2] = a2;
        col_a[jm + 3] = a3;
        b[jm] -= fcol[jm] * a0;
        b[jm + 1] -= fcol[jm + 1] * a1;
        b[jm + 2] -= fcol[jm + 2] * a2;
        b[jm + 3] -= fcol[jm + 3] * a3;
      }
      for (; jm < uk; ++jm) {
        col_a[jm] = gn * col[jm] * rsum[jm];
        b[jm] -= fcol[jm] * col_a[jm];
      }
    } else {
      for (std::size_t jm = 0; jm < uk; ++jm) col_a[jm] = 0.0;
    }
    col_a[jn] += 1.0;
  }
}

// The kernels above, built twice: for the baseline instruction set and, on x86-64, for
// AVX2 without FMA, so that every element receives the same operations in both and the
// results are identical. The AVX2 build is chosen once, where the processor has it (a
// pointer set at load time rather than an ifunc, which the thread sanitizer cannot run).
using ColumnSums = void (*)(double*, const double*, std::size_t, const double*, std::size_t);
using Jacobian = void (*)(double*, const double*, std::size_t, const double*, const double*,
                          const double*, std::size_t);
using DerivativeSystem = void (*)(double*, double*, const double*, const double*, std::size_t,
                                  const double*, const double*, const double*, std::size_t);

void column_sums_base(double* sum, const double* psi, std::size_t ld, const double* g,
                      std::size_t uk) {
  column_sums_body(sum, psi, ld, g, uk);
}
void jacobian_base(double* jac, const double* psi, std::size_t ld, const double* g,
                   const double* p, const double* rsum, std::size_t uk) {
  jacobian_body(jac, psi, ld, g, p, rsum, uk);
}
void derivative_system_base(double* a, double* b, const double* psi, const double* factor,
                            std::size_t ld, const double* g, const double* p,
                            const double* rsum, std::size_t uk) {
  derivative_system_body(a, b, psi, factor, ld, g, p, rsum, uk);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void column_sums_avx2(double* sum, const double* psi, std::size_t ld,
                                              const double* g, std::size_t uk) {
  column_sums_body(sum, psi, ld, g, uk);
}
[[gnu::target("avx2")]] void jacobian_avx2(double* jac, const double* psi, std::size_t ld,
                                           const double* g, const double* p,
                                           const double* rsum, std::size_t uk) {
  jacobian_body(jac, psi, ld, g, p, rsum, uk);
}
[[gnu::target("avx2")]] void derivative_system_avx2(double* a, double* b, const double* psi,
                                                    const double* factor, std::size_t ld,
                                                    const double* g, const double* p,
                                                    const double* rsum, std::size_t uk) {
  derivative_system_body(a, b, psi, factor, ld, g, p, rsum, uk);
}

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
const bool kAvx2 = has_avx2();
const ColumnSums column_sums = kAvx2 ? column_sums_avx2 : column_sums_base;
const Jacobian jacobian = kAvx2 ? jacobian_avx2 : jacobian_base;
const DerivativeSystem derivative_system = kAvx2 ? derivative_system_avx2 : derivative_system_base;
#else
const ColumnSums column_sums = column_sums_base;
const Jacobian jacobian = jacobian_base;
const DerivativeSystem derivative_system = derivative_system_base;
#endif

// The exchange energies of a range: what they were evaluated for (rule, range, variant,
// charge densities, and T in variant 2), the distinct pairs (W, dW/dT) and, for each pair
// of the lower triangle in the order m, then n <= m, the index of its distinct pair.
struct PairTable {
  ExchangeRule exchange = nullptr;
  int64_t istart = 0, iend = -1, icsac = 0;
  double t = 0.0;
  std::vector<double> sigma, w, dwdt;
  std::vector<std::uint32_t> pair_of;
};
// Tables kept per grid: the mixture and the pure liquids of an ordinary electrolyte liquid.
constexpr std::size_t kPairTables = 6;

// Library storage of one grid size: the exchange matrix, the per-point vectors, the
// nonlinear solver's inputs, control words, work and save areas. Rebuilt on every call, but
// for the exchange matrix (see build_exchange).
template <int Grid>
struct Scratch {
  static constexpr std::size_t kPoints = Grid;
  static_assert(kPoints <= kMaxPoints);
  static constexpr std::size_t kWork = HOST_NLS_WORK_REALS(static_cast<std::size_t>(Grid));

  // What the matrix held was built for: exchange rule, range, temperature, variant and
  // the charge densities of the range (by position in the range).
  bool built = false;
  ExchangeRule exchange = nullptr;
  int64_t istart = 0, iend = -1, k = 0;
  double t = 0.0;
  int64_t icsac = 0;
  std::array<double, kPoints> sigma{};
  // psi(m,n) and (W - T dW/dT)/(R T), leading dimension Grid, by position in the range.
  std::array<double, kPoints * kPoints> psi{};
  std::array<double, kPoints * kPoints> dpsi_factor{};

  // The exchange energies behind psi, which depend on T only in variant 2, for the last few
  // ranges and charge densities solved on (a model solves several liquids on layouts of
  // their own, as the electrolyte form does): see PairTable. At a new T, psi and the
  // temperature factor are evaluated once per distinct pair and spread over the triangle.
  static constexpr std::size_t kPairs = kPoints * (kPoints + 1) / 2;
  std::vector<PairTable> tables;  // taken on first use
  std::size_t next_table = 0;     // the one replaced next once all are used
  std::array<double, kPairs> dist_psi{}, dist_factor{};

  // Per point of the range (index j = m - istart): G = exp(ln Gamma) p, ln Gamma at the
  // start of the pass, S and 1/S.
  std::array<double, kPoints> g{}, old{}, s{}, rs{};
  // Whether the last solve ended at a solution of its equations (with a point of positive
  // probability), and whether its residual was the guarded one: for profile_derivatives.
  bool solved = false;
  bool guarded = false;

  // Nonlinear-solver inputs (K used of each).
  std::array<double, kPoints> x{}, upper{}, lower{}, scale{}, f{};
  std::array<double, kPoints * kPoints> jac{};  // leading dimension K; also the derivative matrix
  std::array<double, kWork> work10{};
  std::array<std::array<double, kWork>, 7> work{};  // positions 22 to 28
  // Scalar areas: positions 3, 4, 5, 12, 13, 15-21, 33, 34, 40.
  std::array<double, 3> s3{};
  std::array<double, 2> s12{};
  std::array<double, 7> s15{};
  std::array<double, 2> s33{};
  double s40 = 0.0;
  // Control values, re-set on every solve.
  int64_t n = 0, nnz = 0, size_word = 0, maxit = 0, flag = 1;
  double tol = 0.0;
  std::array<double, 3> r30{};
  std::array<int64_t, 17> ictl{};  // positions 38..54 (index p - 38); 40 unused
  // Save areas of the nonlinear solver's state.
  std::array<std::array<int64_t, HOST_NLS_SAVE_WORDS>, 6> save{};
};

// Out of line on purpose: handing the loops an opaque pointer keeps the compiler from
// recomputing the thread-local address inside them (a call per element otherwise).
// Grids up to 102 points live in thread-local storage; the 162-point one (some 2.4 MB) is
// allocated on a thread's first use, so that threads that never need it do not carry it.
template <int Grid>
[[gnu::noinline]] Scratch<Grid>& scratch() {
  if constexpr (Grid > 102) {
    thread_local std::unique_ptr<Scratch<Grid>> s;
    if (!s) s = std::make_unique<Scratch<Grid>>();
    return *s;
  } else {
    thread_local Scratch<Grid> s;
    return s;
  }
}

// A successful solve kept for solve_kept: its key (every input of the solve) and results,
// by position in the range.
template <int Grid>
struct KeptSolution {
  ExchangeRule exchange = nullptr;
  double tol_divisor = 0.0;
  int64_t size_word = 0;
  bool guarded = false;
  int64_t istart = 0, iend = -1, icsac = 0, maxit = 0;
  std::uint64_t t = 0, tol = 0;  // bit patterns
  bool deriv = false;            // dln holds the derivative
  std::array<double, Grid> sigma{}, psig{}, ln{}, dln{};
};

// The kept solutions of a thread: a few, enough for the pure components of a liquid of
// ordinary size, replaced in turn.
constexpr std::size_t kKeptSolutions = 16;

template <int Grid>
struct KeptSolutions {
  std::vector<KeptSolution<Grid>> entries;  // taken on the thread's first use
  std::size_t next = 0;                     // the entry replaced next once all are used
};

template <int Grid>
[[gnu::noinline]] KeptSolutions<Grid>& kept_solutions() {
  thread_local KeptSolutions<Grid> k;
  return k;
}

template <int Grid>
SolveStats& stats() {
  thread_local SolveStats s;
  return s;
}

template <int Grid>
void save_state(Scratch<Grid>& s, int64_t mode) {
  HOST_NONLINEAR_SAVE(s.save[0].data(), s.save[1].data(), s.save[2].data(), s.save[3].data(),
                      s.save[4].data(), s.save[5].data(), &mode);
}

template <int Grid>
void call_nonlinear_solver(Scratch<Grid>& s) {
  int64_t* c = s.ictl.data();  // c[p - 38]
  HOST_NONLINEAR_SOLVE(&s.n, &s.nnz, &s.s3[0], &s.s3[1], &s.s3[2], s.x.data(), s.upper.data(),
                       s.lower.data(), s.scale.data(), s.work10.data(), s.f.data(), &s.s12[0],
                       &s.s12[1], s.jac.data(), &s.s15[0], &s.s15[1], &s.s15[2], &s.s15[3],
                       &s.s15[4], &s.s15[5], &s.s15[6], s.work[0].data(), s.work[1].data(),
                       s.work[2].data(), s.work[3].data(), s.work[4].data(), s.work[5].data(),
                       s.work[6].data(), &s.tol, &s.r30[0], &s.r30[1], &s.r30[2], &s.s33[0],
                       &s.s33[1], host::global_real(), &s.size_word, &s.maxit, &c[0], &c[1],
                       &s.s40, &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11],
                       &c[12], &c[13], &c[14], &c[15], &c[14], &s.flag);
}

// One residual evaluation at the iterate ln (range-relative, uk points): old = ln,
// G(n) = exp(ln Gamma(n)) p(n), S(m) = sum_n G(n) psi(m,n), 1/S and F(m) = -ln S(m) - old(m).
// Points without positive probability carry G = 0, so the sums over all points equal the
// sums over the present ones term by term.
template <int Grid>
void residuals(Scratch<Grid>& s, const SolverForm& form, const double* p, const double* ln,
               std::size_t uk) {
  constexpr auto ld = static_cast<std::size_t>(Grid);
  const double* psi = s.psi.data();
  double* g = s.g.data();
  double* old = s.old.data();
  double* sum = s.s.data();
  double* rsum = s.rs.data();
  double* f = s.f.data();
  // exp and log over the whole range at once (the vectorised deterministic forms); the
  // logarithm goes through f, which receives the residual element by element after it.
  fastmath::exp(ln, g, uk);
  for (std::size_t j = 0; j < uk; ++j) {
    old[j] = ln[j];
    g[j] = p[j] > 0.0 ? g[j] * p[j] : 0.0;
    sum[j] = 0.0;
  }
  column_sums(sum, psi, ld, g, uk);
  fastmath::log(sum, f, uk);
  for (std::size_t j = 0; j < uk; ++j) {
    double ln_gamma;
    if (form.guarded_residual) {
      // Where S is not positive the guarded term is the constant 0: its row of the
      // Jacobian and of the derivative system reduces to the identity (1/S taken as 0).
      ln_gamma = sum[j] > 0.0 ? -f[j] : 0.0;
      rsum[j] = sum[j] > 0.0 ? 1.0 / sum[j] : 0.0;
      if (std::abs(ln_gamma) <= kGuardedZero) ln_gamma = 0.0;
    } else {
      ln_gamma = -f[j];
      rsum[j] = 1.0 / sum[j];
    }
    f[j] = ln_gamma - old[j];
  }
}

// The failure record on the host's console unit, laid out as list-directed output: a
// leading blank, the two texts, the 64-bit integer in a field of 21 columns.
void write_failure(int64_t maxit) {
  const std::string record = std::string(" csac-sgamma: Error - max iterations") +
                             " exceeded. Max iterations =" + fortran_format::edit_i(maxit, 21);
  trace::write_record(host::global_unit(), record);
}

// y(i) -= f x(i), i < len, four elements at a time (straight-line code that the compiler's
// vectoriser packs at -O2).
[[gnu::always_inline]] inline void subtract_scaled(double* __restrict y,
                                                   const double* __restrict x, double f,
                                                   std::size_t len) {
  std::size_t i = 0;
  for (; i + 4 <= len; i += 4) {
    y[i] -= x[i] * f;
    y[i + 1] -= x[i + 1] * f;
    y[i + 2] -= x[i + 2] * f;
    y[i + 3] -= x[i + 3] * f;
  }
  for (; i < len; ++i) y[i] -= x[i] * f;
}

// Dense LU with partial pivoting, in place, of the n x n matrix a (column-major, leading
// dimension n); row k was exchanged with row piv[k] at step k. False at a pivot that is
// zero or not finite (a is then unusable).
bool lu_factor(double* a, std::size_t n, std::size_t* piv) {
  for (std::size_t k = 0; k < n; ++k) {
    double* col = a + n * k;
    std::size_t p = k;
    double best = std::abs(col[k]);
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::abs(col[i]) > best) {
        best = std::abs(col[i]);
        p = i;
      }
    piv[k] = p;
    if (!(best > 0.0) || !std::isfinite(best)) return false;
    if (p != k)
      for (std::size_t j = 0; j < n; ++j) std::swap(a[k + n * j], a[p + n * j]);
    const double inv = 1.0 / col[k];
    for (std::size_t i = k + 1; i < n; ++i) col[i] *= inv;
    for (std::size_t j = k + 1; j < n; ++j) {
      double* cj = a + n * j;
      const double f = cj[k];
      if (f != 0.0) subtract_scaled(cj + k + 1, col + k + 1, f, n - k - 1);
    }
  }
  return true;
}

// b = (LU)^-1 P b with the factors of lu_factor.
void lu_substitute(const double* a, std::size_t n, const std::size_t* piv, double* b) {
  for (std::size_t k = 0; k < n; ++k)
    if (piv[k] != k) std::swap(b[k], b[piv[k]]);
  for (std::size_t k = 0; k < n; ++k) {
    const double v = b[k];
    if (v != 0.0) subtract_scaled(b + k + 1, a + n * k + k + 1, v, n - k - 1);
  }
  for (std::size_t k = n; k-- > 0;) {
    const double* col = a + n * k;
    b[k] /= col[k];
    subtract_scaled(b, col, b[k], k);
  }
}

// Storage of the profile derivatives, taken on a thread's first request only.
struct ProfileScratch {
  std::vector<double> lu, g, gamma, rrow, w, sum;
  std::vector<std::size_t> piv;
};
ProfileScratch& profile_scratch() {
  thread_local ProfileScratch s;
  return s;
}

}  // namespace

const SolverForm kMolecularForm{molecular_exchange, 10000.0, 5763, false};
const SolverForm kIonForm{ion_exchange<51>, 1000000.0, 21930, true};
const SolverForm kWideIonForm{ion_exchange<81>, 1000000.0, 34830, true};

template <int Grid>
void SegmentSolver<Grid>::build_exchange(const SolverForm& form, int64_t istart, int64_t iend,
                                         double t, const double* sigma, int64_t icsac) {
  Scratch<Grid>& s = scratch<Grid>();
  // The matrix depends on the exchange rule, the range, T, the variant and the charge
  // densities of the range alone: where all of them are those of the matrix held (as from
  // call to call at one temperature), it is not built again.
  const auto uk = static_cast<std::size_t>(iend - istart + 1);
  if (s.built && s.exchange == form.exchange && s.istart == istart && s.iend == iend &&
      std::bit_cast<std::uint64_t>(s.t) == std::bit_cast<std::uint64_t>(t) &&
      s.icsac == icsac &&
      std::memcmp(s.sigma.data(), sigma + (istart - 1), uk * sizeof(double)) == 0)
    return;
  s.built = false;
  s.solved = false;  // a new matrix: no solution on it yet
  s.exchange = form.exchange;
  s.istart = istart;
  s.iend = iend;
  s.k = iend - istart + 1;
  s.t = t;
  s.icsac = icsac;
  std::copy(sigma + (istart - 1), sigma + iend, s.sigma.data());
  constexpr auto kPoints = static_cast<std::size_t>(Grid);
  // The distinct exchange energies, found again where only T changed (outside variant 2).
  // Pairs on one antidiagonal (m + n fixed) share the misfit term, and most of them have no
  // hydrogen bond, so the same (W, dW/dT) recurs along it: a pair equal bit for bit to the
  // last one seen on its antidiagonal takes that one's entry.
  PairTable* table = nullptr;
  for (PairTable& e : s.tables) {
    if (e.exchange == form.exchange && e.istart == istart && e.iend == iend &&
        e.icsac == icsac &&
        (icsac != 2 || std::bit_cast<std::uint64_t>(e.t) == std::bit_cast<std::uint64_t>(t)) &&
        std::memcmp(e.sigma.data(), sigma + (istart - 1), uk * sizeof(double)) == 0) {
      table = &e;
      break;
    }
  }
  if (table == nullptr) {
    if (s.tables.size() < kPairTables) {
      table = &s.tables.emplace_back();
    } else {
      table = &s.tables[s.next_table];
      s.next_table = (s.next_table + 1) % kPairTables;
    }
    PairTable& e = *table;
    e.exchange = nullptr;  // incomplete until filled
    e.w.clear();
    e.dwdt.clear();
    e.pair_of.resize(uk * (uk + 1) / 2);
    std::array<std::uint32_t, 2 * kPoints> seen_at;
    std::array<bool, 2 * kPoints> seen{};
    std::size_t q = 0;
    for (int64_t m = istart; m <= iend; ++m) {
      for (int64_t n = istart; n <= m; ++n, ++q) {
        const Exchange x = form.exchange(m, n, sigma[m - 1], sigma[n - 1], t, icsac);
        const auto d = static_cast<std::size_t>((m - istart) + (n - istart));
        if (!seen[d] ||
            std::bit_cast<std::uint64_t>(e.w[seen_at[d]]) != std::bit_cast<std::uint64_t>(x.w) ||
            std::bit_cast<std::uint64_t>(e.dwdt[seen_at[d]]) !=
                std::bit_cast<std::uint64_t>(x.dwdt)) {
          seen[d] = true;
          seen_at[d] = static_cast<std::uint32_t>(e.w.size());
          e.w.push_back(x.w);
          e.dwdt.push_back(x.dwdt);
        }
        e.pair_of[q] = seen_at[d];
      }
    }
    e.istart = istart;
    e.iend = iend;
    e.icsac = icsac;
    e.t = t;
    e.sigma.assign(sigma + (istart - 1), sigma + iend);
    e.exchange = form.exchange;
  }
  // psi = exp(-W/(R T)) and (W - T dW/dT)/(R T) of each distinct pair, the exponentials
  // all at once, then spread over both triangles. Stored by position in the range
  // (j = m - istart), leading dimension Grid, so that a column is contiguous for the sums.
  const double rt = kGasConstant * t;
  const PairTable& e = *table;
  const std::size_t distinct = e.w.size();
  for (std::size_t u = 0; u < distinct; ++u) {
    s.dist_psi[u] = -e.w[u] / rt;
    s.dist_factor[u] = (e.w[u] - e.dwdt[u] * t) / rt;
  }
  fastmath::exp(s.dist_psi.data(), distinct);
  double* psi = s.psi.data();
  double* factor = s.dpsi_factor.data();
  std::size_t q = 0;
  for (std::size_t jm = 0; jm < uk; ++jm) {
    for (std::size_t jn = 0; jn <= jm; ++jn, ++q) {
      const std::uint32_t u = e.pair_of[q];
      psi[jm + kPoints * jn] = psi[jn + kPoints * jm] = s.dist_psi[u];
      factor[jm + kPoints * jn] = factor[jn + kPoints * jm] = s.dist_factor[u];
    }
  }
  s.built = true;
}

template <int Grid>
int64_t SegmentSolver<Grid>::solve(const SolverForm& form, const double* psig, bool deriv,
                                   double* lngseg, double* dlngseg, double tol,
                                   int64_t maxit) {
  Scratch<Grid>& s = scratch<Grid>();
  SolveStats& st = stats<Grid>();
  st = SolveStats{};
  const int64_t i0 = s.istart, i1 = s.iend, k = s.k;
  const auto uk = static_cast<std::size_t>(k);
  constexpr auto ld = static_cast<std::size_t>(Grid);
  // Range-relative views: element j is grid point istart + j.
  const double* p = psig + (i0 - 1);
  double* ln = lngseg + (i0 - 1);
  const double* psi = s.psi.data();
  double* g = s.g.data();
  double* old = s.old.data();
  double* rsum = s.rs.data();
  double* f = s.f.data();
  double* x = s.x.data();
  double* jac = s.jac.data();

  // Set-up: start from Gamma = 1, save the solver's state, re-set every control value.
  s.solved = false;
  s.guarded = form.guarded_residual;
  for (std::size_t j = 0; j < uk; ++j) ln[j] = 0.0;
  save_state(s, 1);
  int64_t npositive = 0;
  for (std::size_t j = 0; j < uk; ++j)
    if (p[j] > 0.0) ++npositive;
  s.n = k;
  s.nnz = k * npositive;
  s.tol = tol / form.tol_divisor;
  for (std::size_t j = 0; j < uk; ++j) {
    s.upper[j] = kBound;
    s.lower[j] = -kBound;
    s.scale[j] = 1.0;
  }
  s.flag = 1;
  s.r30 = {1.0, 1.0, 1.0};
  s.size_word = form.size_word;
  s.maxit = maxit;
  s.ictl = {10, 10, 0, 1, 10, 1, 1, 1, 0, 0, 1, 0, 0, 2, 1000000, 6, 0};

  // A profile without a positive point has no segment equations to solve (every S would
  // be 0): ln Gamma stays 0, and so does its derivative.
  if (npositive == 0) {
    if (deriv)
      for (int64_t m = i0; m <= i1; ++m) dlngseg[m - 1] = 0.0;
    save_state(s, 2);
    st.exit = SolveExit::no_segments;
    return 0;
  }

  bool substitution = true;
  bool ok = false;
  for (int64_t pass = 1;; ++pass) {
    st.passes = pass;
    // Residuals at the current iterate. Where the iterate is the previous pass's, bit for
    // bit (the solver asks for the Jacobian at the point whose residuals it was just given,
    // as on its first call), G, S and F are the values already held: they are not computed
    // again.
    if (pass > 1 && std::memcmp(old, ln, uk * sizeof(double)) == 0) {
      ++st.reused_passes;
    } else {
      residuals(s, form, p, ln, uk);
    }
    double e = 0.0;
    for (std::size_t j = 0; j < uk; ++j) e += std::abs(f[j]);
    e /= static_cast<double>(k);

    if (substitution && e > kSubstitutionLimit) {
      ++st.substitution_passes;
      for (std::size_t j = 0; j < uk; ++j) ln[j] = old[j] + 0.5 * f[j];
    } else {
      if (substitution) {
        for (std::size_t j = 0; j < uk; ++j) x[j] = old[j];
        substitution = false;
      }
      if (s.flag == 0) {
        ok = true;
        st.exit = SolveExit::solver_converged;
        break;
      }
      if (s.flag < 0) {
        st.exit = SolveExit::solver_failed;
        break;
      }
      if (s.flag >= 6) {
        // J(m,n) = dF(m)/d ln Gamma(n) = -G(n) psi(m,n) / S(m) - delta(m,n), leading
        // dimension K; zero in the columns of points without positive probability.
        ++st.jacobian_fills;
        jacobian(jac, psi, ld, g, p, rsum, uk);
      }
      ++st.solver_calls;
      call_nonlinear_solver(s);
      for (std::size_t j = 0; j < uk; ++j) ln[j] = x[j];
    }
    if (tol > e) {
      ok = true;
      st.exit = SolveExit::tolerance;
      break;
    }
    if (pass + 1 >= maxit) {
      st.exit = SolveExit::pass_limit;
      break;
    }
  }
  st.final_flag = s.flag;

  if (!ok) {
    write_failure(maxit);
    save_state(s, 2);
    return 1;
  }
  s.solved = true;

  if (deriv) {
    // Implicit derivative of ln Gamma(m) = -ln S(m) at the solution, with
    // d ln psi(m,n)/dT = (W - T dW/dT)/(R T^2) and A(m,n) = G(n) psi(m,n) / S(m):
    //   (I + A) (T d ln Gamma/dT) = b,  b(m) = -sum_n A(m,n) (W - T dW/dT)/(R T).
    double* b = dlngseg + (i0 - 1);
    derivative_system(jac, b, psi, s.dpsi_factor.data(), ld, g, p, rsum, uk);
    HOST_LINEAR_SOLVE(jac, &s.n, &s.n, b, s.work[3].data());
    for (std::size_t j = 0; j < uk; ++j) b[j] /= s.t;
  }
  save_state(s, 2);
  return 0;
}

template <int Grid>
void SegmentSolver<Grid>::profile_derivatives(const double* psig, const double* lngseg,
                                              const double* dp, int64_t ncol, int64_t ld,
                                              double* dln) {
  const Scratch<Grid>& s = scratch<Grid>();
  const auto uk = static_cast<std::size_t>(s.k);
  const auto uld = static_cast<std::size_t>(ld);
  const auto ucol = static_cast<std::size_t>(ncol);
  const auto zero_all = [&] {
    for (std::size_t c = 0; c < ucol; ++c)
      for (std::size_t j = 0; j < uk; ++j) dln[uld * c + j] = 0.0;
  };
  if (!s.solved) {
    zero_all();
    return;
  }
  constexpr auto lds = static_cast<std::size_t>(Grid);
  ProfileScratch& d = profile_scratch();
  d.lu.resize(uk * uk);
  for (std::vector<double>* v : {&d.g, &d.gamma, &d.rrow, &d.w, &d.sum}) v->resize(uk);
  d.piv.resize(uk);
  const double* p = psig + (s.istart - 1);
  const double* ln = lngseg + (s.istart - 1);
  const double* psi = s.psi.data();
  double* lu = d.lu.data();
  double* g = d.g.data();
  double* gamma = d.gamma.data();
  double* rrow = d.rrow.data();
  double* w = d.w.data();
  double* sum = d.sum.data();
  // Gamma, G and S at the ln Gamma returned (the solve's last residual evaluation may be
  // one step behind it).
  fastmath::exp(ln, gamma, uk);
  for (std::size_t j = 0; j < uk; ++j) {
    g[j] = p[j] > 0.0 ? gamma[j] * p[j] : 0.0;
    sum[j] = 0.0;
  }
  column_sums(sum, psi, lds, g, uk);
  // 1/S(m) in the rows that depend on Gamma; 0 where the guarded residual is the constant 0.
  for (std::size_t j = 0; j < uk; ++j) {
    rrow[j] = 1.0 / sum[j];
    if (s.guarded && (!(sum[j] > 0.0) || std::abs(fastmath::log(sum[j])) <= kGuardedZero))
      rrow[j] = 0.0;
  }
  // I + A, column n zero (but its diagonal) where G(n) = 0.
  for (std::size_t n = 0; n < uk; ++n) {
    double* __restrict out = lu + uk * n;
    const double* col = psi + lds * n;
    const double gn = g[n];
    if (gn != 0.0) {
      for (std::size_t m = 0; m < uk; ++m) out[m] = gn * col[m] * rrow[m];
    } else {
      for (std::size_t m = 0; m < uk; ++m) out[m] = 0.0;
    }
    out[n] += 1.0;
  }
  if (!lu_factor(lu, uk, d.piv.data())) {
    zero_all();
    return;
  }
  for (std::size_t c = 0; c < ucol; ++c) {
    const double* in = dp + uld * c;
    double* out = dln + uld * c;
    // -B dp: the sums of Gamma(n) dp(n) psi(m,n), scaled by 1/S(m).
    for (std::size_t j = 0; j < uk; ++j) {
      w[j] = gamma[j] * in[j];
      sum[j] = 0.0;
    }
    column_sums(sum, psi, lds, w, uk);
    for (std::size_t j = 0; j < uk; ++j) out[j] = -sum[j] * rrow[j];
    lu_substitute(lu, uk, d.piv.data(), out);
  }
}

template <int Grid>
int64_t SegmentSolver<Grid>::run(const SolverForm& form, int64_t istart, int64_t iend,
                                 double t, const double* sigma, const double* psig,
                                 bool deriv, double* lngseg, double* dlngseg, double tol,
                                 int64_t maxit, int64_t icsac) {
  if (iend < istart) return 0;
  if (istart < 1 || iend > Grid) return 1;
  build_exchange(form, istart, iend, t, sigma, icsac);
  return solve(form, psig, deriv, lngseg, dlngseg, tol, maxit);
}

template <int Grid>
int64_t SegmentSolver<Grid>::solve_kept(const SolverForm& form, int64_t istart, int64_t iend,
                                        double t, const double* sigma, const double* psig,
                                        bool deriv, double* lngseg, double* dlngseg,
                                        double tol, int64_t maxit, int64_t icsac) {
  if (iend < istart) return 0;
  if (istart < 1 || iend > Grid) return 1;
  const auto uk = static_cast<std::size_t>(iend - istart + 1);
  const auto off = static_cast<std::size_t>(istart - 1);
  const std::size_t bytes = uk * sizeof(double);
  const auto tb = std::bit_cast<std::uint64_t>(t);
  const auto tolb = std::bit_cast<std::uint64_t>(tol);
  const auto same_key = [&](const KeptSolution<Grid>& e) {
    return e.t == tb && e.istart == istart && e.iend == iend && e.icsac == icsac &&
           e.exchange == form.exchange && e.tol_divisor == form.tol_divisor &&
           e.size_word == form.size_word && e.guarded == form.guarded_residual &&
           e.tol == tolb && e.maxit == maxit && (e.deriv || !deriv) &&
           std::memcmp(e.psig.data(), psig + off, bytes) == 0 &&
           std::memcmp(e.sigma.data(), sigma + off, bytes) == 0;
  };
  KeptSolutions<Grid>& kept = kept_solutions<Grid>();
  if (kept.entries.capacity() == 0) kept.entries.reserve(kKeptSolutions);
  for (const KeptSolution<Grid>& e : kept.entries) {
    if (!same_key(e)) continue;
    std::copy(e.ln.data(), e.ln.data() + uk, lngseg + off);
    if (deriv) std::copy(e.dln.data(), e.dln.data() + uk, dlngseg + off);
    SolveStats& st = stats<Grid>();
    st = SolveStats{};
    st.kept = true;
    return 0;
  }
  build_exchange(form, istart, iend, t, sigma, icsac);
  const int64_t ierr = solve(form, psig, deriv, lngseg, dlngseg, tol, maxit);
  if (ierr != 0) return ierr;
  KeptSolution<Grid>* e = nullptr;
  if (kept.entries.size() < kKeptSolutions) {
    e = &kept.entries.emplace_back();
  } else {
    e = &kept.entries[kept.next];
    kept.next = (kept.next + 1) % kKeptSolutions;
  }
  e->exchange = form.exchange;
  e->tol_divisor = form.tol_divisor;
  e->size_word = form.size_word;
  e->guarded = form.guarded_residual;
  e->istart = istart;
  e->iend = iend;
  e->icsac = icsac;
  e->maxit = maxit;
  e->t = tb;
  e->tol = tolb;
  e->deriv = deriv;
  std::copy(sigma + off, sigma + off + uk, e->sigma.data());
  std::copy(psig + off, psig + off + uk, e->psig.data());
  std::copy(lngseg + off, lngseg + off + uk, e->ln.data());
  if (deriv) std::copy(dlngseg + off, dlngseg + off + uk, e->dln.data());
  return 0;
}

template <int Grid>
void SegmentSolver<Grid>::forget_kept() {
  KeptSolutions<Grid>& kept = kept_solutions<Grid>();
  kept.entries.clear();
  kept.next = 0;
}

template <int Grid>
const SolveStats& SegmentSolver<Grid>::last_stats() {
  return stats<Grid>();
}

template struct SegmentSolver<51>;
template struct SegmentSolver<102>;
template struct SegmentSolver<162>;

}  // namespace corvane::cosmosac

extern "C" CORVANE_API void CRVN_SGAMMA(const int64_t* ISTART, const int64_t* IEND,
                                        const double* T, const double* SIGMA,
                                        const double* PSIG, const int64_t* LDERIV,
                                        double* LNGSEG, double* DLNGSEG, const double* TOL,
                                        const int64_t* MAXIT, int64_t* IERR,
                                        const int64_t* ICSAC) {
  using namespace corvane;
  frame::guarded([&] {
    *IERR = cosmosac::SegmentSolver<51>::run(cosmosac::kMolecularForm, *ISTART, *IEND, *T,
                                             SIGMA, PSIG, (*LDERIV & 1) != 0, LNGSEG, DLNGSEG,
                                             *TOL, *MAXIT, *ICSAC);
  });
}

extern "C" CORVANE_API void CRVN_SGAMM1(const int64_t* ISTART, const int64_t* IEND,
                                        const double* T, const double* SIGMA,
                                        const double* PSIG, const int64_t* LDERIV,
                                        double* LNGSEG, double* DLNGSEG, const double* TOL,
                                        const int64_t* MAXIT, int64_t* IERR,
                                        const int64_t* ICSAC) {
  using namespace corvane;
  frame::guarded([&] {
    *IERR = cosmosac::SegmentSolver<102>::run(cosmosac::kIonForm, *ISTART, *IEND, *T, SIGMA,
                                              PSIG, (*LDERIV & 1) != 0, LNGSEG, DLNGSEG, *TOL,
                                              *MAXIT, *ICSAC);
  });
}
