// HOST_LINEAR_SOLVE: dense LU solve with partial pivoting.
//
// Partial-pivoting LU in place over the caller's array (lu_kernel.inc): an unblocked kernel
// of the host's own below 176 unknowns, Eigen's blocked LU above. At the sizes the library
// uses (34 to 102 unknowns) it is several times faster than reference LAPACK dgesv over
// reference BLAS (bench/bench_linear_solve.cpp). On x86-64 a second build of the same kernel with AVX2 and FMA is taken when the processor has both.
//
// Right after a factorisation of the host's nonlinear solver of the same order (and before
// the next state save or restore), from 48 unknowns on, the solve first tries iterative
// refinement with those factors, of either sign: a caller that differentiates the equations
// it has just solved hands over nearly the matrix factorised, or its negative (the segment
// solver's derivative system is I + A, its Jacobian -(I + A)). Taken only when every step at
// least halves the residual and the backward error comes down to an LU solution's; else A is
// factorised as always. The result is the solution to rounding either way, not bit for bit
// the one of a factorisation.
#include <corvane/host.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "lu_kernel.hpp"
#include "numerics_lu.hpp"

namespace corvane::host_numerics {
namespace {

using Kernel = bool (*)(double*, std::int64_t, std::int64_t, double*);
using FactorKernel = bool (*)(double*, std::int64_t, std::int64_t, int*);
using SubstituteKernel = void (*)(const double*, std::int64_t, std::int64_t, const int*, double*);

#if defined(CORVANE_HOST_LU_AVX2)
// The AVX2 build of a kernel where the processor runs it, the generic one otherwise.
template <class Fn>
Fn pick(Fn avx2, Fn generic) {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? avx2 : generic;
}
const Kernel kernel = pick(lu_kernel::factor_solve_avx2, lu_kernel::factor_solve_generic);
const FactorKernel factor_kernel = pick(lu_kernel::factor_avx2, lu_kernel::factor_generic);
const SubstituteKernel substitute_kernel =
    pick(lu_kernel::substitute_avx2, lu_kernel::substitute_generic);
#else
const Kernel kernel = lu_kernel::factor_solve_generic;
const FactorKernel factor_kernel = lu_kernel::factor_generic;
const SubstituteKernel substitute_kernel = lu_kernel::substitute_generic;
#endif

}  // namespace

bool lu_solve(double* a, std::int64_t n, std::int64_t lda, double* b, double* save) {
  std::copy(b, b + n, save);
  if (!kernel(a, n, lda, b)) {
    return false;
  }
  for (std::int64_t k = 0; k < n; ++k) {
    if (!std::isfinite(b[k])) {
      std::copy(save, save + n, b);
      return false;
    }
  }
  return true;
}

// Row transpositions as the kernels take them: on the stack up to the orders the library
// uses, else on the heap.
class RowBuffer {
 public:
  explicit RowBuffer(std::int64_t n) {
    if (n > kStackOrder) {
      heap_.resize(static_cast<std::size_t>(n));
      rows_ = heap_.data();
    }
  }
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  int* data() { return rows_; }

 private:
  static constexpr std::int64_t kStackOrder = 128;
  std::array<int, kStackOrder> stack_;
  std::vector<int> heap_;
  int* rows_ = stack_.data();
};

bool lu_factor(double* a, std::int64_t n, std::int64_t lda, double* rows) {
  RowBuffer r(n);
  if (!factor_kernel(a, n, lda, r.data())) {
    return false;
  }
  for (std::int64_t k = 0; k < n; ++k) {
    rows[k] = static_cast<double>(r.data()[k]);
  }
  return true;
}

void lu_substitute(const double* lu, std::int64_t n, std::int64_t lda, const double* rows,
                   double* b) {
  RowBuffer r(n);
  for (std::int64_t k = 0; k < n; ++k) {
    r.data()[k] = static_cast<int>(rows[k]);
  }
  substitute_kernel(lu, n, lda, r.data(), b);
}

namespace {

// Refinement with the nonlinear solver's kept factors, for orders from kRefineFrom (below
// it a factorisation of the host's costs no more than the three or four refinement steps,
// whose back substitutions are bound by latency) up to kRefineOrder (on the stack).
constexpr std::int64_t kRefineFrom = 48;
constexpr std::int64_t kRefineOrder = 192;
constexpr int kRefineSteps = 6;
constexpr double kEps = 0x1p-52;
// Normwise backward error at which a refined solution is taken:
// |b - A y| <= kBackward eps (|A| |y| + |b|) in the infinity norm, the size of an LU
// solution's own.
constexpr double kBackward = 8.0;

// The helpers below take and return Vec4 by value; they are local to this translation unit
// and always inlined, so the compilers' note on the ABI of 32-byte vectors does not
// concern them.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Four doubles at any 8-byte alignment (GCC/Clang vector extension).
typedef double Vec4 __attribute__((vector_size(32), aligned(8)));

// Always inlined, in every build: a call compiled once for the baseline instruction set
// would return a Vec4 where the AVX2 build of the product below does not look for it.
[[gnu::always_inline]] inline Vec4 load4(const double* p) {
  Vec4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store4(double* p, Vec4 v) { std::memcpy(p, &v, sizeof v); }

// r -= A y, four columns and four rows at a time.
[[gnu::always_inline]] inline void subtract_product_body(const double* a, std::int64_t n,
                                                         std::int64_t lda, const double* y,
                                                         double* r) {
  std::int64_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const double* c0 = a + lda * j;
    const double* c1 = c0 + lda;
    const double* c2 = c1 + lda;
    const double* c3 = c2 + lda;
    const double y0 = y[j], y1 = y[j + 1], y2 = y[j + 2], y3 = y[j + 3];
    const Vec4 v0 = {y0, y0, y0, y0}, v1 = {y1, y1, y1, y1};
    const Vec4 v2 = {y2, y2, y2, y2}, v3 = {y3, y3, y3, y3};
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      Vec4 acc = load4(r + i);
      acc -= load4(c0 + i) * v0;
      acc -= load4(c1 + i) * v1;
      acc -= load4(c2 + i) * v2;
      acc -= load4(c3 + i) * v3;
      store4(r + i, acc);
    }
    for (; i < n; ++i) r[i] -= c0[i] * y0 + c1[i] * y1 + c2[i] * y2 + c3[i] * y3;
  }
  for (; j < n; ++j) {
    const double* c = a + lda * j;
    const double yj = y[j];
    for (std::int64_t i = 0; i < n; ++i) r[i] -= c[i] * yj;
  }
}

using SubtractProduct = void (*)(const double*, std::int64_t, std::int64_t, const double*,
                                 double*);
void subtract_product_generic(const double* a, std::int64_t n, std::int64_t lda,
                              const double* y, double* r) {
  subtract_product_body(a, n, lda, y, r);
}
#if defined(CORVANE_HOST_LU_AVX2)
[[gnu::target("avx2,fma")]] void subtract_product_avx2(const double* a, std::int64_t n,
                                                       std::int64_t lda, const double* y,
                                                       double* r) {
  subtract_product_body(a, n, lda, y, r);
}
const SubtractProduct subtract_product =
    pick(subtract_product_avx2, subtract_product_generic);
#else
const SubtractProduct subtract_product = subtract_product_generic;
#endif

// max over rows of sum_j |A(i,j)|, the row sums four at a time.
double norm_inf(const double* a, std::int64_t n, std::int64_t lda, double* rowsum) {
  for (std::int64_t i = 0; i < n; ++i) rowsum[i] = 0.0;
  for (std::int64_t j = 0; j < n; ++j) {
    const double* c = a + lda * j;
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const Vec4 v = load4(c + i);
      store4(rowsum + i, load4(rowsum + i) + (v < 0.0 ? -v : v));
    }
    for (; i < n; ++i) rowsum[i] += std::fabs(c[i]);
  }
  double m = 0.0;
  for (std::int64_t i = 0; i < n; ++i) m = std::max(m, rowsum[i]);
  return m;
}

double max_abs(const double* v, std::int64_t n) {
  double m = 0.0;
  for (std::int64_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// Whether [p, p + np) and [q, q + nq) share an element.
bool overlap(const double* p, std::int64_t np, const double* q, std::int64_t nq) {
  const auto pa = reinterpret_cast<std::uintptr_t>(p), qa = reinterpret_cast<std::uintptr_t>(q);
  return pa < qa + static_cast<std::uintptr_t>(nq) * sizeof(double) &&
         qa < pa + static_cast<std::uintptr_t>(np) * sizeof(double);
}

// Solves A y = b by iterative refinement, y += M^-1 (b - A y), with M = s LU the nonlinear
// solver's kept factors of a matrix of the same order, s = +1 or -1 (a caller may hand the
// derivative system of the equations it just solved as I + A, the negative of their
// Jacobian), when they are close enough to A: every step must at least halve the residual,
// and y is taken once its backward error is that of an LU solution. Then b is
// overwritten by y and A is left as it is. False, with b and A as given, otherwise (no kept
// factors, another order, storage shared with them, no contraction within a few steps, or
// anything not finite): the caller factorises A.
bool refine_with_kept_factors(const double* a, std::int64_t n, std::int64_t lda, double* b) {
  KeptFactors f;
  if (!kept_factors(&f) || f.k != n || n < kRefineFrom || n > kRefineOrder) return false;
  const std::int64_t nn = n * n;
  for (const double* region : {f.lu, f.rows}) {
    const std::int64_t len = region == f.lu ? nn : n;
    if (overlap(region, len, a, lda * (n - 1) + n) || overlap(region, len, b, n)) return false;
  }
  std::array<double, kRefineOrder> y, r, d;
  // First step from y = 0: d = (LU)^-1 b, the sign from b . A d.
  std::copy(b, b + n, d.data());
  lu_substitute(f.lu, n, n, f.rows, d.data());
  for (std::int64_t i = 0; i < n; ++i) r[i] = 0.0;
  subtract_product(a, n, lda, d.data(), r.data());  // r = -A d
  double along = 0.0;
  for (std::int64_t i = 0; i < n; ++i) along -= b[i] * r[i];
  if (!(std::fabs(along) > 0.0) || !std::isfinite(along)) return false;
  const double sign = along > 0.0 ? 1.0 : -1.0;
  for (std::int64_t i = 0; i < n; ++i) {
    y[i] = sign * d[i];
    r[i] = b[i] + sign * r[i];  // b - A y
  }
  const double a_norm = norm_inf(a, n, lda, d.data());
  const double b_norm = max_abs(b, n);
  if (!std::isfinite(a_norm) || !std::isfinite(b_norm)) return false;
  double previous = std::numeric_limits<double>::infinity();
  for (int step = 0;; ++step) {
    const double largest = max_abs(r.data(), n);
    if (!std::isfinite(largest)) return false;
    if (largest <= kBackward * kEps * (a_norm * max_abs(y.data(), n) + b_norm)) {
      std::copy(y.data(), y.data() + n, b);
      return true;
    }
    if (step == kRefineSteps || !(largest <= 0.5 * previous)) return false;
    previous = largest;
    lu_substitute(f.lu, n, n, f.rows, r.data());
    for (std::int64_t i = 0; i < n; ++i) {
      y[i] += sign * r[i];
      r[i] = b[i];
    }
    subtract_product(a, n, lda, y.data(), r.data());
  }
  return false;
}

}  // namespace

}  // namespace corvane::host_numerics

// A singular matrix (an exactly zero pivot) or a non-finite factor or solution leaves b as
// given; A is overwritten either way. n <= 0 or lda < n does nothing.
extern "C" void HOST_LINEAR_SOLVE(double* a, const int64_t* n, const int64_t* lda, double* b,
                                  double* work) {
  if (a == nullptr || n == nullptr || lda == nullptr || b == nullptr) {
    return;
  }
  const int64_t order = *n;
  if (order <= 0 || *lda < order) {
    return;
  }
  if (corvane::host_numerics::refine_with_kept_factors(a, order, *lda, b)) return;
  if (work != nullptr) {
    corvane::host_numerics::lu_solve(a, order, *lda, b, work);
  } else {
    std::vector<double> save(static_cast<std::size_t>(order));
    corvane::host_numerics::lu_solve(a, order, *lda, b, save.data());
  }
}
