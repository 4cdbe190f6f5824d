// The bundled original-UNIFAC table: its parser, and activity coefficients computed from it
// with CRVN_GM12R4 against published values of an independent implementation (the shared
// reference cases, when present).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/reference.hpp"
#include "support/calls.hpp"
#include "unifac_table.hpp"

namespace {

using corvane::model::unifac_table::bundled;
using corvane::model::unifac_table::parse;
using corvane::model::unifac_table::TableError;

TEST(UnifacTable, BundledTableHoldsThePublishedValues) {
  const auto& t = bundled();
  EXPECT_EQ(t.main_groups.size(), 54u);
  EXPECT_EQ(t.subgroups.size(), 113u);
  EXPECT_EQ(t.a.size(), 1270u);
  const auto* ch3 = t.find("CH3");
  ASSERT_NE(ch3, nullptr);
  EXPECT_EQ(ch3->r, 0.9011);
  EXPECT_EQ(ch3->q, 0.848);
  EXPECT_EQ(t.find("CH3CO")->q, 1.488);
  EXPECT_EQ(t.find("CCL4")->main_group, 24);
  EXPECT_EQ(*t.interaction(1, 5), 986.5);   // CH2 -> OH
  EXPECT_EQ(*t.interaction(5, 1), 156.4);
  EXPECT_EQ(*t.interaction(6, 7), -180.95);  // CH3OH -> H2O
  EXPECT_EQ(*t.interaction(7, 7), 0.0);
  EXPECT_FALSE(t.interaction(9, 14).has_value());  // not published
}

TEST(UnifacTable, FaultsNameTheLine) {
  const std::string good = "[maingroups]\n1 CH2\n[subgroups]\nCH3 1 1 0.9011 0.848\n";
  EXPECT_NO_THROW(parse(good, "t"));
  const std::pair<std::string, std::string> bad[] = {
      {good + "CH2 2 1 0.6744\n", "t:5: expected 'name number main R Q'"},
      {good + "CH2 2 7 0.6744 0.54\n", "t:5: main group 7 is not listed"},
      {good + "CH2 2 1 0.67x 0.54\n", "t:5: '0.67x' is not a number"},
      // Names are matched without regard to case, so they must differ in more than case.
      {good + "ch3 2 1 0.6744 0.54\n", "t:5: subgroup ch3 listed twice"},
      {good + "[interactions]\n1 1 0 0\n", "t:6: pair of unknown or equal main groups"},
      {"1 CH2\n", "t:1: data before the first section"},
  };
  for (const auto& [text, what] : bad) {
    try {
      parse(text, "t");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const TableError& e) {
      EXPECT_EQ(std::string(e.what()), what);
    }
  }
}

// Every original-UNIFAC case of the shared reference file, recomputed from the bundled
// table (subgroups by their published numbers) through the reference host.
TEST(UnifacTable, ReproducesIndependentReferenceCases) {
  CORVANE_OPEN_REFERENCE_OR_SKIP(in, "thermo-cases.json");
  const nlohmann::json cases = nlohmann::json::parse(in);
  const auto& table = bundled();
  int checked = 0;
  for (const auto& c : cases) {
    if (c.at("model") != "UNIFAC" || c.at("variant") != "original") continue;
    SCOPED_TRACE(c.at("id").get<std::string>());
    const auto& comps = c.at("params").at("components");
    const auto n = static_cast<int64_t>(comps.size());
    // Subgroups in use, their main groups numbered 1..nmain.
    std::vector<int> numbers;
    std::map<int, int64_t> main_index;
    std::vector<int> mains;
    for (const auto& comp : comps)
      for (const auto& [id, cnt] : comp.at("groups").items()) {
        const int num = std::stoi(id);
        if (std::find(numbers.begin(), numbers.end(), num) == numbers.end()) numbers.push_back(num);
      }
    std::vector<int64_t> main;
    std::vector<double> r, q;
    for (int num : numbers) {
      const auto* s = table.by_number(num);
      ASSERT_NE(s, nullptr) << "subgroup " << num;
      if (!main_index.count(s->main_group)) {
        mains.push_back(s->main_group);
        main_index[s->main_group] = static_cast<int64_t>(mains.size());
      }
      main.push_back(main_index[s->main_group]);
      r.push_back(s->r);
      q.push_back(s->q);
    }
    const auto ng = static_cast<int64_t>(numbers.size()), nm = static_cast<int64_t>(mains.size());
    std::vector<double> a(static_cast<std::size_t>(nm * nm));
    for (int64_t m = 0; m < nm; ++m)
      for (int64_t k = 0; k < nm; ++k)
        a[static_cast<std::size_t>(m * nm + k)] =
            table.interaction(mains[static_cast<std::size_t>(k)], mains[static_cast<std::size_t>(m)]).value();
    std::vector<double> counts(static_cast<std::size_t>(ng * n), 0.0);
    for (int64_t k = 0; k < n; ++k)
      for (const auto& [id, cnt] : comps[static_cast<std::size_t>(k)].at("groups").items()) {
        const auto g = std::find(numbers.begin(), numbers.end(), std::stoi(id)) - numbers.begin();
        counts[static_cast<std::size_t>(k * ng + g)] = cnt.get<double>();
      }
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_unifac_set set{};
    set.ng = ng;
    set.main_group = main.data();
    set.R = r.data();
    set.Q = q.data();
    set.nmain = nm;
    set.a = a.data();
    set.counts = counts.data();
    ASSERT_EQ(corvane_host_unifac_setup(1, &set, nullptr, nullptr), 1);
    const double t = c.at("T").get<double>();
    const std::vector<double> x = c.at("x").get<std::vector<double>>();
    std::vector<int64_t> idx(static_cast<std::size_t>(n));
    for (int64_t k = 0; k < n; ++k) idx[static_cast<std::size_t>(k)] = k + 1;
    corvane_test::Gm12r4 call;
    call.iprint = 4;
    call.set(t, x, idx, 3);
    call.call();
    const std::vector<double>& g = call.gama;
    const std::vector<double>& dg = call.dgama;
    const std::vector<double>& gp = call.gpair;
    const auto lg = c.at("ln_gamma").get<std::vector<double>>();
    const auto dlg = c.at("dln_gamma_dT").get<std::vector<double>>();
    const auto inf = c.at("ln_gamma_inf").get<std::vector<std::vector<double>>>();
    for (std::size_t i = 0; i < idx.size(); ++i) {
      EXPECT_NEAR(g[i], lg[i], 1e-12) << "component " << i;
      EXPECT_NEAR(dg[i], dlg[i], 1e-12 * std::max(1.0, std::abs(dlg[i])) + 1e-15) << "component " << i;
      for (std::size_t h = 0; h < idx.size(); ++h)
        EXPECT_NEAR(gp[i + idx.size() * h], inf[i][h], 1e-12) << "pair " << i << "," << h;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
