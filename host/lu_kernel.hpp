// The factor-and-solve kernel of the host's dense LU (partial pivoting; Eigen's blocked LU
// from 176 unknowns), built
// twice from lu_kernel.inc: once for the baseline instruction set and, on x86-64, once with
// AVX2 and FMA; lu_solve picks the second at run time when the processor has both.
#ifndef CORVANE_HOST_LU_KERNEL_HPP
#define CORVANE_HOST_LU_KERNEL_HPP

#include <cstdint>

namespace corvane::host_numerics::lu_kernel {

// Factorises the n x n column-major A (leading dimension lda >= n) in place, P A = L U with
// row pivoting, and overwrites b by the solution of A y = b. Returns false, with b as it
// was given, when a pivot is zero or not finite; the solution is not checked.
bool factor_solve_generic(double* a, std::int64_t n, std::int64_t lda, double* b);
// Factorises A in place alone; rows (n entries) receives the row transpositions: row k was
// exchanged with row rows[k] at step k. Returns false when a pivot is zero or not finite.
bool factor_generic(double* a, std::int64_t n, std::int64_t lda, int* rows);
// Overwrites b by the solution of A y = b from the factors and row transpositions of
// factor_*.
void substitute_generic(const double* a, std::int64_t n, std::int64_t lda, const int* rows,
                        double* b);
#if defined(CORVANE_HOST_LU_AVX2)
bool factor_solve_avx2(double* a, std::int64_t n, std::int64_t lda, double* b);
bool factor_avx2(double* a, std::int64_t n, std::int64_t lda, int* rows);
void substitute_avx2(const double* a, std::int64_t n, std::int64_t lda, const int* rows, double* b);
#endif

}  // namespace corvane::host_numerics::lu_kernel

#endif
