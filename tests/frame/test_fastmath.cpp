// The deterministic exp and log: accuracy against long double over dense tables, the
// extremes, and the array forms against the scalar forms bit for bit.
#include "frame/fastmath.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace fm = corvane::fastmath;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// Error of v against the exact value e, in units of the last place of the double nearest e
// (the spacing of the subnormals below the normal range). Accurate to about 2^-10 ulp,
// which is that of expl and logl.
double ulp_error(double v, long double e) {
  int ex = 0;
  std::frexp(static_cast<double>(e), &ex);
  const long double ulp = std::ldexp(1.0L, std::max(ex - 53, -1074));
  return static_cast<double>(std::fabs(static_cast<long double>(v) - e) / ulp);
}

struct Stats {
  double worst = 0.0, worst_at = 0.0;
  long count = 0, rounded = 0;  // arguments, correctly rounded results
  void add(double x, double v, long double e) {
    const double err = ulp_error(v, e);
    ++count;
    if (err <= 0.5) ++rounded;
    if (err > worst) worst = err, worst_at = x;
  }
};

// Arguments of exp: a uniform grid over the whole finite range of results and random points,
// denser near 0, where the reduction does nothing, and in the subnormal range.
std::vector<double> exp_table() {
  std::vector<double> xs;
  const double lo = -745.13, hi = 709.78;
  for (int i = 0; i <= 200000; ++i) xs.push_back(lo + (hi - lo) * i / 200000.0);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> all(lo, hi), small(-1.0, 1.0), sub(-745.13, -708.4);
  for (int i = 0; i < 100000; ++i) {
    xs.push_back(all(rng));
    xs.push_back(small(rng));
    xs.push_back(small(rng) * 1e-6);
    xs.push_back(sub(rng));
  }
  // Halfway points of the reduction, k ln(2)/2, where |r| is largest.
  for (int k = -2150; k <= 2047; k += 2) xs.push_back(k * 0.34657359027997264);
  return xs;
}

// Positive arguments of log: random bit patterns over every exponent (subnormals included)
// and dense points around 1, where the result is smallest against its argument.
std::vector<double> log_table() {
  std::vector<double> xs;
  std::mt19937_64 rng(12);
  std::uniform_int_distribution<std::uint64_t> bits(1, 0x7fefffffffffffffULL);
  for (int i = 0; i < 300000; ++i) xs.push_back(std::bit_cast<double>(bits(rng)));
  std::uniform_int_distribution<std::uint64_t> sub(1, 0x000fffffffffffffULL);
  for (int i = 0; i < 20000; ++i) xs.push_back(std::bit_cast<double>(sub(rng)));
  for (int i = -100000; i <= 100000; ++i) xs.push_back(1.0 + i * 1e-5);
  for (int i = 1; i <= 20000; ++i) {
    xs.push_back(1.0 + i * 0x1p-52);
    xs.push_back(1.0 - i * 0x1p-53);
  }
  // Both sides of the reduction's boundary sqrt(1/2) 2^k.
  for (int k = -1020; k <= 1020; k += 7)
    for (const double d : {-0x1p-50, 0.0, 0x1p-50})
      xs.push_back(std::ldexp(0.70710678118654752 * (1.0 + d), k));
  return xs;
}

TEST(FastMath, ExpWithinOneUlpOverADenseTable) {
  Stats st;
  for (const double x : exp_table()) st.add(x, fm::exp(x), std::exp(static_cast<long double>(x)));
  EXPECT_LE(st.worst, 1.0) << "at x = " << st.worst_at;
  // Nearly always the correctly rounded result (over 99%): a reduction or polynomial off
  // by a few bits keeps within 1 ulp but no longer rounds correctly this often.
  EXPECT_GE(static_cast<double>(st.rounded), 0.985 * static_cast<double>(st.count));
}

TEST(FastMath, LogWithinOneUlpOverADenseTable) {
  Stats st;
  for (const double x : log_table()) st.add(x, fm::log(x), std::log(static_cast<long double>(x)));
  EXPECT_LE(st.worst, 1.0) << "at x = " << st.worst_at;
  EXPECT_GE(static_cast<double>(st.rounded), 0.995 * static_cast<double>(st.count));
}

TEST(FastMath, ExpExtremes) {
  const double ln_max = 709.782712893384;  // just below ln(DBL_MAX)
  struct Case {
    double x, want;
  };
  const Case cases[] = {
      {0.0, 1.0},
      {-0.0, 1.0},
      {kDenormMin, 1.0},
      {-kDenormMin, 1.0},
      {DBL_MIN, 1.0},
      {std::nextafter(ln_max, kInf), kInf},
      {710.0, kInf},
      {1e300, kInf},
      {kInf, kInf},
      {-745.2, 0.0},
      {-1e300, 0.0},
      {-kInf, 0.0},
      // The smallest subnormal, and the largest argument that rounds to 0.
      {-745.13321910194110, kDenormMin},
      {-745.13321910194122, 0.0},
  };
  for (const Case& c : cases) {
    const double v = fm::exp(c.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(c.want))
        << "exp(" << c.x << ") = " << v;
  }
  EXPECT_TRUE(std::isnan(fm::exp(kNaN)));
  EXPECT_TRUE(std::isnan(fm::exp(-kNaN)));
  // The largest finite result, and the subnormal range, within 1 ulp.
  const double big = fm::exp(ln_max);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_LE(ulp_error(big, std::exp(static_cast<long double>(ln_max))), 1.0);
  for (const double x : {-708.5, -720.0, -740.0, -745.0})
    EXPECT_LE(ulp_error(fm::exp(x), std::exp(static_cast<long double>(x))), 1.0) << x;
}

TEST(FastMath, LogExtremes) {
  struct Case {
    double x, want;
  };
  const Case cases[] = {
      {1.0, 0.0},
      {0.0, -kInf},
      {-0.0, -kInf},
      {kInf, kInf},
      {2.0, 0x1.62e42fefa39efp-1},  // ln 2, correctly rounded
  };
  for (const Case& c : cases) {
    const double v = fm::log(c.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(c.want))
        << "log(" << c.x << ") = " << v;
  }
  for (const double x : {-kDenormMin, -1.0, -kInf, kNaN, -kNaN})
    EXPECT_TRUE(std::isnan(fm::log(x))) << x;
  for (const double x : {kDenormMin, 3 * kDenormMin, DBL_MIN, std::nextafter(DBL_MIN, 0.0), DBL_MAX})
    EXPECT_LE(ulp_error(fm::log(x), std::log(static_cast<long double>(x))), 1.0) << x;
}

// The array forms (vectorised where the processor allows) against the scalar forms, over
// lengths that leave every possible tail, with the extremes mixed in.
TEST(FastMath, ArrayFormsEqualTheScalarFormsBitForBit) {
  std::vector<double> xs = {0.0, -0.0, kDenormMin, -kDenormMin, DBL_MIN, DBL_MAX, -DBL_MAX,
                            kInf, -kInf, kNaN, 1.0, -1.0, 709.78, 709.79, -745.1, -745.2,
                            1e-300, 0.5, 2.0, 3.7, -3.7, 100.0};
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> u(-800.0, 800.0);
  for (int i = 0; i < 1000; ++i) xs.push_back(u(rng));
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                              std::size_t{7}, std::size_t{8}, std::size_t{9}, xs.size()}) {
    std::vector<double> y(n), ex(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n)),
        lg = ex;
    fm::exp(xs.data(), y.data(), n);
    fm::exp(ex.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(same(y[i], fm::exp(xs[i]))) << "exp, n = " << n << ", x = " << xs[i];
      ASSERT_TRUE(same(ex[i], y[i])) << "exp in place, n = " << n << ", x = " << xs[i];
    }
    fm::log(xs.data(), y.data(), n);
    fm::log(lg.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(same(y[i], fm::log(xs[i]))) << "log, n = " << n << ", x = " << xs[i];
      ASSERT_TRUE(same(lg[i], y[i])) << "log in place, n = " << n << ", x = " << xs[i];
    }
  }
}

// The bits themselves, recorded: a build that contracts into fused multiply-adds, reorders
// an operation or takes another code path per processor changes some of them. Arguments
// from a fixed integer sequence (no library distribution), results folded into one hash.
TEST(FastMath, ResultsAreTheRecordedBits) {
  std::uint64_t state = 0x243f6a8885a308d3ULL;
  const auto next = [&state] {  // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  constexpr std::size_t kCount = 100000;
  std::vector<double> ex(kCount), lg(kCount), y(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    ex[i] = -750.0 + 1500.0 * (static_cast<double>(next() >> 11) * 0x1p-53);
    lg[i] = std::bit_cast<double>(next() & 0x7fefffffffffffffULL);  // positive, finite
  }
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto fold = [&h](double v) { h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x100000001b3ULL; };
  fm::exp(ex.data(), y.data(), kCount);
  for (const double v : y) fold(v);
  fm::log(lg.data(), y.data(), kCount);
  for (const double v : y) fold(v);
  EXPECT_EQ(h, 0x6b095d0cd6e464d2ULL) << std::hex << h;
}

}  // namespace
