// The command-line model cosmosac-electrolyte: the bundled example evaluates through
// CRVN_ECOSMO with the host set up from the case (water, the other solvent's dielectric
// constant and volume), and bad input gets a clear error.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "case.hpp"
#include "support/cosmosac_electrolyte_fixture.hpp"
#include "eval.hpp"

namespace {

using nlohmann::json;
namespace ct = corvane::test;

json example() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) +
                   "/examples/cosmosac_electrolyte_illustrative_nacl.json");
  return json::parse(in);
}

TEST(CliCosmoSacElectrolyte, ExampleMatchesTheRoutineOnTheSameLiquid) {
  const auto r = corvane::model::evaluate(corvane::model::parse_case(example(), "case.json"));
  // The same liquid laid out directly (the example's profiles are those of the fixture,
  // rounded to 4 decimals in the file).
  ct::electrolyte_host(4);
  corvane_host_set_dielectric(2, 24.3, 12445.0, 298.15);
  ct::ElectrolyteLiquid l(4);
  const json p = example()["parameters"];
  auto vec = [](const json& v) { return v.get<std::vector<double>>(); };
  l.neutral(1, vec(p["SGA"]["water"]), vec(p["SGB"]["water"]), 25.7);
  l.neutral(2, vec(p["SGA"]["ethanol"]), vec(p["SGB"]["ethanol"]), 70.2);
  l.ion(3, 1.0, 10.0);
  l.ion(4, -1.0, 40.0);
  l.pair(3, 4, vec(p["SGPA"][0]["values"]), vec(p["SGPB"][0]["values"]));
  l.ecosmo(298.15, {0.80, 0.14, 0.03, 0.03}, {1, 2, 3, 4}, 3, 1);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(r.eval.gama[i], l.gama[i]) << i;
    EXPECT_DOUBLE_EQ(r.eval.dgama[i], l.dgama[i]) << i;
  }
  EXPECT_LT(r.eval.gama[2], 0.0);
  EXPECT_EQ(corvane_host_open_handles(), 0);
}

TEST(CliCosmoSacElectrolyte, BadInputGetsAClearError) {
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  const Row rows[] = {
      {"neutral without SGA", [](json& j) { j["parameters"]["SGA"].erase("ethanol"); },
       "SGA of 'ethanol' needs 51 values"},
      {"water out of range", [](json& j) { j["options"]["WATER"] = 7; },
       "option WATER must be 0 or a component position"},
      {"solvent without dielectric constant", [](json& j) { j["parameters"].erase("DIELECTRIC"); },
       "DIELECTRIC of 'ethanol' is needed for the long-range term"},
      {"dielectric",
       [](json& j) {
         j["parameters"]["DIELECTRIC"]["ethanol"] = json::array({24.3, 1.0, 0.0});
       },
       "DIELECTRIC of 'ethanol' must be [a, b, T_ref > 0]"},
  };
  for (const Row& r : rows) {
    json j = example();
    r.edit(j);
    std::string error;
    try {
      (void)corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
    } catch (const corvane::model::CaseError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(r.message), std::string::npos) << r.what << ": " << error;
  }
}

TEST(CliCosmoSacElectrolyte, ALongRangeTermTheHostCannotFormIsAnError) {
  // IERR = 2 of the routine becomes an error that carries the host's report: water beyond
  // the range of its properties, and ions without a solvent (a molten salt).
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  const Row rows[] = {
      {"above the water range", [](json& j) { j["T"] = 700.0; },
       "CRVN_ECOSMO could not form the long-range term (IERR = 2): HOST_ELEC_RN: water's "
       "properties are defined for 273.15 to 423.15 K, not at T = 700 K"},
      {"molten salt", [](json& j) { j["x"] = json::array({0.0, 0.0, 0.5, 0.5}); },
       "CRVN_ECOSMO could not form the long-range term (IERR = 2): HOST_ELEC_RN: no solvent "
       "with a molar volume and a dielectric constant"},
  };
  for (const Row& r : rows) {
    json j = example();
    r.edit(j);
    std::string error = "no error";
    try {
      (void)corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
    } catch (const corvane::model::CaseError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, r.message) << r.what;
  }
}

}  // namespace
