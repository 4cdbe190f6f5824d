// Lyngby modified UNIFAC (CRVN_GM14L): values against an independent evaluation, exact
// derivatives, the reference temperature 298.15 K, the combinatorial part from r' alone,
// and the messages that never stop the calculation; the composition derivatives of the
// argument-array forms with a component without groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/unifac_variant_fixture.hpp"

namespace {

using namespace unifac_variants;

constexpr double kMarker = CORVANE_HOST_DEFAULT_MISSING;
constexpr double kT0 = 298.15;

TEST(Lyngby, TernaryMatchesIndependentEvaluation) {
  // Reference: a separate textbook evaluation of the Lyngby equations (r' = r^(2/3), the
  // fixture's a, b, c taken as Lyngby coefficients), complex-step derivative, 330 K
  // (tests/reference/unifac_lyngby.py).
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.eval(Form::lyngby, 330.0, {0.25, 0.6, 0.15}, {1, 2, 3}, 3, {1, 2, 3}, {1, 2, 3});
  const double g[] = {-1.4888809337562718, -0.0757053903241535, 3.060793792281914};
  const double dg[] = {0.027073604709622397, 0.011628360039721425, -0.0015565352109238398};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v.out.gama[i], g[i], 1e-12) << i;
    EXPECT_NEAR(v.out.dgama[i], dg[i], 1e-14) << i;
  }
  const double gp[3][3] = {{0.0, -2.402719698265484, 2.0704651551452384},
                           {-2.8513188645286003, 0.0, 5.254254157958462},
                           {9.15419888434576, 7.037648445398208, 0.0}};
  const double dgp[3][3] = {{0.0, 0.04698547317144067, -0.003447514461572047},
                            {0.09568799949963815, 0.0, 0.0015098020584123069},
                            {-0.06685815295321343, -0.026344084862912023, 0.0}};
  for (int l = 0; l < 3; ++l)
    for (int h = 0; h < 3; ++h) {
      EXPECT_NEAR(v.out.gpair[l + 3 * h], gp[l][h], 1e-11) << l << "," << h;
      EXPECT_NEAR(v.out.dgpair[l + 3 * h], dgp[l][h], 1e-13) << l << "," << h;
    }
}

TEST(Lyngby, DerivativesAreThoseOfTheValues) {
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  for (int e = 0; e < 18; ++e) v.ar.w[e] = v.ar.nu[e] != 0.0 ? 1.0 : 0.0;
  for (const double t : {kT0, 350.0})
    expect_exact_derivatives(v, Form::lyngby, t, {0.5, 0.3, 0.2}, {1, 2, 3});
}

TEST(Lyngby, AtTheReferenceTemperatureOnlyAActs) {
  // T = T0: psi = exp(-a/T) and D = (a/T - b)/T. So the values equal those with b = c = 0,
  // and with all r' equal the combinatorial part vanishes and the values are the
  // residual part of the standard form (CRVN_GM12PS, KMODEL = 2, without b and c).
  Variants v({kEthanol, kWater, kToluene});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  for (int k = 0; k < 3; ++k) {
    v.ar.rp[k] = 2.0;
    v.ar.lnrp[k] = std::log(2.0);
  }
  const std::vector<double> x = {0.3, 0.5, 0.2};
  v.eval(Form::lyngby, kT0, x, {1, 2, 3}, 3);
  const Outputs with_bc = v.out;
  for (std::size_t e = 0; e < v.psi.size(); ++e) {
    const double a = v.ar.abc[3 * e], b = v.ar.abc[3 * e + 1];
    // The library's own exp: within 1 ulp of the C library's.
    const double psi = std::exp(-a * (1.0 / kT0));
    EXPECT_LE(std::fabs(v.psi[e] - psi), std::nextafter(psi, 2.0 * psi) - psi) << e;
    EXPECT_NEAR(v.dpsi[e], (a / kT0 - b) / kT0, 1e-15) << e;
  }
  for (std::size_t e = 0; e < 3 * 36; e += 3) {
    v.ar.abc[e + 1] = 0.0;
    v.ar.abc[e + 2] = 0.0;
  }
  v.kmodel = 2;
  v.eval(Form::psrk, kT0, x, {1, 2, 3}, 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(with_bc.gama[i], v.out.gama[i], 1e-14) << i;
}

TEST(Lyngby, ComponentWithoutGroupsIsReportedAndStillComputed) {
  Variants v({kEthanol, std::vector<double>(6, 0.0)});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.ar.rp[1] = 0.0;
  v.ar.lnrp[1] = kMarker;
  v.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3, {}, {}, 12);
  EXPECT_EQ(corvane::test::printed_lines(),
            (std::vector<std::string>{
                "      LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING PARAMETERS:",
                "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRPL(DATA SET  12),",
                "      MISSING FOR COMPONENT \"WATER   \"; NO UFGRPL PARAMETERS SUPPLIED BY USER;",
                "      DEFAULTS NOT FOUND IN DATA BANK",
            }));
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_STREQ(rec.tag, "GM14    L       ");
  EXPECT_EQ(rec.level, 1);
  EXPECT_EQ(rec.number, 2);
  EXPECT_EQ(v.ar.n[1], 1.0);
  EXPECT_EQ(v.ar.rp[1], 1.26928);
  EXPECT_EQ(v.ar.lnrp[1], 0.23845);
  EXPECT_FALSE(v.untouched());
  EXPECT_TRUE(std::isfinite(v.out.gama[1]));
}

TEST(Lyngby, MissingVolumeParameterIsReportedWithoutEffect) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3);
  const Outputs before = v.out;
  Variants w({kEthanol, kWater});
  ASSERT_TRUE(w.layout(2.0 / 3.0));
  w.ar.R[3] = kMarker;
  w.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING PARAMETERS:",
                           "      GMUFLR (DATA SET   1) MISSING FOR GROUP H2O",
                       }));
  EXPECT_EQ(w.ar.R[3], 1.43);
  EXPECT_EQ(w.out.gama, before.gama);
  EXPECT_EQ(w.out.dgama, before.dgama);
}

TEST(Lyngby, NoGroupsIsReportedAndComputedWithOne) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.ng = 0;
  v.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(v.ng, 1);
  const std::vector<std::string> p = corvane::test::printed_lines();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1], "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRPL(DATA SET   1),");
  EXPECT_FALSE(v.untouched());
}

TEST(Lyngby, GroupRecordKeyZeroChecksNoGroupAndComputesNothing) {
  Variants v({kEthanol, kWater});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.ar.Q[2] = kMarker;
  corvane_host_set_word('T', 9, 0);
  v.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(v.ar.Q[2], kMarker);
  EXPECT_EQ(v.ar.checked[0], 1.0);  // the component checks still ran
}

TEST(Lyngby, ProbeReturnsAndKeepsTheFlag) {
  Variants v({kEthanol, std::vector<double>(6, 0.0)});
  ASSERT_TRUE(v.layout(2.0 / 3.0));
  v.kstat = 1000;
  v.eval(Form::lyngby, 330.0, {0.4, 0.6}, {1, 2}, 3);
  EXPECT_EQ(v.kstat, -1);
  EXPECT_TRUE(v.untouched());
  EXPECT_EQ(v.ar.checked[1], 1.0);
  EXPECT_EQ(v.ar.n[1], 0.0);
  EXPECT_EQ(corvane_host_gate_count(), 0);
}

// d ln gamma_i/d n_j (at i + n j) of listed components 1..n at x, asked for with
// CRVN_XDGDN; GAMA is left in v.out.
std::vector<double> composition_derivatives(Variants& v, Form form, double t,
                                            const std::vector<double>& x, int64_t& status) {
  const auto n = static_cast<int64_t>(x.size());
  std::vector<double> m(x.size() * x.size(), std::numeric_limits<double>::quiet_NaN());
  std::vector<int64_t> idx(x.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int64_t>(i) + 1;
  CRVN_XDGDN(&n, m.data(), &status);
  v.eval(form, t, x, idx, 1);
  CRVN_XDGDN(nullptr, nullptr, nullptr);
  return m;
}

// A component without groups (nu = w = 0, n = 1 so that the check lets it through) enters
// the residual part only through SN, which cancels from the group surface fractions: the
// matrix is still the derivative of the values. With only that component present the
// surface fractions are 0/0: the components with groups have NaN values and NaN rows, while
// the row of the pure component without groups is 0.
TEST(UnifacForms, CompositionDerivativesWithAComponentWithoutGroups) {
  struct Case {
    Form form;
    int64_t kmodel;
    double r_exponent;
  };
  for (const Case c : {Case{Form::dortmund, 1, 0.75}, Case{Form::psrk, 1, 0.0},
                       Case{Form::psrk, 2, 0.0}, Case{Form::lyngby, 1, 2.0 / 3.0}}) {
    const std::string form =
        std::to_string(static_cast<int>(c.form)) + "/" + std::to_string(c.kmodel);
    Variants v({kEthanol, std::vector<double>(6, 0.0), kWater});
    ASSERT_TRUE(v.layout(c.r_exponent));
    v.kmodel = c.kmodel;
    v.give_structure(0.92, 1.4, c.r_exponent);
    const double t = 320.0;
    const std::vector<double> x = {0.3, 0.3, 0.4};
    int64_t status = 0;
    const std::vector<double> m = composition_derivatives(v, c.form, t, x, status);
    ASSERT_EQ(status, 1) << form;
    double scale = 0.0;
    for (const double e : m) scale = std::max(scale, std::abs(e));
    for (std::size_t j = 0; j < 3; ++j) {
      // n_j moved by +-h from a total of 1, normalised.
      const double h = 1e-6;
      const auto moved = [&](double step) {
        std::vector<double> y = x;
        y[j] += step;
        for (double& e : y) e /= 1.0 + step;
        v.eval(c.form, t, y, {1, 2, 3}, 1);
        return v.out.gama;
      };
      const std::vector<double> up = moved(h), down = moved(-h);
      double gibbs_duhem = 0.0;
      for (std::size_t i = 0; i < 3; ++i) {
        const double fd = (up[i] - down[i]) / (2 * h);
        EXPECT_NEAR(m[i + 3 * j], fd, 1e-6 * std::max(1.0, std::abs(fd)))
            << form << " d ln gamma_" << i + 1 << "/d n_" << j + 1;
        gibbs_duhem += x[i] * m[i + 3 * j];
      }
      EXPECT_NEAR(gibbs_duhem, 0.0, 1e-12 * std::max(1.0, scale)) << form << " column " << j;
    }
    const std::vector<double> pure = composition_derivatives(v, c.form, t, {0.0, 1.0, 0.0}, status);
    ASSERT_EQ(status, 1) << form;
    EXPECT_TRUE(std::isnan(v.out.gama[0]) && std::isnan(v.out.gama[2])) << form;
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_TRUE(std::isnan(pure[3 * j]) && std::isnan(pure[2 + 3 * j])) << form << " " << j;
      EXPECT_NEAR(pure[1 + 3 * j], 0.0, 1e-12) << form << " " << j;
    }
  }
}

}  // namespace
