// Timing of the Margules family, Redlich-Kister, Wagner, NRTL with energy parameters and
// Wilson with liquid volumes for N listed components (equal mole fractions). Parameters
// are random but fixed (seeded) and physically sensible; trace output is off. The "dn"
// variants ask for the composition derivatives (CRVN_XDGDN) before every call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "liquid.hpp"

namespace {

// A liquid with the host reset for it, trace records off.
struct Liquid : corvane::bench::Liquid {
  explicit Liquid(int64_t count) : corvane::bench::Liquid(count) {
    corvane_host_reset(n);
    corvane_host_set_diagnostic_level(1);  // no trace records
    corvane_host_set_print_echo(0);
  }
};

// K values per ordered pair, element k drawn from dist[k]; the diagonal stays 0.
std::vector<double> pair_params(int64_t n, int64_t k,
                                std::vector<std::uniform_real_distribution<double>> dist) {
  std::mt19937_64 rng(42);
  std::vector<double> p(static_cast<std::size_t>(k * n * n), 0.0);
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < n; ++i) {
      if (i == j) continue;
      for (std::size_t e = 0; e < dist.size(); ++e)
        p[e + static_cast<std::size_t>(k * i + k * n * j)] = dist[e](rng);
    }
  return p;
}

using U = std::uniform_real_distribution<double>;

void BM_Margules(benchmark::State& state) {
  Liquid liq(state.range(0));
  const auto par = pair_params(liq.n, 3, {U(-100.0, 100.0), U(0.0, 0.8), U(-0.02, 0.02)});
  corvane_test::Gm21 call(liq.n);
  liq.frame(call, liq.n, 3);
  call.par = par;
  call.gamfix.assign(static_cast<std::size_t>(liq.n), CORVANE_HOST_DEFAULT_MISSING);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Margules)->Arg(2)->Arg(10)->Arg(50);

void BM_Polynomial(benchmark::State& state) {
  Liquid liq(state.range(0));
  std::mt19937_64 rng(42);
  U d(-0.5, 0.5);
  corvane_test::Gm22 call(liq.n);
  liq.frame(call, liq.n, 3);
  for (double& v : call.par) v = d(rng);
  call.gamfix.assign(static_cast<std::size_t>(liq.n), CORVANE_HOST_DEFAULT_MISSING);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Polynomial)->Arg(2)->Arg(10)->Arg(50);

void BM_FixedGamma(benchmark::State& state) {
  Liquid liq(state.range(0));
  corvane_test::Gm19 call(liq.n);
  liq.frame(call, liq.n, 3);
  call.gamval.assign(static_cast<std::size_t>(liq.n), 1.3);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FixedGamma)->Arg(2)->Arg(10)->Arg(50);

void BM_RedlichKister(benchmark::State& state, bool dn) {
  Liquid liq(state.range(0));
  std::vector<double> dgdn(liq.gpair.size());
  int64_t status = 0;
  const auto par = pair_params(liq.n, 10,
                               {U(-50, 50), U(0.0, 0.6), U(-20, 20), U(-0.2, 0.2), U(-5, 5),
                                U(-0.1, 0.1), U(-2, 2), U(-0.05, 0.05), U(-1, 1), U(-0.02, 0.02)});
  corvane_test::Gm20 call(liq.n);
  liq.frame(call, liq.n, 3);
  call.par = par;
  call.work.resize(static_cast<std::size_t>(5 * liq.n * liq.n));
  for (auto _ : state) {
    if (dn) CRVN_XDGDN(&liq.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_RedlichKister, plain, false)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_RedlichKister, dn, true)->Arg(10)->Arg(50);

void BM_Wagner(benchmark::State& state, bool dn) {
  Liquid liq(state.range(0));
  std::vector<double> dgdn(liq.gpair.size());
  int64_t status = 0;
  corvane_test::Gm23 call(liq.n);
  liq.frame(call, liq.n, 3);
  call.eps = pair_params(liq.n, 3, {U(-3000, 3000), U(-2, 2), U(0, 0)});
  std::mt19937_64 rng(7);
  U d(-2.0, 2.0);
  for (int64_t c = 0; c < liq.n; ++c) call.inf[static_cast<std::size_t>(3 * c + 1)] = d(rng);
  call.solvent[0] = 1.0;
  call.ids.assign(static_cast<std::size_t>(2 * liq.n), 0);
  for (auto _ : state) {
    if (dn) CRVN_XDGDN(&liq.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_Wagner, plain, false)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Wagner, dn, true)->Arg(10)->Arg(50);

void BM_NrtlEnergy(benchmark::State& state, bool dn) {
  Liquid liq(state.range(0));
  std::vector<double> dgdn(liq.gpair.size());
  int64_t status = 0;
  corvane_test::Gmshll call(liq.n);
  liq.frame(call, liq.n, 3);
  call.par = pair_params(liq.n, 8, {U(-0.5, 0.5), U(-100, 300), U(0.2, 0.47), U(-1e-3, 1e-3)});
  call.e = pair_params(liq.n, 1, {U(-300, 900)});
  call.f = pair_params(liq.n, 1, {U(-1, 1)});
  call.h = pair_params(liq.n, 1, {U(-1e4, 1e4)});
  call.work.resize(static_cast<std::size_t>(4 * liq.n));
  for (auto _ : state) {
    if (dn) CRVN_XDGDN(&liq.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_NrtlEnergy, plain, false)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_NrtlEnergy, dn, true)->Arg(10)->Arg(50);

void BM_WilsonVolume(benchmark::State& state) {
  Liquid liq(state.range(0));
  corvane_test::Gm03vl call(liq.n);
  liq.frame(call, liq.n, 3);
  call.par = pair_params(
      liq.n, 7, {U(-0.3, 0.3), U(-400, 100), U(-0.02, 0.02), U(-2e-4, 2e-4), U(-2000, 2000)});
  std::mt19937_64 rng(9);
  U a(1.2, 5.5), b(0.25, 0.31), c(500, 650), d(0.08, 0.3);
  for (int64_t k = 1; k <= liq.n; ++k)
    corvane_host_set_liquid_volume(k, a(rng), b(rng), c(rng), d(rng));
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WilsonVolume)->Arg(2)->Arg(10)->Arg(50);

}  // namespace
