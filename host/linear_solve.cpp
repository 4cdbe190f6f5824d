// HOST_LINEAR_SOLVE: dense LU solve with partial pivoting.
//
// Partial-pivoting LU in place over the caller's array (lu_kernel.inc): an unblocked kernel
// of the host's own below 176 unknowns, Eigen's blocked LU above. At the sizes the library
// uses (34 to 102 unknowns) it is several times faster than reference LAPACK dgesv over
// reference BLAS (bench/bench_linear_solve.cpp). On x86-64 a second build of the same kernel with AVX2 and FMA is taken when the processor has both.
#include <corvane/host.h>

#include <algorithm>
#include <array>
#include <cmath>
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
  if (work != nullptr) {
    corvane::host_numerics::lu_solve(a, order, *lda, b, work);
  } else {
    std::vector<double> save(static_cast<std::size_t>(order));
    corvane::host_numerics::lu_solve(a, order, *lda, b, save.data());
  }
}
