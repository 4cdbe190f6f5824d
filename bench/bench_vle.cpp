// The VLE solvers beyond the bubble point, on bundled cases: the azeotrope search of a binary
// and of a ternary at 1 atm, a dew temperature, a ternary NRTL flash and 101-point Txy
// sweeps, with the model's composition derivatives (Newton steps) and through the bare
// activity function (no derivatives in composition: substitution). The counter
// "evaluations" is the activity evaluations one solve takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corvane/vle.hpp"

namespace {

const std::string kExamples = CORVANE_SOURCE_DIR "/examples/";

corvane::VleSystem system_of(const std::string& example, bool bare) {
  const corvane::VleSystem s = corvane::VleSystem::from_file(kExamples + example);
  if (!bare) return s;
  std::vector<corvane::VapourPressure> p;
  for (std::size_t i = 0; i < s.size(); ++i) p.push_back(s.vapour_pressure(i));
  return corvane::VleSystem(corvane::activity_of(*s.model()), s.components(), p);
}

void azeotropes(benchmark::State& state, const char* example, bool bare) {
  const corvane::VleSystem s = system_of(example, bare);
  int evaluations = 0;
  for (auto _ : state) {
    const corvane::Azeotropes a = s.azeotropes_at_pressure(101325.0);
    benchmark::DoNotOptimize(a.azeotropes.data());
    evaluations = a.evaluations;
  }
  state.counters["evaluations"] = evaluations;
}

void dew_temperature(benchmark::State& state, const char* example, bool bare) {
  const corvane::VleSystem s = system_of(example, bare);
  const std::vector<double> y(s.size(), 1.0 / static_cast<double>(s.size()));
  int evaluations = 0;
  for (auto _ : state) {
    const corvane::DewPoint d = s.dew_temperature(101325.0, y);
    benchmark::DoNotOptimize(d.T);
    evaluations = d.evaluations;
  }
  state.counters["evaluations"] = evaluations;
}

void flash(benchmark::State& state, bool bare) {
  const corvane::VleSystem s = system_of("vle_methanol_ethanol_water_flash.json", bare);
  const std::vector<double> z{0.2, 0.3, 0.5};
  int evaluations = 0;
  for (auto _ : state) {
    const corvane::Flash f = s.flash(355.0, 101325.0, z);
    benchmark::DoNotOptimize(f.vapour_fraction);
    evaluations = f.evaluations;
  }
  state.counters["evaluations"] = evaluations;
}

// A Txy sweep of 101 evenly spaced points at 1 atm; "per_point" is evaluations per point.
void txy_sweep(benchmark::State& state, const char* example, bool check_stability) {
  const corvane::VleSystem s = system_of(example, false);
  const std::vector<double> x1 = corvane::VleSystem::grid(101);
  corvane::BubbleOptions o;
  o.check_stability = check_stability;
  int evaluations = 0;
  for (auto _ : state) {
    const corvane::Sweep w = s.txy(101325.0, x1, o);
    benchmark::DoNotOptimize(w.points.data());
    evaluations = 0;
    for (const corvane::BubblePoint& b : w.points) evaluations += b.evaluations;
  }
  state.counters["evaluations"] = evaluations;
  state.counters["per_point"] = evaluations / 101.0;
}

BENCHMARK_CAPTURE(azeotropes, ethanol_water_unifac, "vle_ethanol_water_unifac.json", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(azeotropes, ethanol_water_nrtl, "vle_ethanol_water_nrtl.json", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(azeotropes, acetone_chloroform_unifac, "vle_acetone_chloroform_azeotrope.json", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(azeotropes, methanol_ethanol_water_nrtl, "vle_methanol_ethanol_water_flash.json", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dew_temperature, ethanol_water_unifac, "vle_ethanol_water_unifac.json", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dew_temperature, ethanol_water_unifac_bare, "vle_ethanol_water_unifac.json", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dew_temperature, ternary_nrtl, "vle_methanol_ethanol_water_flash.json", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dew_temperature, ternary_nrtl_bare, "vle_methanol_ethanol_water_flash.json", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(flash, ternary_nrtl, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(flash, ternary_nrtl_bare, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(txy_sweep, ethanol_water_unifac, "vle_ethanol_water_unifac.json", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(txy_sweep, ethanol_water_unifac_checked, "vle_ethanol_water_unifac.json", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(txy_sweep, water_butanol_nrtl_checked, "vle_water_butanol_heterogeneous.json", true)->Unit(benchmark::kMicrosecond);

}  // namespace
