// The bundled component data: every vapour pressure against the normal boiling point named
// beside it, the look-up by name, alias and CAS number, VLE cases that name their components
// instead of giving correlations (the case's own correlations winning), and the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/components.h"
#include "corvane/components.hpp"
#include "corvane/vle.h"
#include "corvane/vle.hpp"

namespace {

using corvane::BundledComponent;
using corvane::ModelError;

std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

TEST(Components, EveryVapourPressureGivesTheNormalBoilingPoint) {
  const auto& all = corvane::bundled_components();
  ASSERT_GE(all.size(), 60u);
  std::set<std::string> keys;
  for (const BundledComponent& c : all) {
    SCOPED_TRACE(c.name);
    // Names, aliases and CAS numbers identify one component each.
    for (const auto& k : [&] {
           std::vector<std::string> ks = c.aliases;
           ks.push_back(c.name);
           ks.push_back(c.cas);
           return ks;
         }())
      EXPECT_TRUE(keys.insert(lower(k)).second) << "'" << k << "' names two components";
    EXPECT_FALSE(c.source.empty());
    EXPECT_FALSE(c.t_boil_source.empty());
    // The boiling point lies in the correlation's range, and the correlation gives 101.325
    // kPa there within 3.5 % (about 1 K): the spread between the two sources.
    EXPECT_LT(c.t_min, c.t_boil);
    EXPECT_LT(c.t_boil, c.t_max);
    const double t = c.t_boil;
    const double by_hand =
        c.form == "antoine"
            ? 1e5 * std::pow(10.0, c.a - c.b / (t - 273.15 + c.c))
            : std::exp(c.a + c.b / t + c.c * std::log(t) + c.d * std::pow(t, c.e));
    const corvane::VapourPressure p = c.vapour_pressure();
    EXPECT_NEAR(p.pressure(t) / by_hand, 1.0, 1e-14);
    EXPECT_NEAR(p.pressure(t) / 101325.0, 1.0, 0.035);
    ASSERT_TRUE(p.validity().has_value());
    EXPECT_EQ(*p.validity(), std::make_pair(c.t_min, c.t_max));
  }
}

TEST(Components, PerryRowsAgreeWithPolingsCorrelationsAtTheBoilingPoint) {
  // An independent source: at the boiling point, within 1.5 % (the largest spread, 1.3 %,
  // is 1-hexanol's).
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/data/poling_antoine.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name;
    double a = 0, b = 0, c = 0, t_min = 0, t_max = 0;
    std::getline(row, name, '\t');
    row >> a >> b >> c >> t_min >> t_max;
    SCOPED_TRACE(name);
    const BundledComponent* bundled = corvane::find_component(name);
    ASSERT_NE(bundled, nullptr);
    const double t = bundled->t_boil;
    ASSERT_TRUE(t_min <= t && t <= t_max);
    const double ratio = bundled->vapour_pressure().pressure(t) / std::pow(10.0, a - b / (t + c));
    if (bundled->form == "antoine") {
      // The rows taken from Poling: the same correlation in bar and degC, and the same range.
      EXPECT_NEAR(ratio, 1.0, 1e-12);
      EXPECT_NEAR(bundled->t_min, t_min, 1e-12);
      EXPECT_NEAR(bundled->t_max, t_max, 1e-12);
    } else {
      EXPECT_NEAR(ratio, 1.0, 0.015);
    }
    ++compared;
  }
  EXPECT_GE(compared, 50);
}

TEST(Components, FoundByNameAliasOrCasWithoutRegardToCase) {
  const BundledComponent* mek = corvane::find_component("methyl ethyl ketone");
  ASSERT_NE(mek, nullptr);
  for (const char* key : {"Methyl Ethyl Ketone", " MEK ", "2-butanone", "78-93-3"})
    EXPECT_EQ(corvane::find_component(key), mek) << key;
  for (const char* key : {"", "ketone", "78-93-4", "methyl  ethyl ketone"})
    EXPECT_EQ(corvane::find_component(key), nullptr) << key;
  // Perry's Table 2-8 water and the CRC boiling point, as printed.
  const BundledComponent* water = corvane::find_component("water");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->a, 73.649);
  EXPECT_EQ(water->b, -7258.2);
  EXPECT_EQ(water->c, -7.3037);
  EXPECT_EQ(water->d, 4.1653e-6);
  EXPECT_EQ(water->e, 2.0);
  EXPECT_EQ(water->t_max, 647.096);
  EXPECT_EQ(water->t_boil, 373.124);
  // Poling's Antoine form for 2-propanol: log10(P/bar) = 5.24268 - 1580.92/(t/degC + 219.61).
  const BundledComponent* ipa = corvane::find_component("isopropanol");
  ASSERT_NE(ipa, nullptr);
  EXPECT_EQ(ipa->form, "antoine");
  EXPECT_DOUBLE_EQ(ipa->vapour_pressure().pressure(353.15), 1e5 * std::pow(10.0, 5.24268 - 1580.92 / (80.0 + 219.61)));
}

const char* const kModel = R"("model": "unifac", "components": ["acetone", "methanol"],
  "parameters": {"UFGRP": {"acetone": {"CH3": 1, "CH3CO": 1}, "methanol": {"CH3OH": 1}}})";

std::string dippr(const BundledComponent& c) {
  nlohmann::json j = {{"form", "dippr101"}, {"A", c.a}, {"B", c.b}, {"C", c.c}, {"D", c.d},
                      {"E", c.e}, {"T_range", {c.t_min, c.t_max}}};
  return j.dump();
}

TEST(Components, VleCasesNameTheirComponents) {
  const BundledComponent& acetone = *corvane::find_component("acetone");
  const BundledComponent& methanol = *corvane::find_component("methanol");
  const std::string explicit_case = std::string("{") + kModel + R"(, "vapour_pressure": {"acetone": )" +
                                    dippr(acetone) + R"(, "methanol": )" + dippr(methanol) + "}}";
  const corvane::VleSystem reference = corvane::VleSystem::from_json(explicit_case, "c.json");
  const std::vector<double> x = {0.3, 0.7};
  const double t_ref = reference.bubble_temperature(101325.0, x).T;
  // Left out, wholly or in part: the same correlations, the same bubble point.
  for (const std::string& psat : {std::string(), std::string(R"(, "vapour_pressure": {})")}) {
    const auto s = corvane::VleSystem::from_json(std::string("{") + kModel + psat + "}", "c.json");
    EXPECT_EQ(s.bubble_temperature(101325.0, x).T, t_ref) << psat;
  }
  // Named by an alias or a CAS number in place of a correlation.
  const auto named = corvane::VleSystem::from_json(
      std::string("{") + kModel + R"(, "vapour_pressure": {"acetone": "Propanone", "methanol": "67-56-1"}})", "c.json");
  EXPECT_EQ(named.bubble_temperature(101325.0, x).T, t_ref);
  // The case's own correlation wins over the bundled one of the same name.
  const auto own = corvane::VleSystem::from_json(
      std::string("{") + kModel +
          R"(, "vapour_pressure": {"acetone": {"form": "antoine", "A": 7.11714, "B": 1210.595, "C": 229.664, "P_unit": "mmHg", "T_unit": "C"}}})",
      "c.json");
  EXPECT_DOUBLE_EQ(own.vapour_pressure(0).pressure(329.15),
                   133.322387415 * std::pow(10.0, 7.11714 - 1210.595 / (56.0 + 229.664)));
  EXPECT_EQ(own.vapour_pressure(1).pressure(329.15), methanol.vapour_pressure().pressure(329.15));
}

TEST(Components, NamesThatAreNoBundledComponentAreRefused) {
  const std::string other = R"("model": "fixed", "components": ["ethanl", "water"],
    "parameters": {"GAMVAL": {"ethanl": 1.1, "water": 1.2}})";
  const struct {
    std::string psat, message, parameter;
  } cases[] = {
      {R"(, "vapour_pressure": {"water": "water"})",
       "c.json: vapour_pressure has no correlation for 'ethanl' (did you mean the bundled "
       "component 'ethanol'?)",
       "vapour_pressure.ethanl"},
      {R"(, "vapour_pressure": {"ethanl": "ethanol", "water": "watter"})",
       "c.json: vapour_pressure.water names 'watter', which is no bundled component (did you "
       "mean the bundled component 'water'?)",
       "vapour_pressure.water"},
      {R"(, "vapour_pressure": {"ethanl": "ethanol", "water": "H2O"})",
       "c.json: vapour_pressure.water names 'H2O', which is no bundled component",
       "vapour_pressure.water"},
      // Left out while a component is not bundled: as before.
      {"", "c.json: missing \"vapour_pressure\" (one correlation per component)", "vapour_pressure"},
  };
  for (const auto& c : cases) {
    try {
      (void)corvane::VleSystem::from_json("{" + other + c.psat + "}", "c.json");
      ADD_FAILURE() << c.message;
    } catch (const ModelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.parameter(), c.parameter);
    }
  }
  // A system made from correlations the caller gives does not look names up by itself.
  const corvane::Model m = corvane::Model::from_json(std::string("{") + kModel + "}");
  EXPECT_THROW((void)corvane::VleSystem(m, corvane::vapour_pressures_from_json(R"({"acetone": "acetone"})",
                                                                               m.components())),
               ModelError);
  EXPECT_EQ(corvane::VleSystem(m, corvane::vapour_pressures_from_json(
                                      R"({"acetone": "acetone", "methanol": "methanol"})", m.components()))
                .vapour_pressure(1)
                .pressure(330.0),
            corvane::find_component("methanol")->vapour_pressure().pressure(330.0));
}

TEST(Components, CInterface) {
  ASSERT_EQ(corvane_component_count(), static_cast<int64_t>(corvane::bundled_components().size()));
  // An Antoine row's entry, range in its own unit.
  const auto octanol = nlohmann::json::parse(corvane_component_json(corvane_component_find("1-octanol")));
  EXPECT_EQ(octanol.at("form"), "antoine");
  EXPECT_EQ(octanol.at("P_unit"), "bar");
  EXPECT_EQ(octanol.at("T_unit"), "C");
  EXPECT_FALSE(octanol.contains("D"));
  nlohmann::json oct_entry = octanol;
  for (const char* k : {"name", "aliases", "CAS", "source", "T_boil", "T_boil_source"}) oct_entry.erase(k);
  const corvane::VapourPressure oct = corvane::VapourPressure::from_json(oct_entry.dump());
  const corvane::VapourPressure bundled_oct = corvane::find_component("1-octanol")->vapour_pressure();
  EXPECT_DOUBLE_EQ(oct.pressure(450.0), bundled_oct.pressure(450.0));
  ASSERT_TRUE(oct.validity().has_value());
  EXPECT_NEAR(oct.validity()->first, 368.8, 1e-9);
  EXPECT_NEAR(oct.validity()->second, 495.15, 1e-9);
  const int64_t i = corvane_component_find("TOLUENE");
  ASSERT_GE(i, 0);
  EXPECT_EQ(corvane_component_find("no such thing"), -1);
  EXPECT_EQ(corvane_component_find(nullptr), -1);
  EXPECT_EQ(corvane_component_json(-1), nullptr);
  EXPECT_EQ(corvane_component_json(corvane_component_count()), nullptr);
  const auto j = nlohmann::json::parse(corvane_component_json(i));
  const BundledComponent& c = *corvane::find_component("toluene");
  EXPECT_EQ(j.at("name"), "toluene");
  EXPECT_EQ(j.at("CAS"), "108-88-3");
  EXPECT_EQ(j.at("A").get<double>(), c.a);
  EXPECT_EQ(j.at("E").get<double>(), c.e);
  EXPECT_EQ(j.at("T_range"), nlohmann::json({c.t_min, c.t_max}));
  EXPECT_EQ(j.at("T_boil").get<double>(), c.t_boil);
  EXPECT_EQ(j.at("source"), c.source);
  // The text is a "vapour_pressure" entry as it stands (its extra keys dropped).
  nlohmann::json entry = j;
  for (const char* k : {"name", "aliases", "CAS", "source", "T_boil", "T_boil_source"}) entry.erase(k);
  EXPECT_EQ(corvane::VapourPressure::from_json(entry.dump()).pressure(380.0),
            c.vapour_pressure().pressure(380.0));
  // A VLE case through C that names its components.
  char err[512];
  corvane_vle* v = corvane_vle_from_json((std::string("{") + kModel + "}").c_str(), err, sizeof err);
  ASSERT_NE(v, nullptr) << err;
  double p[2], d[2];
  ASSERT_EQ(corvane_vle_vapour_pressure(v, 330.0, p, d, err, sizeof err), 0) << err;
  EXPECT_EQ(p[0], corvane::find_component("acetone")->vapour_pressure().pressure(330.0));
  corvane_vle_free(v);
}

}  // namespace
