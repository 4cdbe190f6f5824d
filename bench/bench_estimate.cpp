// Timing of the infinite-dilution estimators for N data columns: every column either in
// the fixed-point regime (ln gamma(inf) positive) or in the three-root regime (both
// negative: stationary-point passes and three root searches through the host's finder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

struct Columns {
  std::vector<double> t, l, b;
  int64_t n;
  // Columns from known couples (B12, B21), spread over 300..350 K.
  template <class Lngamma>
  Columns(int64_t count, double b12, double b21, Lngamma&& lng) : n(count) {
    for (int64_t p = 0; p < n; ++p) {
      const double temp = 300.0 + 50.0 * static_cast<double>(p) / static_cast<double>(n);
      const auto [l1, l2] = lng(temp, b12, b21);
      t.insert(t.end(), {temp, temp});
      l.insert(l.end(), {l1, l2});
    }
    b.resize(t.size());
  }
  // These columns in an estimator's call builder.
  void into(corvane_test::Columns& call) const {
    call.tinf = t, call.lnginf = l, call.bpair = b;
    call.npair = n;
  }
};

struct Lng {
  double l1, l2;
};
Lng nrtl(double t, double b12, double b21) {
  return {b21 / t + b12 / t * std::exp(-0.3 * b12 / t), b12 / t + b21 / t * std::exp(-0.3 * b21 / t)};
}
Lng wilson(double t, double b12, double b21) {
  return {1 - b12 / t - std::exp(b21 / t), 1 - b21 / t - std::exp(b12 / t)};
}
// Symmetric UNIQUAC pair (the combinatorial part vanishes), q = 2.5.
Lng uniquac(double t, double b12, double b21) {
  return {2.5 * (1 - b21 / t - std::exp(b12 / t)), 2.5 * (1 - b12 / t - std::exp(b21 / t))};
}

void BM_Nrtl(benchmark::State& state, double b12, double b21) {
  corvane_host_reset(2);
  corvane_test::Pcrenb call;
  Columns(state.range(0), b12, b21, nrtl).into(call);
  for (auto _ : state) {
    call.c12 = 0.3, call.c21 = 0.0;
    call.call();
    benchmark::DoNotOptimize(call.bpair.data());
  }
}
void BM_Wilson(benchmark::State& state, double b12, double b21) {
  corvane_host_reset(2);
  corvane_test::Pcwsnb call;
  Columns(state.range(0), b12, b21, wilson).into(call);
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.bpair.data());
  }
}
void BM_Uniquac(benchmark::State& state, double b12, double b21) {
  corvane_host_reset(2);
  corvane_test::Pcunqb call;
  Columns(state.range(0), b12, b21, uniquac).into(call);
  call.r = call.ralt = {3.0, 3.0};
  call.q = call.qalt = {2.5, 2.5};
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.bpair.data());
  }
}

BENCHMARK_CAPTURE(BM_Nrtl, fixed_point, 400.0, 200.0)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Nrtl, three_roots, -300.0, -300.0)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Wilson, fixed_point, -200.0, -100.0)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Wilson, three_roots, 100.0, 50.0)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Uniquac, fixed_point, -200.0, -50.0)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK_CAPTURE(BM_Uniquac, three_roots, 60.0, 40.0)->Arg(2)->Arg(10)->Arg(50);

}  // namespace
