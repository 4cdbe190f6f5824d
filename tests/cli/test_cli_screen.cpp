// `corvane screen`: the tool run as a user runs it on screening cases: the table against the
// textbook NRTL infinite-dilution values, the same output on any number of threads, and the
// exact messages and exit statuses of unusable cases and failing states.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using cli_run::Outcome;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (const char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// a with b and with c: tau_ab = 300/T, tau_ba = -100/T, tau_ac = 50/T, tau_ca = 80/T,
// alpha 0.3.
const char* const kNrtl = R"({"model": "nrtl", "parameters": {"NRTLPAR": [
  {"pair": ["a", "b"], "values": [0, 300.0, 0.3]}, {"pair": ["b", "a"], "values": [0, -100.0, 0.3]},
  {"pair": ["a", "c"], "values": [0, 50.0, 0.3]}, {"pair": ["c", "a"], "values": [0, 80.0, 0.3]}]},
  "screen": {"components": [["a", "b"], ["b", "c"]], "T": [300.0, 350], "derivative": true}})";

class CliScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cli_run::scratch_dir("corvane_cli_screen_");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& text) {
    const fs::path p = dir_ / "case.json";
    std::ofstream(p) << text;
    return p.string();
  }
  Outcome run(const std::string& args) {
    return cli_run::run_shell("'" CORVANE_CLI "' " + args, dir_);
  }
  fs::path dir_;
};

TEST_F(CliScreen, InfiniteDilutionAgainstTheTextbookBinary) {
  const std::string file = write(kNrtl);
  const Outcome r = run("screen '" + file + "' --csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = split(r.out, '\n');
  ASSERT_EQ(lines.size(), 7u);  // b in b is left out: a-b, a-c, b-c at two T
  EXPECT_EQ(lines[0], "solute,solvent,T,ln_gamma_inf,dln_gamma_inf_dT,status");
  struct Row {
    const char *solute, *solvent;
    double t, b12, b21;  // tau12 = b12/T (solute acted on by the solvent's pair), tau21
  };
  // b in c: no pair given, tau 0.
  const Row rows[] = {{"a", "b", 300, 300, -100}, {"a", "b", 350, 300, -100},
                      {"a", "c", 300, 50, 80},    {"a", "c", 350, 50, 80},
                      {"b", "c", 300, 0, 0},      {"b", "c", 350, 0, 0}};
  for (std::size_t i = 0; i < 6; ++i) {
    const Row& w = rows[i];
    const std::vector<std::string> cells = split(lines[i + 1], ',');
    ASSERT_EQ(cells.size(), 6u) << lines[i + 1];
    EXPECT_EQ(cells[0], w.solute);
    EXPECT_EQ(cells[1], w.solvent);
    EXPECT_EQ(std::stod(cells[2]), w.t);
    // ln gamma1 at x1 = 0: tau21 + tau12 exp(-alpha tau12); d/dT of tau = b/T is -tau/T.
    const double t12 = w.b12 / w.t, t21 = w.b21 / w.t, g12 = std::exp(-0.3 * t12);
    EXPECT_NEAR(std::stod(cells[3]), t21 + t12 * g12, 1e-14);
    const double d = (-t21 - t12 * g12 + 0.3 * t12 * t12 * g12) / w.t;
    EXPECT_NEAR(std::stod(cells[4]), d, 1e-16);
    EXPECT_EQ(cells[5], "0");
  }
}

TEST_F(CliScreen, TheSameOutputOnAnyNumberOfThreads) {
  // Enough rows for several chunks on several threads.
  const std::string file = write(R"({"model": "unifac", "parameters": {"UFGRP": {
    "methanol": {"CH3OH": 1}, "ethanol": {"CH3": 1, "CH2": 1, "OH": 1},
    "water": {"H2O": 1}, "hexane": {"CH3": 2, "CH2": 4}}},
    "screen": {"components": [["methanol", "ethanol"], ["water", "hexane"]],
               "T": [290, 300, 310, 320, 330, 340, 350, 360], "compute": "ln_gamma",
               "x": [[0.1, 0.9], [0.2, 0.8], [0.3, 0.7], [0.4, 0.6], [0.5, 0.5], [0.6, 0.4],
                     [0.7, 0.3], [0.8, 0.2], [0.9, 0.1]]}})");
  const Outcome one = run("screen '" + file + "' --json --threads 1");
  ASSERT_EQ(one.status, 0) << one.err;
  for (const char* n : {"2", "5", "0"}) {
    const Outcome many = run("screen '" + file + "' --json --threads " + n);
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(many.out, one.out) << n << " threads";
  }
}

TEST_F(CliScreen, UnusableCasesAndFailingStates) {
  struct Case {
    std::string text, args;
    int status;
    std::string err;  // after "corvane: FILE: " (the whole line for a usage error)
  };
  const std::string two = R"("screen": {"components": [["a"], ["b"]], "T": [300.0])";
  const Case cases[] = {
      {R"({"model": "nrtl", "parameters": {}})", "", 2,
       "the screening case needs a \"screen\" object"},
      {R"({"model": "nrtl", "parameters": {}, )" + two + "}}", "", 2,
       "system a + b: missing parameter NRTLPAR"},
      {R"({"model": "nrtl", "screen": {"components": [["a"], ["b"]], "T": [300, -1]}})", "", 2,
       "\"T\" must be a non-empty list of positive, finite temperatures in K"},
      {R"({"model": "nrtl", "screen": {"components": [["a"]], "T": [300]}})", "", 2,
       "\"infinite_dilution\" screens two lists (solutes, solvents), got 1"},
      {R"({"model": "nrtl", "screen": {"components": [["a"], ["b"]], "T": [300], "every": 1}})", "", 2,
       "unknown key \"every\" in \"screen\""},
      {R"({"model": "nrtl", "screen": {"components": [["a"], ["a"]], "T": [300]}})", "", 2,
       "no system: every choice names a component twice"},
      {R"({"model": "nrtl", "screen": {"components": [["a"], ["b"]], "T": [300], "compute": "ln_gamma", "x": [[0.5]]}})",
       "", 2, "\"x\" must be a list of compositions of 2 mole fractions each"},
      {R"({"model": "nrtl", "parameters": {"NRTLPAR": [{"pair": ["a", "b"], "values": [0, 300.0, 0.3]}]},
          "screen": {"components": [["a"], ["b"]], "T": [300.0], "compute": "ln_gamma",
                     "x": [[0.5, 0.5], [-0.5, 1.5]]}})",
       "", 3,
       "row 1 (a + b, T = 300 K, x = [-0.5, 1.5]): mole fraction of 'a' must be finite and not "
       "negative (got -0.5)"},
  };
  for (const Case& c : cases) {
    const std::string file = write(c.text);
    const Outcome r = run("screen '" + file + "'" + c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, "corvane: " + file + ": " + c.err + "\n");
    if (c.status == 3) {
      // The table is printed, the failed row with nan and its status.
      EXPECT_NE(r.out.find("  nan             nan       1\n"), std::string::npos) << r.out;
    }
  }
  const Outcome both = run("screen '" + write(kNrtl) + "' --json --csv");
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err, "corvane: --json and --csv exclude each other\n");
}

}  // namespace
