// Dense LU solve at the sizes of the segment solvers (34 unknowns: the active range of
// water + ethanol; 20 and 51 about it; 102: an electrolyte grid): the host's
// HOST_LINEAR_SOLVE (its own partial-pivoting LU below 80 unknowns, Eigen's blocked LU
// above, the AVX2+FMA build where the processor has it), the kernel's factorisation and
// substitution apart in each build (what the nonlinear solver calls), Eigen PartialPivLU on
// its own matrix type, and reference LAPACK dgesv. Fastest of 20 runs on the shared build
// machine (AMD EPYC, loaded; medians some 5-15% above), nanoseconds for 20 / 34 / 51 / 102
// unknowns: HOST_LINEAR_SOLVE 612 / 1725 / 4511 / 36687, dgesv - / 8728 / 22577 / 153145;
// AVX2 factorisation (with the copy of A, 30 / 79 / 182 / 791) 466 / 1509 / 4214 / 35798,
// substitution 132 / 211 / 359 / 1108; baseline build 763 / 2777 / 8239 / 63792 and
// 161 / 287 / 535 / 1673. Each iteration restores what the routine overwrites from a fixed
// copy; the copy of A is timed alone as a baseline.
#include <benchmark/benchmark.h>
#include <corvane/host.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "lu_kernel.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv,
                       double* b, const int* ldb, int* info);

namespace {

// A matrix shaped like the segment solvers' systems: positive entries, unit diagonal added,
// column-major with leading dimension n; b a fixed right-hand side.
struct Problem {
  int n;
  std::vector<double> a0, b0, a, b, work;
  std::vector<int> ipiv;
  explicit Problem(int size)
      : n(size),
        a0(static_cast<std::size_t>(size * size)),
        b0(static_cast<std::size_t>(size)),
        a(a0.size()),
        b(b0.size()),
        work(b0.size()),
        ipiv(b0.size()) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        a0[static_cast<std::size_t>(i + j * n)] = u(rng) / n + (i == j ? 1.0 : 0.0);
      }
      b0[static_cast<std::size_t>(j)] = u(rng) - 0.5;
    }
  }
  void reset() {
    std::copy(a0.begin(), a0.end(), a.begin());
    std::copy(b0.begin(), b0.end(), b.begin());
  }
};

void BM_Copy(benchmark::State& state) {
  Problem p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    p.reset();
    benchmark::DoNotOptimize(p.a.data());
    benchmark::DoNotOptimize(p.b.data());
    benchmark::ClobberMemory();
  }
}

void BM_HostLinearSolve(benchmark::State& state) {
  Problem p(static_cast<int>(state.range(0)));
  const int64_t n = p.n;
  for (auto _ : state) {
    p.reset();
    HOST_LINEAR_SOLVE(p.a.data(), &n, &n, p.b.data(), p.work.data());
    benchmark::DoNotOptimize(p.b.data());
    benchmark::ClobberMemory();
  }
}

void BM_EigenPartialPivLU(benchmark::State& state) {
  Problem p(static_cast<int>(state.range(0)));
  Eigen::MatrixXd a(p.n, p.n);
  Eigen::VectorXd b(p.n);
  Eigen::PartialPivLU<Eigen::MatrixXd> lu(p.n);
  for (auto _ : state) {
    p.reset();
    a = Eigen::Map<const Eigen::MatrixXd>(p.a.data(), p.n, p.n);
    b = Eigen::Map<const Eigen::VectorXd>(p.b.data(), p.n);
    lu.compute(a);
    b = lu.solve(b);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

void BM_LapackDgesv(benchmark::State& state) {
  Problem p(static_cast<int>(state.range(0)));
  const int nrhs = 1;
  int info = 0;
  for (auto _ : state) {
    p.reset();
    dgesv_(&p.n, &nrhs, p.a.data(), &p.n, p.ipiv.data(), p.b.data(), &p.n, &info);
    benchmark::DoNotOptimize(p.b.data());
    benchmark::ClobberMemory();
  }
}

// The two halves of the kernel that the nonlinear solver calls apart, in each build: the
// factorisation (A restored every iteration, as in BM_Copy) and one substitution with
// factors kept (b restored every iteration).
using FactorFn = bool (*)(double*, std::int64_t, std::int64_t, int*);
using SubstituteFn = void (*)(const double*, std::int64_t, std::int64_t, const int*, double*);

void factor(benchmark::State& state, FactorFn fn) {
  Problem p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    p.reset();
    benchmark::DoNotOptimize(fn(p.a.data(), p.n, p.n, p.ipiv.data()));
    benchmark::ClobberMemory();
  }
}

void substitute(benchmark::State& state, FactorFn factor_fn, SubstituteFn fn) {
  Problem p(static_cast<int>(state.range(0)));
  p.reset();
  if (!factor_fn(p.a.data(), p.n, p.n, p.ipiv.data())) state.SkipWithError("singular");
  for (auto _ : state) {
    std::copy(p.b0.begin(), p.b0.end(), p.b.begin());
    fn(p.a.data(), p.n, p.n, p.ipiv.data(), p.b.data());
    benchmark::DoNotOptimize(p.b.data());
    benchmark::ClobberMemory();
  }
}

namespace kernel = corvane::host_numerics::lu_kernel;

void BM_FactorGeneric(benchmark::State& state) { factor(state, kernel::factor_generic); }
void BM_SubstituteGeneric(benchmark::State& state) {
  substitute(state, kernel::factor_generic, kernel::substitute_generic);
}
BENCHMARK(BM_FactorGeneric)->Arg(20)->Arg(34)->Arg(51)->Arg(87)->Arg(102)->Arg(162);
BENCHMARK(BM_SubstituteGeneric)->Arg(20)->Arg(34)->Arg(51)->Arg(102);
#if defined(CORVANE_HOST_LU_AVX2)
void BM_FactorAvx2(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    state.SkipWithError("no AVX2 and FMA");
    return;
  }
  factor(state, kernel::factor_avx2);
}
void BM_SubstituteAvx2(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    state.SkipWithError("no AVX2 and FMA");
    return;
  }
  substitute(state, kernel::factor_avx2, kernel::substitute_avx2);
}
BENCHMARK(BM_FactorAvx2)->Arg(20)->Arg(34)->Arg(51)->Arg(68)->Arg(80)->Arg(87)->Arg(102)->Arg(128)->Arg(162);
BENCHMARK(BM_SubstituteAvx2)->Arg(20)->Arg(34)->Arg(51)->Arg(102);
#endif

BENCHMARK(BM_Copy)->Arg(20)->Arg(34)->Arg(51)->Arg(102);
BENCHMARK(BM_HostLinearSolve)->Arg(20)->Arg(34)->Arg(51)->Arg(102);
BENCHMARK(BM_EigenPartialPivLU)->Arg(34)->Arg(51)->Arg(102);
BENCHMARK(BM_LapackDgesv)->Arg(34)->Arg(51)->Arg(102);

}  // namespace
