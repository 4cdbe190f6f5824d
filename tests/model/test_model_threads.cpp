// Model objects on many threads and in batches: each thread evaluates on host contexts of its
// own, so results and messages equal the serial ones bit for bit on 8 and 32 threads with
// messages written on every call, the process-wide reference host is left alone, and
// Model::evaluate_many (C++ and C) equals single calls whatever the number of threads.
#include <gtest/gtest.h>

#include <bit>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "corvane/model.h"
#include "corvane/model.hpp"
#include "corvane/reference_host.h"

namespace {

using corvane::Model;
using corvane::ModelError;

std::string example(const std::string& name) {
  return std::string(CORVANE_SOURCE_DIR) + "/examples/" + name;
}

// The Dortmund form with water's group structure missing: at print level 0 the gate refuses
// the message (the form keeps the gate's mark in the error-state word and computes with the
// defaults); at print level 4 the message is written on every call, which clears the word,
// and the form computes nothing.
std::string dortmund_without_water_groups(int iprint) {
  return R"j({"model": "unifac-dortmund", "components": ["ethanol", "water"], "iprint": )j" +
         std::to_string(iprint) +
         R"j(, "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH(P)": 1}}}})j";
}

std::vector<Model> mixed_models() {
  std::vector<Model> ms;
  ms.push_back(Model::from_json(dortmund_without_water_groups(0)));
  ms.push_back(Model::from_json(dortmund_without_water_groups(4)));
  ms.push_back(Model::from_file(example("unifac_dortmund_ethanol_water.json")));
  ms.push_back(Model::from_file(example("nrtl_methanol_water.json")));
  ms.push_back(Model::from_file(example("unifac_ethanol_water.json")));
  ms.push_back(Model::from_file(example("nrtlsac_methanol_acetone_water.json")));
  ms.push_back(Model::from_file(example("cosmosac_illustrative_binary.json")));
  return ms;
}

// Every bit of a raw result: the values, the messages and the problems.
struct Raw {
  std::vector<uint64_t> bits;
  std::vector<std::string> messages, problems;
  bool operator==(const Raw&) const = default;
};
Raw raw(const Model& m, double t, const std::vector<double>& x) {
  const corvane::Result r = m.run(t, x);
  Raw out;
  for (const auto* v : {&r.ln_gamma, &r.dln_gamma_dT, &r.ln_gamma_inf, &r.dln_gamma_inf_dT})
    for (const double d : *v) out.bits.push_back(std::bit_cast<uint64_t>(d));
  out.messages = r.messages;
  out.problems = r.problems;
  return out;
}

std::vector<double> composition(std::size_t n, int k) {
  std::vector<double> x(n);
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += x[i] = 1.0 + static_cast<double>((k * 7 + 3 * i) % 11);
  for (double& v : x) v /= s;
  return x;
}

TEST(ConcurrentModels, MessagesOnEveryCallGiveTheSerialResultsOn8And32Threads) {
  const std::vector<Model> ms = mixed_models();
  struct Point {
    std::size_t model;
    double t;
    std::vector<double> x;
  };
  std::vector<Point> points;
  for (int k = 0; k < 70; ++k) {
    const auto m = static_cast<std::size_t>(k) % ms.size();
    points.push_back({m, 300.0 + static_cast<double>(k % 9) * 5.0, composition(ms[m].size(), k)});
  }
  std::vector<Raw> serial;
  for (const Point& p : points) serial.push_back(raw(ms[p.model], p.t, p.x));
  // The fixture does what it says: one model computes after a refused message, one writes
  // its message and computes nothing.
  ASSERT_TRUE(serial[0].messages.empty());
  ASSERT_FALSE(serial[0].problems.empty());
  ASSERT_EQ(serial[1].messages.size(), 4u);
  EXPECT_EQ(serial[1].messages[2],
            "      MISSING FOR COMPONENT \"water   \"; NO UFGRPD PARAMETERS SUPPLIED BY USER;");

  for (const int threads : {8, 32}) {
    SCOPED_TRACE(threads);
    std::vector<int> mismatches(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w)
      pool.emplace_back([&, w] {
        // Each thread walks the points from its own start: models alternate across threads.
        for (int round = 0; round < 4; ++round)
          for (std::size_t k = 0; k < points.size(); ++k) {
            const std::size_t at = (k + static_cast<std::size_t>(w) * 5) % points.size();
            const Point& p = points[at];
            if (!(raw(ms[p.model], p.t, p.x) == serial[at])) ++mismatches[static_cast<std::size_t>(w)];
          }
      });
    for (auto& t : pool) t.join();
    for (int w = 0; w < threads; ++w) EXPECT_EQ(mismatches[static_cast<std::size_t>(w)], 0) << w;
  }
}

// Every bundled example's model (each adapter, its host layout and its services), all
// threads on the same objects, models alternating on each thread.
TEST(ConcurrentModels, EveryBundledModelGivesTheSerialResultsOn8Threads) {
  std::vector<Model> ms;
  for (const auto& entry : std::filesystem::directory_iterator(example(""))) {
    if (entry.path().extension() != ".json") continue;
    try {
      ms.push_back(Model::from_file(entry.path().string()));
    } catch (const ModelError&) {
      // not a model description (an estimate case)
    }
  }
  ASSERT_GE(ms.size(), 25u);
  std::vector<Raw> serial;
  for (std::size_t m = 0; m < ms.size(); ++m)
    serial.push_back(raw(ms[m], 310.0, composition(ms[m].size(), static_cast<int>(m))));
  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> pool;
  for (int w = 0; w < kThreads; ++w)
    pool.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < ms.size(); ++k) {
          const std::size_t m = (k + static_cast<std::size_t>(w) * 3) % ms.size();
          if (!(raw(ms[m], 310.0, composition(ms[m].size(), static_cast<int>(m))) == serial[m]))
            ++mismatches[static_cast<std::size_t>(w)];
        }
    });
  for (auto& t : pool) t.join();
  for (int w = 0; w < kThreads; ++w) EXPECT_EQ(mismatches[static_cast<std::size_t>(w)], 0) << w;
}

TEST(ConcurrentModels, EvaluationsLeaveTheProcessWideHostAlone) {
  corvane_host_reset(5);
  corvane_host_set_print_echo(0);
  const int64_t p = corvane_host_work_alloc(1);
  corvane_host_set_work_int(p, 777);
  const Model writer = Model::from_json(dortmund_without_water_groups(4));
  const Model nrtl = Model::from_file(example("nrtl_methanol_water.json"));
  EXPECT_EQ(raw(writer, 330.0, {0.4, 0.6}).messages.size(), 4u);
  EXPECT_NO_THROW((void)nrtl.evaluate(330.0, std::vector<double>{0.4, 0.6}));
  EXPECT_EQ(corvane_host_bound(), nullptr);
  EXPECT_EQ(corvane_host_ncc(), 5);
  EXPECT_EQ(corvane_host_work_int(p), 777);
  EXPECT_EQ(corvane_host_work_alloc(1), p + 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  // A context the program bound itself is restored after an evaluation, untouched.
  corvane_host_context* own = corvane_host_context_create();
  ASSERT_NE(own, nullptr);
  corvane_host_bind(own);
  corvane_host_reset(2);
  EXPECT_EQ(raw(writer, 330.0, {0.4, 0.6}).messages.size(), 4u);
  EXPECT_EQ(corvane_host_bound(), own);
  EXPECT_EQ(corvane_host_ncc(), 2);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  corvane_host_context_destroy(own);
  EXPECT_EQ(corvane_host_bound(), nullptr);
}

// ---- Batches ---------------------------------------------------------------------------------

std::vector<uint64_t> bits_of(const std::vector<double>& v) {
  std::vector<uint64_t> out;
  for (const double d : v) out.push_back(std::bit_cast<uint64_t>(d));
  return out;
}

TEST(ConcurrentBatch, EqualsTheSingleCallsBitForBitOnAnyNumberOfThreads) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const char* file : {"nrtl_methanol_water.json", "unifac_dortmund_ethanol_water.json",
                           "nrtlsac_methanol_acetone_water.json",
                           "cosmosac_illustrative_binary.json", "margules_mek_toluene.json"}) {
    SCOPED_TRACE(file);
    const Model m = Model::from_file(example(file));
    const std::size_t n = m.size();
    constexpr std::size_t kStates = 97;
    std::vector<double> t, x;
    std::vector<double> gamma, deriv;
    for (std::size_t k = 0; k < kStates; ++k) {
      t.push_back(290.0 + 0.7 * static_cast<double>(k));
      const std::vector<double> row = composition(n, static_cast<int>(k));
      x.insert(x.end(), row.begin(), row.end());
      const corvane::Result r = m.evaluate(t.back(), row);
      gamma.insert(gamma.end(), r.ln_gamma.begin(), r.ln_gamma.end());
      if (r.dln_gamma_dT.empty())
        deriv.insert(deriv.end(), n, nan);
      else
        deriv.insert(deriv.end(), r.dln_gamma_dT.begin(), r.dln_gamma_dT.end());
    }
    for (const int threads : {1, 3, 0}) {
      SCOPED_TRACE(threads);
      const corvane::Batch b = m.evaluate_many(t, x, {}, threads);
      EXPECT_EQ(b.count, kStates);
      EXPECT_EQ(b.n, n);
      EXPECT_EQ(bits_of(b.ln_gamma), bits_of(gamma));
      EXPECT_EQ(bits_of(b.dln_gamma_dT), bits_of(deriv));
      EXPECT_EQ(b.status, std::vector<int>(kStates, 0));
      EXPECT_EQ(b.first_failure(), kStates);
    }
    // Only what is asked for.
    corvane::Request only_gamma;
    only_gamma.derivative = false;
    const corvane::Batch g = m.evaluate_many(t, x, only_gamma, 2);
    EXPECT_EQ(bits_of(g.ln_gamma), bits_of(gamma));
    EXPECT_TRUE(g.dln_gamma_dT.empty());
  }
}

TEST(ConcurrentBatch, AFailedStateIsItsOwnAndTheOthersAreEvaluated) {
  const Model writer = Model::from_json(dortmund_without_water_groups(4));
  const Model m = Model::from_file(example("nrtl_methanol_water.json"));
  // State 1 has an unusable T, state 3 mole fractions that are not finite.
  const std::vector<double> t = {300.0, -5.0, 310.0, 320.0};
  const std::vector<double> x = {0.2, 0.8, 0.3, 0.7, 0.4, 0.6, std::nan(""), 0.5};
  std::string t_error, x_error;
  try {
    (void)m.evaluate(-5.0, std::vector<double>{0.3, 0.7});
  } catch (const ModelError& e) {
    t_error = e.what();
  }
  try {
    (void)m.evaluate(320.0, std::vector<double>{std::nan(""), 0.5});
  } catch (const ModelError& e) {
    x_error = e.what();
  }
  ASSERT_FALSE(t_error.empty());
  ASSERT_FALSE(x_error.empty());
  const corvane::Batch b = m.evaluate_many(t, x, {}, 2);
  EXPECT_EQ(b.status, (std::vector<int>{0, CORVANE_MODEL_BAD_INPUT, 0, CORVANE_MODEL_BAD_INPUT}));
  EXPECT_EQ(b.error, (std::vector<std::string>{"", t_error, "", x_error}));
  EXPECT_EQ(b.first_failure(), 1u);
  const corvane::Result r2 = m.evaluate(310.0, std::vector<double>{0.4, 0.6});
  EXPECT_EQ(bits_of({b.ln_gamma[4], b.ln_gamma[5]}), bits_of(r2.ln_gamma));
  EXPECT_TRUE(std::isnan(b.ln_gamma[2]) && std::isnan(b.ln_gamma[3]));
  EXPECT_TRUE(std::isnan(b.dln_gamma_dT[6]) && std::isnan(b.dln_gamma_dT[7]));

  // A routine's report: the state's status says so, its text is evaluate()'s.
  const corvane::Batch w = writer.evaluate_many(std::vector<double>{330.0, 340.0},
                                                std::vector<double>{0.4, 0.6, 0.5, 0.5}, {}, 2);
  std::string reported;
  try {
    (void)writer.evaluate(340.0, std::vector<double>{0.5, 0.5});
  } catch (const ModelError& e) {
    reported = e.what();
  }
  EXPECT_EQ(w.status, (std::vector<int>{CORVANE_MODEL_REPORTED, CORVANE_MODEL_REPORTED}));
  EXPECT_EQ(w.error[1], reported);

  // Shapes the batch cannot take.
  struct Bad {
    std::vector<double> t, x;
    int threads;
    const char* text;
  };
  const Bad bad[] = {
      {{300.0, 310.0}, {0.5, 0.5, 0.5}, 1, "x has 3 values for 2 states of 2 components"},
      {{300.0}, {0.5, 0.5}, -1, "threads must be 0 (one per core) or positive (got -1)"},
  };
  for (const Bad& c : bad) {
    try {
      (void)m.evaluate_many(c.t, c.x, {}, c.threads);
      ADD_FAILURE() << c.text;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(e.kind(), ModelError::Kind::input);
    }
  }
}

// A child of fork() made after batches ran on helper threads has none of them: its batches
// start their own and give the parent's results. (Not a Concurrent test: the thread
// sanitizer does not follow threads started after a fork.)
TEST(Batch, AForkedChildStartsItsOwnHelpers) {
  const Model m = Model::from_file(example("unifac_ethanol_water.json"));
  std::vector<double> t, x;
  for (int k = 0; k < 200; ++k) {
    t.push_back(300.0 + k % 40);
    const std::vector<double> row = composition(2, k);
    x.insert(x.end(), row.begin(), row.end());
  }
  const corvane::Batch parent = m.evaluate_many(t, x, {}, 4);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const corvane::Batch b = m.evaluate_many(t, x, {}, 4);
    const bool same = bits_of(b.ln_gamma) == bits_of(parent.ln_gamma) &&
                      bits_of(b.dln_gamma_dT) == bits_of(parent.dln_gamma_dT);
    // The child's threads: itself and the three helpers it started.
    const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                       std::filesystem::directory_iterator());
    std::_Exit(!same ? 1 : threads == 4 ? 0 : 2);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConcurrentBatchC, EqualsTheSingleCallsWithEachStatesCode) {
  char err[512];
  corvane_model* m = corvane_model_from_file(example("unifac_ethanol_water.json").c_str(), err,
                                             sizeof err);
  ASSERT_NE(m, nullptr) << err;
  const std::vector<double> t = {300.0, 320.0, 0.0, 340.0, 350.0};
  std::vector<double> x;
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> row = composition(2, k);
    x.insert(x.end(), row.begin(), row.end());
  }
  std::vector<double> want_g(10), want_d(10);
  std::vector<int> want_status(5);
  std::string state2;
  for (std::size_t k = 0; k < 5; ++k) {
    want_status[k] = corvane_model_evaluate(m, t[k], &x[2 * k], &want_g[2 * k], &want_d[2 * k],
                                            nullptr, nullptr, nullptr, err, sizeof err);
    if (k == 2) state2 = err;
  }
  ASSERT_EQ(want_status, (std::vector<int>{0, 0, CORVANE_MODEL_BAD_INPUT, 0, 0}));
  for (const int threads : {1, 4, 0}) {
    SCOPED_TRACE(threads);
    std::vector<double> g(10, -1.0), d(10, -1.0);
    std::vector<int> status(5, -1);
    const int rc = corvane_model_evaluate_many(m, 5, t.data(), x.data(), g.data(), d.data(),
                                               status.data(), threads, err, sizeof err);
    EXPECT_EQ(rc, CORVANE_MODEL_BAD_INPUT);
    EXPECT_EQ(std::string(err), "state 2: " + state2);
    EXPECT_EQ(status, want_status);
    EXPECT_EQ(bits_of(g), bits_of(want_g));
    EXPECT_EQ(bits_of(d), bits_of(want_d));
  }
  // Every state sound: OK and an empty err; only one output asked for.
  std::vector<double> g(4);
  EXPECT_EQ(corvane_model_evaluate_many(m, 2, t.data(), x.data(), g.data(), nullptr, nullptr, 2,
                                        err, sizeof err),
            CORVANE_MODEL_OK);
  EXPECT_STREQ(err, "");
  EXPECT_EQ(bits_of(g), bits_of({want_g[0], want_g[1], want_g[2], want_g[3]}));

  // Arguments the call refuses: every status word says so, nothing is written.
  struct Bad {
    int64_t count;
    const double *t, *x;
    int threads;
    const char* text;
  };
  const Bad bad[] = {
      {-1, t.data(), x.data(), 1, "count must not be negative (got -1)"},
      {2, t.data(), x.data(), -2, "threads must be 0 (one per core) or positive (got -2)"},
      {2, nullptr, x.data(), 1, "no temperatures (NULL)"},
      {2, t.data(), nullptr, 1, "no mole fractions (NULL)"},
  };
  for (const Bad& c : bad) {
    std::vector<double> out(4, -1.0);
    std::vector<int> status(2, -1);
    EXPECT_EQ(corvane_model_evaluate_many(m, c.count, c.t, c.x, out.data(), nullptr,
                                          status.data(), c.threads, err, sizeof err),
              CORVANE_MODEL_BAD_INPUT);
    EXPECT_STREQ(err, c.text);
    EXPECT_EQ(out, std::vector<double>(4, -1.0));
    EXPECT_EQ(status, c.count < 0 ? std::vector<int>(2, -1)
                                  : std::vector<int>(2, CORVANE_MODEL_BAD_INPUT));
  }
  EXPECT_EQ(corvane_model_evaluate_many(nullptr, 1, t.data(), x.data(), g.data(), nullptr,
                                        nullptr, 1, err, sizeof err),
            CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "no model (NULL)");
  EXPECT_EQ(corvane_model_evaluate_many(m, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 1,
                                        err, sizeof err),
            CORVANE_MODEL_OK);
  corvane_model_free(m);
}

}  // namespace
