// Timing of UNIQUAC, Wilson and NRTL for N listed components, with ln gamma only (KCAL = 1)
// and with derivatives (KCAL = 3), with pair matrices over every listed pair (PAIRS = 1) or
// none (PAIRS = 0, NCOL = 0), without and with the composition derivatives (DN = 1:
// CRVN_XDGDN armed before every call). Parameters are random but fixed (seeded) and physically
// sensible.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/reference_host.h"
#include "liquid.hpp"
#include "support/calls.hpp"

namespace {

using corvane::bench::Liquid;

void BM_Uniquac(benchmark::State& state) {
  const auto n = static_cast<int64_t>(state.range(0));
  const int64_t kcal = state.range(1);
  const int64_t ncol = state.range(2) != 0 ? state.range(0) : 0;
  const auto m = static_cast<std::size_t>(n);
  Liquid liq(n);
  liq.dn = state.range(3) != 0;
  corvane_host_reset(n);
  corvane_host_set_print_echo(0);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> rr(0.9, 4.0), bb(-300.0, 100.0);
  corvane_test::Gm06 call(n);
  liq.frame(call, ncol, kcal);
  call.chkflg.assign(m, 1.0);
  for (std::size_t i = 0; i < m; ++i) {
    call.r[i] = rr(rng);
    call.q[i] = call.q1[i] = 0.8 * call.r[i];
    call.lterm[i] = 5.0 * (call.r[i] - call.q[i]) - (call.r[i] - 1.0);
    call.cterm[i] = 1.0;
  }
  for (std::size_t p = 0; p < m * m; ++p) call.uniq[7 * p + 1] = bb(rng);
  call.size_work();
  for (auto _ : state) {
    liq.request_dn();
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}

void BM_Wilson(benchmark::State& state) {
  const auto n = static_cast<int64_t>(state.range(0));
  const int64_t kcal = state.range(1);
  const int64_t ncol = state.range(2) != 0 ? state.range(0) : 0;
  const auto m = static_cast<std::size_t>(n);
  Liquid liq(n);
  liq.dn = state.range(3) != 0;
  corvane_host_reset(n);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> a(-0.8, 0.8), b(-400.0, 100.0);
  corvane_test::Gm03 call(n);
  liq.frame(call, ncol, kcal);
  call.nt.assign(m * m, 2.0);
  for (std::size_t p = 0; p < m * m; ++p) call.par[7 * p] = a(rng), call.par[7 * p + 1] = b(rng);
  call.size_work();
  for (auto _ : state) {
    liq.request_dn();
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}


void nrtl(benchmark::State& state, bool vary_t) {
  const auto n = static_cast<int64_t>(state.range(0));
  const int64_t kcal = state.range(1);
  const int64_t ncol = state.range(2) != 0 ? state.range(0) : 0;
  const auto m = static_cast<std::size_t>(n);
  Liquid liq(n);
  liq.dn = state.range(3) != 0;
  corvane_host_reset(n);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> a(-0.5, 0.5), b(-200.0, 600.0), al(0.2, 0.47);
  corvane_test::Gm05 call(n);
  liq.frame(call, ncol, kcal);
  for (std::size_t p = 0; p < m * m; ++p) {
    call.par[8 * p] = a(rng);
    call.par[8 * p + 1] = b(rng);
    call.par[8 * p + 2] = al(rng);
  }
  call.size_work();
  for (auto _ : state) {
    if (vary_t) call.t = call.t == 330.0 ? 331.0 : 330.0;
    liq.request_dn();
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
// At a fixed T the pair values tau and G are kept from call to call; with T changing every
// call (VaryingT) they are formed each time.
void BM_Nrtl(benchmark::State& state) { nrtl(state, false); }
void BM_NrtlVaryingT(benchmark::State& state) { nrtl(state, true); }


// Arguments: N, KCAL, PAIRS, DN (the composition derivatives without pair matrices).
void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t pairs : {1, 0})
    for (int64_t kcal : {1, 3})
      for (int64_t n : {2, 10, 50}) b->Args({n, kcal, pairs, 0});
  for (int64_t kcal : {1, 3})
    for (int64_t n : {2, 10, 50}) b->Args({n, kcal, 0, 1});
  b->ArgNames({"N", "KCAL", "PAIRS", "DN"});
}
BENCHMARK(BM_Uniquac)->Apply(sizes);
BENCHMARK(BM_Wilson)->Apply(sizes);
BENCHMARK(BM_Nrtl)->Apply(sizes);
BENCHMARK(BM_NrtlVaryingT)->Args({10, 1, 0, 0})->Args({10, 3, 0, 0})->ArgNames({"N", "KCAL", "PAIRS", "DN"});

}  // namespace
