// Timing of electrolyte COSMO-SAC (CRVN_ECOSMO): water + ethanol + NaCl at 298.15 K with
// illustrative profiles (both sets per solvent, both pair sets of the salt), ln gamma with
// its derivative (KCAL 3: the short-range derivative from the segment solver, the
// long-range one from two more host evaluations) and ln gamma alone (KCAL 1); each also
// with d ln gamma_i/d n_j asked for before every call (the "Dn" variants: the short range's
// from the segment solver's profile derivatives, the long range's from 2 N more host
// evaluations), with the long-range term off (IOPT 1) to time the short range alone, and
// with T changing from call to call ("VaryingT").
// BM_CosmoSacNeutralPartOfSalt times CRVN_GMCSAC on the neutral part of the same liquid
// (water and ethanol with their first profile sets, the mole fractions of the two
// renormalised), the yardstick of the electrolyte form's cost. The counter
// factorisations/call is the mean number of Jacobian factorisations of the host's nonlinear
// solver per call.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "calls_cosmosac.hpp"
#include "cosmosac_electrolyte_fixture.hpp"

namespace {

namespace ct = corvane::test;

ct::ElectrolyteLiquid water_ethanol_nacl() {
  ct::ElectrolyteLiquid l(4);
  l.neutral(1, ct::water_a(), ct::water_b(), 25.7);
  l.neutral(2, ct::ethanol_a(), ct::ethanol_b(), 70.2);
  l.ion(3, 1.0, 10.0);
  l.ion(4, -1.0, 40.0);
  l.pair(3, 4, ct::salt_a(), ct::salt_b());
  return l;
}

// dn: ask for d ln gamma_i/d n_j with every call; iopt 1: the short-range term alone;
// varying_t: 298.15 K plus 0.01 K steps, a new T on every call (257 before the sequence
// repeats), so that nothing kept that depends on T is found again.
void run(benchmark::State& state, bool dn, int64_t iopt, bool varying_t = false) {
  ct::electrolyte_host(4);
  ct::ElectrolyteLiquid l = water_ethanol_nacl();
  l.ask_dn = dn;
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const int64_t kcal = state.range(0);
  const int64_t factorisations = corvane_host_nls_factorisations();
  std::size_t call = 0;
  for (auto _ : state) {
    const double t = varying_t ? 298.15 + 0.01 * static_cast<double>(call++ % 257) : 298.15;
    l.ecosmo(t, x, idx, kcal, 0, iopt);
    benchmark::DoNotOptimize(l.gama.data());
    benchmark::DoNotOptimize(l.dgama.data());
    benchmark::DoNotOptimize(l.dgdn.data());
    benchmark::ClobberMemory();
  }
  if (dn && l.dn_status != 1) state.SkipWithError("composition derivatives not written");
  state.SetLabel("illustrative profiles");
  state.counters["factorisations/call"] =
      static_cast<double>(corvane_host_nls_factorisations() - factorisations) /
      static_cast<double>(state.iterations());
}

void BM_ElectrolyteCosmoSacWaterEthanolSalt(benchmark::State& state) { run(state, false, 0); }
BENCHMARK(BM_ElectrolyteCosmoSacWaterEthanolSalt)
    ->Arg(3)
    ->Arg(1)
    ->ArgName("KCAL")
    ->Unit(benchmark::kMicrosecond);

void BM_ElectrolyteCosmoSacWaterEthanolSaltVaryingT(benchmark::State& state) {
  run(state, false, 0, true);
}
BENCHMARK(BM_ElectrolyteCosmoSacWaterEthanolSaltVaryingT)
    ->Arg(3)
    ->Arg(1)
    ->ArgName("KCAL")
    ->Unit(benchmark::kMicrosecond);

void BM_ElectrolyteCosmoSacWaterEthanolSaltDn(benchmark::State& state) { run(state, true, 0); }
BENCHMARK(BM_ElectrolyteCosmoSacWaterEthanolSaltDn)
    ->Arg(3)
    ->Arg(1)
    ->ArgName("KCAL")
    ->Unit(benchmark::kMicrosecond);

void BM_ElectrolyteCosmoSacWaterEthanolSaltShortRange(benchmark::State& state) {
  run(state, false, 1);
}
BENCHMARK(BM_ElectrolyteCosmoSacWaterEthanolSaltShortRange)
    ->Arg(1)
    ->ArgName("KCAL")
    ->Unit(benchmark::kMicrosecond);

void BM_ElectrolyteCosmoSacWaterEthanolSaltShortRangeDn(benchmark::State& state) {
  run(state, true, 1);
}
BENCHMARK(BM_ElectrolyteCosmoSacWaterEthanolSaltShortRangeDn)
    ->Arg(1)
    ->ArgName("KCAL")
    ->Unit(benchmark::kMicrosecond);

void BM_CosmoSacNeutralPartOfSalt(benchmark::State& state) {
  corvane_host_reset(2);
  corvane_host_set_print_echo(0);
  std::vector<double> sgprf(120, 0.0);
  const std::vector<double> water = ct::water_a(), ethanol = ct::ethanol_a();
  for (std::size_t k = 0; k < 51; ++k) {
    sgprf[k] = water[k];
    sgprf[60 + k] = ethanol[k];
  }
  corvane_test::Gmcsac call;
  call.set(298.15, {0.80 / 0.94, 0.14 / 0.94}, {1, 2}, state.range(0));
  call.icsac = 1, call.csacvl = {25.7, 70.2}, call.sgprf = std::move(sgprf);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(call.dgama.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("illustrative profiles");
}
BENCHMARK(BM_CosmoSacNeutralPartOfSalt)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

}  // namespace
