// Names in case files: UNIFAC subgroup and main-group names matched without regard to case,
// and the "did you mean" hint for a near miss of a subgroup, main group, model, parameter,
// option or case key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/model.hpp"
#include "names.hpp"

namespace {

using corvane::Model;
using corvane::ModelError;
using nlohmann::json;
namespace names = corvane::model::names;

std::string error_of(const json& j) {
  try {
    (void)Model::from_json(j.dump());
  } catch (const ModelError& e) {
    return e.what();
  }
  return "(accepted)";
}

json example(const char* file) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/examples/" + file);
  return json::parse(in);
}

TEST(Names, DistanceCountsEditsWithoutRegardToCase) {
  struct Row {
    const char* a;
    const char* b;
    std::size_t d;
  };
  const Row rows[] = {
      {"CHCL3", "CHCl3", 0}, {"CHCL3", "CHCL", 1},  {"nrlt", "nrtl", 1},   // transposition
      {"vanlar", "vanlaar", 1}, {"UFGRP", "UFGPR", 1}, {"", "OH", 2},
      {"kitten", "sitting", 3}, {"CH3OH", "H2O", 3}, {"abc", "abc", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(names::distance(r.a, r.b), r.d) << r.a << " / " << r.b;
    EXPECT_EQ(names::distance(r.b, r.a), r.d) << r.b << " / " << r.a;
  }
}

TEST(Names, NearestNamesOnlyANearMissAndTheFirstOfATie) {
  const std::vector<std::string> known{"CH3", "CH2", "CHCL", "CCL4", "CHCL3", "components"};
  EXPECT_EQ(names::nearest("CH4", known), "CH3");          // a tie: CH3 comes first
  EXPECT_EQ(names::nearest("CHCL4", known), "CHCL3");      // CHCL and CCL4 are of another length
  EXPECT_EQ(names::nearest("componets", known), "components");
  EXPECT_EQ(names::nearest("OH", known), "");              // 2 edits from CH3: too far at 2 letters
  EXPECT_EQ(names::nearest("ACOH", known), "");            // 3 edits from every name
  EXPECT_EQ(names::hint("CH4", known), "; did you mean 'CH3'?");
  EXPECT_EQ(names::hint("xyz", known), "");
  EXPECT_EQ(names::nearest("CH4", {}), "");
}

TEST(Names, SubgroupAndMainGroupNamesIgnoreCase) {
  // Chloroform + methanol with names in any case gives the same numbers as the table's names.
  const auto lng = [](const json& groups, const json& inter) {
    json j = {{"model", "unifac"},
              {"components", {"chloroform", "methanol"}},
              {"parameters", {{"UFGRP", groups}}}};
    if (!inter.is_null()) j["parameters"]["interactions"] = inter;
    return Model::from_json(j.dump()).evaluate(320.0, std::vector<double>{0.3, 0.7}).ln_gamma;
  };
  const json table_names = {{"chloroform", {{"CHCL3", 1}}}, {"methanol", {{"CH3OH", 1}}}};
  const json any_case = {{"chloroform", {{"CHCl3", 1}}}, {"methanol", {{"ch3oh", 1}}}};
  EXPECT_EQ(lng(any_case, nullptr), lng(table_names, nullptr));
  // An interaction given by main-group names in another case replaces the table's pair.
  const json by_name = json::array({{{"groups", {"ccl3", "Ch3Oh"}}, {"a", {10.0, 20.0}}}});
  const json by_number = json::array({{{"groups", {23, 6}}, {"a", {10.0, 20.0}}}});
  EXPECT_EQ(lng(table_names, by_name), lng(table_names, by_number));
  EXPECT_NE(lng(table_names, by_name), lng(table_names, nullptr));
}

TEST(Names, ANearMissGetsAHint) {
  json unifac = example("unifac_ethanol_water.json");
  json nrtl = example("nrtl_methanol_water.json");
  struct Row {
    const char* what;
    json base;
    void (*edit)(json&);
    std::string message;
  };
  const Row rows[] = {
      {"subgroup", unifac,
       [](json& j) { j["parameters"]["UFGRP"]["water"] = {{"H20", 1}}; },
       "model: UFGRP.water: unknown subgroup 'H20' (not in bundled data/unifac/original.tsv); "
       "did you mean 'H2O'?"},
      {"far subgroup", unifac,
       [](json& j) { j["parameters"]["UFGRP"]["water"] = {{"WATER", 1}}; },
       "model: UFGRP.water: unknown subgroup 'WATER' (not in bundled data/unifac/original.tsv)"},
      {"main group", unifac,
       [](json& j) {
         j["parameters"]["interactions"] = {{{"groups", {"CH2", "H2 O"}}, {"a", {1.0, 2.0}}}};
       },
       "model: interactions: unknown main group \"H2 O\"; did you mean 'H2O'?"},
      {"override", unifac,
       [](json& j) { j["parameters"]["GMUFQ"] = {{"0H", 1.2}}; },
       "model: GMUFQ names subgroup '0H', which no component has; did you mean 'OH'?"},
      {"model", nrtl, [](json& j) { j["model"] = "nrtll"; }, ""},
      {"parameter", nrtl,
       [](json& j) { j["parameters"]["NRTLPARR"] = j["parameters"]["NRTLPAR"]; },
       "model: unknown parameter 'NRTLPARR' for model nrtl; did you mean 'NRTLPAR'?"},
      {"option", nrtl, [](json& j) { j["options"] = {{"IPRNT", 1}}; },
       "model: unknown option 'IPRNT' for model nrtl"},
      {"case key", nrtl, [](json& j) { j["componets"] = j["components"]; },
       "model: unknown key 'componets'; did you mean 'components'?"},
  };
  for (const Row& r : rows) {
    json j = r.base;
    r.edit(j);
    const std::string e = error_of(j);
    if (std::string(r.what) == "model") {
      // The list of known models grows; the hint closes the message.
      EXPECT_EQ(e.rfind("model: unknown model 'nrtll' (known: ", 0), 0u) << e;
      const std::string tail = "); did you mean 'nrtl'?";
      EXPECT_EQ(e.substr(e.size() - std::min(e.size(), tail.size())), tail) << e;
    } else {
      EXPECT_EQ(e, r.message) << r.what;
    }
  }
}

TEST(Names, AnOptionNearMissGetsAHint) {
  json j = example("nrtlsac_methanol_acetone_water.json");
  j["options"] = {{"IOPT3", 1}};
  EXPECT_EQ(error_of(j), "model: unknown option 'IOPT3' for model nrtlsac; did you mean 'IOPT2'?");
}

}  // namespace
