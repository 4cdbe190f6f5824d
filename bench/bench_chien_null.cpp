// Timing of the Chien-Null routine for N listed components, with every pair under the NRTL
// sub-model and with the sub-models mixed across pairs. Parameters are random but fixed
// (seeded) and physically sensible. The "dn" variants ask for the composition derivatives
// (CRVN_XDGDN) before every call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

// CRVN_GM24's call at 330 K, equal mole fractions, KCAL = 1.
struct ChienNullCase : corvane_test::Gm24 {
  ChienNullCase(int64_t count, bool mixed) : Gm24(count) {
    const auto m = static_cast<std::size_t>(count);
    std::vector<int64_t> list;
    for (int64_t i = 1; i <= count; ++i) list.push_back(i);
    set(330.0, std::vector<double>(m, 1.0 / static_cast<double>(count)), list, 1);
    gama.resize(m);
    gpair.resize(m * m);
    work.resize(static_cast<std::size_t>(6 * n + 4 * n * (n - 1)));
    ids.assign(2 * m, 0x2020202020202020);
    ichnul.assign(m * m, 5.0);
    cnpar6.assign(6 * m * m, 0.0);
    nrtlpar.assign(8 * m * m, 0.0);
    cnrs.assign(m * m, 0.0);
    cnpar3.assign(3 * m * m, 0.0);
    cnpar4.assign(5 * m * m, 0.0);
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> a(0.1, 1.0), b(10.0, 300.0), s(0.7, 1.3),
        d(14.0, 24.0), v(40.0, 150.0), l(-0.02, 0.02);
    for (std::size_t i = 0; i < m; ++i) {
      delta.push_back(d(rng));
      vmol.push_back(v(rng));
    }
    const double codes[] = {1.0, 3.0, 4.0, 5.0, 6.0};
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < m; ++j) {
        if (i == j) continue;
        const std::size_t o = i + m * j;
        if (mixed) ichnul[o] = codes[(std::min(i, j) * 7 + std::max(i, j)) % 5];
        cnrs[o] = l(rng);
        for (std::size_t k = 0; k < 2; ++k) {
          cnpar3[3 * o + k] = k == 0 ? a(rng) : b(rng);
          cnpar4[5 * o + k] = k == 0 ? a(rng) : b(rng);
          cnpar6[6 * o + k] = k == 0 ? a(rng) : b(rng);
          nrtlpar[8 * o + k] = k == 0 ? a(rng) : b(rng);
        }
        cnpar6[6 * o + 2] = s(rng);
        nrtlpar[8 * o + 2] = 0.3;
      }
  }
  void run() { call(); }
};

void chien_null(benchmark::State& state, bool mixed, bool dn = false) {
  const auto n = static_cast<int64_t>(state.range(0));
  corvane_host_reset(n);
  corvane_host_set_gas_constant(8.314462618);  // delta in (J/cm3)^0.5
  ChienNullCase c(n, mixed);
  std::vector<double> dgdn(static_cast<std::size_t>(n * n));
  int64_t status = 0;
  for (auto _ : state) {
    if (dn) CRVN_XDGDN(&n, dgdn.data(), &status);
    c.run();
    benchmark::DoNotOptimize(c.gama.data());
    benchmark::ClobberMemory();
  }
}

void BM_ChienNullNrtl(benchmark::State& state) { chien_null(state, false); }
void BM_ChienNullMixed(benchmark::State& state) { chien_null(state, true); }
void BM_ChienNullNrtlDn(benchmark::State& state) { chien_null(state, false, true); }
void BM_ChienNullMixedDn(benchmark::State& state) { chien_null(state, true, true); }
BENCHMARK(BM_ChienNullNrtl)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_ChienNullMixed)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_ChienNullNrtlDn)->Arg(10)->Arg(50);
BENCHMARK(BM_ChienNullMixedDn)->Arg(10)->Arg(50);

}  // namespace
