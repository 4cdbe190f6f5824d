// The corvane tool as a user meets it: exit status, the exact lines on standard error for
// refused cases, routine reports and non-finite results, warnings, the JSON forms of values
// that are not numbers, --excess and --version.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "corvane/model.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using cli_run::Outcome;

// A scratch folder of case files; the tool runs inside it, so messages name bare file names.
class Cli : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = cli_run::scratch_dir("corvane_cli_");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
  }
  // `prefix` goes before the tool's name (a `timeout`).
  Outcome run(const std::string& args, const std::string& prefix = "") const {
    return cli_run::run_shell("cd '" + dir.string() + "' && " + prefix + "'" CORVANE_CLI "' " + args,
                              dir);
  }
};

json nrtl_case() {
  return json::parse(R"({"model": "nrtl", "T": 333.15, "components": ["methanol", "water"],
    "x": [0.4, 0.6], "parameters": {"NRTLPAR": [
      {"pair": ["methanol", "water"], "values": [0, -127.75764895, 0.2994, 0]},
      {"pair": ["water", "methanol"], "values": [0, 425.3270934, 0.2994, 0]}]}})");
}

TEST_F(Cli, RefusedCasesExitTwoWithOneLineNamingTheProblem) {
  struct Row {
    const char* name;
    std::function<std::string()> text;
    const char* message;
  };
  const auto edit = [](const std::function<void(json&)>& f) {
    return [f] {
      json j = nrtl_case();
      f(j);
      return j.dump();
    };
  };
  const Row rows[] = {
      {"model5", edit([](json& j) { j["model"] = 5; }),
       "'model' must be a string naming a model, got 5"},
      {"nothing",
       edit([](json& j) { j["compute"] = {{"gamma", false}, {"derivative", false}, {"pairs", false}}; }),
       "'compute' asks for nothing: set \"gamma\" or \"derivative\" to true"},
      {"twice", edit([](json& j) { j["parameters"]["NRTLPAR"].push_back(j["parameters"]["NRTLPAR"][0]); }),
       "parameter NRTLPAR gives the pair (methanol, water) twice"},
      {"empty", edit([](json& j) { j["parameters"]["NRTLPAR"][0]["values"] = json::array(); }),
       "NRTLPAR(methanol,water) is an empty list of values"},
      {"self", edit([](json& j) { j["parameters"]["NRTLPAR"][0]["pair"] = {"water", "water"}; }),
       "parameter NRTLPAR pairs 'water' with itself"},
      {"long", edit([](json& j) { j["T"] = std::string(1000, 'x'); }),
       "T must be a number, got \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
      {"many",
       edit([](json& j) {
         j["components"] = json::array();
         j["x"] = json::array();
         for (int i = 0; i < 201; ++i) {
           j["components"].push_back("c" + std::to_string(i));
           j["x"].push_back(1.0 / 201);
         }
       }),
       "'components' lists 201 names; at most 200 are supported"},
      {"deep",
       [] {
         std::string t = nrtl_case().dump();
         const std::string deep = std::string(100000, '[') + std::string(100000, ']');
         return t.replace(t.find("333.15"), 6, deep);
       },
       "malformed JSON: values nested deeper than 64 levels"},
      {"huge",
       [] {
         std::string t = R"({"model": "nrtl", "T": 1e400})";
         return t;
       },
       "malformed JSON: number 1e400 at line 1, column 24 is beyond the range of a double"},
      {"fraction",
       [] {
         return std::string(R"({"model": "unifac", "T": 300, "components": ["e", "w"], "x": [0.5, 0.5],
            "parameters": {"UFGRP": {"e": {"CH3": 1.5}, "w": {"H2O": 1}}}})");
       },
       "UFGRP.e.CH3 must be a whole number of groups, got 1.5"},
      {"level",
       [] {
         std::string t = nrtl_case().dump();
         return t.insert(t.size() - 1, R"(, "diagnostic_level": 18446744073709551615)");
       },
       "diagnostic_level must be an integer from -9223372036854775808 to 9223372036854775807, got "
       "18446744073709551615"},
      {"option",
       [] {
         json j = json::parse(std::ifstream(std::string(CORVANE_SOURCE_DIR) +
                                            "/examples/uniquac_water_cyclohexanol.json"),
                              nullptr, true, true);
         j["options"]["NSET"] = 1e30;
         return j.dump();
       },
       "option NSET must be an integer from -9223372036854775808 to 9223372036854775807, got 1e+30"},
      {"deep65",
       edit([](json& j) {
         json v = json::array();  // level 65 below the case's object
         for (int k = 0; k < 63; ++k) v = json::array({v});
         j["description"] = v;
       }),
       "malformed JSON: values nested deeper than 64 levels"},
      {"sigma",
       [] {
         json j = {{"model", "cosmosac"}, {"T", 300}, {"components", {"a", "b"}}, {"x", {0.5, 0.5}}};
         std::vector<double> p(51, 0.0);
         p[20] = 10.0;
         j["parameters"] = {{"SGPRF", {{"a", p}, {"b", std::vector<double>(51, 0.0)}}},
                            {"CSACVL", {{"a", 50.0}, {"b", 60.0}}}};
         return j.dump();
       },
       "SGPRF of 'b' is all zero: a molecule has a surface"},
  };
  for (const Row& row : rows) {
    write(std::string(row.name) + ".json", row.text());
    const Outcome r = run(std::string("eval ") + row.name + ".json");
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_EQ(r.err, "corvane: " + std::string(row.name) + ".json: " + row.message + "\n") << row.name;
    EXPECT_EQ(r.out, "") << row.name;
  }
  // 64 levels are read (and the case evaluated).
  json j = nrtl_case();
  json v = json::array();
  for (int k = 0; k < 62; ++k) v = json::array({v});
  j["description"] = v;
  write("deep64.json", j.dump());
  EXPECT_EQ(run("eval deep64.json").status, 0);
}

// Only a regular file of at most 64 MiB is read; anything else is refused at once (the
// timeout turns a hang into status 124).
TEST_F(Cli, CaseFilesMustBeRegularFilesOfAtMost64MiB) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  write("big.json", nrtl_case().dump());
  fs::resize_file(dir / "big.json", (std::uintmax_t{64} << 20) + 1);  // sparse
  struct Row {
    const char* args;
    const char* err;
  };
  const Row rows[] = {
      {"eval folder", "corvane: folder: cannot read the file: it is a directory\n"},
      {"eval fifo", "corvane: fifo: cannot read the file: it is a FIFO, not a regular file\n"},
      {"vle fifo", "corvane: fifo: cannot read the file: it is a FIFO, not a regular file\n"},
      {"estimate fifo", "corvane: fifo: cannot read the file: it is a FIFO, not a regular file\n"},
      {"eval /dev/zero",
       "corvane: /dev/zero: cannot read the file: it is a character device, not a regular file\n"},
      {"eval big.json",
       "corvane: big.json: cannot read the file: it holds 67108865 bytes; a case file may hold at "
       "most 64 MiB\n"},
  };
  for (const Row& row : rows) {
    const Outcome r = run(row.args, "timeout 60 ");
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_EQ(r.err, row.err) << row.args;
    EXPECT_EQ(r.out, "") << row.args;
  }
}

// A UNIFAC table named by the environment goes through the same guard as a case file.
TEST_F(Cli, UnifacTableFromTheEnvironmentMustBeARegularFile) {
  ASSERT_EQ(::mkfifo((dir / "table").c_str(), 0600), 0);
  const std::string example = CORVANE_SOURCE_DIR "/examples/unifac_ethanol_water.json";
  for (const std::string& file : {std::string("/dev/zero"), (dir / "table").string()}) {
    const Outcome r = run("eval '" + example + "'", "CORVANE_UNIFAC_DATA='" + file + "' timeout 60 ");
    EXPECT_EQ(r.status, 2) << file;
    EXPECT_NE(r.err.find("CORVANE_UNIFAC_DATA file " + file + ": cannot read the file: it is a "),
              std::string::npos)
        << r.err;
  }
}

// A malformed table named by the environment, and a near miss of a subgroup name: one error
// line naming the file and line, or the name the user likely meant.
TEST_F(Cli, UnifacTableAndGroupNameFaultsAreOneLine) {
  write("table.tsv", "[maingroups]\n1 CH2\n[subgroups]\nCH3 1 1 0.9011\n");
  const std::string example = CORVANE_SOURCE_DIR "/examples/unifac_ethanol_water.json";
  const Outcome bad = run("eval '" + example + "'",
                          "CORVANE_UNIFAC_DATA='" + (dir / "table.tsv").string() + "' timeout 60 ");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "corvane: " + example + ": " + (dir / "table.tsv").string() +
                         ":4: expected 'name number main R Q'\n");
  write("chcl3.json", R"({"model": "unifac", "T": 300, "components": ["chloroform", "methanol"],
    "x": [0.5, 0.5], "parameters": {"UFGRP": {"chloroform": {"CHC13": 1}, "methanol": {"CH3OH": 1}}}})");
  const Outcome near = run("eval chcl3.json");
  EXPECT_EQ(near.status, 2);
  EXPECT_EQ(near.err, "corvane: chcl3.json: UFGRP.chloroform: unknown subgroup 'CHC13' (not in "
                      "bundled data/unifac/original.tsv); did you mean 'CHCL3'?\n");
}

TEST_F(Cli, UsageErrorsAndVersion) {
  const Outcome frob = run("frob");
  EXPECT_EQ(frob.status, 1);
  EXPECT_EQ(frob.err, "corvane: unknown command 'frob' (commands: eval, models, estimate, vle, "
                      "screen, components, groups, fit; see corvane --help)\n");
  EXPECT_EQ(run("").status, 1);
  EXPECT_EQ(run("eval").err, "corvane: case is required (see corvane --help)\n");
  const Outcome v = run("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "corvane " + corvane::version() + "\n");
}

TEST_F(Cli, ReportsAndNonFiniteValuesExitThreeNamingTheValue) {
  write("unifac.json", R"({"model": "unifac", "T": 300, "components": ["ethanol", "water"],
    "x": [0.5, 0.5], "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}}},
    "compute": {"pairs": false}})");
  const Outcome u = run("eval unifac.json");
  EXPECT_EQ(u.status, 3);
  EXPECT_EQ(u.err,
            "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:\n"
            "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1),\n"
            "      MISSING FOR COMPONENT \"water   \"; NO UFGRP PARAMETERS SUPPLIED BY USER;\n"
            "      DEFAULTS NOT FOUND IN DATA BANK\n"
            "corvane: unifac.json: CRVN_GM12R4 reported a problem: ACTIVITY COEFFICIENT MODEL "
            "GMUFR4 HAS MISSING PARAMETERS: / UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP "
            "(DATA SET 1), / MISSING FOR COMPONENT \"water \"; NO UFGRP PARAMETERS SUPPLIED BY "
            "USER; / DEFAULTS NOT FOUND IN DATA BANK\n"
            "corvane: unifac.json: ln gamma was not computed by CRVN_GM12R4: 'ethanol', 'water'\n"
            "corvane: unifac.json: d ln gamma/dT was not computed by CRVN_GM12R4: 'ethanol', "
            "'water'\n");
  EXPECT_NE(u.out.find("ethanol      0.50000000             none             none             none"),
            std::string::npos)
      << u.out;

  json j = nrtl_case();
  j["T"] = 1e-300;
  j["compute"] = {{"derivative", false}, {"pairs", false}};
  write("tiny.json", j.dump());
  const Outcome t = run("eval tiny.json --json");
  EXPECT_EQ(t.status, 3);
  EXPECT_EQ(t.err, "corvane: tiny.json: ln gamma is not finite: 'methanol' inf, 'water' nan\n");
  const json out = json::parse(t.out);
  EXPECT_EQ(out["components"][0]["ln_gamma"], json({{"non_finite", "inf"}}));
  EXPECT_EQ(out["components"][1]["ln_gamma"], json({{"non_finite", "nan"}}));
  EXPECT_TRUE(out["components"][0]["dln_gamma_dT"].is_null());  // not computed
  EXPECT_EQ(out["problems"].size(), 1u);

  j = nrtl_case();
  j["x"] = {0.0, 0.0};
  write("zero.json", j.dump());
  const Outcome z = run("eval zero.json");
  EXPECT_EQ(z.status, 3);
  EXPECT_EQ(z.err,
            "corvane: zero.json: warning: mole fractions sum to 0, not 1; used as given\n"
            "corvane: zero.json: ln gamma was not computed by CRVN_GM05: 'methanol', 'water' (the "
            "mole fractions sum to 0)\n"
            "corvane: zero.json: d ln gamma/dT was not computed by CRVN_GM05: 'methanol', 'water'\n");

  write("nrtlsac.json", R"({"model": "nrtlsac", "T": 300, "components": ["a", "b"],
    "x": [0.5, 0.5], "parameters": {"XYZE": {"a": [-0.5, 0, 0, 0], "b": [0.3, 0.2, 0, 0]}},
    "compute": {"pairs": false}})");
  const Outcome s = run("eval nrtlsac.json");
  EXPECT_EQ(s.status, 3);
  EXPECT_NE(s.err.find("corvane: nrtlsac.json: CRVN_GM05N reported a problem: ACTIVITY "
                       "COEFFICIENT MODEL NRTL-SAC HAS MISSING PARAMETER: / XYZE MISSING FOR a"),
            std::string::npos)
      << s.err;
}

TEST_F(Cli, WarningsNamesAndExcess) {
  json j = nrtl_case();
  j["parameters"]["NRTLPAR"].erase(1);
  write("oneway.json", j.dump());
  const Outcome w = run("eval oneway.json");
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.err, "corvane: oneway.json: warning: parameter NRTLPAR gives (methanol, water) but "
                   "not (water, methanol), which keeps the default 0\n");

  // chien-null, and its old name.
  const std::string example = std::string(CORVANE_SOURCE_DIR) + "/examples/chien_null_propanol_water.json";
  json cn = json::parse(std::ifstream(example), nullptr, true, true);
  cn["compute"]["derivative"] = true;
  for (const char* name : {"chien-null", "chien_null"}) {
    cn["model"] = name;
    write("cn.json", cn.dump());
    const Outcome r = run("eval cn.json --json");
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(json::parse(r.out)["components"][0]["dln_gamma_dT"], json({{"no_derivative", true}}));
  }

  // --excess: GE/RT, GE, HE and SE of the model layer, in J/mol and J/(mol K).
  write("nrtl.json", nrtl_case().dump());
  const Outcome e = run("eval nrtl.json --json --excess");
  ASSERT_EQ(e.status, 0) << e.err;
  const json ex = json::parse(e.out)["excess"];
  const corvane::Excess ref =
      corvane::Model::from_file((dir / "nrtl.json").string()).excess(333.15, std::vector<double>{0.4, 0.6});
  EXPECT_DOUBLE_EQ(ex["GE_RT"].get<double>(), ref.ge_rt);
  EXPECT_DOUBLE_EQ(ex["GE"].get<double>(), ref.ge);
  EXPECT_DOUBLE_EQ(ex["HE"].get<double>(), *ref.he);
  EXPECT_DOUBLE_EQ(ex["SE"].get<double>(), *ref.se);
  EXPECT_EQ(ex["units"]["SE"], "J/(mol K)");
  const Outcome table = run("eval nrtl.json --excess");
  EXPECT_NE(table.out.find("\nexcess properties\n  GE/RT "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  J/(mol K)\n"), std::string::npos);
}

TEST_F(Cli, EstimatorWarnsOfAReplacedAlphaAndOfClampedResults) {
  write("alpha.json", R"({"model": "nrtl", "alpha": -0.2,
    "data": [{"T": 351.0, "ln_gamma_inf": [1.6798, 0.9227]}]})");
  const Outcome a = run("estimate alpha.json");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.err, "corvane: alpha.json: warning: alpha = -0.2 is not a usable nonrandomness "
                   "factor; the estimator used 0.3 instead\n");
  write("clamp.json", R"({"model": "wilson", "data": [{"T": 300.0, "ln_gamma_inf": [500, 500]}]})");
  const Outcome c = run("estimate clamp.json");
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err,
            "corvane: clamp.json: warning: point 1: B12 = -30000 K is clamped; the parameters do "
            "not reproduce this point's infinite-dilution values\n"
            "corvane: clamp.json: warning: point 1: B21 = -30000 K is clamped; the parameters do "
            "not reproduce this point's infinite-dilution values\n");
}

}  // namespace
