// Timing of UNIQUAC, Wilson and NRTL for N listed components, with ln gamma only (KCAL = 1)
// and with derivatives (KCAL = 3), with pair matrices over every listed pair (PAIRS = 1) or
// none (PAIRS = 0, NCOL = 0), without and with the composition derivatives (DN = 1:
// CRVN_XDGDN armed before every call). Parameters are random but fixed (seeded) and physically
// sensible.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "liquid.hpp"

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
  std::vector<double> r(m), q(m), q1(m), l(m), c(m), chk(m, 1.0), tauone(m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    r[i] = rr(rng);
    q[i] = q1[i] = 0.8 * r[i];
    l[i] = 5.0 * (r[i] - q[i]) - (r[i] - 1.0);
    c[i] = 1.0;
  }
  std::vector<double> uniq(7 * m * m, 0.0), pairsw(m * m, 1.0);
  for (std::size_t p = 0; p < m * m; ++p) uniq[7 * p + 1] = bb(rng);
  std::vector<int64_t> ids(2 * m, 0);
  std::vector<double> wqx(m), ws(m), wds(m), wt(m), wtau(m * m);
  const int64_t nset = 1, iprint = 0;
  for (auto _ : state) {
    liq.request_dn();
    CRVN_GM06(&liq.t, liq.x.data(), &liq.n, &liq.n, &ncol, liq.idx.data(), liq.idx.data(),
              liq.idx.data(), &kcal, &nset, &iprint, r.data(), q.data(), q1.data(), l.data(),
              c.data(), uniq.data(), chk.data(), ids.data(), wqx.data(), ws.data(), wds.data(),
              wt.data(), wtau.data(), tauone.data(), pairsw.data(), liq.gama.data(),
              liq.gpair.data(), liq.dgama.data(), liq.dgpair.data());
    benchmark::DoNotOptimize(liq.gama.data());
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
  std::vector<double> par(7 * m * m, 0.0), nt(m * m, 2.0), sw(m, 0.0);
  for (std::size_t p = 0; p < m * m; ++p) par[7 * p] = a(rng), par[7 * p + 1] = b(rng);
  std::vector<double> ws(m), wu(m), wt(m), wlnl(m * m), wlam(m * m), wdl(m * m);
  for (auto _ : state) {
    liq.request_dn();
    CRVN_GM03(&liq.t, liq.x.data(), &liq.n, &liq.n, &ncol, liq.idx.data(), liq.idx.data(),
              liq.idx.data(), &kcal, nullptr, par.data(), nt.data(), sw.data(), ws.data(),
              wu.data(), wt.data(), wlnl.data(), wlam.data(), wdl.data(), liq.gama.data(),
              liq.gpair.data(), liq.dgama.data(), liq.dgpair.data());
    benchmark::DoNotOptimize(liq.gama.data());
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
  std::vector<double> par(8 * m * m, 0.0), sw(m, 0.0), psw(m * m, 1.0);
  for (std::size_t p = 0; p < m * m; ++p) {
    par[8 * p] = a(rng);
    par[8 * p + 1] = b(rng);
    par[8 * p + 2] = al(rng);
  }
  std::vector<double> ws(m), wc(m), wds(m), wdc(m), wg(m * m), wtau(m * m), ww(m);
  for (auto _ : state) {
    if (vary_t) liq.t = liq.t == 330.0 ? 331.0 : 330.0;
    liq.request_dn();
    CRVN_GM05(&liq.t, liq.x.data(), &liq.n, &liq.n, &ncol, liq.idx.data(), liq.idx.data(),
              liq.idx.data(), &kcal, nullptr, par.data(), ws.data(), wc.data(), wds.data(),
              wdc.data(), wg.data(), wtau.data(), ww.data(), sw.data(), psw.data(), liq.gama.data(),
              liq.gpair.data(), liq.dgama.data(), liq.dgpair.data());
    benchmark::DoNotOptimize(liq.gama.data());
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
