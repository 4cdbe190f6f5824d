// Timing of the model routines for N listed components. Parameters are random but fixed
// (seeded), physically sensible, and the same for every run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "liquid.hpp"

namespace {

using corvane::bench::Liquid;

void BM_VanLaar(benchmark::State& state) {
  const auto n = static_cast<int64_t>(state.range(0));
  Liquid liq(n);
  corvane_host_reset(n);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> a0(0.1, 1.0), a1(10.0, 300.0);
  corvane_test::Gm04 call(n);
  liq.frame(call, n, 3);
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= n; ++j) {
      if (i == j) continue;
      call.p(1, i, j) = a0(rng);
      call.p(2, i, j) = a1(rng);
    }
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VanLaar)->Arg(2)->Arg(10)->Arg(50);

}  // namespace
