// Timing of the NRTL-SAC routines for N listed components: the molecular model with its
// full pair matrix, the parameter check with salt weighting, and the electrolyte forms for
// a solvent mixture with one salt (ln gamma alone, and with its derivative); and each form's
// ln gamma alone (DN = 0) and with the composition derivatives (DN = 1: CRVN_XDGDN armed
// before every call), no pair matrices. Segment numbers are random but fixed (seeded), in
// the range of published solvent values.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/calls_nrtlsac.hpp"

namespace {

std::vector<double> random_segments(int64_t n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> seg(0.0, 1.0);
  std::vector<double> xyze(static_cast<std::size_t>(5 * n), 0.0);
  for (std::size_t k = 0; k < xyze.size(); ++k)
    if (k % 5 != 4) xyze[k] = seg(rng);
  return xyze;
}

void BM_NrtlSacGM05N(benchmark::State& state) {
  const auto n = static_cast<int64_t>(state.range(0));
  const auto un = static_cast<std::size_t>(n);
  corvane_host_reset(n);
  corvane_test::Gm05n call(n);
  call.xyze = random_segments(n);
  std::vector<int64_t> idx;
  for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
  call.set(298.15, std::vector<double>(un, 1.0 / static_cast<double>(n)), idx, 3);
  call.size_outputs();
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NrtlSacGM05N)->Arg(2)->Arg(10);

void BM_NrtlSacGM05NComposition(benchmark::State& state) {
  const auto n = static_cast<int64_t>(state.range(0));
  const bool with_dn = state.range(1) != 0;
  const auto un = static_cast<std::size_t>(n);
  corvane_host_reset(n);
  corvane_test::Gm05n call(n);
  call.xyze = random_segments(n);
  std::vector<int64_t> idx;
  for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
  call.set(298.15, std::vector<double>(un, 1.0 / static_cast<double>(n)), idx, 1);
  call.ncol = 0;
  call.size_outputs();
  std::vector<double> dgdn(un * un);
  int64_t status = 0;
  for (auto _ : state) {
    if (with_dn) CRVN_XDGDN(&n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NrtlSacGM05NComposition)->ArgsProduct({{2, 10, 50}, {0, 1}})->ArgNames({"N", "DN"});

void BM_NrtlSacGM05CK(benchmark::State& state) {
  // Alternating cations and anions with salt parameters for every pair.
  const auto n = static_cast<int64_t>(state.range(0));
  const auto un = static_cast<std::size_t>(n);
  corvane_host_reset(n);
  corvane_host_set_print_echo(0);
  corvane_test::Gm05ck call;
  std::vector<int64_t> idx;
  for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
  call.list(std::vector<double>(un, 1.0 / static_cast<double>(n)), std::move(idx));
  call.ncx = n;
  call.xyze = random_segments(n);
  call.bxyze.assign(5 * un * un, 0.25);
  call.charge.resize(un);
  for (std::size_t c = 0; c < un; ++c) call.charge[c] = c % 2 == 0 ? 1.0 : -1.0;
  call.lbxyze = 1;
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.xyzeff.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NrtlSacGM05CK)->Arg(2)->Arg(10);

// A solvent mixture (water first, then N - 3 solvents with random segment numbers) with a
// 1:1 salt (the last two components) in the reference host: water's correlations, the other
// solvents with a constant 0.06 m3/kmol and a dielectric constant of 25.
struct SaltLiquid {
  int64_t n;
  std::vector<double> xyze, charge, x;
  std::vector<int64_t> idx, ionref, isolute;
  explicit SaltLiquid(int64_t count) : n(count), xyze(random_segments(count)) {
    const auto un = static_cast<std::size_t>(n);
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_host_set_water(1);
    charge.assign(un, 0.0);
    charge[un - 2] = 1.0;
    charge[un - 1] = -1.0;
    for (std::size_t m = 0; m < 5; ++m) xyze[m] = m == 3 ? 1.0 : 0.0;  // water
    for (std::size_t c = un - 2; c < un; ++c) {
      for (std::size_t m = 0; m < 4; ++m) xyze[5 * c + m] = 0.0;
      xyze[5 * c + 4] = 1.0;
    }
    for (int64_t c = 2; c <= n - 2; ++c) {
      corvane_host_set_liquid_volume(c, 1.0 / 0.06, 1.0, 1000.0, 0.0);
      corvane_host_set_dielectric(c, 25.0, 0.0, 298.15);
    }
    x.assign(un, 0.9 / static_cast<double>(n - 2));
    x[un - 2] = x[un - 1] = 0.05;
    for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
    ionref.assign(un, 0);
    ionref[un - 2] = ionref[un - 1] = 1;
    isolute.assign(un, 0);
  }
};

// CRVN_GM05EN on the liquid with KCAL, NCOL = 0 (no solute columns), IOPT all 0.
void gm05en_call(corvane_test::Gm05en& call, const SaltLiquid& q, int64_t kcal) {
  call.set(298.15, q.x, q.idx, kcal);
  call.ncol = 0;
  call.xyze = q.xyze, call.charge = q.charge, call.ionref = q.ionref;
  call.ielec = 1, call.mwork = q.n;
  call.pass[38] = call.xyze.data();  // the host's ion-reference service reads it
}

void BM_NrtlSacGM05EN(benchmark::State& state) {
  SaltLiquid q(state.range(0));
  corvane_test::Gm05en call;
  gm05en_call(call, q, state.range(1));
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
// {N, KCAL}: ln gamma alone, and with the derivative (two more long-range evaluations).
BENCHMARK(BM_NrtlSacGM05EN)->Args({3, 1})->Args({3, 3})->Args({10, 1})->Args({10, 3});

void BM_NrtlSacGM05ENComposition(benchmark::State& state) {
  SaltLiquid q(state.range(0));
  const bool with_dn = state.range(1) != 0;
  const auto un = static_cast<std::size_t>(q.n);
  corvane_test::Gm05en call;
  gm05en_call(call, q, 1);
  std::vector<double> dgdn(un * un);
  int64_t status = 0;
  for (auto _ : state) {
    if (with_dn) CRVN_XDGDN(&q.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
}
// The long-range term is the host's: with DN = 1 it is evaluated 2N more times.
BENCHMARK(BM_NrtlSacGM05ENComposition)->ArgsProduct({{3, 10}, {0, 1}})->ArgNames({"N", "DN"});

// CRVN_GM05E1 or CRVN_GM05E2 on the liquid with KCAL, IOPT(3) and NCOL.
void gm05e_call(corvane_test::Gm05e& call, void (*routine)(CRVN_GM05E_ARGS), const SaltLiquid& q,
                int64_t kcal, int64_t iopt3, int64_t ncol) {
  call.fn = routine;
  call.set(298.15, q.x, q.idx, kcal);
  call.ncol = ncol;
  call.iopt = {0, 0, iopt3, 0, 0};
  call.xyze = q.xyze, call.charge = q.charge, call.isolute = q.isolute;
  call.ielec = 1, call.iprint = 0, call.mwork = q.n;
}

template <void (*Routine)(CRVN_GM05E_ARGS)>
void BM_NrtlSacAqueous(benchmark::State& state) {
  SaltLiquid q(state.range(0));
  corvane_test::Gm05e call;
  gm05e_call(call, Routine, q, state.range(1), state.range(2), q.n);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}
// {N, KCAL, IOPT(3)}: solvent data from the host's volumes (0) or segment properties (2);
// with the full N x N pair matrix.
BENCHMARK_TEMPLATE(BM_NrtlSacAqueous, CRVN_GM05E1)
    ->Args({3, 1, 0})
    ->Args({3, 3, 0})
    ->Args({10, 1, 0})
    ->Args({10, 3, 0})
    ->Args({10, 3, 2});
BENCHMARK_TEMPLATE(BM_NrtlSacAqueous, CRVN_GM05E2)->Args({10, 3, 0});

void BM_NrtlSacAqueousComposition(benchmark::State& state) {
  SaltLiquid q(state.range(0));
  const bool with_dn = state.range(2) != 0;
  const auto un = static_cast<std::size_t>(q.n);
  corvane_test::Gm05e call;
  gm05e_call(call, CRVN_GM05E1, q, 1, state.range(1), 0);
  std::vector<double> dgdn(un * un);
  int64_t status = 0;
  for (auto _ : state) {
    if (with_dn) CRVN_XDGDN(&q.n, dgdn.data(), &status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
}
// {N, IOPT(3), DN}: the solvent data from the host's volumes (0; with DN = 1 differenced in
// each solvent's mole number) or from the segment properties (2; analytic).
BENCHMARK(BM_NrtlSacAqueousComposition)
    ->ArgsProduct({{3, 10}, {0, 2}, {0, 1}})
    ->ArgNames({"N", "IOPT3", "DN"});

}  // namespace
