// `corvane fit` run as a user runs it: the JSON it prints against the C++ interface, the
// fitted case files read back by `corvane eval` and `corvane vle`, exit statuses with their
// one-line messages, and the plot written through the Python package.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "corvane/fit.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
const std::string kSource = CORVANE_SOURCE_DIR;
const std::string kExample = kSource + "/examples/fit_ethanol_water_nrtl.json";

using cli_run::Outcome;
using cli_run::slurp;

class CliFit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cli_run::scratch_dir("corvane_cli_fit_");
  }
  void TearDown() override { fs::remove_all(dir_); }
  Outcome run(const std::string& args) {
    return cli_run::run_shell("'" CORVANE_CLI "' " + args, dir_);
  }
  fs::path dir_;
};

TEST_F(CliFit, JsonHoldsEachParameterWithItsStandardErrorAsTheLibraryGivesThem) {
  const Outcome o = run("fit '" + kExample + "' --json");
  ASSERT_EQ(o.status, 0) << o.err;
  const json j = json::parse(o.out);
  const auto p = corvane::FitProblem::from_file(kExample);
  const auto r = corvane::fit(p);
  ASSERT_EQ(j.at("parameters").size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(j["parameters"][k]["label"], r.parameters[k].label);
    EXPECT_EQ(j["parameters"][k]["value"].get<double>(), r.parameters[k].value);
    EXPECT_EQ(j["parameters"][k]["standard_error"].get<double>(), r.parameters[k].standard_error);
  }
  EXPECT_EQ(j["mad"]["T"].get<double>(), r.mad.at("T"));
  // Per point: the deviation is calculated - measured, T in K, and the set's verdicts.
  const auto& pt = j["sets"][0]["points"][0]["T"];
  EXPECT_EQ(pt["deviation"].get<double>(), pt["calculated"].get<double>() - pt["measured"].get<double>());
  EXPECT_NEAR(pt["measured"].get<double>(), 368.65, 1e-12);
  EXPECT_EQ(j["sets"][0]["consistency"]["area"]["consistent"], true);
  // The warning of the strongly correlated pair, on standard error.
  EXPECT_NE(o.err.find("warning: B12 and B21 are strongly correlated (r = -0.96"), std::string::npos) << o.err;
}

TEST_F(CliFit, FittedCasesRunInEvalAndVle) {
  const fs::path e = dir_ / "eval.json", v = dir_ / "vle.json";
  const Outcome o = run("fit '" + kExample + "' --eval-case '" + e.string() + "' --vle-case '" + v.string() + "'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("area test: consistent (D = 3.36, J = 9.33, D - J < 10)"), std::string::npos) << o.out;
  const Outcome ev = run("eval '" + e.string() + "'");
  EXPECT_EQ(ev.status, 0) << ev.err;
  const Outcome vl = run("vle '" + v.string() + "' --json");
  ASSERT_EQ(vl.status, 0) << vl.err;
  EXPECT_EQ(json::parse(vl.out)["points"].size(), 21u);
}

TEST_F(CliFit, RefusedCaseIsOneLineWithStatusTwo) {
  json c = json::parse(slurp(kExample));
  c["data"][0]["columns"] = {"T", "x1", "y2"};
  const fs::path f = dir_ / "bad.json";
  std::ofstream(f) << c.dump();
  const Outcome o = run("fit '" + f.string() + "'");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "corvane: " + f.string() + ": data[0].columns: unknown column \"y2\"\n");
  EXPECT_EQ(o.out, "");
}

TEST_F(CliFit, PlotIsWrittenOrItsAbsenceExplained) {
  const fs::path svg = dir_ / "fit.svg";
  const Outcome o = run("fit '" + kExample + "' --plot '" + svg.string() + "'");
  if (o.status == 4) {
    EXPECT_NE(o.err.find("no plot written: "), std::string::npos) << o.err;
    GTEST_SKIP() << "no plot: " << o.err;
  }
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(slurp(svg).find("<svg"), std::string::npos);
  const Outcome bad = run("fit '" + kExample + "' --plot '" + (dir_ / "noext").string() + "'");
  EXPECT_EQ(bad.status, 4);
  EXPECT_NE(bad.err.find("has no extension (.svg, .png or .pdf names the format)"), std::string::npos);
}

}  // namespace
