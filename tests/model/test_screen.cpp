// Screening through corvane/screen.hpp: the textbook NRTL infinite-dilution values and their
// temperature derivative, rows equal bit for bit to single models whatever the threads and
// the ranges, each system's model built once, failures kept with their exact reasons, and
// the exact messages of unusable cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/model.h"
#include "corvane/screen.hpp"

namespace {

const std::string kSource = CORVANE_SOURCE_DIR;

// a with b and with c: tau_ab = 300/T, tau_ba = -100/T, tau_ac = 50/T, tau_ca = 80/T, alpha 0.3;
// no pair b-c (tau 0).
std::string nrtl_case(const std::string& T, bool derivative = true) {
  return R"({"model": "nrtl", "parameters": {"NRTLPAR": [
    {"pair": ["a", "b"], "values": [0, 300.0, 0.3]}, {"pair": ["b", "a"], "values": [0, -100.0, 0.3]},
    {"pair": ["a", "c"], "values": [0, 50.0, 0.3]}, {"pair": ["c", "a"], "values": [0, 80.0, 0.3]}]},
    "screen": {"components": [["a", "b"], ["b", "c"]], "T": )" + T +
         R"(, "derivative": )" + (derivative ? "true" : "false") + "}}";
}

TEST(Screen, InfiniteDilutionAgainstTheTextbookBinary) {
  const corvane::ScreenCase c = corvane::ScreenCase::from_json(nrtl_case("[300.0, 350]"));
  const corvane::ScreenTable t = corvane::screen(c, 2);
  ASSERT_EQ(t.count, 6u);  // b in b is left out
  EXPECT_EQ(t.columns, (std::vector<std::string>{"solute", "solvent", "T", "ln_gamma_inf",
                                                 "dln_gamma_inf_dT", "status"}));
  struct Row {
    const char *solute, *solvent;
    double T, b12, b21;
  };
  const Row rows[] = {{"a", "b", 300, 300, -100}, {"a", "b", 350, 300, -100},
                      {"a", "c", 300, 50, 80},    {"a", "c", 350, 50, 80},
                      {"b", "c", 300, 0, 0},      {"b", "c", 350, 0, 0}};
  for (std::size_t r = 0; r < 6; ++r) {
    const Row& w = rows[r];
    EXPECT_EQ(t.text(r, 0), w.solute);
    EXPECT_EQ(t.text(r, 1), w.solvent);
    EXPECT_EQ(t.value(r, 2), w.T);
    // ln gamma1 at x1 = 0: tau21 + tau12 exp(-alpha tau12); d tau/dT = -tau/T.
    const double t12 = w.b12 / w.T, t21 = w.b21 / w.T, g12 = std::exp(-0.3 * t12);
    EXPECT_NEAR(t.value(r, 3), t21 + t12 * g12, 1e-14);
    EXPECT_NEAR(t.value(r, 4), (-t21 - t12 * g12 + 0.3 * t12 * t12 * g12) / w.T, 1e-16);
    EXPECT_EQ(t.value(r, 5), 0.0);
    EXPECT_EQ(t.text(r, 3), "");
    EXPECT_TRUE(std::isnan(t.value(r, 0)));
  }
  EXPECT_EQ(t.first_failure(), 6u);
  EXPECT_TRUE(t.problems().empty());
  EXPECT_TRUE(t.system_errors.empty());
}

TEST(Screen, DerivativeAgainstCentralDifferencesOfTheScreensValues) {
  const double T = 320.0, h = 1e-3;
  const auto at = [](double t) {
    return corvane::screen(corvane::ScreenCase::from_json(nrtl_case("[" + std::to_string(t) + "]", false)), 1);
  };
  const corvane::ScreenTable mid = corvane::screen(corvane::ScreenCase::from_json(nrtl_case("[320.0]")), 1);
  const corvane::ScreenTable up = at(T + h), down = at(T - h);
  for (std::size_t r = 0; r < mid.count; ++r) {
    const double fd = (up.ln_gamma[r] - down.ln_gamma[r]) / (2 * h);
    EXPECT_NEAR(mid.dln_gamma_dT[r], fd, 1e-9 * std::max(1.0, std::abs(fd))) << r;
  }
}

TEST(Screen, RowsAreTheSingleModelsWhateverTheThreadsAndRanges) {
  const corvane::ScreenCase c =
      corvane::ScreenCase::from_file(kSource + "/examples/screen_unifac_alcohols_water.json");
  ASSERT_EQ(c.rows(), 36u);
  const corvane::ScreenTable whole = corvane::screen(c, 1);
  EXPECT_EQ(c.models_built(), 6u);
  corvane::Request req;
  req.pairs = false;
  for (std::size_t row = 0; row < c.rows(); ++row) {
    const std::size_t s = row / c.per_system(), rest = row % c.per_system();
    const corvane::Model m = corvane::Model::from_json(c.description(s));
    const double T = c.temperatures()[rest / 3];
    const std::vector<double>& x = c.compositions()[rest % 3];
    const corvane::Result r = m.evaluate(T, x, req);
    EXPECT_EQ(whole.text(row, 0), c.systems()[s][0]);
    EXPECT_EQ(whole.value(row, 2), T);
    EXPECT_EQ(whole.value(row, 3), x[0]);
    EXPECT_EQ(whole.value(row, 4), x[1]);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(whole.value(row, 5 + i), r.ln_gamma[i]) << row;
      EXPECT_EQ(whole.value(row, 7 + i), r.dln_gamma_dT[i]) << row;
    }
  }
  // Other thread counts and ranges: the same cells; the models are not built again.
  struct Run {
    unsigned threads;
    std::size_t first, count;
  };
  for (const Run run : {Run{3, 0, 36}, Run{0, 0, 1000}, Run{4, 5, 17}, Run{2, 35, 1}, Run{2, 36, 5}}) {
    const corvane::ScreenTable t = corvane::screen(c, run.threads, run.first, run.count);
    ASSERT_EQ(t.count, std::min<std::size_t>(run.count, 36 - run.first));
    EXPECT_EQ(t.first, run.first);
    for (std::size_t r = 0; r < t.count; ++r)
      for (std::size_t j = 2; j < t.columns.size(); ++j)
        EXPECT_EQ(t.value(r, j), whole.value(run.first + r, j)) << run.threads << " threads, row " << r;
  }
  EXPECT_EQ(c.models_built(), 6u);
  const corvane::ScreenCase copy = c;  // copies share the models
  (void)corvane::screen(copy, 2);
  EXPECT_EQ(copy.models_built(), 6u);
  EXPECT_THROW((void)corvane::screen(c, 1, 37, 1), corvane::ModelError);
}

TEST(Screen, OneCaseScreenedFromSeveralThreadsAtOnce) {
  const std::string path = kSource + "/examples/screen_unifac_alcohols_water.json";
  const corvane::ScreenTable ref = corvane::screen(corvane::ScreenCase::from_file(path), 1);
  const corvane::ScreenCase c = corvane::ScreenCase::from_file(path);  // no model built yet
  std::vector<corvane::ScreenTable> out(4);
  std::vector<std::thread> team;
  for (std::size_t i = 0; i < out.size(); ++i)
    team.emplace_back([&, i] { out[i] = corvane::screen(c, 2, i, 36); });
  for (auto& t : team) t.join();
  EXPECT_EQ(c.models_built(), 6u);  // each system's model once, whichever thread came first
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t r = 0; r < out[i].count; ++r)
      for (std::size_t j = 2; j < ref.columns.size(); ++j)
        EXPECT_EQ(out[i].value(r, j), ref.value(i + r, j)) << i << ", row " << r;
}

TEST(Screen, FailuresAreKeptWithTheirReasons) {
  // A system whose model cannot be made fails in its rows; the others are evaluated.
  const corvane::ScreenCase c = corvane::ScreenCase::from_json(R"({"model": "unifac",
    "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1},
                             "hexane": {"CH3": 2, "CH2": 4}, "oops": {"NOSUCHGROUP": 1}}},
    "screen": {"components": [["ethanol", "oops"], ["water", "hexane"]], "T": [300],
               "compute": "ln_gamma", "x": [[0.5, 0.5], [-0.25, 1.25]]}})");
  const corvane::ScreenTable t = corvane::screen(c, 3);
  ASSERT_EQ(t.count, 8u);
  std::string reason;
  try {
    (void)corvane::Model::from_json(c.description(2), "system oops + water");
  } catch (const corvane::ModelError& e) {
    reason = e.what();
  }
  ASSERT_EQ(reason.rfind("system oops + water: ", 0), 0u) << reason;
  ASSERT_EQ(t.system_errors.size(), 2u);
  EXPECT_EQ(t.system_errors[0].first, 2u);
  EXPECT_EQ(t.system_errors[0].second, reason);
  const std::string negative = "mole fraction of 'ethanol' must be finite and not negative (got -0.25)";
  const std::vector<int> status = {0, 1, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(t.status, status);
  EXPECT_EQ(t.error[1], negative);
  EXPECT_EQ(t.error[4], reason);
  EXPECT_EQ(t.error[0], "");
  EXPECT_FALSE(std::isnan(t.ln_gamma[0]));
  EXPECT_TRUE(std::isnan(t.ln_gamma[2]) && std::isnan(t.ln_gamma[3]));
  EXPECT_TRUE(std::isnan(t.value(4, 5)) && std::isnan(t.value(4, 6)));  // ln_gamma_1, ln_gamma_2
  EXPECT_EQ(t.first_failure(), 1u);
  const std::vector<std::string> problems = t.problems();
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems[0], "row 1 (ethanol + water, T = 300 K, x = [-0.25, 1.25]): " + negative);
  EXPECT_EQ(problems[2], "row 4 (oops + water, T = 300 K, x = [0.5, 0.5]): " + reason);

  // Compositions JSON cannot carry, given as doubles; the models are kept.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const corvane::ScreenCase d = c.with_compositions({{0.5, nan}});
  EXPECT_EQ(d.models_built(), 4u);
  const corvane::ScreenTable u = corvane::screen(d, 1, 0, 1);
  EXPECT_EQ(u.status[0], CORVANE_MODEL_BAD_INPUT);
  EXPECT_EQ(u.problems().at(0), "row 0 (ethanol + water, T = 300 K, x = [0.5, nan]): mole fraction "
                                "of 'water' must be finite and not negative (got nan)");
  EXPECT_EQ(d.models_built(), 4u);
}

TEST(Screen, ParametersRestrictedToEachSystem) {
  // UFGRP for more components than are screened: each system keeps its own; "interactions"
  // of UNIFAC (not keyed by component) passes as it is.
  const corvane::ScreenCase c = corvane::ScreenCase::from_json(R"({"model": "unifac",
    "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1},
                             "hexane": {"CH3": 2, "CH2": 4}, "1-propanol": {"CH3": 1, "CH2": 2, "OH": 1}}},
    "screen": {"components": [["ethanol"], ["water", "hexane"]], "T": [330]}})");
  EXPECT_EQ(nlohmann::json::parse(c.description(1)),
            nlohmann::json::parse(R"({"model": "unifac", "components": ["ethanol", "hexane"],
              "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1},
                                       "hexane": {"CH3": 2, "CH2": 4}}}})"));
  const corvane::ScreenTable t = corvane::screen(c, 1);
  EXPECT_TRUE(t.problems().empty()) << t.problems().at(0);
  const double x[] = {0.0, 1.0};
  EXPECT_EQ(t.ln_gamma[1], corvane::Model::from_json(c.description(1)).evaluate(330, x).ln_gamma[0]);
}

TEST(Screen, UnusableCasesRefusedByName) {
  struct Case {
    std::string screen, message, parameter;
  };
  const Case cases[] = {
      {"", "the screening case needs a \"screen\" object", "screen"},
      {R"("screen": {"components": [["a"], ["b"]], "T": [300], "points": 3})",
       "unknown key \"points\" in \"screen\"", "points"},
      {R"("screen": {"components": [[], ["b"]], "T": [300]})",
       "\"components\" must be a non-empty list of non-empty lists of component names", "components"},
      {R"("screen": {"components": [["a"], ["b"]], "T": [300, "hot"]})",
       "\"T\" must be a non-empty list of positive, finite temperatures in K", "T"},
      {R"("screen": {"components": [["a"], ["b"]], "T": [300], "derivative": 1})",
       "\"derivative\" must be true or false", "derivative"},
      {R"("screen": {"components": [["a"], ["b"]], "T": 300, "compute": "gamma"})",
       "\"compute\" must be \"infinite_dilution\" or \"ln_gamma\", got 'gamma'", "compute"},
      {R"("screen": {"components": [["a"], ["b"]], "T": [300], "compute": "ln_gamma", "x": [[0.5, "x"]]})",
       "\"x\" must be a list of compositions of 2 mole fractions each", "x"},
      {R"("screen": {"components": [["a", "b"], ["b", "a"]], "T": [300], "x": [0, 1]})",
       "\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0", "x"},
  };
  for (const Case& c : cases) {
    const std::string text = R"({"model": "nrtl")" + (c.screen.empty() ? "" : ", " + c.screen) + "}";
    try {
      (void)corvane::ScreenCase::from_json(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const corvane::ModelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.parameter(), c.parameter);
      EXPECT_EQ(e.kind(), corvane::ModelError::Kind::input);
    }
  }
  const corvane::ScreenCase nrtl = corvane::ScreenCase::from_json(nrtl_case("[300]"));
  try {
    (void)nrtl.with_compositions({{0.5, 0.5}});
    ADD_FAILURE();
  } catch (const corvane::ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0");
  }
}

}  // namespace
