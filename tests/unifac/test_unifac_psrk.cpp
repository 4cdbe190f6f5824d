// UNIFAC for the PSRK and VTPR mixing rules (CRVN_GM12PS): values against an independent
// evaluation, the reduction to the standard form, the residual-only VTPR form, the limit
// on psi and its derivative, the probe rule that leaves the checked flag clear, messages
// with the selected model name and the abandon rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/calls.hpp"
#include "support/unifac_variant_fixture.hpp"

namespace {

using namespace unifac_variants;

constexpr double kMarker = CORVANE_HOST_DEFAULT_MISSING;

TEST(Psrk, TernaryMatchesIndependentEvaluation) {
  // Reference: a separate textbook evaluation (standard combinatorial part, psi with a, b,
  // c; no exponent of this case reaches the limit), complex-step derivative, 330 K
  // (tests/reference/unifac_psrk.py).
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(0.0));
  v.eval(Form::psrk, 330.0, {0.25, 0.6, 0.15}, {1, 2, 3}, 3, {1, 2, 3}, {1, 2, 3});
  const double g[] = {0.05632455480442147, 0.574184890550128, 2.720804792314135};
  const double dg[] = {0.0008647911182373174, -0.0005920839716157311, -0.007817432721521264};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v.out.gama[i], g[i], 1e-12) << i;
    EXPECT_NEAR(v.out.dgama[i], dg[i], 1e-14) << i;
  }
  const double gp[3][3] = {{0.0, 0.9456483309804355, 1.7406821932937397},
                           {1.6599033656773683, 0.0, 8.37233426435057},
                           {2.1810243728468244, 4.33893613078689, 0.0}};
  for (int l = 0; l < 3; ++l)
    for (int h = 0; h < 3; ++h) EXPECT_NEAR(v.out.gpair[l + 3 * h], gp[l][h], 1e-12);
  expect_exact_derivatives(v, Form::psrk, 300.0, {0.5, 0.3, 0.2}, {1, 2, 3});
}

TEST(Psrk, WithoutBAndCItIsTheStandardForm) {
  Variants v({kEthanol, kWater, kToluene});
  v.b.assign(25, 0.0);
  v.c.assign(25, 0.0);
  v.a = {0.0,    156.4, 300.0, -11.12, -69.70, 986.5, 0.0,   -229.1, 636.1,  803.2,
         1318.0, 353.5, 0.0,   903.8,  5695.0, 61.13, 89.60, 362.3,  0.0,    -146.8,
         76.50,  25.82, 377.6, 167.0,  0.0};  // original UNIFAC, all exponents above -3 here
  ASSERT_TRUE(v.layout(0.0));
  const std::vector<int64_t> pos = {1, 2, 3};
  v.eval(Form::psrk, 320.0, {0.3, 0.5, 0.2}, {1, 2, 3}, 3, pos, pos);
  corvane_test::Gm12r4 standard;
  standard.iprint = v.iprint;
  standard.set(320.0, {0.3, 0.5, 0.2}, {1, 2, 3}, 3);
  standard.call();
  const std::vector<double>& g = standard.gama;
  const std::vector<double>& dg = standard.dgama;
  const std::vector<double>& gp = standard.gpair;
  const std::vector<double>& dgp = standard.dgpair;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v.out.gama[i], g[i], 1e-13) << i;
    EXPECT_NEAR(v.out.dgama[i], dg[i], 1e-16) << i;
  }
  for (int e = 0; e < 9; ++e) {
    EXPECT_NEAR(v.out.gpair[e], gp[e], 1e-12) << e;
    EXPECT_NEAR(v.out.dgpair[e], dgp[e], 1e-15) << e;
  }
}

TEST(Psrk, VtprIsTheResidualPartAlone) {
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(0.0));
  const std::vector<double> x = {0.25, 0.6, 0.15};
  const std::vector<int64_t> pos = {1, 2, 3};
  v.eval(Form::psrk, 330.0, x, {1, 2, 3}, 3, pos, pos);
  const Outputs full = v.out;
  v.kmodel = 2;
  v.eval(Form::psrk, 330.0, x, {1, 2, 3}, 3, pos, pos);
  // The difference is the combinatorial part, 1 - V + ln V - 5 q (1 - V/F + ln(V/F)), and
  // does not depend on T.
  double sr = 0.0, sq = 0.0;
  for (int k = 0; k < 3; ++k) {
    sr += x[static_cast<std::size_t>(k)] * v.ar.r[k];
    sq += x[static_cast<std::size_t>(k)] * v.ar.q[k];
  }
  for (int i = 0; i < 3; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const double vv = v.ar.r[i] / sr, ff = v.ar.q[i] / sq;
    EXPECT_NEAR(full.gama[ui] - v.out.gama[ui],
                1.0 - vv + std::log(vv) - 5.0 * v.ar.q[i] * (1.0 - vv / ff + std::log(vv / ff)),
                1e-13);
    EXPECT_EQ(full.dgama[ui], v.out.dgama[ui]);
  }
  for (int l = 0; l < 3; ++l) EXPECT_NEAR(v.out.gpair[static_cast<std::size_t>(4 * l)], 0.0, 1e-14);
  v.eval(Form::psrk, 330.0, {1.0}, {2}, 3);
  EXPECT_NEAR(v.out.gama[0], 0.0, 1e-15);
  // A selector other than 1 and 2 computes the residual-only form too.
  v.kmodel = 7;
  v.eval(Form::psrk, 330.0, x, {1, 2, 3}, 1);
  const std::vector<double> seven = v.out.gama;
  v.kmodel = 2;
  v.eval(Form::psrk, 330.0, x, {1, 2, 3}, 1);
  EXPECT_EQ(seven, v.out.gama);
  // Its message headers name the residual-only form (the name text holds two names only).
  Variants w({kEthanol, kWater});
  ASSERT_TRUE(w.layout(0.0));
  w.kmodel = 7;
  w.ar.Q[3] = kMarker;
  w.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 1);
  ASSERT_FALSE(corvane::test::printed_lines().empty());
  EXPECT_EQ(corvane::test::printed_lines()[0], "      ACTIVITY COEFFICIENT MODEL GMUFVTPR HAS MISSING PARAMETERS:");
}

TEST(Psrk, PsiIsLimitedToEToTheThirdAndThenConstantInT) {
  // a(H2O, OH) = -2000 K makes E = a/T + b + c T fall below -3 between 300 and 400 K.
  Variants v({kEthanol, kWater, kToluene});
  v.a[1 * 5 + 2] = -2000.0;
  v.b[1 * 5 + 2] = 0.0;
  v.c[1 * 5 + 2] = 0.0;
  ASSERT_TRUE(v.layout(0.0));
  v.eval(Form::psrk, 350.0, {0.5, 0.3, 0.2}, {1, 2, 3}, 3);
  // Subgroups 3 (OH) and 4 (H2O): psi(H2O, OH) at PSI(4, 3).
  const std::size_t e43 = (3 - 1) * 6 + (4 - 1);
  EXPECT_EQ(v.psi[e43], std::exp(3.0));
  EXPECT_EQ(v.dpsi[e43], 0.0);
  expect_exact_derivatives(v, Form::psrk, 350.0, {0.5, 0.3, 0.2}, {1, 2, 3});
}

TEST(Psrk, ProbeLeavesTheComponentUncheckedSoALaterCallReportsIt) {
  Variants v({kEthanol, std::vector<double>(6, 0.0)});
  ASSERT_TRUE(v.layout(0.0));
  v.kstat = 1000;
  v.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(v.kstat, -1);
  EXPECT_EQ(v.ar.checked[1], 0.0);
  EXPECT_EQ(v.ar.n[1], 0.0);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(corvane_host_gate_count(), 0);
  // Switch cleared: M2 (level 0, number 2) with the model name, and no results.
  v.kstat = 0;
  v.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 3, {}, {}, 3);
  EXPECT_EQ(corvane::test::printed_lines(),
            (std::vector<std::string>{
                "      ACTIVITY COEFFICIENT MODEL GMUFPSRK HAS MISSING PARAMETERS:",
                "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   3),",
                "      MISSING FOR COMPONENT \"WATER   \"; NO UFGRP PARAMETERS SUPPLIED BY USER;",
                "      DEFAULTS NOT FOUND IN DATA BANK",
            }));
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_STREQ(rec.tag, "GM12            ");
  EXPECT_EQ(rec.level, 0);
  EXPECT_EQ(rec.number, 2);
  EXPECT_EQ(rec.word, CORVANE_HOST_DEFAULT_PRINT_LEVEL);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(v.ar.n[1], 1.0);
  EXPECT_EQ(v.ar.checked[1], 1.0);
  // A probe return on a group parameter leaves the flag set.
  Variants w({kEthanol, kWater});
  ASSERT_TRUE(w.layout(0.0));
  w.ar.Q[3] = kMarker;
  w.kstat = 1000;
  w.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(w.kstat, -1);
  EXPECT_EQ(w.ar.checked[1], 1.0);
  EXPECT_EQ(w.ar.Q[3], kMarker);
}

TEST(Psrk, GroupMessagesNameTheSelectedModelAndDoNotStop) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(0.0));
  v.kmodel = 2;
  v.ar.Q[2] = kMarker;
  v.ar.R[2] = kMarker;
  v.ar.r[0] = 0.0;
  v.ar.l[0] = kMarker;
  v.ar.c[0] = kMarker;
  v.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      ACTIVITY COEFFICIENT MODEL GMUFVTPR HAS MISSING PARAMETERS:",
                           "      GMUFQ (DATA SET   1) MISSING FOR GROUP OH",
                           "      GMUFR (DATA SET   1) MISSING FOR GROUP OH",
                       }));
  EXPECT_NE(v.out.gama[0], kSentinel);
  EXPECT_EQ(v.ar.Q[2], 1.43);
  EXPECT_EQ(v.ar.R[2], 1.43);
  EXPECT_EQ(v.ar.r[0], 1.43);
  EXPECT_EQ(v.ar.l[0], -0.43);
  EXPECT_EQ(v.ar.c[0], -0.0723256);
}

TEST(Psrk, NoGroupsStopsOnlyWhenReported) {
  for (const int gate : {CORVANE_GATE_ALWAYS, CORVANE_GATE_NEVER}) {
    SCOPED_TRACE(gate);
    Variants v({kEthanol, kWater});
    ASSERT_TRUE(v.layout(0.0));
    corvane_host_set_gate_policy(gate);
    v.ng = 0;
    v.eval(Form::psrk, 330.0, {0.4, 0.6}, {1, 2}, 1);
    EXPECT_EQ(v.ng, 1);
    EXPECT_EQ(v.untouched(), gate == CORVANE_GATE_ALWAYS);
    if (gate == CORVANE_GATE_ALWAYS) {
      const std::vector<std::string> p = corvane::test::printed_lines();
      ASSERT_EQ(p.size(), 4u);
      EXPECT_EQ(p[0], "      ACTIVITY COEFFICIENT MODEL GMUFPSRK HAS MISSING PARAMETERS:");
      EXPECT_EQ(p[2], "      MISSING FOR ALL COMPONENTS; NO UFGRP PARAMETERS SUPPLIED BY USER;");
    }
  }
}

}  // namespace
