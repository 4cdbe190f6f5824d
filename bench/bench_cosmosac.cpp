// Timing of COSMO-SAC (CRVN_GMCSAC): ln gamma and its derivative for a binary, a 5- and a
// 10-component liquid at 298.15 K, default variant (the binary also with T changing from
// call to call), and the binary and the 5-component liquid with the composition derivatives
// asked for (CRVN_XDGDN before every call). With CORVANE_REFERENCE_DIR pointing at
// a folder holding cosmosac2002-cases.json, the real sigma profiles found there are read
// at run time (water, ethanol, acetone, methanol, benzene, n-hexane); otherwise, and for the
// four further components of the 10-component liquid, illustrative profiles of similar
// width are used, and the benchmark's label says which. BM_CosmoSacWaterEthanolFloor is the
// arithmetic floor of the binary's call (see there). The counter factorisations/solve is
// the mean number of Jacobian factorisations of the host's nonlinear solver per segment
// solve (1 + N solves per call).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"

namespace {

struct Species {
  std::vector<double> profile;  // 51 areas, Å²
  double volume;                // Å³
};

std::vector<double> bumps(std::initializer_list<std::array<double, 3>> list) {
  std::vector<double> p(51, 0.0);
  for (const auto& b : list) {
    std::vector<double> shape(51);
    double norm = 0;
    for (std::size_t k = 0; k < 51; ++k) {
      const double u = ((static_cast<double>(k) - 25.0) / 1000.0 - b[0]) / b[1];
      shape[k] = std::exp(-0.5 * u * u);
      norm += shape[k];
    }
    for (std::size_t k = 0; k < 51; ++k) p[k] += b[2] * shape[k] / norm;
  }
  for (double& v : p)
    if (v < 1e-3) v = 0.0;
  return p;
}

// Real profiles by name from the reference cases, when present.
std::map<std::string, Species> reference_species() {
  std::map<std::string, Species> out;
  const char* dir = std::getenv("CORVANE_REFERENCE_DIR");
  if (dir == nullptr) return out;
  std::ifstream in(std::string(dir) + "/cosmosac2002-cases.json");
  if (!in) return out;
  for (const auto& c : nlohmann::json::parse(in))
    for (std::size_t i = 0; i < c["components"].size(); ++i)
      out[c["components"][i].get<std::string>()] =
          Species{c["profiles"][i].get<std::vector<double>>(), c["volumes"][i].get<double>()};
  return out;
}

struct Liquid {
  std::vector<double> sgprf, vol, x, gama, dgama, area, v;
  std::vector<int64_t> idx;
  int64_t n = 0;
  std::string label;
};

Liquid liquid(const std::vector<std::string>& names) {
  static const std::map<std::string, Species> real = reference_species();
  static const std::map<std::string, Species> illustrative = {
      {"WATER", {bumps({{-0.016, 0.003, 19.0}, {0.016, 0.003, 20.0}, {0.0, 0.004, 4.0}}), 25.7}},
      {"ETHANOL", {bumps({{-0.013, 0.003, 7.0}, {0.0, 0.004, 62.0}, {0.015, 0.003, 9.0}}), 70.2}},
      {"ACETONE", {bumps({{-0.004, 0.004, 45.0}, {0.011, 0.003, 18.0}, {0.003, 0.004, 40.0}}), 85.0}},
      {"METHANOL", {bumps({{-0.013, 0.003, 6.0}, {0.0, 0.004, 45.0}, {0.015, 0.003, 8.0}}), 48.8}},
      {"BENZENE", {bumps({{-0.005, 0.003, 60.0}, {0.005, 0.003, 60.0}}), 110.2}},
      {"N-HEXANE", {bumps({{-0.003, 0.003, 75.0}, {0.003, 0.003, 75.0}}), 140.0}},
      {"1-PROPANOL", {bumps({{-0.013, 0.003, 7.0}, {0.0, 0.004, 80.0}, {0.015, 0.003, 9.0}}), 92.0}},
      {"TOLUENE", {bumps({{-0.005, 0.003, 70.0}, {0.005, 0.003, 68.0}}), 128.0}},
      {"ETHYL ACETATE", {bumps({{-0.003, 0.004, 70.0}, {0.010, 0.003, 25.0}}), 117.0}},
      {"ACETIC ACID", {bumps({{-0.016, 0.003, 8.0}, {0.0, 0.004, 40.0}, {0.012, 0.003, 18.0}}), 68.0}},
  };
  Liquid l;
  l.n = static_cast<int64_t>(names.size());
  const auto n = names.size();
  l.sgprf.assign(60 * n, 0.0);
  bool all_real = true;
  bool any_real = false;
  for (std::size_t c = 0; c < n; ++c) {
    auto it = real.find(names[c]);
    if (it == real.end()) {
      all_real = false;
      it = illustrative.find(names[c]);
    } else {
      any_real = true;
    }
    for (std::size_t k = 0; k < 51; ++k) l.sgprf[60 * c + k] = it->second.profile[k];
    l.vol.push_back(it->second.volume);
    l.idx.push_back(static_cast<int64_t>(c + 1));
  }
  l.x.assign(n, 1.0 / static_cast<double>(n));
  l.gama.resize(n);
  l.dgama.resize(n);
  l.area.resize(n);
  l.v.resize(n);
  l.label = all_real   ? "reference profiles"
            : any_real ? "reference and illustrative profiles"
                       : "illustrative profiles";
  return l;
}

// The active range of a liquid: the grid points where some listed profile has area.
int64_t active_points(const Liquid& l) {
  int64_t first = 0, last = -1;
  for (int64_t k = 1; k <= 51; ++k) {
    double plain = 0;
    for (int64_t c = 0; c < l.n; ++c) plain += l.sgprf[static_cast<std::size_t>(60 * c + k - 1)];
    if (plain > 0) {
      if (first == 0) first = k;
      last = k;
    }
  }
  return last - first + 1;
}

// Temperatures of the varying-T runs: 298.15 K plus 0.01 K steps, 257 of them before the
// sequence repeats, so that no value kept between calls that depends on T (the exchange
// matrix, the pure components' segment solutions) is ever found again, as in a bubble-point
// iteration whose T moves on every call.
double varying_temperature(std::size_t call) {
  return 298.15 + 0.01 * static_cast<double>(call % 257);
}

// varying_t: a new T on every call (varying_temperature); dn: ask for d ln gamma_i/d n_j
// with every call.
void run(benchmark::State& state, const std::vector<std::string>& names, int64_t kcal,
         bool varying_t = false, bool dn = false) {
  Liquid l = liquid(names);
  corvane_host_reset(l.n);
  corvane_host_set_print_echo(0);
  std::size_t calls = 0;
  corvane_test::Gmcsac call;
  call.set(298.15, l.x, l.idx, kcal);
  call.icsac = 1, call.csacvl = l.vol, call.sgprf = l.sgprf;
  call.gama = l.gama, call.dgama = l.dgama, call.area = l.area, call.vol = l.v;
  std::vector<double> dgdn(static_cast<std::size_t>(l.n * l.n));
  int64_t dn_status = 0;
  const int64_t factorisations = corvane_host_nls_factorisations();
  for (auto _ : state) {
    call.t = varying_t ? varying_temperature(calls++) : 298.15;
    if (dn) CRVN_XDGDN(&l.n, dgdn.data(), &dn_status);
    call.call();
    benchmark::DoNotOptimize(call.gama.data());
    benchmark::DoNotOptimize(call.dgama.data());
    benchmark::DoNotOptimize(dgdn.data());
    benchmark::ClobberMemory();
  }
  if (dn && dn_status != 1) state.SkipWithError("composition derivatives not written");
  state.SetLabel(l.label);
  state.counters["factorisations/solve"] =
      static_cast<double>(corvane_host_nls_factorisations() - factorisations) /
      (static_cast<double>(state.iterations()) * static_cast<double>(l.n + 1));
}

void BM_CosmoSacWaterEthanol(benchmark::State& state) {
  run(state, {"WATER", "ETHANOL"}, state.range(0));
}
BENCHMARK(BM_CosmoSacWaterEthanol)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

// The arithmetic floor of the water + ethanol call: 1 + N segment solves on the K points
// of the liquid's active range, each reduced to what no solver can avoid: one dense LU
// solve of K unknowns (the host's, on a fresh copy of a well-conditioned matrix) and K exp
// and K log (one evaluation of the segment equations). The model's time over this one,
// measured in the same run, is the ratio the model is held to.
void BM_CosmoSacWaterEthanolFloor(benchmark::State& state) {
  const Liquid l = liquid({"WATER", "ETHANOL"});
  const int64_t k = active_points(l);
  const auto uk = static_cast<std::size_t>(k);
  std::vector<double> a0(uk * uk), a(uk * uk), b(uk), work(uk * uk + 8 * uk + 8), v(uk);
  for (std::size_t i = 0; i < uk; ++i)
    for (std::size_t j = 0; j < uk; ++j)
      a0[i + uk * j] = 1.0 / (1.0 + static_cast<double>(i + j)) + (i == j ? 2.0 : 0.0);
  for (std::size_t i = 0; i < uk; ++i) v[i] = 0.01 * static_cast<double>(i) - 0.1;
  const int64_t solves = l.n + 1;
  for (auto _ : state) {
    for (int64_t s = 0; s < solves; ++s) {
      a = a0;
      for (std::size_t i = 0; i < uk; ++i) b[i] = 1.0 + v[i];
      HOST_LINEAR_SOLVE(a.data(), &k, &k, b.data(), work.data());
      for (std::size_t i = 0; i < uk; ++i) v[i] = std::log(1.0 + std::exp(v[i]) * 1e-3 * b[i]);
      benchmark::DoNotOptimize(v.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(l.label + ", K = " + std::to_string(k));
}
BENCHMARK(BM_CosmoSacWaterEthanolFloor)->Unit(benchmark::kMicrosecond);

void BM_CosmoSacWaterEthanolDn(benchmark::State& state) {
  run(state, {"WATER", "ETHANOL"}, state.range(0), false, true);
}
BENCHMARK(BM_CosmoSacWaterEthanolDn)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

void BM_CosmoSacWaterEthanolVaryingT(benchmark::State& state) {
  run(state, {"WATER", "ETHANOL"}, state.range(0), true);
}
BENCHMARK(BM_CosmoSacWaterEthanolVaryingT)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

void BM_CosmoSacFiveComponents(benchmark::State& state) {
  run(state, {"WATER", "ETHANOL", "ACETONE", "METHANOL", "BENZENE"}, state.range(0));
}
BENCHMARK(BM_CosmoSacFiveComponents)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

void BM_CosmoSacFiveComponentsDn(benchmark::State& state) {
  run(state, {"WATER", "ETHANOL", "ACETONE", "METHANOL", "BENZENE"}, state.range(0), false, true);
}
BENCHMARK(BM_CosmoSacFiveComponentsDn)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

void BM_CosmoSacTenComponents(benchmark::State& state) {
  run(state,
      {"WATER", "ETHANOL", "ACETONE", "METHANOL", "BENZENE", "N-HEXANE", "1-PROPANOL", "TOLUENE",
       "ETHYL ACETATE", "ACETIC ACID"},
      state.range(0));
}
BENCHMARK(BM_CosmoSacTenComponents)->Arg(3)->Arg(1)->ArgName("KCAL")->Unit(benchmark::kMicrosecond);

// The host's dense linear solve at the sizes the segment solver hands it (K unknowns of
// the active range), for the share of the model's time that goes to it.
void BM_HostLinearSolve(benchmark::State& state) {
  const auto k = static_cast<int64_t>(state.range(0));
  const auto uk = static_cast<std::size_t>(k);
  std::vector<double> a0(uk * uk), b0(uk), a(uk * uk), b(uk), work(uk * uk + 8 * uk + 8);
  for (std::size_t i = 0; i < uk; ++i) {
    for (std::size_t j = 0; j < uk; ++j)
      a0[i + uk * j] = 1.0 / (1.0 + static_cast<double>(i + j)) + (i == j ? 2.0 : 0.0);
    b0[i] = 1.0;
  }
  for (auto _ : state) {
    a = a0;
    b = b0;
    HOST_LINEAR_SOLVE(a.data(), &k, &k, b.data(), work.data());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_HostLinearSolve)->Arg(34)->Arg(42)->Unit(benchmark::kMicrosecond);

}  // namespace
