// The bundled tables of the modified UNIFAC forms (data/unifac/dortmund.tsv, psrk.tsv,
// vtpr.tsv, lyngby.tsv): their parser section with a, b, c, spot checks of published values, and
// activity coefficients computed from them against the reference cases of an independent
// implementation (the shared reference folder, when present).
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
#include "case.hpp"
#include "corvane/reference_host.h"
#include "eval.hpp"
#include "support/calls.hpp"
#include "support/reference.hpp"
#include "unifac_table.hpp"

namespace {

using corvane::model::unifac_table::bundled;
using corvane::model::unifac_table::parse;
using corvane::model::unifac_table::Table;
using corvane::model::unifac_table::TableError;
using corvane::model::unifac_table::Variant;

TEST(UnifacVariantTables, BundledTablesHoldThePublishedValues) {
  const Table& d = bundled(Variant::dortmund);
  EXPECT_EQ(d.find("CH3")->r, 0.6325);
  EXPECT_EQ(d.find("H2O")->q, 2.4561);
  EXPECT_EQ(d.by_number(81)->name, "OH(S)");
  EXPECT_EQ(*d.interaction_abc(1, 5), (std::array<double, 3>{2777.0, -4.674, 0.001551}));
  EXPECT_EQ(*d.interaction_abc(5, 1), (std::array<double, 3>{1606.0, -4.746, 0.0009181}));
  EXPECT_EQ(*d.interaction_abc(7, 7), (std::array<double, 3>{0.0, 0.0, 0.0}));
  const Table& p = bundled(Variant::psrk);
  EXPECT_EQ(*p.interaction_abc(1, 56), (std::array<double, 3>{919.8, -3.9132, 0.0046309}));
  EXPECT_EQ(*p.interaction_abc(1, 5), (std::array<double, 3>{986.5, 0.0, 0.0}));
  EXPECT_FALSE(p.interaction_abc(11, 57).has_value());  // not published
  EXPECT_EQ(p.find("CO2")->q, 0.982);
  const Table& l = bundled(Variant::lyngby);
  EXPECT_EQ(l.find("CH3OH")->r, 1.0);
  EXPECT_EQ(*l.interaction_abc(1, 6), (std::array<double, 3>{1857.0, -3.322, -9.0}));
  EXPECT_EQ(*l.interaction_abc(6, 1), (std::array<double, 3>{410.7, 2.868, 9.0}));
}

// VTPR: the published Q (the residual part uses no R), one pair of each publication and the
// pairs the later one revises, in both directions.
TEST(UnifacVariantTables, BundledVtprTableHoldsThePublishedValues) {
  const Table& v = bundled(Variant::vtpr);
  EXPECT_EQ(v.find("CH3")->q, 1.2958);
  EXPECT_EQ(v.find("OH(S)")->q, 0.9326);
  EXPECT_EQ(v.find("H2O")->q, 1.5576);
  EXPECT_EQ(v.find("CO2")->number, 306);
  EXPECT_EQ(v.find("CO2")->main_group, 151);
  EXPECT_EQ(v.find("CH4")->q, 1.124);
  EXPECT_EQ(v.find("ACH")->r, 0.0);
  // Schmid and Gmehling 2012.
  EXPECT_EQ(*v.interaction_abc(1, 5), (std::array<double, 3>{1809.5, -0.4856, -0.00232}));
  EXPECT_EQ(*v.interaction_abc(5, 1), (std::array<double, 3>{725.66, -0.905, 0.00315}));
  // Schmid, Schedemann and Gmehling 2014, among them its revisions of 2012 pairs.
  EXPECT_EQ(*v.interaction_abc(4, 7), (std::array<double, 3>{4199.0, -5.7863, 0.061302}));
  EXPECT_EQ(*v.interaction_abc(11, 5), (std::array<double, 3>{0.0, 0.0, -0.00036391}));
  EXPECT_EQ(*v.interaction_abc(7, 151), (std::array<double, 3>{-1643.4, 10.588, -0.01083}));
  EXPECT_EQ(*v.interaction_abc(152, 151), (std::array<double, 3>{146.28, 0.0194, 8.905e-06}));
  // CH2/H2O is left out (its listed c is a transcription error), CCOO/CH4 is not published.
  EXPECT_FALSE(v.interaction_abc(1, 7).has_value());
  EXPECT_FALSE(v.interaction_abc(7, 1).has_value());
  EXPECT_FALSE(v.interaction_abc(11, 152).has_value());
  // Every listed c is of a size a temperature coefficient in 1/K can have (the largest
  // published one is CO -> H2, 0.15274, fitted to data below 150 K); the transcription errors
  // left out (0.59, 47.4, 56.1) are not.
  for (const auto& [pair, c] : v.c) EXPECT_LT(std::abs(c), 0.2) << pair.first << "," << pair.second;
  EXPECT_EQ(*v.interaction_abc(158, 157), (std::array<double, 3>{1118.5, -25.222, 0.15274}));
  EXPECT_FALSE(v.interaction_abc(42, 151).has_value());
}

TEST(UnifacVariantTables, AbcSectionFaultsNameTheLine) {
  const std::string good = "[maingroups]\n1 CH2\n5 OH\n[subgroups]\nCH3 1 1 0.9 0.8\n[interactions_abc]\n";
  const Table t = parse(good + "1 5 2777 -4.674 0.001551 1606 -4.746 0.0009181\n", "t");
  EXPECT_EQ(*t.interaction_abc(5, 1), (std::array<double, 3>{1606.0, -4.746, 0.0009181}));
  const std::pair<std::string, std::string> bad[] = {
      {good + "1 5 2777 -4.674 0.001551 1606\n", "t:7: expected 'n m a_nm b_nm c_nm a_mn b_mn c_mn'"},
      {good + "1 1 0 0 0 0 0 0\n", "t:7: pair of unknown or equal main groups"},
      {good + "1 5 2777 x 0 0 0 0\n", "t:7: 'x' is not a number"},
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

// The tool's unifac-vtpr model reads the VTPR table: n-hexane + ethanol against the
// residual part computed independently (by hand, in double precision) from the published
// Q and the CH2/OH a, b, c; a pair without published values stops the case with one line
// unless the case gives it.
TEST(UnifacVariantTables, ToolUsesTheVtprTable) {
  nlohmann::json j = nlohmann::json::parse(R"j({
    "model": "unifac-vtpr", "T": 333.15, "components": ["n-hexane", "ethanol"], "x": [0.4, 0.6],
    "parameters": {"UFGRP": {"n-hexane": {"CH3": 2, "CH2": 4},
                             "ethanol": {"CH3": 1, "CH2": 1, "OH(P)": 1}}}})j");
  const auto r = corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
  EXPECT_NEAR(r.eval.gama[0], 0.83930247147504644, 1e-13);
  EXPECT_NEAR(r.eval.gama[1], 0.33448334372436972, 1e-13);
  EXPECT_NEAR(r.eval.gpair[2], 3.2770365711178444, 1e-13);  // ethanol dilute in n-hexane
  EXPECT_NEAR(r.eval.gpair[1], 2.2883354283652655, 1e-13);  // n-hexane dilute in ethanol

  j["components"] = {"n-hexane", "water"};
  j["parameters"]["UFGRP"] = nlohmann::json::parse(
      R"({"n-hexane": {"CH3": 2, "CH2": 4}, "water": {"H2O": 1}})");
  try {
    (void)corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
    ADD_FAILURE() << "CH2/H2O has no published VTPR values";
  } catch (const corvane::model::CaseError& e) {
    EXPECT_EQ(std::string(e.what()),
              "no published interaction parameter between main groups H2O and CH2; give it "
              "under 'interactions'");
  }
  j["parameters"]["interactions"] = nlohmann::json::parse(
      R"([{"groups": ["CH2", "H2O"], "a": [1000, 300]}])");
  const auto w = corvane::model::evaluate(corvane::model::parse_case(j, "case.json"));
  EXPECT_TRUE(std::isfinite(w.eval.gama[0]) && w.eval.gama[0] > 0.0);
}

// Recomputes every reference case of one variant whose subgroups are all in the bundled
// table (published subgroup numbers), through the reference host and the variant's routine.
int reproduce(const nlohmann::json& cases, const std::string& variant, Variant tv) {
  const Table& table = bundled(tv);
  int checked = 0;
  for (const auto& c : cases) {
    if (c.at("model") != "UNIFAC" || c.at("variant") != variant) continue;
    const auto& comps = c.at("params").at("components");
    std::vector<int> numbers;
    bool known = true;
    for (const auto& comp : comps)
      for (const auto& [id, cnt] : comp.at("groups").items()) {
        const int num = std::stoi(id);
        if (table.by_number(num) == nullptr) known = false;
        if (std::find(numbers.begin(), numbers.end(), num) == numbers.end()) numbers.push_back(num);
      }
    // A case computed with a self-interaction line (psi(n,n) != 1, a slip of one Lyngby
    // transcription) is not the model; the reference file repeats it without that line.
    for (const auto& it : c.at("params").at("interactions"))
      if (it.at("n") == it.at("m")) known = false;
    if (!known) continue;
    SCOPED_TRACE(c.at("id").get<std::string>());
    const auto n = static_cast<int64_t>(comps.size());
    std::map<int, int64_t> main_index;
    std::vector<int> mains;
    std::vector<int64_t> main;
    std::vector<double> r, q;
    for (int num : numbers) {
      const auto* s = table.by_number(num);
      if (!main_index.count(s->main_group)) {
        mains.push_back(s->main_group);
        main_index[s->main_group] = static_cast<int64_t>(mains.size());
      }
      main.push_back(main_index[s->main_group]);
      r.push_back(s->r);
      q.push_back(s->q);
    }
    const auto ng = static_cast<int64_t>(numbers.size()), nm = static_cast<int64_t>(mains.size());
    std::vector<double> a(static_cast<std::size_t>(nm * nm)), b(a.size()), cc(a.size());
    bool published = true;
    for (int64_t m = 0; m < nm; ++m)
      for (int64_t k = 0; k < nm; ++k) {
        const auto v = table.interaction_abc(mains[static_cast<std::size_t>(k)],
                                             mains[static_cast<std::size_t>(m)]);
        if (!v) {
          published = false;
          continue;
        }
        const auto e = static_cast<std::size_t>(m * nm + k);
        a[e] = (*v)[0];
        b[e] = (*v)[1];
        cc[e] = (*v)[2];
      }
    if (!published) continue;
    std::vector<double> counts(static_cast<std::size_t>(ng * n), 0.0);
    for (int64_t k = 0; k < n; ++k)
      for (const auto& [id, cnt] : comps[static_cast<std::size_t>(k)].at("groups").items()) {
        const auto g = std::find(numbers.begin(), numbers.end(), std::stoi(id)) - numbers.begin();
        counts[static_cast<std::size_t>(k * ng + g)] = cnt.get<double>();
      }
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_host_set_word('S', 20, 1);
    corvane_unifac_set set{};
    set.ng = ng;
    set.main_group = main.data();
    set.R = r.data();
    set.Q = q.data();
    set.nmain = nm;
    set.a = a.data();
    set.b = b.data();
    set.c = cc.data();
    set.counts = counts.data();
    set.r_exponent = tv == Variant::dortmund ? 0.75 : tv == Variant::lyngby ? 2.0 / 3.0 : 0.0;
    corvane_unifac_arrays ar{};
    EXPECT_EQ(corvane_host_unifac_setup(1, &set, nullptr, nullptr), 1);
    EXPECT_EQ(corvane_host_unifac_arrays(1, &ar), 1);
    const double t = c.at("T").get<double>();
    const std::vector<double> x = c.at("x").get<std::vector<double>>();
    const auto un = static_cast<std::size_t>(n);
    std::vector<int64_t> idx(un);
    for (int64_t k = 0; k < n; ++k) idx[static_cast<std::size_t>(k)] = k + 1;
    std::vector<double> g, dg, gp;
    const auto run = [&](auto call) {
      call.ar = ar, call.ng = ng, call.iprint = 4;
      call.set(t, x, idx, 3);
      call.call();
      g = std::move(call.gama), dg = std::move(call.dgama), gp = std::move(call.gpair);
    };
    switch (tv) {
      case Variant::dortmund:
        run(corvane_test::Gm14g{});
        break;
      case Variant::psrk:
      case Variant::vtpr: {
        corvane_test::Gm12ps call;
        call.kmodel = tv == Variant::vtpr ? 2 : 1;
        run(std::move(call));
        break;
      }
      case Variant::lyngby:
        run(corvane_test::Gm14l{});
        break;
    }
    const auto lg = c.at("ln_gamma").get<std::vector<double>>();
    const auto dlg = c.at("dln_gamma_dT").get<std::vector<double>>();
    const auto inf = c.at("ln_gamma_inf").get<std::vector<std::vector<double>>>();
    for (std::size_t i = 0; i < un; ++i) {
      EXPECT_NEAR(g[i], lg[i], 1e-11) << "component " << i;
      EXPECT_NEAR(dg[i], dlg[i], 1e-11 * std::max(1.0, std::abs(dlg[i])) + 1e-14)
          << "component " << i;
      for (std::size_t h = 0; h < un; ++h)
        EXPECT_NEAR(gp[i + un * h], inf[i][h], 1e-11) << "pair " << i << "," << h;
    }
    ++checked;
  }
  return checked;
}

TEST(UnifacVariantTables, ReproduceIndependentReferenceCases) {
  CORVANE_OPEN_REFERENCE_OR_SKIP(in, "thermo-cases.json");
  const nlohmann::json cases = nlohmann::json::parse(in);
  EXPECT_GT(reproduce(cases, "Dortmund", Variant::dortmund), 0);
  EXPECT_GT(reproduce(cases, "PSRK", Variant::psrk), 0);
  EXPECT_GT(reproduce(cases, "VTPR", Variant::vtpr), 0);
  EXPECT_GT(reproduce(cases, "Lyngby", Variant::lyngby), 0);
}

}  // namespace
