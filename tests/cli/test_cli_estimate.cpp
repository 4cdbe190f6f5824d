// `corvane estimate`: case reading and the run through the exported estimators.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "case.hpp"
#include "estimate.hpp"
#include "estimate_output.hpp"

namespace {

using corvane::model::CaseError;
using nlohmann::json;

json nrtl_case() {
  return json::parse(R"({
    "model": "nrtl", "components": ["ethanol", "water"], "alpha": 0.3,
    "data": [{"T": 351.0, "ln_gamma_inf": [1.6798, 0.9227]},
             {"T": [340.0, 360.0], "gamma_inf": [5.0, 2.4]}]})");
}

TEST(CliEstimate, ParametersReproduceTheData) {
  const auto r = corvane::model::run_estimate(corvane::model::parse_estimate_case(nrtl_case(), "c"));
  ASSERT_EQ(r.b.size(), 2u);
  EXPECT_EQ(r.routine, "CRVN_PCRENB");
  EXPECT_EQ(r.alpha_used, 0.3);
  for (std::size_t p = 0; p < 2; ++p) {
    const auto& d = r.input.data[p];
    const double b12 = r.b[p][0], b21 = r.b[p][1];
    // NRTL at infinite dilution, each value at its own temperature.
    const double l1 = b21 / d.t1 + b12 / d.t1 * std::exp(-0.3 * b12 / d.t1);
    const double l2 = b12 / d.t2 + b21 / d.t2 * std::exp(-0.3 * b21 / d.t2);
    EXPECT_NEAR(l1, d.l1, 1e-5) << p;
    EXPECT_NEAR(l2, d.l2, 1e-5) << p;
  }
  EXPECT_NEAR(r.input.data[1].l1, std::log(5.0), 1e-15);
  EXPECT_TRUE(r.trace.empty());

  json w = json::parse(R"({"model": "wilson", "diagnostic_level": 8,
                           "data": [{"T": 300, "ln_gamma_inf": [-0.5, -0.6]}]})");
  const auto rw = corvane::model::run_estimate(corvane::model::parse_estimate_case(w, "c"));
  ASSERT_FALSE(rw.trace.empty());
  EXPECT_EQ(rw.trace[1], "                THERE MAY BE MULTIPLE SOLUTIONS");
  const double b12 = rw.b[0][0], b21 = rw.b[0][1];
  EXPECT_NEAR(1 - b12 / 300 - std::exp(b21 / 300), -0.5, 1e-5);
  EXPECT_NEAR(1 - b21 / 300 - std::exp(b12 / 300), -0.6, 1e-5);

  json u = json::parse(R"({"model": "uniquac", "r": [3.0, 3.0], "q": [2.5, 2.5],
                           "data": [{"T": 300, "ln_gamma_inf": [-0.8868402287337579,
                                                                 -0.8565770294893066]}]})");
  const auto ru = corvane::model::run_estimate(corvane::model::parse_estimate_case(u, "c"));
  EXPECT_EQ(ru.ierr, 0);
  EXPECT_NEAR(ru.b[0][0], 60.0, 1e-3);
  EXPECT_NEAR(ru.b[0][1], 40.0, 1e-3);
}

TEST(CliEstimate, BadInputGetsAClearError) {
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  const Row rows[] = {
      {"unknown model", [](json& j) { j["model"] = "vanlaar"; }, "unknown model 'vanlaar'"},
      {"alpha for wilson", [](json& j) { j["model"] = "wilson"; }, "'alpha' belongs to the nrtl"},
      {"uniquac without r", [](json& j) { j["model"] = "uniquac"; j.erase("alpha"); },
       "needs 'r' and 'q'"},
      {"no data", [](json& j) { j["data"] = json::array(); }, "'data' must be a non-empty list"},
      {"zero temperature", [](json& j) { j["data"][0]["T"] = 0.0; }, "data[0].T must be positive"},
      {"both forms", [](json& j) { j["data"][1]["ln_gamma_inf"] = {1, 1}; },
       "exactly one of 'ln_gamma_inf' and 'gamma_inf'"},
      {"negative gamma", [](json& j) { j["data"][1]["gamma_inf"][0] = -1.0; },
       "gamma_inf must be positive"},
      {"three values", [](json& j) { j["data"][0]["ln_gamma_inf"] = {1, 2, 3}; },
       "must be a list of two numbers"},
      {"unknown key", [](json& j) { j["lngamma"] = 1; }, "unknown key 'lngamma'"},
  };
  for (const Row& r : rows) {
    json j = nrtl_case();
    r.edit(j);
    std::string err;
    try {
      (void)corvane::model::parse_estimate_case(j, "c");
    } catch (const CaseError& e) {
      err = e.what();
    }
    EXPECT_NE(err.find(r.message), std::string::npos) << r.what << ": " << err;
  }
}

TEST(CliEstimate, HugeDataGiveClampedParametersAndNonFiniteOnesAreProblems) {
  // ln gamma(inf) of 1e308: parameters beyond the clamp in both directions, stored at it.
  json j = nrtl_case();
  j["data"] = json::parse(R"([{"T": 300.0, "ln_gamma_inf": [1e308, 1e308]}])");
  auto r = corvane::model::run_estimate(corvane::model::parse_estimate_case(j, "c"));
  ASSERT_EQ(r.b.size(), 1u);
  EXPECT_EQ(r.b[0][0], 30000.0);
  EXPECT_EQ(r.b[0][1], 30000.0);
  EXPECT_EQ(r.warnings.size(), 2u);
  EXPECT_TRUE(corvane::model::estimate_problems(r).empty());
  std::ostringstream table;
  corvane::cli::print_estimate(table, r);
  EXPECT_NE(table.str().find("    300.00    300.00 1.000000e+308 1.000000e+308      30000.0000"
                             "      30000.0000\n"),
            std::string::npos)
      << table.str();

  // A parameter that is not finite is named as a problem and printed as such.
  r.b[0] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
  EXPECT_EQ(corvane::model::estimate_problems(r),
            (std::vector<std::string>{"point 1: B12 from CRVN_PCRENB is not finite: nan",
                                      "point 1: B21 from CRVN_PCRENB is not finite: -inf"}));
  std::ostringstream text;
  corvane::cli::print_estimate(text, r);
  EXPECT_NE(text.str().find("             nan            -inf\n"), std::string::npos)
      << text.str();
  const json out = corvane::cli::estimate_json(r);
  EXPECT_EQ(out["points"][0]["B12"], json({{"non_finite", "nan"}}));
  EXPECT_EQ(out["points"][0]["B21"], json({{"non_finite", "-inf"}}));
}

}  // namespace
