// The reference host's numerics services: root finder, dense linear solver, Newton-Broyden
// solver and its state save/restore, each driven through its C entry point and protocol.
#include <corvane/host.h>
#include <corvane/reference_host.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "lu_kernel.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv,
                       double* b, const int* ldb, int* info);

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// ---- Root finder ---------------------------------------------------------------------------

using Fn = std::function<double(double)>;

struct RootRun {
  int64_t flag = 1;
  double x = 0;
  int evals = 0;               // function values handed to the finder, the start included
  std::vector<double> points;  // the points it asked for, in order
};

// CTRL = {end 1, end 2, tol x, tol f, direction, target}.
RootRun find_root(const Fn& f, std::array<double, 6> ctrl, double start) {
  RootRun r;
  double x = start;
  double fx = f(x);
  r.evals = 1;
  int64_t iflag = 1;
  for (int guard = 0; guard < 5000; ++guard) {
    HOST_ROOT_FIND(&iflag, &x, &fx, ctrl.data());
    if (iflag <= 0) {
      break;
    }
    r.points.push_back(x);
    fx = f(x);
    ++r.evals;
  }
  r.flag = iflag;
  r.x = x;
  return r;
}

struct RootCase {
  const char* name;
  Fn f;
  double lo, hi, start, dir, target;
  double root;
  double tol_x = 1e-6, tol_f = 1e-4;
};

// Roots found, to both tolerances, with few evaluations; the roots are given to 16 digits.
TEST(RootFind, FindsRootsToBothTolerances) {
  const double pi = std::numbers::pi;
  const std::vector<RootCase> cases = {
      {"cubic", [](double x) { return x * x * x - 2 * x - 5; }, 2, 3, 2, 1, 0, 2.0945514815423265},
      {"cubic, ends given reversed", [](double x) { return x * x * x - 2 * x - 5; }, 3, 2, 2.5, -1,
       0, 2.0945514815423265},
      {"cos x = x", [](double x) { return std::cos(x) - x; }, 0, 1, 0, 1, 0, 0.7390851332151607},
      {"exp x = 10 (target word)", [](double x) { return std::exp(x); }, 0, 5, 5, -1, 10,
       2.302585092994046},
      {"root at the upper end", [](double x) { return x - 2; }, 1, 2, 1, 1, 0, 2.0},
      {"root at the far lower end", [](double x) { return x - 1; }, 1, 2, 2, 1, 0, 1.0},
      {"root at the start", [](double x) { return x - 1.5; }, 1, 2, 1.5, 1, 0, 1.5},
      // |f| < 1e-4 over a 0.2 wide band: the x tolerance still pins the root.
      {"flat", [](double x) { return 1e-3 * (x - 0.3); }, 0, 1, 0, 1, 0, 0.3},
      // |f| > 1e-4 within 1e-6 of the root: refined beyond the x tolerance.
      {"steep", [](double x) { return 1e6 * (x - 0.3); }, 0, 1, 0, 1, 0, 0.3},
      {"sin x = 0.5 from outside", [](double x) { return std::sin(x); }, 0, 1.5, -4, 1, 0.5,
       pi / 6},
      {"tight tolerances", [](double x) { return std::cos(x) - x; }, 0, 1, 1, 1, 0,
       0.7390851332151607, 1e-14, 1e-15},
      {"loose tolerances", [](double x) { return std::cos(x) - x; }, 0, 1, 1, 1, 0,
       0.7390851332151607, 1e-2, 1e-1},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RootRun r = find_root(c.f, {c.lo, c.hi, c.tol_x, c.tol_f, c.dir, c.target}, c.start);
    ASSERT_EQ(r.flag, 0);
    EXPECT_NEAR(r.x, c.root, 2 * c.tol_x + 4 * kEps * std::fabs(c.root));
    EXPECT_LE(std::fabs(c.f(r.x) - c.target), c.tol_f);
    EXPECT_LE(r.evals, 90);
    for (double p : r.points) {
      EXPECT_GE(p, std::min(c.lo, c.hi));
      EXPECT_LE(p, std::max(c.lo, c.hi));
    }
  }
}

TEST(RootFind, RootAtTheStartNeedsNoEvaluation) {
  const RootRun r = find_root([](double x) { return x - 1; }, {1, 2, 1e-6, 1e-4, 1, 0}, 1);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.x, 1.0);
  EXPECT_EQ(r.evals, 1);
}

TEST(RootFind, TighterTolerancesCostMoreEvaluations) {
  const Fn f = [](double x) { return std::cos(x) - x; };
  const RootRun loose = find_root(f, {0, 1, 1e-2, 1e-1, 1, 0}, 0);
  const RootRun usual = find_root(f, {0, 1, 1e-6, 1e-4, 1, 0}, 0);
  const RootRun tight = find_root(f, {0, 1, 1e-13, 1e-15, 1, 0}, 0);
  EXPECT_LT(loose.evals, usual.evals);
  EXPECT_LT(usual.evals, tight.evals);
  EXPECT_GT(std::fabs(loose.x - 0.7390851332151607), 1e-9);
  EXPECT_NEAR(tight.x, 0.7390851332151607, 1e-13);
}

// sin x on [0.5, 9.5] has roots pi, 2 pi and 3 pi: the direction word chooses the side of the
// start that is swept first; a start at an end sweeps the whole interval from there.
TEST(RootFind, DirectionWordChoosesTheRootOnItsSide) {
  const double pi = std::numbers::pi;
  const Fn f = [](double x) { return std::sin(x); };
  struct Case {
    double start, dir, root;
  };
  for (const Case& c : {Case{5.0, 1, 2 * pi}, Case{5.0, -1, pi}, Case{0.5, -1, pi},
                        Case{0.5, 1, pi}, Case{9.5, 1, 3 * pi}, Case{9.5, -1, 3 * pi}}) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " direction " << c.dir);
    const RootRun r = find_root(f, {0.5, 9.5, 1e-9, 1e-9, c.dir, 0}, c.start);
    ASSERT_EQ(r.flag, 0);
    EXPECT_NEAR(r.x, c.root, 1e-8);
    if (c.start == 5.0) {
      EXPECT_EQ(r.points.front() > c.start, c.dir > 0);
    }
  }
}

TEST(RootFind, NoRootAndJumpsAreReportedAfterBoundedWork) {
  struct Case {
    const char* name;
    Fn f;
    int64_t flag;
  };
  const std::vector<Case> cases = {
      {"no sign change", [](double x) { return x * x + 1; }, -1},
      {"even pole", [](double x) { return 1 / ((x - 0.3) * (x - 0.3)); }, -1},
      {"odd pole", [](double x) { return 1 / (x - 0.3); }, -2},
      {"step", [](double x) { return x < 0.3 ? -1.0 : 1.0; }, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RootRun r = find_root(c.f, {-1, 1, 1e-6, 1e-4, 1, 0}, 0);
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_LE(r.evals, 140);
  }
}

TEST(RootFind, ProtocolErrorsAndIgnoredChanges) {
  // A continuation call with no search in progress.
  int64_t iflag = 3;
  double x = 0.5;
  double fx = 0;
  std::array<double, 6> ctrl = {0, 1, 1e-6, 1e-4, 1, 0};
  HOST_ROOT_FIND(&iflag, &x, &fx, ctrl.data());
  EXPECT_EQ(iflag, -5);
  // An empty interval or a non-finite control word.
  for (const std::array<double, 6>& bad : {std::array<double, 6>{1, 1, 1e-6, 1e-4, 1, 0},
                                           std::array<double, 6>{0, NAN, 1e-6, 1e-4, 1, 0},
                                           std::array<double, 6>{0, 1, 1e-6, 1e-4, 1, INFINITY}}) {
    ctrl = bad;
    iflag = 1;
    HOST_ROOT_FIND(&iflag, &x, &fx, ctrl.data());
    EXPECT_EQ(iflag, -4);
  }
  // The finder keeps the interval, target and pending point itself: a caller that changes
  // CTRL or X between calls does not disturb the search.
  ctrl = {0, 1, 1e-9, 1e-9, 1, 0};
  iflag = 1;
  x = 0;
  fx = std::cos(x) - x;
  int calls = 0;
  while (calls++ < 200) {
    HOST_ROOT_FIND(&iflag, &x, &fx, ctrl.data());
    if (iflag <= 0) {
      break;
    }
    fx = std::cos(x) - x;
    ctrl = {5, 7, 1, 1, -1, 3};
    x = 42;
  }
  EXPECT_EQ(iflag, 0);
  EXPECT_NEAR(x, 0.7390851332151607, 1e-9);
}

// ---- Linear solver -------------------------------------------------------------------------

// Diagonally dominant random matrix, column-major with leading dimension lda; padding rows
// hold a sentinel.
std::vector<double> random_matrix(int64_t n, int64_t lda, unsigned seed, double pad) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(lda * n), pad);
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < n; ++i) {
      a[i + j * lda] = u(rng) + (i == j ? 0.5 * static_cast<double>(n) : 0.0);
    }
  }
  return a;
}

TEST(LinearSolve, SolvesWithLeadingDimensionAndLeavesPaddingAlone) {
  const double pad = 12345.0;
  for (int64_t n : {1, 2, 51, 102}) {
    for (int64_t lda : {n, n + 3}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " lda " << lda);
      std::vector<double> a = random_matrix(n, lda, static_cast<unsigned>(n + lda), pad);
      const std::vector<double> a0 = a;
      std::vector<double> y(n);
      for (int64_t i = 0; i < n; ++i) {
        y[i] = std::sin(static_cast<double>(i + 1));
      }
      std::vector<double> b(n, 0.0);
      for (int64_t j = 0; j < n; ++j) {
        for (int64_t i = 0; i < n; ++i) {
          b[i] += a0[i + j * lda] * y[j];
        }
      }
      std::vector<double> work(n, 0.0);
      HOST_LINEAR_SOLVE(a.data(), &n, &lda, b.data(), work.data());
      for (int64_t i = 0; i < n; ++i) {
        EXPECT_NEAR(b[i], y[i], 1e-13);
      }
      for (int64_t j = 0; j < n; ++j) {
        for (int64_t i = n; i < lda; ++i) {
          EXPECT_EQ(a[i + j * lda], pad);
        }
      }
    }
  }
}

TEST(LinearSolve, PivotsOnAZeroLeadingEntry) {
  // [[0 1 0], [1 0 0], [0 2 4]] y = (2, 3, 8)^T, column-major: y = (3, 2, 1).
  int64_t n = 3;
  std::vector<double> a = {0, 1, 0, 1, 0, 2, 0, 0, 4};
  std::vector<double> b = {2, 3, 8};
  std::vector<double> work(3);
  HOST_LINEAR_SOLVE(a.data(), &n, &n, b.data(), work.data());
  EXPECT_EQ(b, (std::vector<double>{3, 2, 1}));
}

TEST(LinearSolve, SingularOrInvalidInputLeavesTheRightHandSide) {
  struct Case {
    const char* name;
    int64_t n, lda;
    std::vector<double> a;
  };
  const std::vector<Case> cases = {
      {"rank one", 2, 2, {1, 2, 2, 4}},
      {"zero matrix", 2, 2, {0, 0, 0, 0}},
      {"zero column", 3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}},
      {"NaN entry", 2, 2, {1, NAN, 0, 1}},
      {"infinite entry", 2, 2, {INFINITY, 0, 0, 1}},
      {"lda below n", 2, 1, {1, 0, 0, 1}},
      {"n = 0", 0, 1, {1}},
      {"negative n", -2, 2, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.a;
    std::vector<double> b = {1.5, -2.5, 3.5};
    const std::vector<double> b0 = b;
    std::vector<double> work(3);
    HOST_LINEAR_SOLVE(a.data(), &c.n, &c.lda, b.data(), work.data());
    EXPECT_EQ(b, b0);
  }
  // No work area: still safe.
  int64_t n = 2;
  std::vector<double> a = {1, 2, 2, 4};
  std::vector<double> b = {1, 1};
  HOST_LINEAR_SOLVE(a.data(), &n, &n, b.data(), nullptr);
  EXPECT_EQ(b, (std::vector<double>{1, 1}));
}

// Both builds of the LU kernel (the one the processor cannot run skipped), called directly.
struct LuKernel {
  const char* name;
  bool (*factor)(double*, int64_t, int64_t, int*);
  void (*substitute)(const double*, int64_t, int64_t, const int*, double*);
  bool (*factor_solve)(double*, int64_t, int64_t, double*);
};

std::vector<LuKernel> lu_kernels() {
  namespace k = corvane::host_numerics::lu_kernel;
  std::vector<LuKernel> kernels = {
      {"generic", k::factor_generic, k::substitute_generic, k::factor_solve_generic}};
#if defined(CORVANE_HOST_LU_AVX2)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    kernels.push_back({"avx2", k::factor_avx2, k::substitute_avx2, k::factor_solve_avx2});
  }
#endif
  return kernels;
}

// Normwise backward error of y for A y = b: ||A y - b|| / (||A|| ||y|| + ||b||), max norms,
// the residual summed in long double.
double backward_error(const std::vector<double>& a, int64_t n, int64_t lda,
                      const std::vector<double>& y, const std::vector<double>& b) {
  double a_norm = 0, y_norm = 0, b_norm = 0, r_norm = 0;
  for (int64_t i = 0; i < n; ++i) {
    long double r = -static_cast<long double>(b[i]);
    double row = 0;
    for (int64_t j = 0; j < n; ++j) {
      r += static_cast<long double>(a[i + j * lda]) * y[j];
      row += std::fabs(a[i + j * lda]);
    }
    a_norm = std::max(a_norm, row);
    r_norm = std::max(r_norm, static_cast<double>(std::fabs(r)));
    y_norm = std::max(y_norm, std::fabs(y[i]));
    b_norm = std::max(b_norm, std::fabs(b[i]));
  }
  return r_norm / (a_norm * y_norm + b_norm);
}

// Matrices of the kinds the kernel must handle: uniform random entries (pivoting matters),
// positive entries with a unit diagonal (the segment solvers' shape), the same scaled into
// the subnormal range (pivots whose reciprocal overflows), and ill-conditioned ones
// (Hilbert matrices, condition ~1e13 at order 10 and beyond 1e16 from 13 on).
std::vector<double> lu_case(const std::string& kind, int64_t n, int64_t lda, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(lda * n), 7777.0);
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < n; ++i) {
      double& v = a[i + j * lda];
      if (kind == "random") {
        v = u(rng);
      } else if (kind == "segment" || kind == "subnormal") {
        v = (u(rng) + 1.0) / static_cast<double>(2 * n) + (i == j ? 1.0 : 0.0);
        if (kind == "subnormal") v *= 1e-310;
      } else {
        v = 1.0 / static_cast<double>(i + j + 1);
      }
    }
  }
  return a;
}

TEST(LuKernel, AgreesWithLapackToRoundingAndLeavesPaddingAlone) {
  struct Case {
    std::string kind;
    int64_t n, lda;
  };
  std::vector<Case> cases;
  for (int64_t n : {1, 2, 3, 4, 5, 7, 8, 9, 20, 33, 34, 35, 51, 79, 80, 102, 162}) {
    cases.push_back({"random", n, n});
    cases.push_back({"segment", n, n + 3});
  }
  for (int64_t n : {6, 10, 13, 20, 34}) cases.push_back({"Hilbert", n, n + 1});
  for (int64_t n : {3, 9, 34}) cases.push_back({"subnormal", n, n});
  for (const LuKernel& kernel : lu_kernels()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kernel.name << " " << c.kind << " n " << c.n << " lda "
                                      << c.lda);
      const int64_t n = c.n, lda = c.lda;
      const std::vector<double> a0 = lu_case(c.kind, n, lda, static_cast<unsigned>(n));
      std::vector<double> b0(n);
      for (int64_t i = 0; i < n; ++i) {
        b0[i] = std::cos(static_cast<double>(3 * i + 1)) * (c.kind == "subnormal" ? 1e-310 : 1.0);
      }

      std::vector<double> a = a0;
      std::vector<int> rows(n, -1);
      ASSERT_TRUE(kernel.factor(a.data(), n, lda, rows.data()));
      std::vector<double> y = b0;
      kernel.substitute(a.data(), n, lda, rows.data(), y.data());
      // Subnormal entries carry fewer digits: their residual is only checked against LAPACK.
      if (c.kind != "subnormal") {
        EXPECT_LT(backward_error(a0, n, lda, y, b0), 4 * kEps);
      }
      for (int64_t j = 0; j < n; ++j) {
        for (int64_t i = n; i < lda; ++i) EXPECT_EQ(a[i + j * lda], 7777.0);
      }
      // The fused form gives the same numbers as factor-then-substitute.
      std::vector<double> a_fused = a0;
      std::vector<double> y_fused = b0;
      ASSERT_TRUE(kernel.factor_solve(a_fused.data(), n, lda, y_fused.data()));
      EXPECT_EQ(y_fused, y);
      EXPECT_EQ(a_fused, a);

      // Reference LAPACK: the same pivots (the first entry of largest magnitude), factors
      // and solution equal to rounding (the Hilbert matrices' solutions only as far as
      // their condition allows).
      std::vector<double> a_ref = a0;
      std::vector<double> y_ref = b0;
      std::vector<int> ipiv(n);
      const int n_int = static_cast<int>(n), lda_int = static_cast<int>(lda), nrhs = 1;
      int info = -1;
      dgesv_(&n_int, &nrhs, a_ref.data(), &lda_int, ipiv.data(), y_ref.data(), &n_int, &info);
      ASSERT_EQ(info, 0);
      if (c.kind != "Hilbert") {
        for (int64_t k = 0; k < n; ++k) EXPECT_EQ(rows[k] + 1, ipiv[k]) << "step " << k;
        double factor_gap = 0, solution_gap = 0, y_norm = 0;
        for (int64_t j = 0; j < n; ++j) {
          for (int64_t i = 0; i < n; ++i) {
            factor_gap = std::max(factor_gap, std::fabs(a[i + j * lda] - a_ref[i + j * lda]));
          }
          solution_gap = std::max(solution_gap, std::fabs(y[j] - y_ref[j]));
          y_norm = std::max(y_norm, std::fabs(y_ref[j]));
        }
        if (c.kind == "subnormal") {
          EXPECT_LT(solution_gap, 1e-9 * y_norm);
        } else {
          EXPECT_LT(factor_gap, 1e-12);
          EXPECT_LT(solution_gap, 1e-12 * y_norm);
        }
      } else {
        EXPECT_LT(backward_error(a0, n, lda, y_ref, b0), 4 * kEps);
      }
    }
  }
}

TEST(LuKernel, PivotsOnTheFirstLargestMagnitudeAndRefusesBadPivots) {
  struct Case {
    const char* name;
    int64_t n;
    std::vector<double> a;  // column-major
    bool ok;
    int first_row;  // the row exchanged with row 0 at step 0
  };
  // Orders past a vector's width so that the search runs over whole vectors and a tail.
  auto column = [](std::vector<double> first, int64_t n) {
    std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
    for (int64_t i = 0; i < n; ++i) {
      a[i] = first[i];
      for (int64_t j = 1; j < n; ++j) a[i + j * n] = (i == j ? 2.0 : 0.0);
    }
    return a;
  };
  const std::vector<Case> cases = {
      {"tie, the first kept", 6, column({1, -3, 0.5, 3, -3, 2}, 6), true, 1},
      {"largest in the tail", 6, column({1, 2, 3, -0.5, 2, -4}, 6), true, 5},
      {"largest first", 5, column({-9, 2, 3, 9, 1}, 5), true, 0},
      {"zero column", 6, column({0, 0, 0, 0, 0, 0}, 6), false, -1},
      {"NaN below the diagonal", 6, column({1, 2, NAN, 1, 1, 1}, 6), false, -1},
      {"NaN on the diagonal", 5, column({NAN, 2, 3, 1, 1}, 5), false, -1},
      {"infinite entry", 6, column({1, 2, 3, INFINITY, 1, 1}, 6), false, -1},
      // The second column twice the first: an exactly zero pivot at the second step (with
      // multipliers 1/4 and 1/2 the elimination cancels exactly, fused or not).
      {"singular at the second step", 3, {1, 2, 4, 2, 4, 8, 0, 1, 1}, false, -1},
  };
  for (const LuKernel& kernel : lu_kernels()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kernel.name << ": " << c.name);
      std::vector<double> a = c.a;
      std::vector<int> rows(c.n, -1);
      const bool ok = kernel.factor(a.data(), c.n, c.n, rows.data());
      EXPECT_EQ(ok, c.ok);
      if (c.ok) {
        EXPECT_EQ(rows[0], c.first_row);
      }
      a = c.a;
      std::vector<double> b(c.n, 1.25);
      const std::vector<double> b0 = b;
      EXPECT_EQ(kernel.factor_solve(a.data(), c.n, c.n, b.data()), c.ok);
      if (!c.ok) {
        EXPECT_EQ(b, b0);
      }
    }
  }
}

// ---- Nonlinear solver ----------------------------------------------------------------------

// Residuals, and the Jacobian (column-major, k x k) when jac is not null.
using System = std::function<void(const std::vector<double>& x, std::vector<double>& f,
                                  std::vector<double>* jac)>;

// Every position of the solver's argument list, with the control values the segment
// solver passes; each scalar area is its own word.
struct Nls {
  explicit Nls(int64_t unknowns)
      : k(unknowns),
        nnz(unknowns * unknowns),
        x(k),
        upper(k, 100.0),
        lower(k, -100.0),
        scale(k, 1.0),
        f(k),
        jac(k * k),
        work10(HOST_NLS_WORK_REALS(k)),
        work(7, std::vector<double>(HOST_NLS_WORK_REALS(k))) {}

  void call() {
    HOST_NONLINEAR_SOLVE(
        &k, &nnz, &sc[0], &sc[1], &sc[2], x.data(), upper.data(), lower.data(), scale.data(),
        work10.data(), f.data(), &sc[3], &sc[4], jac.data(), &sc[5], &sc[6], &sc[7], &sc[8], &sc[9],
        &sc[10], &sc[11], work[0].data(), work[1].data(), work[2].data(), work[3].data(),
        work[4].data(), work[5].data(), work[6].data(), &tol, &one, &one, &one, &sc[12], &sc[13],
        HOST_GLOBAL_REAL, &c36, &maxit, &c[0], &c[1], &sc[14], &c[2], &c[3], &c[4], &c[5], &c[6],
        &c[7], &c[8], &c[9], &c[10], &c[11], &c[12], &c[13], &c[14], &c[13], &flag);
  }

  int64_t k, nnz;
  std::vector<double> x, upper, lower, scale, f, jac, work10;
  std::vector<std::vector<double>> work;
  std::array<double, 15> sc{};
  double tol = 1e-12;
  double one = 1.0;
  int64_t c36 = 5763;
  int64_t maxit = 500;
  std::array<int64_t, 15> c = {10, 10, 1, 10, 1, 1, 1, 0, 0, 1, 0, 0, 2, 1000000, 6};
  int64_t flag = 1;
};

struct NlsRun {
  std::vector<int64_t> flags;               // returned by each call
  std::vector<std::vector<double>> points;  // x after each call
  std::vector<double> jacobian_norms;       // residual RMS at each point a Jacobian was given
};

double rms(const std::vector<double>& v) {
  double s = 0;
  for (double e : v) {
    s += e * e;
  }
  return std::sqrt(s / static_cast<double>(v.size()));
}

// Drives the solver as the segment solver does: residuals at the current unknowns on every
// call, the Jacobian there as well when the flag returned last was 6 or more (want_jacobian
// for the first call continues a solve in progress). At most max_calls calls; s.flag tells
// where it stopped.
NlsRun drive(Nls& s, const System& sys, int max_calls = 2000, bool want_jacobian = false) {
  NlsRun run;
  for (int i = 0; i < max_calls; ++i) {
    sys(s.x, s.f, want_jacobian ? &s.jac : nullptr);
    if (want_jacobian) {
      run.jacobian_norms.push_back(rms(s.f));
    }
    s.call();
    run.flags.push_back(s.flag);
    run.points.push_back(s.x);
    if (s.flag <= 0) {
      break;
    }
    want_jacobian = s.flag >= 6;
  }
  return run;
}

// x^2 + y^2 = 4, x y = 1: x = (sqrt 6 + sqrt 2)/2, y = (sqrt 6 - sqrt 2)/2.
const System circle_hyperbola = [](const std::vector<double>& x, std::vector<double>& f,
                                   std::vector<double>* jac) {
  f[0] = x[0] * x[0] + x[1] * x[1] - 4;
  f[1] = x[0] * x[1] - 1;
  if (jac != nullptr) {
    *jac = {2 * x[0], x[1], 2 * x[1], x[0]};
  }
};

// Root (1, 2, 3).
const System three = [](const std::vector<double>& x, std::vector<double>& f,
                        std::vector<double>* jac) {
  f[0] = x[0] * x[0] + x[1] + x[2] - 6;
  f[1] = x[0] + x[1] * x[1] + x[2] - 8;
  f[2] = std::exp(x[0] - 1) + x[1] * x[2] - 7;
  if (jac != nullptr) {
    *jac = {2 * x[0], 1, std::exp(x[0] - 1), 1, 2 * x[1], x[2], 1, 1, x[1]};
  }
};

// atan x = 0 from |x0| > 1.39: undamped Newton diverges.
const System arctan = [](const std::vector<double>& x, std::vector<double>& f,
                         std::vector<double>* jac) {
  f[0] = std::atan(x[0]);
  if (jac != nullptr) {
    (*jac)[0] = 1 / (1 + x[0] * x[0]);
  }
};

TEST(NonlinearSolve, SmallSystemsConverge) {
  struct Case {
    const char* name;
    System sys;
    std::vector<double> start, root;
  };
  const double s6 = std::sqrt(6.0);
  const double s2 = std::sqrt(2.0);
  const std::vector<Case> cases = {
      {"circle and hyperbola", circle_hyperbola, {2.0, 0.3}, {(s6 + s2) / 2, (s6 - s2) / 2}},
      {"three unknowns", three, {1.5, 1.5, 2.5}, {1, 2, 3}},
      {"damped: atan from 10", arctan, {10.0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Nls s(static_cast<int64_t>(c.start.size()));
    s.x = c.start;
    const NlsRun run = drive(s, c.sys);
    ASSERT_EQ(s.flag, 0);
    EXPECT_LE(run.flags.size(), 30u);
    for (std::size_t i = 0; i < c.root.size(); ++i) {
      EXPECT_NEAR(s.x[i], c.root[i], 1e-12);
    }
    // The first call asks for the Jacobian at the start point.
    EXPECT_EQ(run.flags.front(), 6);
    EXPECT_EQ(run.points.front(), c.start);
  }
}

TEST(NonlinearSolve, LineSearchShortensTheDivergentNewtonStep) {
  Nls s(1);
  s.x = {10.0};
  const NlsRun run = drive(s, arctan);
  ASSERT_EQ(s.flag, 0);
  // Full Newton from 10 lands at about -138 (projected onto -100): a full trial point,
  // residuals alone; the damping must have cut it.
  EXPECT_EQ(run.flags[1], 4);
  EXPECT_EQ(run.points[1][0], -100.0);
  EXPECT_EQ(run.flags[2], 2);
  EXPECT_LT(std::fabs(run.points[2][0]), 100.0);
}

TEST(NonlinearSolve, StaysInsideTheBounds) {
  // x^2 = 4 on [0, 5]: from 0.1 the Newton step reaches 20; from 7 the start is outside.
  const System sq = [](const std::vector<double>& x, std::vector<double>& f,
                       std::vector<double>* jac) {
    f[0] = x[0] * x[0] - 4;
    if (jac != nullptr) {
      (*jac)[0] = 2 * x[0];
    }
  };
  for (double start : {0.1, 7.0}) {
    SCOPED_TRACE(start);
    Nls s(1);
    s.lower = {0.0};
    s.upper = {5.0};
    s.x = {start};
    const NlsRun run = drive(s, sq);
    ASSERT_EQ(s.flag, 0);
    EXPECT_NEAR(s.x[0], 2.0, 1e-12);
    for (const std::vector<double>& p : run.points) {
      EXPECT_GE(p[0], 0.0);
      EXPECT_LE(p[0], 5.0);
    }
    if (start == 7.0) {
      EXPECT_EQ(run.flags.front(), 3);
      EXPECT_EQ(run.points.front()[0], 5.0);
    }
  }
}

// The segment equations on a sigma grid of 51 points (or the electrolyte form's 102) from
// -0.025 to 0.025: F(m) = -ln(sum_n p(n) exp(x_n) psi(m,n)) - x_m with psi(m,n) =
// exp(-W(sigma_m, sigma_n)/(R T)), W the misfit and hydrogen-bond exchange energy (kcal/mol)
// of the default variant, R = 0.001987094 kcal/(mol K), T = 298.15 K, and a two-peaked
// profile with empty points.
struct SegmentSystem {
  int kPoints;
  std::vector<double> p, psi;

  explicit SegmentSystem(int points = 51) : kPoints(points), p(points), psi(points * points) {
    const double rt = 0.001987094 * 298.15;
    std::vector<double> sigma(kPoints);
    double total = 0;
    for (int m = 0; m < kPoints; ++m) {
      sigma[m] = -0.025 + 0.05 * m / (kPoints - 1);
      const double s = sigma[m];
      const double peak = std::exp(-std::pow((s + 0.006) / 0.003, 2)) +
                          0.4 * std::exp(-std::pow((s - 0.011) / 0.002, 2));
      p[m] = std::fabs(s) > 0.02 ? 0.0 : peak;
      total += p[m];
    }
    for (double& v : p) {
      v /= total;
    }
    for (int m = 0; m < kPoints; ++m) {
      for (int n = 0; n < kPoints; ++n) {
        const double acc = std::max(sigma[m], sigma[n]);
        const double don = std::min(sigma[m], sigma[n]);
        const double hb = std::max(0.0, acc - 0.0084) * std::min(0.0, don + 0.0084);
        const double mf = (sigma[m] + sigma[n]) * (sigma[m] + sigma[n]);
        psi[m + n * kPoints] = std::exp(-(8232.99043 * mf + 85580 * hb) / rt);
      }
    }
  }

  void operator()(const std::vector<double>& x, std::vector<double>& f,
                  std::vector<double>* jac) const {
    std::vector<double> g(kPoints);
    for (int n = 0; n < kPoints; ++n) {
      g[n] = p[n] * std::exp(x[n]);
    }
    for (int m = 0; m < kPoints; ++m) {
      double s = 0;
      for (int n = 0; n < kPoints; ++n) {
        s += g[n] * psi[m + n * kPoints];
      }
      f[m] = -std::log(s) - x[m];
      if (jac != nullptr) {
        for (int n = 0; n < kPoints; ++n) {
          (*jac)[m + n * kPoints] = -g[n] * psi[m + n * kPoints] / s - (m == n ? 1.0 : 0.0);
        }
      }
    }
  }
};

// From the end of the damped substitution: one Newton step, Broyden steps on the same
// factors while the residual falls fast, and a finishing Newton step on a fresh Jacobian
// once the residual is within 100 sqrt(tol): two factorisations in all, on the molecular
// grid with its tolerance and on the electrolyte form's 102 points with 1e-14.
TEST(NonlinearSolve, SegmentEquationsConvergeOnTwoFactorisations) {
  for (const auto& [points, tol] : {std::pair{51, 1e-12}, std::pair{102, 1e-14}}) {
    SCOPED_TRACE(points);
    const SegmentSystem seg(points);
    const System sys = [&seg](const std::vector<double>& x, std::vector<double>& f,
                              std::vector<double>* jac) { seg(x, f, jac); };
    Nls s(points);
    s.tol = tol;
    // Damped substitution from x = 0 down to a mean residual of 0.5, as the segment solver does.
    std::fill(s.x.begin(), s.x.end(), 0.0);
    for (int pass = 0; pass < 200; ++pass) {
      sys(s.x, s.f, nullptr);
      double mean = 0;
      for (double v : s.f) {
        mean += std::fabs(v) / points;
      }
      if (mean <= 0.5) {
        break;
      }
      for (int m = 0; m < points; ++m) {
        s.x[m] += 0.5 * s.f[m];
      }
    }
    const int64_t before = corvane_host_nls_factorisations();
    std::vector<double> r;  // residual RMS handed over on each call
    const System recorded = [&](const std::vector<double>& x, std::vector<double>& f,
                                std::vector<double>* jac) {
      sys(x, f, jac);
      r.push_back(rms(f));
    };
    const NlsRun run = drive(s, recorded);
    ASSERT_EQ(s.flag, 0);
    EXPECT_EQ(corvane_host_nls_factorisations() - before, 2);
    EXPECT_LE(run.flags.size(), 10u);
    EXPECT_EQ(std::count(run.flags.begin(), run.flags.end(), 2), 0);  // never damped
    // After the first (Newton) step every step cuts the residual at least fourfold.
    ASSERT_GE(r.size(), 4u);
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
      EXPECT_LE(r[i + 1], 0.25 * r[i]) << "call " << i;
    }
    // The Jacobians asked for: at the start, then only with the residuals at points within
    // the finishing band 100 sqrt(tol) (the last may come with a converged residual, unused).
    const std::vector<double>& jn = run.jacobian_norms;
    ASSERT_GE(jn.size(), 2u);
    EXPECT_LE(jn.size(), 3u);
    EXPECT_GT(jn[0], 1e-2);
    for (std::size_t i = 1; i < jn.size(); ++i) {
      EXPECT_LE(jn[i], 100 * std::sqrt(tol));
    }
    // The solution, checked independently.
    std::vector<double> f(points);
    seg(s.x, f, nullptr);
    for (double v : f) {
      EXPECT_LE(std::fabs(v), tol);
    }
  }
}

// A linear solve right after a nonlinear solve of the same order may take the solver's
// kept factors for iterative refinement (A is then left as given) and must give the
// solution of LAPACK's dgesv to rounding whatever the matrix: the derivative system of the
// equations just solved (I + A = -J at the solution), +J, an unrelated matrix (refinement
// does not contract: A is factorised), and -J after a state save, which forgets the factors.
TEST(LinearSolve, AfterANonlinearSolveTakesItsFactorsOnlyWhereTheyFit) {
  const int points = 102;
  const SegmentSystem seg(points);
  const System sys = [&seg](const std::vector<double>& x, std::vector<double>& f,
                            std::vector<double>* jac) { seg(x, f, jac); };
  std::vector<double> jac_at_root(points * points), f(points);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> unrelated(points * points), rhs(points);
  for (double& v : unrelated) v = u(rng);
  for (int i = 0; i < points; ++i) unrelated[i + points * i] += points;
  for (double& v : rhs) v = u(rng);
  struct Case {
    const char* what;
    double sign;     // of the root's Jacobian, or 0 for the unrelated matrix
    bool save_first;  // a state save between the nonlinear and the linear solve
    bool refined;     // A left as given
  };
  const Case cases[] = {{"-J", -1.0, false, true},
                        {"+J", 1.0, false, true},
                        {"unrelated", 0.0, false, false},
                        {"-J after a save", -1.0, true, false}};
  // The root, from damped substitution and a solve.
  Nls first(points);
  first.tol = 1e-14;
  std::fill(first.x.begin(), first.x.end(), 0.0);
  for (int pass = 0; pass < 200; ++pass) {
    sys(first.x, first.f, nullptr);
    double mean = 0;
    for (double v : first.f) mean += std::fabs(v) / points;
    if (mean <= 0.5) break;
    for (int m = 0; m < points; ++m) first.x[m] += 0.5 * first.f[m];
  }
  drive(first, sys);
  ASSERT_EQ(first.flag, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A solve from near the root, so that every factorisation it makes is of a Jacobian
    // within about 1e-7 of the root's, whichever path its steps take.
    Nls s(points);
    s.tol = 1e-14;
    for (int m = 0; m < points; ++m) s.x[m] = first.x[m] + (m % 2 == 0 ? 1e-7 : -1e-7);
    const int64_t before = corvane_host_nls_factorisations();
    drive(s, sys);
    ASSERT_EQ(s.flag, 0);
    ASSERT_GE(corvane_host_nls_factorisations() - before, 1);
    seg(s.x, f, &jac_at_root);
    std::vector<double> a(points * points);
    for (int e = 0; e < points * points; ++e)
      a[e] = c.sign == 0.0 ? unrelated[e] : c.sign * jac_at_root[e];
    std::vector<double> a_ref = a, y_ref = rhs, a_given = a, b = rhs;
    std::vector<int> ipiv(points);
    const int n_int = points, nrhs = 1;
    int info = 0;
    dgesv_(&n_int, &nrhs, a_ref.data(), &n_int, ipiv.data(), y_ref.data(), &n_int, &info);
    ASSERT_EQ(info, 0);
    if (c.save_first) {
      std::array<std::array<int64_t, HOST_NLS_SAVE_WORDS>, 6> areas{};
      const int64_t mode = 1;
      HOST_NONLINEAR_SAVE(areas[0].data(), areas[1].data(), areas[2].data(), areas[3].data(),
                          areas[4].data(), areas[5].data(), &mode);
    }
    const int64_t n = points;
    std::vector<double> work(HOST_NLS_WORK_REALS(points));
    HOST_LINEAR_SOLVE(a.data(), &n, &n, b.data(), work.data());
    double scale = 0;
    for (double v : y_ref) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < points; ++i) EXPECT_NEAR(b[i], y_ref[i], 1e-12 * scale) << i;
    EXPECT_EQ(a == a_given, c.refined);
  }
}

TEST(NonlinearSolve, Failures) {
  {
    SCOPED_TRACE("iteration limit");
    Nls s(1);
    s.x = {10.0};
    s.maxit = 2;
    const NlsRun run = drive(s, arctan);
    EXPECT_EQ(s.flag, -1);
    // Two Newton steps, each with its full trial point (4 or 7), then the limit.
    EXPECT_EQ(std::count_if(run.flags.begin(), run.flags.end(),
                            [](int64_t fl) { return fl == 4 || fl == 7; }),
              2);
  }
  {
    SCOPED_TRACE("singular Jacobian");
    Nls s(2);
    s.x = {0.0, 0.0};
    drive(s, [](const std::vector<double>& x, std::vector<double>& f, std::vector<double>* jac) {
      f[0] = x[0] + x[1] - 1;
      f[1] = 2 * x[0] + 2 * x[1] - 3;
      if (jac != nullptr) {
        *jac = {1, 2, 1, 2};
      }
    });
    EXPECT_EQ(s.flag, -3);
  }
  {
    SCOPED_TRACE("no root: x^2 + 1 has a minimum of |F| at 0");
    Nls s(1);
    s.x = {0.5};
    const NlsRun run = drive(
        s, [](const std::vector<double>& x, std::vector<double>& f, std::vector<double>* jac) {
          f[0] = x[0] * x[0] + 1;
          if (jac != nullptr) {
            (*jac)[0] = 2 * x[0];
          }
        });
    EXPECT_EQ(s.flag, -7);
    EXPECT_LE(run.flags.size(), 300u);
  }
  {
    SCOPED_TRACE("non-finite start residual");
    Nls s(1);
    s.x = {0.0};
    drive(s, [](const std::vector<double>&, std::vector<double>& f, std::vector<double>*) {
      f[0] = NAN;
    });
    EXPECT_EQ(s.flag, -6);
  }
  {
    SCOPED_TRACE("lower bound above upper bound");
    Nls s(1);
    s.lower = {1.0};
    s.upper = {0.0};
    drive(s, arctan);
    EXPECT_EQ(s.flag, -4);
  }
  {
    SCOPED_TRACE("continuation without a solve in progress");
    Nls s(1);
    s.flag = 7;
    s.call();
    EXPECT_EQ(s.flag, -5);
  }
}

TEST(NonlinearSolve, ConvergedStartReturnsAtOnce) {
  {
    SCOPED_TRACE("within the tolerance");
    Nls s(2);
    s.x = {(std::sqrt(6.0) + std::sqrt(2.0)) / 2, (std::sqrt(6.0) - std::sqrt(2.0)) / 2};
    const std::vector<double> x0 = s.x;
    s.tol = 1e-10;
    const NlsRun run = drive(s, circle_hyperbola);
    EXPECT_EQ(run.flags, std::vector<int64_t>{0});
    EXPECT_EQ(s.x, x0);
  }
  {
    SCOPED_TRACE("exact root, no tolerance");
    Nls s(3);
    s.x = {1, 2, 3};
    s.tol = 0;
    const NlsRun run = drive(s, three);
    EXPECT_EQ(run.flags, std::vector<int64_t>{0});
  }
}

// Solve A is interrupted after a few calls by a complete nested solve B bracketed by the
// save and restore calls; A then goes on exactly as it would have alone. Without the
// bracket, A's next call is refused.
TEST(NonlinearSave, NestedSolveLeavesTheOuterSolveUndisturbed) {
  const std::vector<double> start = {1.5, 1.5, 2.5};
  Nls alone(3);
  alone.x = start;
  const NlsRun reference = drive(alone, three);
  ASSERT_EQ(alone.flag, 0);
  ASSERT_GT(reference.flags.size(), 4u);

  for (bool bracket : {true, false}) {
    SCOPED_TRACE(bracket ? "saved and restored" : "not saved");
    Nls a(3);
    a.x = start;
    NlsRun first = drive(a, three, 3);
    ASSERT_GT(a.flag, 0);

    std::array<std::array<int64_t, HOST_NLS_SAVE_WORDS>, 6> areas{};
    const int64_t save = 1;
    const int64_t restore = 2;
    if (bracket) {
      HOST_NONLINEAR_SAVE(areas[0].data(), areas[1].data(), areas[2].data(), areas[3].data(),
                          areas[4].data(), areas[5].data(), &save);
    }
    Nls b(2);
    b.x = {2.0, 0.3};
    drive(b, circle_hyperbola);
    ASSERT_EQ(b.flag, 0);
    if (bracket) {
      HOST_NONLINEAR_SAVE(areas[0].data(), areas[1].data(), areas[2].data(), areas[3].data(),
                          areas[4].data(), areas[5].data(), &restore);
    }

    // Continue A where it stopped.
    const NlsRun rest = drive(a, three, 2000, first.flags.back() >= 6);
    if (!bracket) {
      EXPECT_EQ(rest.flags, std::vector<int64_t>{-5});
      continue;
    }
    first.flags.insert(first.flags.end(), rest.flags.begin(), rest.flags.end());
    first.points.insert(first.points.end(), rest.points.begin(), rest.points.end());
    EXPECT_EQ(first.flags, reference.flags);
    EXPECT_EQ(first.points, reference.points);
  }
}

// A call that belongs to no solve in progress is refused and leaves the solve in progress
// as it was.
TEST(NonlinearSolve, StrayCallLeavesTheSolveInProgress) {
  const std::vector<double> start = {1.5, 1.5, 2.5};
  Nls alone(3);
  alone.x = start;
  const NlsRun reference = drive(alone, three);
  ASSERT_EQ(alone.flag, 0);

  Nls a(3);
  a.x = start;
  NlsRun run = drive(a, three, 3);
  ASSERT_GT(a.flag, 0);
  Nls stray(3);
  stray.x = start;
  stray.flag = a.flag;
  stray.call();
  EXPECT_EQ(stray.flag, -5);
  const NlsRun rest = drive(a, three, 2000, run.flags.back() >= 6);
  run.flags.insert(run.flags.end(), rest.flags.begin(), rest.flags.end());
  run.points.insert(run.points.end(), rest.points.begin(), rest.points.end());
  EXPECT_EQ(run.flags, reference.flags);
  EXPECT_EQ(run.points, reference.points);
}

TEST(NonlinearSave, RestoreFromEmptyAreasLeavesNoSolveInProgress) {
  Nls a(3);
  a.x = {1.5, 1.5, 2.5};
  drive(a, three, 2);
  ASSERT_GT(a.flag, 0);
  std::array<std::array<int64_t, HOST_NLS_SAVE_WORDS>, 6> areas{};
  const int64_t restore = 2;
  HOST_NONLINEAR_SAVE(areas[0].data(), areas[1].data(), areas[2].data(), areas[3].data(),
                      areas[4].data(), areas[5].data(), &restore);
  EXPECT_EQ(drive(a, three, 2000, a.flag >= 6).flags, std::vector<int64_t>{-5});
}

}  // namespace
