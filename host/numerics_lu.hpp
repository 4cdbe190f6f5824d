// Dense LU solve shared by the host's linear and nonlinear solvers.
#ifndef CORVANE_HOST_NUMERICS_LU_HPP
#define CORVANE_HOST_NUMERICS_LU_HPP

#include <cstdint>

namespace corvane::host_numerics {

// Solves A y = b by LU factorisation with partial (row) pivoting. A is n x n, column-major
// with leading dimension lda >= n, and is overwritten by its factors; b (n reals) is
// overwritten by y. save (n reals) receives a copy of b on entry. Returns false, with b as
// it was given, when a pivot is exactly zero (A singular) or when the factors or the
// solution are not all finite.
bool lu_solve(double* a, std::int64_t n, std::int64_t lda, double* b, double* save);

// The same factorisation kept for several solves. lu_factor overwrites A by its factors and
// rows (n reals) by the row transpositions, as whole numbers held in reals so that they can
// live in a caller's work area: row k was exchanged with row rows[k] at step k. Returns
// false when a pivot is exactly zero or not finite. lu_substitute overwrites b by the
// solution of A y = b from those factors (nothing checked).
bool lu_factor(double* a, std::int64_t n, std::int64_t lda, double* rows);
void lu_substitute(const double* lu, std::int64_t n, std::int64_t lda, const double* rows,
                   double* b);

// The factors of the nonlinear solver's last factorisation on this thread, while they are
// known to be in place: from a factorisation to the next state save or restore
// (HOST_NONLINEAR_SAVE), the next solve's start or a failed factorisation. lu (K*K, leading
// dimension K) and rows (K) lie in the caller's work area at position 22; between those
// events nothing of the solver writes them. False when no such factors are held.
struct KeptFactors {
  const double* lu = nullptr;
  const double* rows = nullptr;
  std::int64_t k = 0;
};
bool kept_factors(KeptFactors* out);

}  // namespace corvane::host_numerics

#endif
