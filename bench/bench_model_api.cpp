// The model layer's cost per evaluation against the bare routine, for NRTL (CRVN_GM05) and
// UNIFAC (CRVN_GM12R4) at N = 10: ln gamma, its derivative and both pair matrices (KCAL = 3).
// The bare routine runs on the host data the model layer laid out (the thread's host context
// of the model), so both sides compute the same thing; the model side adds its argument
// checks, the binding of that context, the output fill and check, and the copy into the
// result.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/model.h"
#include "corvane/model.hpp"
#include "corvane/reference_host.h"
#include "evaluate.hpp"
#include "support/calls.hpp"

namespace {

constexpr int kN = 10;
constexpr double kT = 330.0;

std::vector<double> composition() {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(0.5, 1.5);
  std::vector<double> x(kN);
  double s = 0.0;
  for (double& v : x) s += (v = u(rng));
  for (double& v : x) v /= s;
  return x;
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < kN; ++i) {
    std::string name = "c";
    name += std::to_string(i + 1);
    out.push_back(std::move(name));
  }
  return out;
}

// NRTL with seeded random tau = b/T and alpha = 0.3 for every ordered pair.
struct Nrtl {
  std::vector<double> par;  // NRTLPAR(8, N, N)
  corvane::Model model;
  static corvane::Parameters parameters(std::vector<double>& par) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> ub(-200.0, 600.0);
    par.assign(8 * kN * kN, 0.0);
    std::vector<corvane::Parameters::Pair> pairs;
    const auto n = names();
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) {
        if (i == j) continue;
        const double b = ub(rng);
        par[static_cast<std::size_t>(8 * j + 8 * kN * i + 1)] = b;
        par[static_cast<std::size_t>(8 * j + 8 * kN * i + 2)] = 0.3;
        pairs.push_back({n[static_cast<std::size_t>(j)], n[static_cast<std::size_t>(i)], {0.0, b, 0.3, 0.0}});
      }
    corvane::Parameters p;
    p.per_pair("NRTLPAR", pairs);
    return p;
  }
  Nrtl() : model("nrtl", names(), parameters(par)) {}
};

// Ten real liquids from the bundled original-UNIFAC table.
const char* const kUnifac = R"({"model": "unifac",
  "components": ["methanol", "ethanol", "propanol", "water", "acetone", "hexane", "toluene",
                 "benzene", "ethyl acetate", "butanone"],
  "parameters": {"UFGRP": {
    "methanol": {"CH3OH": 1}, "ethanol": {"CH3": 1, "CH2": 1, "OH": 1},
    "propanol": {"CH3": 1, "CH2": 2, "OH": 1}, "water": {"H2O": 1},
    "acetone": {"CH3": 1, "CH3CO": 1}, "hexane": {"CH3": 2, "CH2": 4},
    "toluene": {"ACH": 5, "ACCH3": 1}, "benzene": {"ACH": 6},
    "ethyl acetate": {"CH3": 1, "CH2": 1, "CH3COO": 1}, "butanone": {"CH3": 1, "CH2": 1, "CH3CO": 1}}}})";

struct Frame {
  std::vector<double> x = composition(), gama = std::vector<double>(kN),
                      dgama = std::vector<double>(kN), gpair = std::vector<double>(kN * kN),
                      dgpair = std::vector<double>(kN * kN);
  std::vector<int64_t> idx;
  int64_t n = kN, kcal = 3;
  Frame() {
    for (int64_t i = 1; i <= kN; ++i) idx.push_back(i);
  }
};

// A model bound as the model layer binds it, evaluated once on this thread: a HostScope of
// its key then binds the thread's host context that holds its configuration.
struct Laid {
  corvane::model::Bound bound;
  explicit Laid(const std::string& json)
      : bound(std::make_shared<const corvane::model::Case>(
            corvane::model::parse_model(nlohmann::json::parse(json), "bench"))) {
    corvane::model::EvalOutput out;
    bound.run(kT, composition(), true, true, true, out);
  }
};

void NrtlBareRoutine(benchmark::State& state) {
  Nrtl m;
  Frame f;
  // The routine reads NCC = 10 from the host: a context of this thread's own.
  corvane_host_context* const c = corvane_host_context_create();
  corvane_host_context* const before = corvane_host_bind(c);
  corvane_host_reset(kN);
  corvane_test::Gm05 call(kN);
  call.set(kT, f.x, f.idx, f.kcal);
  call.size_outputs();
  call.par = m.par;
  call.size_work();
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
  corvane_host_bind(before);
  corvane_host_context_destroy(c);
}

void NrtlModelEvaluate(benchmark::State& state) {
  Nrtl m;
  const std::vector<double> x = composition();
  for (auto _ : state) {
    corvane::Result r = m.model.evaluate(kT, x);
    benchmark::DoNotOptimize(r.ln_gamma.data());
  }
}

void NrtlModelEvaluateInto(benchmark::State& state) {
  Nrtl m;
  const std::vector<double> x = composition();
  corvane::Result r;
  for (auto _ : state) {
    m.model.evaluate(kT, x, r);
    benchmark::DoNotOptimize(r.ln_gamma.data());
  }
}

void NrtlModelCInterface(benchmark::State& state) {
  Nrtl m;
  // The C handle of the same model, from a JSON text with the same parameters.
  std::string json = R"({"model": "nrtl", "components": [)";
  const auto n = names();
  for (int i = 0; i < kN; ++i) json += (i ? ", \"" : "\"") + n[static_cast<std::size_t>(i)] + "\"";
  json += R"(], "parameters": {"NRTLPAR": [)";
  bool first = true;
  for (int j = 0; j < kN; ++j)
    for (int i = 0; i < kN; ++i) {
      if (i == j) continue;
      json += std::string(first ? "" : ", ") + "{\"pair\": [\"" + n[static_cast<std::size_t>(j)] +
              "\", \"" + n[static_cast<std::size_t>(i)] + "\"], \"values\": [0, " +
              std::to_string(m.par[static_cast<std::size_t>(8 * j + 8 * kN * i + 1)]) + ", 0.3, 0]}";
      first = false;
    }
  json += "]}}";
  char err[512];
  corvane_model* h = corvane_model_from_json(json.c_str(), err, sizeof err);
  if (h == nullptr) {
    state.SkipWithError(err);
    return;
  }
  Frame f;
  int available = 0;
  for (auto _ : state) {
    corvane_model_evaluate(h, kT, f.x.data(), f.gama.data(), f.dgama.data(), f.gpair.data(),
                           f.dgpair.data(), &available, err, sizeof err);
    benchmark::DoNotOptimize(f.gama.data());
    benchmark::ClobberMemory();
  }
  corvane_model_free(h);
}

void UnifacBareRoutine(benchmark::State& state) {
  const Laid m(kUnifac);
  Frame f;
  const corvane::model::HostScope scope(m.bound.key());  // the host holding this model's data
  corvane_test::Gm12r4 call;
  call.set(kT, f.x, f.idx, f.kcal);
  call.size_outputs();
  call.iprint = 4;
  call.kwork = corvane_host_unifac_kwork();
  call.host_kwork = false;
  for (auto _ : state) {
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::ClobberMemory();
  }
}

void UnifacModelEvaluate(benchmark::State& state) {
  const corvane::Model m = corvane::Model::from_json(kUnifac);
  const std::vector<double> x = composition();
  for (auto _ : state) {
    corvane::Result r = m.evaluate(kT, x);
    benchmark::DoNotOptimize(r.ln_gamma.data());
  }
}

void UnifacModelEvaluateInto(benchmark::State& state) {
  const corvane::Model m = corvane::Model::from_json(kUnifac);
  const std::vector<double> x = composition();
  corvane::Result r;
  for (auto _ : state) {
    m.evaluate(kT, x, r);
    benchmark::DoNotOptimize(r.ln_gamma.data());
  }
}

}  // namespace

BENCHMARK(NrtlBareRoutine);
BENCHMARK(NrtlModelEvaluateInto);
BENCHMARK(UnifacModelEvaluateInto);
BENCHMARK(NrtlModelEvaluate);
BENCHMARK(NrtlModelCInterface);
BENCHMARK(UnifacBareRoutine);
BENCHMARK(UnifacModelEvaluate);
