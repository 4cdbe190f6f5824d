// Timing of CRVN_GM12R4 (UNIFAC, standard form) for N listed components built from NG
// groups: each component has three or four groups, interaction parameters are random but
// fixed (seeded). KCAL = 3 (ln gamma and derivatives); with and without the N x N pair
// matrices, and with the composition derivatives d ln gamma/d n asked for (CRVN_XDGDN
// before each call).
//
// BM_UnifacCompare holds the cases of a side-by-side comparison with another UNIFAC
// implementation (N components over NG = 10 groups, no pair matrices, ln gamma alone,
// KCAL = 1, or with d/dT, KCAL = 3). That comparison measured the other implementation at
// 1.463 us (N = 5, ln gamma), 3.380 us (N = 10, ln gamma) and 5.304 us (N = 10, with d/dT) on
// one pinned core of the machine kind this project is built on; it cannot be built here, so
// those figures are taken as fixed, not re-measured. The aim is at most 1/3.5 of each:
// 0.418 us, 0.966 us and 1.515 us. BM_UnifacCompareVaryingT changes T every call, so that
// the values kept at an unchanged T (psi, the pure-component parts) are formed each time.
// Run pinned, e.g.
//   taskset -c 3 bench_models --benchmark_filter=UnifacCompare --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

struct Case {
  int64_t n, ng;
  std::vector<double> x, gama, dgama, gpair, dgpair;
  std::vector<int64_t> idx;
  Case(int64_t count, int64_t groups) : n(count), ng(groups) {
    const auto m = static_cast<std::size_t>(n);
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ur(0.4, 1.8), ua(-250.0, 700.0), ux(0.5, 1.5);
    std::vector<int64_t> main(static_cast<std::size_t>(ng));
    std::vector<double> r(main.size()), q(main.size());
    for (int64_t g = 0; g < ng; ++g) {
      main[static_cast<std::size_t>(g)] = g + 1;
      r[static_cast<std::size_t>(g)] = ur(rng);
      q[static_cast<std::size_t>(g)] = ur(rng);
    }
    std::vector<double> a(static_cast<std::size_t>(ng * ng), 0.0);
    for (int64_t i = 0; i < ng; ++i)
      for (int64_t j = 0; j < ng; ++j)
        if (i != j) a[static_cast<std::size_t>(j * ng + i)] = ua(rng);
    std::vector<double> counts(static_cast<std::size_t>(ng) * m, 0.0);
    std::uniform_int_distribution<int64_t> ug(0, ng - 1), uc(1, 3), uk(3, 4);
    for (std::size_t k = 0; k < m; ++k) {
      const int64_t kinds = uk(rng);
      for (int64_t e = 0; e < kinds; ++e)
        counts[k * static_cast<std::size_t>(ng) + static_cast<std::size_t>(ug(rng))] +=
            static_cast<double>(uc(rng));
    }
    corvane_unifac_set s{};
    s.ng = ng;
    s.main_group = main.data();
    s.R = r.data();
    s.Q = q.data();
    s.nmain = ng;
    s.a = a.data();
    s.counts = counts.data();
    corvane_host_unifac_setup(1, &s, nullptr, nullptr);
    double sum = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
      x.push_back(ux(rng));
      sum += x.back();
    }
    for (double& v : x) v /= sum;
    for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
    gama.resize(m);
    dgama.resize(m);
    gpair.resize(m * m);
    dgpair.resize(m * m);
  }
};

void run(benchmark::State& state, bool pairs, bool dn = false, int64_t kcal = 3,
         bool vary_t = false) {
  Case c(state.range(0), state.range(1));
  std::vector<double> dgdn(static_cast<std::size_t>(c.n * c.n));
  int64_t status = 0;
  double t = 330.0;
  corvane_test::Gm12r4 call;
  call.set(t, c.x, c.idx, kcal);
  if (!pairs) call.ncol = 0;
  call.gama = c.gama, call.dgama = c.dgama, call.gpair = c.gpair, call.dgpair = c.dgpair;
  call.kwork = corvane_host_unifac_kwork();
  call.host_kwork = false;
  for (auto _ : state) {
    if (vary_t) call.t = call.t == 330.0 ? 331.0 : 330.0;
    if (dn) CRVN_XDGDN(&c.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
  if (dn && status != 1) state.SkipWithError("the composition derivatives were not written");
}

void BM_Unifac(benchmark::State& state) { run(state, false); }
void BM_UnifacWithPairs(benchmark::State& state) { run(state, true); }
// ln gamma with d/dn.
void BM_UnifacWithDn(benchmark::State& state) { run(state, false, true); }
// Arguments: N, NG, KCAL.
void BM_UnifacCompare(benchmark::State& state) { run(state, false, false, state.range(2)); }
BENCHMARK(BM_UnifacCompare)
    ->Args({5, 10, 1})
    ->Args({10, 10, 1})
    ->Args({10, 10, 3})
    ->ArgNames({"N", "NG", "KCAL"});
// The same with T changing every call, so that nothing formed from T is kept.
void BM_UnifacCompareVaryingT(benchmark::State& state) {
  run(state, false, false, state.range(2), true);
}
BENCHMARK(BM_UnifacCompareVaryingT)
    ->Args({5, 10, 1})
    ->Args({10, 10, 1})
    ->Args({10, 10, 3})
    ->ArgNames({"N", "NG", "KCAL"});
BENCHMARK(BM_Unifac)->Args({2, 10})->Args({10, 10})->Args({2, 30})->Args({10, 30});
BENCHMARK(BM_UnifacWithDn)->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacWithPairs)->Args({2, 10})->Args({10, 10})->Args({10, 30});

}  // namespace
