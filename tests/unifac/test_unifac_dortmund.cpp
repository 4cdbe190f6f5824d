// Dortmund modified UNIFAC (CRVN_GM14G): values against an independent evaluation, exact
// derivatives, the reductions to the standard form, the abandon rule on the host's
// error-state word, the check pass with its defaults, probe switch and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/calls.hpp"
#include "support/unifac_variant_fixture.hpp"

namespace {

using namespace unifac_variants;

constexpr double kMarker = CORVANE_HOST_DEFAULT_MISSING;

TEST(Dortmund, TernaryMatchesIndependentEvaluation) {
  // Reference: a separate textbook evaluation (r' = r^0.75, z/2 = 5) with the temperature
  // derivative by complex step, ethanol + water + toluene at 330 K
  // (tests/reference/unifac_dortmund.py).
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(0.75));
  v.eval(Form::dortmund, 330.0, {0.25, 0.6, 0.15}, {1, 2, 3}, 3, {1, 2, 3}, {1, 2, 3});
  const double g[] = {0.0634839242928816, 0.5814945412506469, 2.741236605464164};
  const double dg[] = {0.0008647911182373174, -0.0005920839716157311, -0.007817432721521264};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v.out.gama[i], g[i], 1e-12) << i;
    EXPECT_NEAR(v.out.dgama[i], dg[i], 1e-14) << i;
  }
  const double gp[3][3] = {{0.0, 0.9704825236791359, 1.7435772680049495},
                           {1.6941352176281095, 0.0, 8.43406378780524},
                           {2.1836469527867877, 4.379503048886798, 0.0}};
  const double dgp[3][3] = {{0.0, -0.0005103666032068723, -0.0032301007490521476},
                            {0.0030825172950385603, 0.0, -0.016924065920552404},
                            {-0.018461294258558695, -0.01965964466379549, 0.0}};
  for (int l = 0; l < 3; ++l)
    for (int h = 0; h < 3; ++h) {
      EXPECT_NEAR(v.out.gpair[l + 3 * h], gp[l][h], 1e-12) << l << "," << h;
      EXPECT_NEAR(v.out.dgpair[l + 3 * h], dgp[l][h], 1e-14) << l << "," << h;
    }
}

TEST(Dortmund, DerivativesAreThoseOfTheValues) {
  // Second pass: weights w = 1 for every group present (any positive weights are allowed),
  // where the pure-component DTP term no longer sums to zero.
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(0.75));
  expect_exact_derivatives(v, Form::dortmund, 300.0, {0.5, 0.3, 0.2}, {1, 2, 3});
  for (int e = 0; e < 18; ++e) v.ar.w[e] = v.ar.nu[e] != 0.0 ? 1.0 : 0.0;
  expect_exact_derivatives(v, Form::dortmund, 345.0, {0.2, 0.1, 0.7}, {3, 1, 2});
}

TEST(Dortmund, WithoutBAndCAndWithRPrimeEqualToRItIsTheStandardForm) {
  Variants v({kEthanol, kWater, kToluene});
  v.b.assign(25, 0.0);
  v.c.assign(25, 0.0);
  ASSERT_TRUE(v.layout(0.0));  // r' = r
  const std::vector<int64_t> pos = {1, 2, 3};
  v.eval(Form::dortmund, 320.0, {0.3, 0.5, 0.2}, {1, 2, 3}, 3, pos, pos);
  const Outputs dm = v.out;
  // The standard form on the same host data.
  corvane_test::Gm12r4 standard;
  standard.iprint = v.iprint;
  standard.set(320.0, {0.3, 0.5, 0.2}, {1, 2, 3}, 3);
  standard.call();
  const std::vector<double>& g = standard.gama;
  const std::vector<double>& dg = standard.dgama;
  const std::vector<double>& gp = standard.gpair;
  const std::vector<double>& dgp = standard.dgpair;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(dm.gama[i], g[i], 1e-13) << i;
    EXPECT_NEAR(dm.dgama[i], dg[i], 1e-16) << i;
  }
  for (int e = 0; e < 9; ++e) {
    EXPECT_NEAR(dm.gpair[e], gp[e], 1e-12) << e;
    EXPECT_NEAR(dm.dgpair[e], dgp[e], 1e-15) << e;
  }
}

TEST(Dortmund, WithRPrimeEqualToREqualToQOnlyTheVolumeTermRemains) {
  // r' = r = q per component: V = F, so ln gamma_C = 1 - V + ln V with V = r / sum x r; the
  // residual part is the residual-only form (CRVN_GM12PS with KMODEL = 2; no psi here
  // reaches its limit).
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(0.75));
  const double rr[] = {2.1, 1.3, 3.4};
  for (int k = 0; k < 3; ++k) {
    v.ar.r[k] = v.ar.rp[k] = v.ar.q[k] = rr[k];
    v.ar.lnr[k] = v.ar.lnrp[k] = v.ar.lnq[k] = std::log(rr[k]);
  }
  const std::vector<double> x = {0.3, 0.5, 0.2};
  v.eval(Form::dortmund, 310.0, x, {1, 2, 3}, 1);
  const std::vector<double> dm = v.out.gama;
  v.kmodel = 2;
  v.eval(Form::psrk, 310.0, x, {1, 2, 3}, 1);
  const double sr = 0.3 * rr[0] + 0.5 * rr[1] + 0.2 * rr[2];
  for (int i = 0; i < 3; ++i) {
    const double vv = rr[i] / sr;
    EXPECT_NEAR(dm[static_cast<std::size_t>(i)] - v.out.gama[static_cast<std::size_t>(i)],
                1.0 - vv + std::log(vv), 1e-14)
        << i;
  }
}

TEST(Dortmund, PureLiquidAndPairDiagonal) {
  Variants v({kEthanol, kToluene});
  ASSERT_TRUE(v.layout(0.75));
  v.eval(Form::dortmund, 300.0, {1.0}, {1}, 3, {1}, {1});
  EXPECT_NEAR(v.out.gama[0], 0.0, 1e-14);
  EXPECT_NEAR(v.out.dgama[0], 0.0, 1e-17);
  EXPECT_NEAR(v.out.gpair[0], 0.0, 1e-14);
  EXPECT_NEAR(v.out.dgpair[0], 0.0, 1e-17);
}

TEST(Dortmund, CalculationCodesAndPairBlock) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  const std::vector<double> x = {0.4, 0.6};
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  for (const Row row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true},
                        Row{3, true, true}, Row{4, false, false}, Row{-1, false, false}}) {
    v.eval(Form::dortmund, 330.0, x, {1, 2}, row.kcal, {2}, {1});
    EXPECT_EQ(v.out.gama[0] != kSentinel, row.values) << row.kcal;
    EXPECT_EQ(v.out.gpair[0] != kSentinel, row.values) << row.kcal;
    EXPECT_EQ(v.out.dgama[1] != kSentinel, row.derivs) << row.kcal;
    EXPECT_EQ(v.out.dgpair[0] != kSentinel, row.derivs) << row.kcal;
    // Only the 1 x 1 block: the element after it keeps the caller's value.
    EXPECT_EQ(v.out.gpair[1], kSentinel);
    EXPECT_EQ(v.out.dgpair[1], kSentinel);
  }
  // NCOL = 0 with rows: no pair element is written.
  v.eval(Form::dortmund, 330.0, x, {1, 2}, 3, {1, 2}, {});
  for (int e = 0; e < 16; ++e) EXPECT_EQ(v.out.gpair[e], kSentinel);
}

// ---- The abandon rule ---------------------------------------------------------------------

TEST(Dortmund, ComputesOnlyWhileTheErrorStateWordIsNonZero) {
  struct Row {
    const char* what;
    int64_t word_on_entry;
    bool missing_q;  // Q of OH missing: the check pass consults the gate
    int gate;
    bool computes;
    int64_t word_after;
  };
  const Row rows[] = {
      {"complete data, word 0 as the host left it", 0, false, CORVANE_GATE_ALWAYS, false, 0},
      {"complete data, word non-zero", 5, false, CORVANE_GATE_ALWAYS, true, 5},
      {"gate refuses: the gate's own non-zero word stays", 0, true, CORVANE_GATE_NEVER, true, 1},
      {"message written: the routine clears the word", 5, true, CORVANE_GATE_ALWAYS, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Variants v({kEthanol, kWater});
    ASSERT_TRUE(v.layout(0.75));
    if (row.missing_q) v.ar.Q[2] = kMarker;
    corvane_host_set_gate_policy(row.gate);
    corvane_host_set_word('S', 20, row.word_on_entry);
    v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3, {1}, {2});
    EXPECT_EQ(!v.untouched(), row.computes);
    EXPECT_EQ(corvane_host_word('S', 20), row.word_after);
    if (row.missing_q) {
      EXPECT_EQ(v.ar.Q[2], 1.43);
    }
  }
}

TEST(Dortmund, AComponentReportedOnceComputesInLaterCalls) {
  Variants v({kEthanol, {0, 0, 0, 0, 0, 0}});
  ASSERT_TRUE(v.layout(0.75));
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(v.ar.n[1], 1.0);
  EXPECT_EQ(v.ar.checked[1], 1.0);
  EXPECT_EQ(corvane::test::printed_lines().size(), 4u);
  // The host restores its word between calls; nothing is checked again.
  corvane_host_set_word('S', 20, 5);
  corvane_host_clear_records();
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_NE(v.out.gama[0], kSentinel);
  EXPECT_TRUE(corvane::test::printed_lines().empty());
  EXPECT_EQ(corvane_host_gate_count(), 0);  // nothing asked the gate in this call
}

TEST(Dortmund, PureComponentWithoutGroupsHasNeitherValueNorDerivative) {
  // A component without groups gets n, r and q defaults but keeps r' = 0 (it has none), so
  // alone its combinatorial term is 0/0; the derivative of an undefined value is undefined
  // too, in the derivative-only call as well. The first call reports it and stops.
  Variants v({std::vector<double>(6, 0.0), kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.eval(Form::dortmund, 330.0, {1.0}, {1}, 3, {1}, {1});
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(corvane::test::printed_lines(),
            (std::vector<std::string>{
                "      DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS MISSING PARAMETERS:",
                "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRPD(DATA SET   1),",
                "      MISSING FOR COMPONENT \"ETHANOL \"; NO UFGRPD PARAMETERS SUPPLIED BY USER;",
                "      DEFAULTS NOT FOUND IN DATA BANK",
            }));
  for (const int64_t kcal : {3, 2}) {
    SCOPED_TRACE(kcal);
    corvane_host_set_word('S', 20, 5);
    corvane_host_clear_records();
    v.eval(Form::dortmund, 330.0, {1.0}, {1}, kcal, {1}, {1});
    EXPECT_TRUE(std::isnan(v.out.dgama[0])) << v.out.dgama[0];
    EXPECT_TRUE(std::isnan(v.out.dgpair[0])) << v.out.dgpair[0];
    if (kcal == 3) {
      EXPECT_TRUE(std::isnan(v.out.gama[0])) << v.out.gama[0];
      EXPECT_TRUE(std::isnan(v.out.gpair[0])) << v.out.gpair[0];
    }
    EXPECT_TRUE(corvane::test::printed_lines().empty());
  }
  // Water's own terms beside it stay defined.
  v.eval(Form::dortmund, 330.0, {0.0, 1.0}, {1, 2}, 3, {2}, {2});
  EXPECT_TRUE(std::isfinite(v.out.dgama[1])) << v.out.dgama[1];
  EXPECT_TRUE(std::isfinite(v.out.dgpair[0])) << v.out.dgpair[0];
}

// ---- Check pass, defaults, probe switch, messages --------------------------------------

TEST(Dortmund, DefaultsAreWrittenBackWithoutMessages) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.ar.r[0] = 0.0;
  v.ar.q[0] = 0.0;
  v.ar.lnr[0] = kMarker;
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(v.ar.r[0], 1.26928);
  EXPECT_EQ(v.ar.q[0], 1.26928);
  EXPECT_EQ(v.ar.lnr[0], 0.23845);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_NE(v.out.gama[0], kSentinel);
  // Checked once: a value cleared afterwards is not defaulted again.
  v.ar.r[0] = 0.0;
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(v.ar.r[0], 0.0);
}

TEST(Dortmund, MessagesLongFormOnceThenShortForms) {
  Variants v({{0, 0, 0, 0, 0, 0}, kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.ar.Q[2] = kMarker;  // OH
  v.ar.R[3] = kMarker;  // H2O
  v.eval(Form::dortmund, 330.0, {0.2, 0.4, 0.4}, {1, 2, 3}, 3, {}, {}, 7);
  EXPECT_EQ(corvane::test::printed_lines(),
            (std::vector<std::string>{
                "      DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS MISSING PARAMETERS:",
                "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRPD(DATA SET   7),",
                "      MISSING FOR COMPONENT \"ETHANOL \"; NO UFGRPD PARAMETERS SUPPLIED BY USER;",
                "      DEFAULTS NOT FOUND IN DATA BANK",
                "      GMUFDQ (DATA SET   7) MISSING FOR GROUP OH",
                "      GMUFDR (DATA SET   7) MISSING FOR GROUP H2O",
            }));
  EXPECT_EQ(corvane_host_print_call_count(), 3);
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_STREQ(rec.tag, "GM14    G       ");
  EXPECT_EQ(rec.level, 1);
  EXPECT_EQ(rec.number, 2);
  EXPECT_EQ(rec.print_level, 4);
  EXPECT_EQ(rec.word, CORVANE_HOST_DEFAULT_PRINT_LEVEL);  // print block element 8
  EXPECT_EQ(rec.state_is_word, 1);
  EXPECT_EQ(v.ar.R[3], 1.43);
  EXPECT_TRUE(v.untouched());
}

TEST(Dortmund, FirstWrittenMessageCarriesTheHeader) {
  // The gate refuses the first message and lets the second through.
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.ar.Q[0] = kMarker;
  v.ar.R[0] = kMarker;
  const int64_t script[] = {0, 1};
  corvane_host_set_gate_policy(CORVANE_GATE_SCRIPT);
  corvane_host_set_gate_script(script, 2);
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS MISSING PARAMETERS:",
                           "      GMUFDR (DATA SET   1) MISSING FOR GROUP CH3",
                       }));
}

TEST(Dortmund, GroupRecordKeyZeroChecksNoGroupAndComputesNothing) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.ar.Q[2] = kMarker;
  corvane_host_set_word('T', 9, 0);
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(v.ar.Q[2], kMarker);
}

TEST(Dortmund, NoGroupsAtAll) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.ng = 0;
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3, {}, {}, 2);
  EXPECT_EQ(v.ng, 1);
  const std::vector<std::string> p = corvane::test::printed_lines();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], "      DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS MISSING PARAMETERS:");
  EXPECT_EQ(p[1], "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRPD(DATA SET   2),");
  EXPECT_EQ(p[2], "      MISSING FOR ALL COMPONENTS; NO UFGRPD PARAMETERS SUPPLIED BY USER;");
  EXPECT_TRUE(v.untouched());
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_EQ(rec.level, 1);
  EXPECT_EQ(rec.number, 1);
}

TEST(Dortmund, ProbeReturnsWithoutMessageOrDefault) {
  struct Row {
    const char* what;
    int which;  // 0: no groups in component 2, 1: Q of H2O missing, 2: R of H2O missing
  };
  for (const Row row : {Row{"group structure", 0}, Row{"surface", 1}, Row{"volume", 2}}) {
    SCOPED_TRACE(row.what);
    Variants v({kEthanol, row.which == 0 ? std::vector<double>(6, 0.0) : kWater});
    ASSERT_TRUE(v.layout(0.75));
    if (row.which == 1) v.ar.Q[3] = kMarker;
    if (row.which == 2) v.ar.R[3] = kMarker;
    v.kstat = 1000;
    v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3, {1}, {2});
    EXPECT_EQ(v.kstat, -1);
    EXPECT_TRUE(v.untouched());
    EXPECT_EQ(corvane_host_gate_count(), 0);
    EXPECT_EQ(v.ar.n[1], row.which == 0 ? 0.0 : 1.0);
    EXPECT_EQ(v.ar.Q[3], row.which == 1 ? kMarker : 2.4561);
    EXPECT_EQ(v.ar.checked[1], 1.0);  // set before the checks
  }
  // Without missing values the switch is not touched.
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.75));
  v.kstat = 1000;
  v.eval(Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(v.kstat, 1000);
  EXPECT_FALSE(v.untouched());
}

}  // namespace

namespace {

using namespace unifac_variants;

// The argument-array forms share the residual core with the standard form: a solvent
// without groups (nu = w = 0, n = 1 so that the check lets it through) leaves the group
// surface fractions 0/0 and the infinite-dilution value and derivative of a solute in it
// undefined. Only CH3 is used; component 2 has no group.
TEST(UnifacForms, SolventWithoutGroupsGivesNonFinitePairValues) {
  struct Case {
    Form form;
    double r_exponent;
  };
  for (const Case c : {Case{Form::dortmund, 0.75}, Case{Form::psrk, 0.0},
                       Case{Form::lyngby, 2.0 / 3.0}}) {
    Variants v({{1, 0, 0, 0, 0, 0}, std::vector<double>(6, 0.0)});
    ASSERT_TRUE(v.layout(c.r_exponent));
    v.give_structure(0.92, 1.4, c.r_exponent);
    v.eval(c.form, 300.0, {0.5, 0.5}, {1, 2}, 3, {1, 2}, {1, 2});
    const int form = static_cast<int>(c.form);
    EXPECT_TRUE(std::isnan(v.out.gpair[1])) << form << ": " << v.out.gpair[1];
    EXPECT_TRUE(std::isnan(v.out.dgpair[1])) << form << ": " << v.out.dgpair[1];
    for (double e : {v.out.gama[0], v.out.gama[1], v.out.dgama[0], v.out.dgama[1],
                     v.out.gpair[0], v.out.gpair[2], v.out.dgpair[0], v.out.dgpair[2]})
      EXPECT_TRUE(std::isfinite(e)) << form << ": " << e;
    EXPECT_TRUE(corvane::test::printed_lines().empty()) << form;
  }
}

}  // namespace

namespace {

// The forms with argument arrays keep psi and D between calls at an unchanged T. After a
// change of T by one ulp or of any one of a, b, c, a call must give the bits of a fresh
// calculation (the same call after one at another T), PSI and DPSI included, and differ
// from the call before the change.
TEST(UnifacForms, KeptInteractionsFollowTAndEveryParameter) {
  for (const Form form : {Form::dortmund, Form::psrk, Form::lyngby}) {
    Variants v({kEthanol, kWater, kToluene});
    ASSERT_TRUE(v.layout(0.75));
    double t = 330.0;
    const std::vector<double> x = {0.25, 0.6, 0.15};
    const std::vector<int64_t> all = {1, 2, 3};
    // (n,m) = (OH, H2O): element 3 ((m-1) NG + n-1) of the parameter triples.
    const std::size_t p = 3 * (3 * 6 + 2);
    struct Step {
      const char* what;
      std::function<void()> change;
    };
    const Step steps[] = {
        {"a", [&] { v.ar.abc[p] += 1.0; }},
        {"b", [&] { v.ar.abc[p + 1] += 0.01; }},
        {"c", [&] { v.ar.abc[p + 2] += 1e-4; }},
        {"T by one ulp", [&] { t = std::nextafter(t, 400.0); }},
    };
    const auto run = [&] {
      v.eval(form, t, x, all, 3, all, all);
      return std::vector<std::vector<double>>{v.out.gama, v.out.dgama, v.out.gpair,
                                              v.out.dgpair, v.psi, v.dpsi};
    };
    auto before = run();
    EXPECT_EQ(run(), before) << "unchanged inputs";
    for (const Step& st : steps) {
      st.change();
      const auto kept = run();
      // Values are kept from the second call at a temperature on: the third reuses them.
      const auto second = run(), third = run();
      EXPECT_EQ(second, kept);
      EXPECT_EQ(third, kept);
      v.eval(form, t + 25.0, x, all, 3, all, all);
      const auto fresh = run();
      // Kept again for the next change: a call that follows one at the same T.
      run();
      for (std::size_t k = 0; k < kept.size(); ++k)
        for (std::size_t e = 0; e < kept[k].size(); ++e)
          EXPECT_EQ(kept[k][e], fresh[k][e])
              << static_cast<int>(form) << ", " << st.what << ": output " << k << ", element " << e;
      EXPECT_NE(kept, before) << static_cast<int>(form) << ", " << st.what;
      before = kept;
    }
  }
}

}  // namespace
