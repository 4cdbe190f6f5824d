// The command-line adapters of the Margules family, Redlich-Kister, Wagner, NRTL with
// energy parameters and Wilson with volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "case.hpp"
#include "eval.hpp"

namespace {

using corvane::model::CaseError;
using nlohmann::json;

corvane::model::EvalOutput run(const json& j) {
  return corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
}

std::string error_of(const json& j) {
  try {
    (void)run(j);
  } catch (const CaseError& e) {
    return e.what();
  }
  return "";
}

json mek_toluene(const char* model, json parameters) {
  return {{"model", model},
          {"T", 323.15},
          {"components", {"mek", "toluene"}},
          {"x", {0.4, 0.6}},
          {"parameters", std::move(parameters)}};
}

TEST(CliBinaryExtra, ThreeFormsOfOneExcessGibbsEnergyAgree) {
  // Margules A12 = 0.372, A21 = 0.198; Redlich-Kister A0 = 0.285, A1 = -0.087; and the
  // Margules equation expanded as a polynomial in the own mole fraction.
  const auto margules =
      run(mek_toluene("margules", {{"MARGPAR",
                                    {{{"pair", {"mek", "toluene"}}, {"values", {0.0, 0.372}}},
                                     {{"pair", {"toluene", "mek"}}, {"values", {0.0, 0.198}}}}}}));
  const auto rk = run(mek_toluene(
      "redlich-kister",
      {{"RKPAR", {{{"pair", {"mek", "toluene"}}, {"values", {0, 0.285, 0, -0.087}}}}}}));
  const auto poly = [](double a12, double a21) {
    const double d = a21 - a12;
    return json::array({0, a12, 0, 0, 2 * d - 2 * a12, 0, 0, a12 - 4 * d, 0, 0, 2 * d, 0});
  };
  const auto pl = run(mek_toluene(
      "polynomial", {{"POLYPAR", {{"mek", poly(0.372, 0.198)}, {"toluene", poly(0.198, 0.372)}}}}));
  const double x1 = 0.4, x2 = 0.6;
  EXPECT_NEAR(margules.eval.gama[0], x2 * x2 * (0.372 + 2 * (0.198 - 0.372) * x1), 1e-15);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(rk.eval.gama[i], margules.eval.gama[i], 1e-15);
    EXPECT_NEAR(pl.eval.gama[i], margules.eval.gama[i], 1e-15);
  }
  // No analytic derivative: shown as such in the JSON output.
  EXPECT_EQ(corvane::cli::to_json(rk)["components"][0]["dln_gamma_dT"], json({{"no_derivative", true}}));
}

TEST(CliBinaryExtra, AdapterInputErrors) {
  const json wilson = {
      {"model", "wilson-volume"},
      {"T", 330.0},
      {"components", {"a", "b"}},
      {"x", {0.5, 0.5}},
      {"parameters",
       {{"WVPAR", json::array()},
        {"VL_DIPPR105",
         {{"a", {1.235, 0.27136, 536.8, 0.24}}, {"b", {5.459, -0.3, 647.13, 0.081}}}}}}};
  EXPECT_NE(error_of(wilson).find("VL_DIPPR105 for 'b' needs positive A, B and C"),
            std::string::npos);
  json fixed = mek_toluene("fixed", {{"GAMVAL", {{"mek", 1.2}, {"toluene", 0.0}}}});
  EXPECT_NE(error_of(fixed).find("GAMVAL must be positive"), std::string::npos);
  json nrtl = mek_toluene("nrtl-energy", {{"SHPAR", json::array()}, {"GAS_CONSTANT", -1.0}});
  EXPECT_NE(error_of(nrtl).find("GAS_CONSTANT must be positive"), std::string::npos);
  json wagner = mek_toluene("wagner", {{"WIPEPS", json::array()}, {"GMWIPX", {{"mek", 1}}}});
  EXPECT_NE(error_of(wagner).find("unknown parameter 'GMWIPX'"), std::string::npos);
}

TEST(CliBinaryExtra, WagnerMessagesAndVolumesReachTheOutput) {
  json w = mek_toluene("wagner", {{"GMWIPS", {{"mek", 1}, {"toluene", 1}}}});
  const auto r = run(w);
  ASSERT_EQ(r.messages.size(), 4u);
  EXPECT_EQ(r.messages[2], "          mek");
  EXPECT_FALSE(r.eval.pairs_filled) << "zero pair matrices are not shown as dilution values";
  const json v = {
      {"model", "wilson-volume"},
      {"T", 298.15},
      {"components", {"water"}},
      {"x", {1.0}},
      {"parameters",
       {{"WVPAR", json::array()}, {"VL_DIPPR105", {{"water", {5.459, 0.30542, 647.13, 0.081}}}}}}};
  const auto rv = run(v);
  ASSERT_EQ(rv.eval.notes.size(), 1u);
  EXPECT_NE(rv.eval.notes[0].find("water 0.018"), std::string::npos) << rv.eval.notes[0];
  EXPECT_EQ(rv.eval.gama[0], 0.0);
}

}  // namespace
