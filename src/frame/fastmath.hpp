// exp and log that give the same bits on every processor and vectorise.
//
// The C library's exp and log may pick a different code path by processor (with or
// without fused multiply-add) and are evaluated one argument at a time. These are built
// from IEEE basic operations alone (+, -, *, /, comparisons and integer operations on the
// bit patterns), evaluated in a fixed order and compiled without contraction into fused
// multiply-adds, so a result depends on the argument only. The array forms run the same
// arithmetic as the scalar forms, several elements at a time where the processor allows:
// element for element they return the same bits.
//
// Accuracy: within 1 ulp of the correctly rounded result for every argument (in practice
// nearly always the correctly rounded one).
//
// Extremes, as the C library's:
//   exp: exp(+-0) = 1; an argument above ln(DBL_MAX) (709.78...) gives +inf, +inf included;
//        below about -708.4 the result is subnormal, and below about -745.13 it is +0
//        (-inf included); NaN gives NaN.
//   log: log(+-0) = -inf; a negative argument (-inf included) gives NaN; log(+inf) = +inf;
//        subnormal arguments are exact in the reduction; NaN gives NaN.
#pragma once

#include <cstddef>

namespace corvane::fastmath {

[[nodiscard]] double exp(double x);
[[nodiscard]] double log(double x);

// y[i] = exp(x[i]) and y[i] = log(x[i]) for i < n; x and y must not overlap.
void exp(const double* x, double* y, std::size_t n);
void log(const double* x, double* y, std::size_t n);

// v[i] = exp(v[i]) and v[i] = log(v[i]) for i < n, in place.
void exp(double* v, std::size_t n);
void log(double* v, std::size_t n);

}  // namespace corvane::fastmath
