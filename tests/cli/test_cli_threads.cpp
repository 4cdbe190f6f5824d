// `corvane eval --states` and `--threads`: a model at every state of a CSV file, the values
// those of the model objects, the output the same on any number of threads, failed states
// named on standard error; and `corvane vle --threads` giving the serial sweep.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "corvane/model.h"
#include "corvane/model.hpp"

namespace {

namespace fs = std::filesystem;

using cli_run::Outcome;

std::string example(const std::string& name) {
  return std::string(CORVANE_SOURCE_DIR) + "/examples/" + name;
}

// A scratch folder; the tool runs inside it, so messages name bare file names.
class CliThreads : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = cli_run::scratch_dir("corvane_cli_threads_");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
  }
  Outcome run(const std::string& args) const {
    return cli_run::run_shell("cd '" + dir.string() + "' && '" CORVANE_CLI "' " + args, dir);
  }
};

std::string shortest(double v) {
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, v);
  return std::string(b, r.ptr);
}

TEST_F(CliThreads, StatesGiveTheModelsValuesOnAnyNumberOfThreads) {
  const std::string nrtl = example("nrtl_methanol_water.json");
  // Columns in another order than the model's; a comment and a blank line; one bad state.
  write("states.csv",
        "T, water, methanol\n"
        "300, 0.7, 0.3\n"
        "# a remark\n"
        "\n"
        "315.5, 0.25, 0.75\n"
        "-1, 0.5, 0.5\n"
        "330, 1, 0\n");
  const corvane::Model m = corvane::Model::from_file(nrtl);
  std::string want =
      "T,x_methanol,x_water,ln_gamma_methanol,ln_gamma_water,dln_gamma_dT_methanol,"
      "dln_gamma_dT_water\n";
  const double states[][3] = {{300.0, 0.3, 0.7}, {315.5, 0.75, 0.25}, {-1.0, 0.5, 0.5},
                              {330.0, 0.0, 1.0}};
  for (const auto& s : states) {
    want += shortest(s[0]) + "," + shortest(s[1]) + "," + shortest(s[2]);
    if (s[0] < 0) {
      want += ",,,,\n";
      continue;
    }
    const corvane::Result r = m.evaluate(s[0], std::vector<double>{s[1], s[2]});
    for (const auto* v : {&r.ln_gamma, &r.dln_gamma_dT})
      for (const double d : *v) want += "," + shortest(d);
    want += "\n";
  }
  for (const char* threads : {"", " --threads 1", " --threads 3", " --threads 0"}) {
    SCOPED_TRACE(threads);
    const Outcome o = run("eval '" + nrtl + "' --states states.csv" + threads);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, want);
    EXPECT_EQ(o.err, "corvane: states.csv: line 6: T must be a positive, finite temperature in "
                     "K (got -1)\n");
  }
  const Outcome j = run("eval '" + nrtl + "' --states states.csv --threads 2 --json");
  ASSERT_EQ(j.status, 3);
  const nlohmann::json doc = nlohmann::json::parse(j.out);
  ASSERT_EQ(doc.at("states").size(), 4u);
  const nlohmann::json& bad = doc["states"][2];
  EXPECT_EQ(bad.at("status"), CORVANE_MODEL_BAD_INPUT);
  EXPECT_EQ(bad.at("error"), "T must be a positive, finite temperature in K (got -1)");
  EXPECT_TRUE(bad.at("ln_gamma")[0].is_null());
  const corvane::Result r = m.evaluate(315.5, std::vector<double>{0.75, 0.25});
  EXPECT_EQ(doc["states"][1].at("ln_gamma")[1].get<double>(), r.ln_gamma[1]);
  EXPECT_EQ(doc["states"][1].at("status"), 0);
}

TEST_F(CliThreads, StatesFilesTheToolCannotUse) {
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"", "no header line (T,<component>,...)"},
      {"x,methanol,water\n", "line 1: the header must start with T, then the components"},
      {"T,methanol\n", "line 1: the header has no column for component 'water'"},
      {"T,methanol,water,extra\n", "line 1: the header has 3 component columns for 2 components"},
      {"T,methanol,water\n300,0.5\n", "line 2: 2 values for 3 columns"},
      {"T,methanol,water\n300,0.5,half\n", "line 2: 'half' is not a number"},
      {"T,methanol,water\n300,0.5,0.5x\n", "line 2: '0.5x' is not a number"},
  };
  const std::string nrtl = example("nrtl_methanol_water.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    write("states.csv", row.text);
    const Outcome o = run("eval '" + nrtl + "' --states states.csv");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, std::string("corvane: states.csv: ") + row.message + "\n");
  }
  const Outcome missing = run("eval '" + nrtl + "' --states none.csv");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "corvane: none.csv: cannot read the states file\n");
  write("states.csv", "T,methanol,water\n300,0.5,0.5\n");
  const Outcome dn = run("eval '" + nrtl + "' --states states.csv --dn");
  EXPECT_EQ(dn.status, 1);
  EXPECT_EQ(dn.err, "corvane: --states gives ln gamma and d ln gamma/dT only (no --dn, --excess)\n");
  const Outcome negative = run("eval '" + nrtl + "' --states states.csv --threads -2");
  EXPECT_EQ(negative.status, 1);
}

TEST_F(CliThreads, AVleSweepIsTheSameOnMoreThreads) {
  // The example's model and vapour pressures with a Txy sweep, whose diagram has the
  // maximum-boiling azeotrope (found by the search that runs beside the sweep).
  std::ifstream in(example("vle_acetone_chloroform_azeotrope.json"));
  nlohmann::json c = nlohmann::json::parse(in);
  c["vle"] = {{"type", "Txy"}, {"P", 1}, {"P_unit", "atm"}, {"points", 11}};
  write("sweep.json", c.dump());
  const Outcome one = run("vle sweep.json --json");
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(nlohmann::json::parse(one.out).at("azeotropes").size(), 1u) << one.out;
  for (const char* threads : {"2", "0"}) {
    const Outcome more = run(std::string("vle sweep.json --json --threads ") + threads);
    EXPECT_EQ(more.status, 0);
    EXPECT_EQ(more.out, one.out);
    EXPECT_EQ(more.err, one.err);
  }
}

}  // namespace
