// Timing of the modified UNIFAC forms, CRVN_GM14G (Dortmund), CRVN_GM12PS (PSRK) and
// CRVN_GM14L (Lyngby), for N listed components built from NG groups as for the standard
// form: three or four groups per component, random but fixed (seeded) a, b, c. KCAL = 3;
// with and without the N x N pair matrices, and with the composition derivatives
// d ln gamma/d n asked for (CRVN_XDGDN before each call).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

enum class Form { dortmund, psrk, lyngby };

struct Case {
  int64_t n, ng;
  std::vector<double> x, gama, dgama, gpair, dgpair;
  std::vector<int64_t> idx;
  corvane_unifac_arrays ar{};
  Case(int64_t count, int64_t groups, Form form) : n(count), ng(groups) {
    const auto m = static_cast<std::size_t>(n);
    const auto g = static_cast<std::size_t>(ng);
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_host_set_word('S', 20, 1);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ur(0.4, 1.8), ua(-250.0, 700.0), ub(-1.0, 1.0),
        uc(-0.002, 0.002), ux(0.5, 1.5);
    std::vector<int64_t> main(g);
    std::vector<double> r(g), q(g);
    for (std::size_t k = 0; k < g; ++k) {
      main[k] = static_cast<int64_t>(k) + 1;
      r[k] = ur(rng);
      q[k] = ur(rng);
    }
    std::vector<double> a(g * g, 0.0), b(g * g, 0.0), c(g * g, 0.0);
    for (std::size_t i = 0; i < g; ++i)
      for (std::size_t j = 0; j < g; ++j)
        if (i != j) {
          a[j * g + i] = ua(rng);
          b[j * g + i] = ub(rng);
          c[j * g + i] = uc(rng);
        }
    std::vector<double> counts(g * m, 0.0);
    std::uniform_int_distribution<int64_t> ug(0, ng - 1), ucount(1, 3), uk(3, 4);
    for (std::size_t k = 0; k < m; ++k) {
      const int64_t kinds = uk(rng);
      for (int64_t e = 0; e < kinds; ++e)
        counts[k * g + static_cast<std::size_t>(ug(rng))] += static_cast<double>(ucount(rng));
    }
    corvane_unifac_set s{};
    s.ng = ng;
    s.main_group = main.data();
    s.R = r.data();
    s.Q = q.data();
    s.nmain = ng;
    s.a = a.data();
    s.b = b.data();
    s.c = c.data();
    s.counts = counts.data();
    s.r_exponent = form == Form::dortmund ? 0.75 : form == Form::lyngby ? 2.0 / 3.0 : 0.0;
    corvane_host_unifac_setup(1, &s, nullptr, nullptr);
    corvane_host_unifac_arrays(1, &ar);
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

void run(benchmark::State& state, Form form, bool pairs, bool dn = false) {
  Case c(state.range(0), state.range(1), form);
  std::vector<double> dgdn(static_cast<std::size_t>(c.n * c.n));
  int64_t status = 0;
  // The case in the form's call builder, once; the loop only calls.
  const auto prepare = [&](corvane_test::UnifacForm& call) {
    call.set(330.0, c.x, c.idx, 3);
    if (!pairs) call.ncol = 0;
    call.gama = c.gama, call.dgama = c.dgama, call.gpair = c.gpair, call.dgpair = c.dgpair;
    call.ar = c.ar, call.ng = c.ng;
    call.scratch();
  };
  corvane_test::Gm14g dortmund;
  corvane_test::Gm12ps psrk;
  corvane_test::Gm14l lyngby;
  prepare(dortmund), prepare(psrk), prepare(lyngby);
  for (auto _ : state) {
    if (dn) CRVN_XDGDN(&c.n, dgdn.data(), &status);
    switch (form) {
      case Form::dortmund:
        dortmund.call();
        break;
      case Form::psrk:
        psrk.call();
        break;
      case Form::lyngby:
        lyngby.call();
        break;
    }
    benchmark::DoNotOptimize(dortmund.gama.data());
    benchmark::DoNotOptimize(psrk.gama.data());
    benchmark::DoNotOptimize(lyngby.gama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
  if (dn && status != 1) state.SkipWithError("the composition derivatives were not written");
}

void BM_UnifacDortmund(benchmark::State& s) { run(s, Form::dortmund, false); }
void BM_UnifacDortmundWithPairs(benchmark::State& s) { run(s, Form::dortmund, true); }
void BM_UnifacPsrk(benchmark::State& s) { run(s, Form::psrk, false); }
void BM_UnifacPsrkWithPairs(benchmark::State& s) { run(s, Form::psrk, true); }
void BM_UnifacLyngby(benchmark::State& s) { run(s, Form::lyngby, false); }
void BM_UnifacLyngbyWithPairs(benchmark::State& s) { run(s, Form::lyngby, true); }
// ln gamma with d/dn.
void BM_UnifacDortmundWithDn(benchmark::State& s) { run(s, Form::dortmund, false, true); }
void BM_UnifacPsrkWithDn(benchmark::State& s) { run(s, Form::psrk, false, true); }
void BM_UnifacLyngbyWithDn(benchmark::State& s) { run(s, Form::lyngby, false, true); }
BENCHMARK(BM_UnifacDortmund)->Args({2, 10})->Args({10, 10})->Args({2, 30})->Args({10, 30});
BENCHMARK(BM_UnifacDortmundWithPairs)->Args({2, 10})->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacPsrk)->Args({2, 10})->Args({10, 10})->Args({2, 30})->Args({10, 30});
BENCHMARK(BM_UnifacPsrkWithPairs)->Args({2, 10})->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacLyngby)->Args({2, 10})->Args({10, 10})->Args({2, 30})->Args({10, 30});
BENCHMARK(BM_UnifacLyngbyWithPairs)->Args({2, 10})->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacDortmundWithDn)->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacPsrkWithDn)->Args({10, 10})->Args({10, 30});
BENCHMARK(BM_UnifacLyngbyWithDn)->Args({10, 10})->Args({10, 30});

}  // namespace
