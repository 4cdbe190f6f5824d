// Throughput of Model::evaluate on k threads (1, 2, 4, 8), each thread with a model object of
// its own and all threads on one shared object, for NRTL at N = 10, UNIFAC at N = 10 and the
// COSMO-SAC binary example: calls per second, the speed-up over one thread and whether it
// reaches 0.85 k. Every thread evaluates its own compositions for a fixed time; the threads
// start together and are not pinned. Then Model::evaluate_many on a batch of states with
// threads = k: states per second and the speed-up.
//
//   bench_threads [seconds per measurement, default 0.5] [largest k, default 8]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvane/model.hpp"

namespace {

constexpr int kN = 10;
constexpr double kT = 330.0;

// NRTL with seeded random b (tau = b/T) and alpha = 0.3 for every ordered pair of ten
// made-up components.
std::string nrtl_json() {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> ub(-200.0, 600.0);
  std::ostringstream j;
  j.precision(17);
  j << R"({"model": "nrtl", "components": [)";
  for (int i = 0; i < kN; ++i) j << (i ? ", " : "") << "\"c" << i + 1 << "\"";
  j << R"(], "parameters": {"NRTLPAR": [)";
  bool first = true;
  for (int a = 0; a < kN; ++a)
    for (int b = 0; b < kN; ++b) {
      if (a == b) continue;
      j << (first ? "" : ", ") << R"({"pair": ["c)" << a + 1 << R"(", "c)" << b + 1
        << R"("], "values": [0, )" << ub(rng) << ", 0.3, 0]}";
      first = false;
    }
  j << "]}}";
  return j.str();
}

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

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 64 compositions of n components for one thread (seeded by the thread).
std::vector<std::vector<double>> compositions(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.05, 1.0);
  std::vector<std::vector<double>> out(64, std::vector<double>(n));
  for (auto& x : out) {
    double s = 0.0;
    for (double& v : x) s += (v = u(rng));
    for (double& v : x) v /= s;
  }
  return out;
}

// Calls per second of k threads, each evaluating for `seconds`; model_for(w) is thread w's
// model object.
double calls_per_second(int k, double seconds, const std::function<const corvane::Model&(int)>& model_for) {
  std::atomic<int> ready{0};
  std::atomic<bool> stop{false};
  std::vector<long long> calls(static_cast<std::size_t>(k), 0);
  std::vector<double> elapsed(static_cast<std::size_t>(k), 0.0);
  std::vector<std::thread> pool;
  for (int w = 0; w < k; ++w)
    pool.emplace_back([&, w] {
      const corvane::Model& m = model_for(w);
      const auto xs = compositions(m.size(), 100u + static_cast<unsigned>(w));
      corvane::Result r;
      corvane::Request req;
      m.evaluate(kT, xs[0], r, req);  // the thread's host context holds the model from here
      ++ready;
      while (ready.load() < k) std::this_thread::yield();
      const auto start = std::chrono::steady_clock::now();
      long long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        for (int rep = 0; rep < 16; ++rep) {
          m.evaluate(kT, xs[static_cast<std::size_t>(n % 64)], r, req);
          ++n;
        }
      }
      elapsed[static_cast<std::size_t>(w)] =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      calls[static_cast<std::size_t>(w)] = n;
    });
  while (ready.load() < k) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : pool) t.join();
  double total = 0.0;
  for (int w = 0; w < k; ++w)
    total += static_cast<double>(calls[static_cast<std::size_t>(w)]) / elapsed[static_cast<std::size_t>(w)];
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 8;
  // A word that is not a positive number would measure nothing and report zeros.
  if (argc > 3 || !(seconds > 0.0) || largest < 1) {
    std::fprintf(stderr, "usage: bench_threads [seconds per measurement > 0] [largest k >= 1]\n");
    return 1;
  }
  struct Case {
    const char* name;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"NRTL N=10", nrtl_json()},
      {"UNIFAC N=10", kUnifac},
      {"COSMO-SAC binary",
       file_text(std::string(CORVANE_SOURCE_DIR) + "/examples/cosmosac_illustrative_binary.json")},
  };
  std::printf("%-17s %-9s %2s %14s %9s %14s\n", "model", "objects", "k", "calls/s", "speed-up",
              "/ (0.85 k)");
  bool all = true;
  for (const Case& c : cases) {
    const corvane::Model shared = corvane::Model::from_json(c.json);
    std::vector<corvane::Model> own;
    for (int w = 0; w < largest; ++w) own.push_back(corvane::Model::from_json(c.json));
    for (const bool separate : {true, false}) {
      double one = 0.0;
      for (int k = 1; k <= largest; k *= 2) {
        const double rate = calls_per_second(k, seconds, [&](int w) -> const corvane::Model& {
          return separate ? own[static_cast<std::size_t>(w)] : shared;
        });
        if (k == 1) one = rate;
        const double speedup = rate / one;
        const bool ok = speedup >= 0.85 * k;
        all = all && ok;
        std::printf("%-17s %-9s %2d %14.0f %9.2f %14.2f  %s\n", c.name,
                    separate ? "separate" : "shared", k, rate, speedup, speedup / (0.85 * k),
                    ok ? "" : "(below the target)");
        std::fflush(stdout);
      }
    }
  }
  std::printf("%s\n\n", all ? "every speed-up reaches 0.85 k" : "some speed-ups are below 0.85 k");

  // Batches: 10000 states (1000 for COSMO-SAC), repeated for about `seconds`.
  std::printf("%-17s %6s %2s %14s %9s\n", "evaluate_many", "states", "k", "states/s", "speed-up");
  for (const Case& c : cases) {
    const corvane::Model m = corvane::Model::from_json(c.json);
    const std::size_t count = m.routine().find("CSAC") != std::string::npos ||
                                      m.routine().find("CSMOSG") != std::string::npos
                                  ? 1000
                                  : 10000;
    std::vector<double> t, x;
    const auto xs = compositions(m.size(), 7u);
    for (std::size_t k = 0; k < count; ++k) {
      t.push_back(300.0 + static_cast<double>(k % 50));
      x.insert(x.end(), xs[k % 64].begin(), xs[k % 64].end());
    }
    double one = 0.0;
    for (int k = 1; k <= largest; k *= 2) {
      (void)m.evaluate_many(t, x, {}, k);  // the helpers lay the model out once
      const auto start = std::chrono::steady_clock::now();
      std::size_t done = 0;
      double elapsed = 0.0;
      while (elapsed < seconds) {
        const corvane::Batch b = m.evaluate_many(t, x, {}, k);
        done += b.count;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      const double rate = static_cast<double>(done) / elapsed;
      if (k == 1) one = rate;
      std::printf("%-17s %6zu %2d %14.0f %9.2f\n", c.name, count, k, rate, rate / one);
      std::fflush(stdout);
    }
  }
  return 0;
}
