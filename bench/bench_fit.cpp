// A Txy fit of 20 points with NRTL (ethanol + water at 1 atm, alpha 0.3 fixed, B12 and B21
// fitted from B12 = 0, B21 = 300 K): data made from B12 = -50, B21 = 650 K with a fixed
// pattern of scatter (0.1 K, 0.005 in y1). Arguments: starting points, and whether each bubble
// point's liquid is tested for stability. Counter: model evaluations per fit ("evaluations").
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/fit.hpp"

namespace {

using json = nlohmann::json;

const json kPsat = json::parse(R"({
  "ethanol": {"form": "dippr101", "A": 74.475, "B": -7164.3, "C": -7.327, "D": 3.134e-6, "E": 2},
  "water": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}})");

json nrtl(double b12, double b21) {
  return {{"NRTLPAR",
           {{{"pair", {"ethanol", "water"}}, {"values", {0.0, b12, 0.3, 0.0}}},
            {{"pair", {"water", "ethanol"}}, {"values", {0.0, b21, 0.3, 0.0}}}}}};
}

std::string fit_case(int starts, bool check_stability) {
  const json description = {{"model", "nrtl"}, {"components", {"ethanol", "water"}}, {"parameters", nrtl(-50, 650)}};
  const corvane::VleSystem s(corvane::Model::from_json(description.dump()),
                             corvane::vapour_pressures_from_json(kPsat.dump(), {"ethanol", "water"}));
  json pts = json::array();
  for (int i = 0; i < 20; ++i) {
    const double x1 = 0.03 + 0.94 * i / 19.0;
    const auto b = s.bubble_temperature(101325.0, std::vector<double>{x1, 1 - x1});
    const double scatter = std::sin(1.7 * i + 0.3);
    pts.push_back({b.T + 0.1 * scatter, x1, b.y[0] - 0.005 * std::cos(2.3 * i)});
  }
  json c = description;
  c["parameters"] = nrtl(0, 300);
  c["vapour_pressure"] = kPsat;
  c["fit"] = {{"parameters",
               {{{"name", "NRTLPAR"}, {"pair", {"ethanol", "water"}}, {"element", 2}, {"bounds", {-1500, 3000}}},
                {{"name", "NRTLPAR"}, {"pair", {"water", "ethanol"}}, {"element", 2}, {"bounds", {-1500, 3000}}}}},
              {"starts", starts},
              {"check_stability", check_stability}};
  c["data"] = json::array({{{"type", "Txy"}, {"source", "synthetic"}, {"P", 101325.0}, {"P_unit", "Pa"},
                            {"columns", {"T", "x1", "y1"}}, {"points", pts}}});
  return c.dump();
}

void BM_FitTxy20Nrtl(benchmark::State& state) {
  const auto problem = corvane::FitProblem::from_json(fit_case(static_cast<int>(state.range(0)), state.range(1) != 0));
  long evaluations = 0;
  for (auto _ : state) {
    const corvane::FitResult r = corvane::fit(problem);
    evaluations = r.evaluations;
    benchmark::DoNotOptimize(r.objective);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
}
BENCHMARK(BM_FitTxy20Nrtl)->ArgNames({"starts", "stability"})->Args({1, 1})->Args({1, 0})->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
