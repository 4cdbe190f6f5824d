// Deterministic exp and log (see fastmath.hpp). This file is compiled with
// -ffp-contract=off: a fused multiply-add would round once where the code rounds twice, and
// only on processors that have one.
#include "frame/fastmath.hpp"

#include <bit>
#include <cstdint>
#include <limits>

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace corvane::fastmath {
namespace {

using u64 = std::uint64_t;

// Round to an integer: adding and subtracting 1.5 2^52 leaves the nearest integer (ties to
// even) of any |v| < 2^51, and the low bits of the sum hold it in two's complement.
constexpr double kShift = 0x1.8p52;
constexpr u64 kShiftBits = 0x4338000000000000ULL;

// ln 2 = kLn2Hi + kLn2Lo (to 2^-75): kLn2Hi has 21 significant bits, so that k kLn2Hi is
// exact for every |k| < 2^32.
constexpr double kLn2Hi = 0x1.62e42p-1;
constexpr double kLn2Lo = 0x1.fdf473de6af28p-22;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// exp arguments are clamped to [kExpLo, kExpHi]: exp(kExpHi) overflows and exp(kExpLo)
// rounds to +0, so the clamp changes no result, and keeps the scale exponents in range.
constexpr double kExpHi = 710.0;
constexpr double kExpLo = -746.0;

// exp(r) - 1 - r = r^2 (1/2 + r q(r)) for |r| <= ln(2)/2 (and a little more): q of degree 9,
// a near-minimax (Chebyshev) fit, within 2^-59 relative to exp(r) over the interval.
constexpr double kE0 = 0x1.5555555555556p-3;
constexpr double kE1 = 0x1.5555555555555p-5;
constexpr double kE2 = 0x1.11111111109b4p-7;
constexpr double kE3 = 0x1.6c16c16c167e2p-10;
constexpr double kE4 = 0x1.a01a01a7c31dep-13;
constexpr double kE5 = 0x1.a01a01a47a735p-16;
constexpr double kE6 = 0x1.71de0db2440abp-19;
constexpr double kE7 = 0x1.27e4e1f6bc1c7p-22;
constexpr double kE8 = 0x1.af38a078bb3bdp-26;
constexpr double kE9 = 0x1.1f66da3b6c0d6p-29;

// A double with the bit pattern of 2^e, for -1022 <= e <= 1023 given as a double.
inline double pow2(double e) {
  const u64 k = std::bit_cast<u64>(e + kShift) - kShiftBits;  // e, two's complement
  return std::bit_cast<double>((k + 1023) << 52);
}

inline double exp_one(double x) {
  // NaN passes both comparisons unchanged and stays NaN throughout.
  double xc = x > kExpHi ? kExpHi : x;
  xc = xc < kExpLo ? kExpLo : xc;
  // x = k ln 2 + r + c, |r| <= ln(2)/2 (a little more from the rounding of x/ln 2), with
  // hi = x - k kLn2Hi exact (Sterbenz), r + c = hi - k kLn2Lo exactly.
  const double kd = (xc * kInvLn2 + kShift) - kShift;
  const double hi = xc - kd * kLn2Hi;
  const double lo = kd * kLn2Lo;
  const double r = hi - lo;
  const double c = (hi - r) - lo;
  // q(r) by Estrin's scheme, in this fixed order (a short chain for the scalar form).
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double r8 = r4 * r4;
  const double a01 = kE0 + kE1 * r, a23 = kE2 + kE3 * r, a45 = kE4 + kE5 * r;
  const double a67 = kE6 + kE7 * r, a89 = kE8 + kE9 * r;
  const double a03 = a01 + r2 * a23, a47 = a45 + r2 * a67;
  const double qr = (a03 + r4 * a47) + r8 * a89;
  const double q = r2 * (0.5 + r * qr);
  // exp(r + c) = 1 + r + q + c (1 + r) to 2^-100; 1 + r is split exactly into s + e so that
  // only the final addition rounds at the result's scale.
  const double s = 1.0 + r;
  const double e = (1.0 - s) + r;
  const double y = s + (e + (q + (c + c * r)));
  // y 2^k in two exact steps (one rounding at most, where the result is subnormal), so that
  // k = 1024 and k < -1022 need no case of their own.
  const double k1 = (kd * 0.5 + kShift) - kShift;
  const double k2 = kd - k1;
  return (y * pow2(k1)) * pow2(k2);
}

// 2 atanh(s) = 2 s + s z P(z), z = s^2: P of degree 7, a near-minimax (Chebyshev) fit,
// within 2^-60 relative to 2 atanh(s) for |s| <= 3 - 2 sqrt(2).
constexpr double kL0 = 0x1.5555555555555p-1;
constexpr double kL1 = 0x1.9999999999a38p-2;
constexpr double kL2 = 0x1.2492492476cc1p-2;
constexpr double kL3 = 0x1.c71c72015a40dp-3;
constexpr double kL4 = 0x1.745cf90411bd2p-3;
constexpr double kL5 = 0x1.3b1c3574ee011p-3;
constexpr double kL6 = 0x1.0fbe9314e6153p-3;
constexpr double kL7 = 0x1.0c03b922c9755p-3;

constexpr u64 kSqrtHalfBits = 0x3fe6a09e667f3bcdULL;  // sqrt(1/2)
constexpr u64 kMantissa = 0x000fffffffffffffULL;
constexpr u64 kHighBits = 0xfffffffff8000000ULL;  // sign, exponent and the top 25 stored bits
constexpr double kSmallest = 0x1p-1022;  // the smallest normal double

inline double log_one(double x) {
  // Subnormal arguments are brought into the normal range first (exact).
  // Every operation is done for every argument and only values are selected, so that the
  // loops over arrays need no branch (and no operation overflows that the C library's
  // would not).
  const bool sub = x < kSmallest;
  const double xs = x * (sub ? 0x1p54 : 1.0);
  const double ks = sub ? -54.0 : 0.0;
  // x = 2^k m, sqrt(1/2) <= m < sqrt(2): k from the exponent of x / sqrt(1/2), taken with a
  // logical shift of the bits offset by 2^63 (k + 2048 for every positive x).
  const u64 u = std::bit_cast<u64>(xs) - kSqrtHalfBits;
  const u64 kb = ((u + (u64{1} << 63)) >> 52) - 2048;
  const double kd = (std::bit_cast<double>(kShiftBits + kb) - kShift) + ks;
  const double m = std::bit_cast<double>((u & kMantissa) + kSqrtHalfBits);
  // log(1 + f) = f - hf + s (hf + R), hf = f^2/2, s = f/(2 + f): f exact (Sterbenz), the
  // other terms small against f.
  const double f = m - 1.0;
  const double sf = f / (2.0 + f);
  const double z = sf * sf;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double b01 = kL0 + kL1 * z, b23 = kL2 + kL3 * z, b45 = kL4 + kL5 * z, b67 = kL6 + kL7 * z;
  const double rz = z * ((b01 + z2 * b23) + z4 * (b45 + z2 * b67));
  // f^2/2 exactly as hh + hl: f split into fh (26 significant bits, so fh^2 is exact) and
  // fl = f - fh; hl = fl (f + fh)/2 is small enough that its rounding does not matter.
  const double fh = std::bit_cast<double>(std::bit_cast<u64>(f) & kHighBits);
  const double fl = f - fh;
  const double hh = 0.5 * (fh * fh);
  const double hl = 0.5 * (fl * (f + fh));
  const double ts = sf * ((hh + hl) + rz);
  // k kLn2Hi (exact) + (f - hh) as exact sums, then the small terms, so that the only
  // rounding at the result's scale is the last.
  const double a = f - hh;  // a - ae = f - hh exactly (fast two-sum, |hh| < |f|)
  const double ae = (a - f) + hh;
  const double kh = kd * kLn2Hi;
  const double b = kh + a;  // b + be = kh + a
  const double bv = b - kh;
  const double be = (kh - (b - bv)) + (a - bv);
  const double y = b + (((ts - hl) + kd * kLn2Lo) + (be - ae));
  // 0 and -0 give -inf, negative arguments NaN, +inf and NaN themselves.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double zero_or_self = x == 0.0 ? -kInf : x;
  const double special = x < 0.0 ? kNaN : zero_or_self;
  const bool finite_positive = (x > 0.0) & (x < kInf);
  return finite_positive ? y : special;
}

// The array loops are compiled once per vector width and the widest the processor runs is
// picked when the library is loaded. Every width does the same operations on each element
// (contraction is off for the whole file), so the bits do not depend on the one picked.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define CORVANE_WIDTHS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define CORVANE_WIDTHS
#endif

}  // namespace

double exp(double x) { return exp_one(x); }
double log(double x) { return log_one(x); }

CORVANE_WIDTHS void exp(const double* __restrict x, double* __restrict y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = exp_one(x[i]);
}
CORVANE_WIDTHS void log(const double* __restrict x, double* __restrict y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = log_one(x[i]);
}
CORVANE_WIDTHS void exp(double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) v[i] = exp_one(v[i]);
}
CORVANE_WIDTHS void log(double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) v[i] = log_one(v[i]);
}

}  // namespace corvane::fastmath
