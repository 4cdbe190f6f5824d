// The command-line tool's case reading and evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "case.hpp"
#include "eval.hpp"

namespace {

using corvane::model::CaseError;
using nlohmann::json;

json vanlaar_case() {
  return json::parse(R"({
    "model": "vanlaar", "T": 351.0, "components": ["ethanol", "water"], "x": [0.3, 0.7],
    "parameters": {"VLPAR": [{"pair": ["ethanol", "water"], "values": [1.6798]},
                             {"pair": ["water", "ethanol"], "values": [0.9227]}]}})");
}

std::string error_of(const json& j) {
  try {
    const auto c = corvane::model::parse_case(j, "case.json");
    (void)corvane::model::evaluate(c);
  } catch (const CaseError& e) {
    return e.what();
  }
  return "";
}

TEST(CliCase, EvaluatesThroughTheExportedRoutine) {
  const auto r = corvane::model::evaluate(corvane::model::parse_case(vanlaar_case(), "case.json"));
  const double d = 1.6798 * 0.3 + 0.9227 * 0.7;
  EXPECT_NEAR(r.eval.gama[0], 1.6798 * std::pow(0.9227 * 0.7 / d, 2), 1e-14);
  EXPECT_NEAR(r.eval.gpair[2], 0.9227, 1e-15);  // water infinitely dilute in ethanol
  const json out = corvane::cli::to_json(r);
  EXPECT_EQ(out["components"][1]["name"], "water");
  EXPECT_DOUBLE_EQ(out["infinite_dilution"]["ln_gamma"][1][0].get<double>(), 1.6798);
  EXPECT_TRUE(out["messages"].empty());
}

// --dn: the matrix in the JSON form (row i, column j) and in the table.
TEST(CliCase, CompositionDerivativesInBothForms) {
  json j = vanlaar_case();
  j["model"] = "nrtl";
  j["parameters"] = json::parse(R"({"NRTLPAR": [
    {"pair": ["ethanol", "water"], "values": [0, -50.0, 0.3, 0]},
    {"pair": ["water", "ethanol"], "values": [0, 400.0, 0.3, 0]}]})");
  const auto c = corvane::model::parse_case(j, "case.json");
  const auto r = corvane::model::evaluate(c, true);
  ASSERT_EQ(r.eval.dn_status, 1);
  const json out = corvane::cli::to_json(r);
  const json& m = out["dln_gamma_dn"]["values"];
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1][0].get<double>(), r.eval.dgdn[1]);  // d ln gamma_water/d n_ethanol
  EXPECT_EQ(m[0][1].get<double>(), r.eval.dgdn[2]);
  // Gibbs-Duhem in the printed numbers.
  EXPECT_NEAR(0.3 * m[0][0].get<double>() + 0.7 * m[1][0].get<double>(), 0.0, 1e-12);
  std::ostringstream table;
  corvane::cli::print_table(table, r);
  EXPECT_NE(table.str().find("d ln gamma_i/d n_j, 1/mol (row: i, column: j; total amount 1 mol)"),
            std::string::npos);
  EXPECT_FALSE(corvane::cli::to_json(corvane::model::evaluate(c)).contains("dln_gamma_dn"));
}

TEST(CliCase, BadInputGetsAClearError) {
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  const Row rows[] = {
      {"unknown model", [](json& j) { j["model"] = "vanlar"; }, "unknown model 'vanlar'"},
      {"misspelt parameter", [](json& j) { j["parameters"]["VLPR"] = j["parameters"]["VLPAR"]; },
       "unknown parameter 'VLPR' for model vanlaar"},
      {"missing parameter", [](json& j) { j["parameters"].erase("VLPAR"); }, "missing parameter VLPAR"},
      {"too many values", [](json& j) { j["parameters"]["VLPAR"][0]["values"] = json::array({1, 2, 3, 4, 5, 6, 7}); },
       "has 7 values, at most 6 allowed"},
      {"non-numeric", [](json& j) { j["parameters"]["VLPAR"][0]["values"][0] = "1.2"; },
       "must be a number"},
      {"unknown component", [](json& j) { j["parameters"]["VLPAR"][0]["pair"][0] = "ethenol"; },
       "unknown component 'ethenol'"},
      {"negative x", [](json& j) { j["x"] = json::array({-0.1, 1.1}); }, "is negative"},
      {"x size", [](json& j) { j["x"] = json::array({1.0}); }, "'x' has 1 values for 2 components"},
      {"T", [](json& j) { j["T"] = -5; }, "T must be positive"},
      {"T text", [](json& j) { j["T"] = "hot"; }, "T must be a number"},
      {"duplicate component", [](json& j) { j["components"][1] = "ethanol"; }, "listed twice"},
      {"unknown key", [](json& j) { j["temperature"] = 300; }, "unknown key 'temperature'"},
  };
  for (const Row& r : rows) {
    json j = vanlaar_case();
    r.edit(j);
    EXPECT_NE(error_of(j).find(r.message), std::string::npos) << r.what << ": " << error_of(j);
  }
}

TEST(CliCase, MoleFractionsOffOneWarnButAreUsed) {
  json j = vanlaar_case();
  j["x"] = json::array({0.3, 0.6});
  const auto c = corvane::model::parse_case(j, "case.json");
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_NE(c.warnings[0].find("sum to 0.9"), std::string::npos);
  const auto r = corvane::model::evaluate(c);
  EXPECT_TRUE(std::isfinite(r.eval.gama[0]));
}

TEST(CliCase, UnreadableAndMalformedFiles) {
  EXPECT_THROW(corvane::model::load_case("/nonexistent/case.json"), CaseError);
  const std::string path = ::testing::TempDir() + "corvane_bad_case.json";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("{\"model\": \"vanlaar\",", f);
  std::fclose(f);
  try {
    corvane::model::load_case(path);
    FAIL() << "no error";
  } catch (const CaseError& e) {
    EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos);
  }
}

}  // namespace

namespace {

// Sodium chloride (illustrative salt segment) in methanol + water; solvent segment numbers
// from Chen and Song 2004.
json salt_case(const char* model) {
  json j = json::parse(R"({
    "T": 298.15, "components": ["water", "methanol", "Na+", "Cl-"], "x": [0.62, 0.3, 0.04, 0.04],
    "parameters": {
      "XYZE": {"water": [0, 0, 0, 1, 0], "methanol": [0.088, 0.149, 0.027, 0.562, 0],
               "Na+": [0, 0, 0, 0, 0], "Cl-": [0, 0, 0, 0, 0]},
      "CHARGE": {"Na+": 1, "Cl-": -1},
      "BXYZE": [{"pair": ["Na+", "Cl-"], "values": [0, 0, 0, 0, 1]}],
      "DIELECTRIC": {"methanol": [32.63, 17400.0, 298.15]},
      "VL_DIPPR105": {"methanol": [2.3267, 0.27073, 512.5, 0.24713]}},
    "options": {"IOPT1": 0}})");
  j["model"] = model;
  return j;
}

TEST(CliNrtlSacElectrolyte, AdaptersReadSaltsSolutesAndSolventData) {
  // The solute column only; the salt's E shared out to both ions by the parameter check
  // (equal ln gamma for the two ions of this symmetric salt).
  json j = salt_case("nrtlsac-electrolyte");
  j["parameters"]["SOLUTES"] = json::array({"methanol"});
  const auto r = corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
  EXPECT_EQ(r.eval.gama[2], r.eval.gama[3]);
  EXPECT_NE(r.eval.gama[2], 0.0);
  EXPECT_TRUE(std::isfinite(r.eval.gpair[0 + 4 * 1]));  // methanol in water
  EXPECT_TRUE(std::isnan(r.eval.gpair[1 + 4 * 0]));     // water is no solute column
  // The aqueous variants: both variants run, and differ.
  json a = salt_case("nrtlsac-aqueous");
  const auto r1 = corvane::model::evaluate(corvane::model::parse_case(a, "case.json"));
  a["options"]["VARIANT"] = 2;
  const auto r2 = corvane::model::evaluate(corvane::model::parse_case(a, "case.json"));
  EXPECT_NE(r1.eval.gama[2], r2.eval.gama[2]);
  EXPECT_TRUE(r1.messages.empty());
  // Without water the aqueous reference is refused by the routine's own message.
  a["components"][0] = "h2o";
  a["parameters"]["XYZE"]["h2o"] = a["parameters"]["XYZE"]["water"];
  a["parameters"]["XYZE"].erase("water");
  a["parameters"]["DIELECTRIC"]["h2o"] = json::array({78.4, 0.0, 298.15});
  a["parameters"]["VL_DIPPR105"]["h2o"] = json::array({5.459, 0.30542, 647.13, 0.081});
  const auto r3 = corvane::model::evaluate(corvane::model::parse_case(a, "case.json"));
  ASSERT_EQ(r3.messages.size(), 2u);
  EXPECT_NE(r3.messages[0].find("WATER MUST BE PRESENT"), std::string::npos);
  a["options"]["WATER"] = 1;  // water's own correlations again
  a["parameters"]["DIELECTRIC"].erase("h2o");
  a["parameters"]["VL_DIPPR105"].erase("h2o");
  a["options"]["VARIANT"] = 1;
  const auto r4 = corvane::model::evaluate(corvane::model::parse_case(a, "case.json"));
  EXPECT_TRUE(r4.messages.empty());
  EXPECT_EQ(r4.eval.gama[2], r1.eval.gama[2]) << "the same liquid once water is named";

  struct Row {
    const char* what;
    const char* model;
    std::function<void(json&)> edit;
    const char* message;
  };
  const Row rows[] = {
      {"solvent without dielectric constant", "nrtlsac-electrolyte",
       [](json& c) { c["parameters"].erase("DIELECTRIC"); },
       "DIELECTRIC missing for solvent 'methanol'"},
      {"solvent without volume", "nrtlsac-aqueous",
       [](json& c) { c["parameters"].erase("VL_DIPPR105"); },
       "VL_DIPPR105 missing for solvent 'methanol'"},
      {"charged solute", "nrtlsac-electrolyte",
       [](json& c) { c["parameters"]["SOLUTES"] = json::array({"Na+"}); }, "solute 'Na+' is charged"},
      {"water position", "nrtlsac-aqueous", [](json& c) { c["options"]["WATER"] = 5; },
       "option WATER must be 0 or a component position"},
      {"variant", "nrtlsac-aqueous", [](json& c) { c["options"]["VARIANT"] = 3; },
       "VARIANT must be 1 or 2"},
      // The host's report of water needed outside the range of its properties.
      {"water range, electrolyte", "nrtlsac-electrolyte", [](json& c) { c["T"] = 700.0; },
       "HOST_ELEC_TERM_SOLVREF: water's properties are defined for 273.15 to 423.15 K, not at "
       "T = 700"},
      {"water range, aqueous", "nrtlsac-aqueous", [](json& c) { c["T"] = 700.0; },
       "HOST_SOLVENT_INFO: water's properties are defined for 273.15 to 423.15 K, not at "
       "T = 700 K"},
      {"water range, segment properties", "nrtlsac-aqueous",
       [](json& c) {
         c["T"] = 423.15;  // the derivative's step above it
         c["options"]["IOPT3"] = 2;
       },
       "HOST_SEGMENT_PROPERTIES: water's properties are defined for 273.15 to 423.15 K, not at "
       "T = 423.192 K"},
  };
  for (const Row& row : rows) {
    json c = salt_case(row.model);
    row.edit(c);
    EXPECT_NE(error_of(c).find(row.message), std::string::npos) << row.what << ": " << error_of(c);
  }
  // The segment-property source needs no solvent data.
  json s = salt_case("nrtlsac-aqueous");
  s["parameters"].erase("DIELECTRIC");
  s["parameters"].erase("VL_DIPPR105");
  s["options"]["IOPT3"] = 2;
  EXPECT_EQ(error_of(s), "");
}

}  // namespace
