// Liquid stability and liquid-liquid equilibrium against independent computations: the
// closed-form binodal of a symmetric (one-parameter Margules) binary, a golden-section
// minimisation of an NRTL binary's Gibbs energy written out here, tangent-plane distances
// from the Margules formula, a ternary against an independent NRTL flash and the published
// tie lines its parameters come from, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "corvane/lle.h"
#include "corvane/lle.hpp"

namespace {

using corvane::LiquidPhase;
using corvane::Model;
using corvane::ModelError;

const std::string kSource = CORVANE_SOURCE_DIR;

// Two-suffix Margules, ln gamma1 = A x2^2 and ln gamma2 = A x1^2.
Model margules(double a) {
  corvane::Parameters p;
  p.per_pair("MARGPAR", {{"a", "b", {0.0, a, 0.0}}, {"b", "a", {0.0, a, 0.0}}});
  return Model("margules", {"a", "b"}, p);
}

Model example(const std::string& name) { return Model::from_file(kSource + "/examples/" + name); }

// What every split must satisfy, checked with the model's own ln gamma: equal activities,
// the mass balance, fractions that sum to 1, two distinct liquids.
void expect_consistent_split(const Model& m, double t, const std::vector<double>& z,
                             const std::vector<LiquidPhase>& p) {
  ASSERT_EQ(p.size(), 2u);
  const auto a = m.evaluate(t, p[0].x).ln_gamma, b = m.evaluate(t, p[1].x).ln_gamma;
  double distinct = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (z[i] > 0.0) {
      EXPECT_NEAR(p[0].x[i] * std::exp(a[i]), p[1].x[i] * std::exp(b[i]), 1e-10) << i;
    }
    EXPECT_NEAR(p[0].fraction * p[0].x[i] + p[1].fraction * p[1].x[i], z[i], 1e-12) << i;
    EXPECT_EQ(p[0].ln_gamma[i], a[i]);
    distinct = std::max(distinct, std::abs(p[0].x[i] - p[1].x[i]));
  }
  EXPECT_NEAR(p[0].fraction + p[1].fraction, 1.0, 1e-14);
  EXPECT_GT(distinct, 1e-3);
}

TEST(Lle, SymmetricBinaryHasTheClosedFormBinodal) {
  // ln gamma1 = A x2^2: the liquids are x and 1 - x with A = ln((1 - x)/x)/(1 - 2x).
  for (const double x : {0.05, 0.1, 0.2, 0.3, 0.4}) {
    const double a = std::log((1.0 - x) / x) / (1.0 - 2.0 * x);
    const Model m = margules(a);
    for (const bool model_dn : {true, false}) {
      corvane::LleOptions o;
      o.model_dn = model_dn;
      const auto p = corvane::lle(m, 300.0, std::vector<double>{0.5, 0.5}, o);
      ASSERT_EQ(p.size(), 2u) << x;
      EXPECT_NEAR(p[0].x[0], 1.0 - x, 1e-10) << x;  // the liquid rich in a first
      EXPECT_NEAR(p[1].x[0], x, 1e-10) << x;
      EXPECT_NEAR(p[0].fraction, 0.5, 1e-10) << x;
      expect_consistent_split(m, 300.0, {0.5, 0.5}, p);
      if (!model_dn) {
        EXPECT_EQ(p[0].derivatives, corvane::Derivatives::finite_differences);
      }
    }
    const corvane::Binodal b = corvane::binodal(m, std::vector<double>{250.0, 300.0});
    for (const auto& pt : b.points) {
      ASSERT_TRUE(pt.split) << x;
      EXPECT_NEAR(pt.x1_lean, x, 1e-10) << x;
      EXPECT_NEAR(pt.x1_rich, 1.0 - x, 1e-10) << x;
    }
  }
}

TEST(Lle, BelowTheCriticalMargulesCoefficientTheLiquidIsOne) {
  // A < 2: no split anywhere.
  const Model m = margules(1.9);
  for (const double z1 : {0.1, 0.5, 0.8}) {
    const std::vector<double> z = {z1, 1.0 - z1};
    EXPECT_TRUE(corvane::stability(m, 300.0, z).stable) << z1;
    const auto p = corvane::lle(m, 300.0, z);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].x, z);
    EXPECT_EQ(p[0].fraction, 1.0);
    EXPECT_EQ(p[0].ln_gamma, m.evaluate(300.0, z).ln_gamma);
  }
  const corvane::Binodal b = corvane::binodal(m, std::vector<double>{300.0});
  EXPECT_FALSE(b.points[0].split);
  EXPECT_TRUE(std::isnan(b.points[0].x1_lean) && std::isnan(b.points[0].x1_rich));
}

TEST(Stability, TangentPlaneDistancesOfTheMargulesBinary) {
  // A = 2.5: binodal at x1 = 0.1448 and 0.8552, spinodal at x1 (1 - x1) = 1/(2A), 0.2764.
  // z1 = 0.2 lies between them (metastable: no small change lowers G; a trial far away does).
  const double a = 2.5;
  const Model m = margules(a);
  const auto tpd = [a](const std::vector<double>& w, const std::vector<double>& z) {
    double s = 0.0;
    for (std::size_t i = 0; i < 2; ++i)
      s += w[i] * (std::log(w[i]) + a * (1 - w[i]) * (1 - w[i]) - std::log(z[i]) - a * (1 - z[i]) * (1 - z[i]));
    return s;
  };
  struct Case {
    double z1;
    bool stable;
  };
  for (const Case& c : {Case{0.05, true}, Case{0.12, true}, Case{0.2, false}, Case{0.5, false}, Case{0.9, true}}) {
    const std::vector<double> z = {c.z1, 1.0 - c.z1};
    const corvane::Stability s = corvane::stability(m, 300.0, z);
    EXPECT_EQ(s.stable, c.stable) << c.z1;
    EXPECT_GE(s.trials, 3) << c.z1;
    if (s.trial.empty()) continue;
    // The reported distance is the formula's at the reported trial, and the trial is
    // stationary: every ln w_i + ln gamma_i(w) - mu_i(z) equals tpd.
    EXPECT_NEAR(s.tpd, tpd(s.trial, z), 1e-12) << c.z1;
    if (!c.stable) {
      EXPECT_LT(s.tpd, -1e-3) << c.z1;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      const double wi = s.trial[i], zi = z[i];
      EXPECT_NEAR(std::log(wi) + a * (1 - wi) * (1 - wi) - std::log(zi) - a * (1 - zi) * (1 - zi), s.tpd, 1e-8)
          << c.z1;
    }
  }
}

// NRTL of water (1) + 1-butanol (2) as in examples/lle_water_butanol_nrtl.json, written out:
// the Gibbs energy of mixing per mole over RT, g = x1 ln x1 + x2 ln x2 + gE/RT with
// gE/RT = x1 x2 (tau21 G21/(x1 + x2 G21) + tau12 G12/(x2 + x1 G12)).
double nrtl_mixing(double t, double x1) {
  const double x2 = 1.0 - x1, t12 = 1531.69 / t, t21 = -322.20 / t;
  const double g12 = std::exp(-0.2 * t12), g21 = std::exp(-0.2 * t21);
  return x1 * std::log(x1) + x2 * std::log(x2) +
         x1 * x2 * (t21 * g21 / (x1 + x2 * g21) + t12 * g12 / (x2 + x1 * g12));
}

// The minimum of f on [a, b] by golden sections.
double golden(const std::function<double(double)>& f, double a, double b) {
  const double r = (std::sqrt(5.0) - 1.0) / 2.0;
  double c = b - r * (b - a), d = a + r * (b - a), fc = f(c), fd = f(d);
  for (int k = 0; k < 200 && b - a > 1e-15; ++k) {
    if (fc < fd) b = d, d = c, fd = fc, c = b - r * (b - a), fc = f(c);
    else a = c, c = d, fc = fd, d = a + r * (b - a), fd = f(d);
  }
  return 0.5 * (a + b);
}

TEST(Lle, NrtlBinaryAgainstAGoldenSectionMinimumOfItsGibbsEnergy) {
  // The split of z minimises G(xa, xb) = [(xb - z) g(xa) + (z - xa) g(xb)]/(xb - xa) over
  // xa < z < xb (the chord of g at z): for each xa the best xb, then the best xa.
  const Model m = example("lle_water_butanol_nrtl.json");
  for (const double t : {298.15, 350.0, 420.0}) {
    const double z = 0.75;
    const auto best_b = [&](double xa) {
      return golden([&](double xb) { return ((xb - z) * nrtl_mixing(t, xa) + (z - xa) * nrtl_mixing(t, xb)) / (xb - xa); },
                    z + 1e-9, 1.0 - 1e-9);
    };
    const auto chord = [&](double xa) {
      const double xb = best_b(xa);
      return ((xb - z) * nrtl_mixing(t, xa) + (z - xa) * nrtl_mixing(t, xb)) / (xb - xa);
    };
    const double xa = golden(chord, 1e-6, z - 1e-9), xb = best_b(xa);
    const auto p = corvane::lle(m, t, std::vector<double>{z, 1.0 - z});
    ASSERT_EQ(p.size(), 2u) << t;
    EXPECT_NEAR(p[0].x[0], xb, 1e-7) << t;  // the water-rich liquid first
    EXPECT_NEAR(p[1].x[0], xa, 1e-7) << t;
    expect_consistent_split(m, t, {z, 1.0 - z}, p);
    EXPECT_EQ(p[0].derivatives, corvane::Derivatives::model);
  }
}

TEST(Stability, WaterButanolInsideAndOutsideTheGap) {
  // Mutual solubilities at 298.15 K: x(1-butanol) 0.0191 and 0.488.
  const Model m = example("lle_water_butanol_nrtl.json");
  struct Case {
    double butanol;
    bool stable;
  };
  for (const Case& c : {Case{0.01, true}, Case{0.03, false}, Case{0.3, false}, Case{0.45, false}, Case{0.6, true}}) {
    const corvane::Stability s = corvane::stability(m, 298.15, std::vector<double>{1.0 - c.butanol, c.butanol});
    EXPECT_EQ(s.stable, c.stable) << c.butanol;
    if (!c.stable) {
      ASSERT_EQ(s.trial.size(), 2u);
      EXPECT_LT(s.tpd, 0.0);
    }
  }
}

// Water (1) + 1-butanol (2) + cyclohexane (3) at 298.15 K (examples/
// lle_water_butanol_cyclohexane_nrtl.json). Measured tie lines: T. M. Letcher, P. Siswana and
// S. E. Radloff, S. Afr. J. Chem. 44, 118 (1991), 298.2 K, mole fractions of 1-butanol and
// cyclohexane as compiled in the IUPAC-NIST Solubility Database (the authors' accuracy: 0.001;
// cyclohexane in the water-rich liquid below it). The feeds are the middles of the measured
// lines. `organic` and `aqueous` are the liquids of the same NRTL model computed
// independently (numpy/scipy: the chemical potentials of the two liquids equated in the split
// fractions of each component, residual below 3e-12).
struct TernaryCase {
  double feed[3];
  double measured_organic[3], measured_aqueous[3];
  double organic[3], aqueous[3];
};
const TernaryCase kTernary[] = {
    {{0.702, 0.273, 0.025}, {0.420, 0.530, 0.050}, {0.984, 0.016, 0.0},
     {0.417658939533, 0.53198301776, 0.050358042708}, {0.9822719751085, 0.01772317931225, 4.845579223421e-06}},
    {{0.667, 0.278, 0.055}, {0.348, 0.542, 0.110}, {0.986, 0.014, 0.0},
     {0.346678744661, 0.542540935329, 0.11078032001}, {0.9828093440495, 0.01718527769226, 5.378258200421e-06}},
    {{0.5755, 0.22, 0.2045}, {0.160, 0.431, 0.409}, {0.991, 0.009, 0.0},
     {0.167492466794, 0.427039121985, 0.405468411221}, {0.9906602105873, 0.009331327273076, 8.462139639871e-06}},
    {{0.54, 0.1525, 0.3075}, {0.085, 0.300, 0.615}, {0.995, 0.005, 0.0},
     {0.073100758192, 0.30389011535, 0.623009126458}, {0.9950320601798, 0.004957768379158, 1.017144102469e-05}},
};

TEST(Lle, TernaryAgainstAnIndependentFlashAndThePublishedTieLines) {
  const Model m = example("lle_water_butanol_cyclohexane_nrtl.json");
  double worst = 0.0, sum2 = 0.0;
  int count = 0;
  for (const TernaryCase& c : kTernary) {
    const std::vector<double> z(c.feed, c.feed + 3);
    const auto p = corvane::lle(m, 298.15, z);
    expect_consistent_split(m, 298.15, z, p);
    const LiquidPhase& aq = p[0];  // richer in water
    const LiquidPhase& org = p[1];
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(org.x[i], c.organic[i], 1e-9) << c.feed[0];
      EXPECT_NEAR(aq.x[i], c.aqueous[i], 1e-9 * std::max(1e-3, c.aqueous[i])) << c.feed[0];
      for (const double d : {org.x[i] - c.measured_organic[i], aq.x[i] - c.measured_aqueous[i]}) {
        worst = std::max(worst, std::abs(d));
        sum2 += d * d, ++count;
      }
    }
    // From the stability test's trials the split takes at most 30 evaluations, d ln gamma/dn
    // from the model; forward differences give the same liquids.
    EXPECT_LE(aq.evaluations - aq.stability_evaluations, 30) << c.feed[0];
    EXPECT_EQ(aq.derivatives, corvane::Derivatives::model);
    corvane::LleOptions fd;
    fd.model_dn = false;
    const auto q = corvane::lle(m, 298.15, z, fd);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].derivatives, corvane::Derivatives::finite_differences);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(q[1].x[i], org.x[i], 1e-10);
  }
  // NRTL with these parameters against the measured lines: largest deviation 0.0119, root mean
  // square 0.0038 (the fit's own figures).
  EXPECT_LE(worst, 0.012);
  EXPECT_LE(std::sqrt(sum2 / count), 0.004);
}

TEST(Lle, AComponentMissingFromTheFeedStaysAtZero) {
  // The ternary's water + 1-butanol edge is the binary example.
  const auto p = corvane::lle(example("lle_water_butanol_cyclohexane_nrtl.json"), 298.15,
                              std::vector<double>{0.7, 0.3, 0.0});
  const auto q = corvane::lle(example("lle_water_butanol_nrtl.json"), 298.15, std::vector<double>{0.7, 0.3});
  ASSERT_EQ(p.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(p[k].x[2], 0.0);
    EXPECT_TRUE(std::isfinite(p[k].ln_gamma[2]));  // cyclohexane infinitely dilute
    EXPECT_NEAR(p[k].x[0], q[k].x[0], 1e-12);
  }
}

TEST(Binodal, ContinuationAgreesWithSeparateSplitsAndFindsTheCriticalEnd) {
  const Model m = example("lle_water_butanol_nrtl.json");
  std::vector<double> ts;
  for (double t = 280.0; t <= 440.0; t += 20.0) ts.push_back(t);
  ts.push_back(446.0);  // the gap closes between 446 and 448 K with these parameters
  ts.push_back(448.0);
  const corvane::Binodal b = corvane::binodal(m, ts);
  ASSERT_EQ(b.points.size(), ts.size());
  EXPECT_EQ(b.components, m.components());
  for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
    const auto& pt = b.points[k];
    ASSERT_TRUE(pt.split) << pt.T;
    const auto p = corvane::lle(m, pt.T, std::vector<double>{0.5 * (pt.x1_lean + pt.x1_rich), 0.5 * (2.0 - pt.x1_lean - pt.x1_rich)});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(pt.x1_rich, p[0].x[0], 1e-10) << pt.T;
    EXPECT_NEAR(pt.x1_lean, p[1].x[0], 1e-10) << pt.T;
    // Started from the neighbouring solution, a point takes a few Newton steps.
    if (k > 0 && k + 2 < ts.size()) {
      EXPECT_LE(pt.evaluations, 25) << pt.T;
    }
  }
  EXPECT_FALSE(b.points.back().split);
  // 298.15 K: the recommended solubilities the parameters were solved for (to the rounding
  // of the b's).
  const auto at25 = corvane::binodal(m, std::vector<double>{298.15}).points[0];
  EXPECT_NEAR(1.0 - at25.x1_rich, 0.0191, 2e-6);
  EXPECT_NEAR(1.0 - at25.x1_lean, 0.488, 2e-5);
}

TEST(TieLines, AlongALineAndAlongTheLineFoundByItself) {
  const Model m = example("lle_water_butanol_cyclohexane_nrtl.json");
  const std::vector<double> from = {0.5, 0.0, 0.5}, to = {0.75, 0.25, 0.0};
  const corvane::TieLines t = corvane::tie_lines(m, 298.15, from, to, 11);
  ASSERT_EQ(t.lines.size(), 11u);
  EXPECT_EQ(t.one_phase, 0u);
  for (const auto& l : t.lines) {
    expect_consistent_split(m, 298.15, l.feed,
                            {LiquidPhase{l.x_a, l.fraction_a, m.evaluate(298.15, l.x_a).ln_gamma},
                             LiquidPhase{l.x_b, 1.0 - l.fraction_a, m.evaluate(298.15, l.x_b).ln_gamma}});
    EXPECT_GT(l.x_a[0], 0.98);  // liquid a stays the water-rich one
  }
  // The ends are the binaries: water + cyclohexane with the recommended solubilities its
  // parameters were solved for, and water + 1-butanol.
  EXPECT_NEAR(t.lines.front().x_a[2], 1.2e-5, 1e-9);
  EXPECT_NEAR(t.lines.front().x_b[0], 3.7e-4, 1e-8);
  EXPECT_NEAR(t.lines.back().x_a[1], 0.0191, 2e-6);
  EXPECT_EQ(t.binodal().size(), 22u);
  EXPECT_EQ(t.binodal().front(), t.lines.front().x_a);
  EXPECT_EQ(t.binodal().back(), t.lines.front().x_b);
  // By itself: from the middle of the widest binary gap (water + cyclohexane) to the
  // 1-butanol vertex, where the feeds become one liquid.
  const corvane::TieLines own = corvane::tie_lines(m, 298.15, 11);
  EXPECT_NEAR(own.from[0] + own.from[2], 1.0, 1e-15);
  EXPECT_EQ(own.to, (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_GE(own.lines.size(), 4u);
  EXPECT_GE(own.one_phase, 1u);
  EXPECT_EQ(own.lines.size() + own.one_phase, 11u);
}

TEST(Lle, UnusableInputIsRefusedWithTheReason) {
  const Model two = example("lle_water_butanol_nrtl.json");
  const Model three = example("lle_water_butanol_cyclohexane_nrtl.json");
  corvane::Parameters zero;  // an ideal ternary
  zero.per_pair("NRTLPAR", {{"a", "b", {0, 0, 0.3, 0}}, {"b", "a", {0, 0, 0.3, 0}}, {"a", "c", {0, 0, 0.3, 0}},
                            {"c", "a", {0, 0, 0.3, 0}}, {"b", "c", {0, 0, 0.3, 0}}, {"c", "b", {0, 0, 0.3, 0}}});
  const Model ideal("nrtl", {"a", "b", "c"}, zero);
  struct Case {
    std::function<void()> call;
    const char* message;
    const char* parameter;
  };
  const Case cases[] = {
      {[&] { (void)corvane::stability(two, -1.0, std::vector<double>{0.5, 0.5}); },
       "T must be a positive temperature in K, got -1", "T"},
      {[&] { (void)corvane::lle(two, 300.0, std::vector<double>{0.5, 0.3, 0.2}); }, "z has 3 mole fractions for 2 components", "z"},
      {[&] { (void)corvane::lle(two, 300.0, std::vector<double>{0.5, 0.4}); }, "the mole fractions z sum to 0.9, not 1", "z"},
      {[&] { (void)corvane::lle(two, 300.0, std::vector<double>{-0.1, 1.1}); },
       "mole fraction z[0] must be finite and not negative, got -0.1", "z"},
      {[&] { (void)corvane::stability(two, 300.0, std::vector<double>{NAN, 1.0}); },
       "mole fraction x[0] must be finite and not negative, got nan", "x"},
      {[&] { (void)corvane::binodal(three, std::vector<double>{300.0}); },
       "mutual solubilities need a binary; the model has 3 components", "components"},
      {[&] { (void)corvane::binodal(two, std::vector<double>{}); }, "no temperatures", "T"},
      {[&] { (void)corvane::tie_lines(two, 300.0, 5); }, "tie lines need a ternary; the model has 2 components", "components"},
      {[&] { (void)corvane::tie_lines(three, 300.0, std::vector<double>{1, 0, 0}, std::vector<double>{0, 1, 0}, 1); },
       "the number of feeds must be 2..10001, got 1", "feeds"},
      {[&] { (void)corvane::tie_lines(ideal, 298.15, 5); },
       "no binary edge of the triangle splits into two liquids at T = 298.15 K; give the line of feeds (from, to)", "from"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.parameter(), c.parameter);
      EXPECT_EQ(dynamic_cast<const corvane::LleNoSolution*>(&e), nullptr);
    }
  }
}

TEST(LleCApi, SameResultsAsTheCppInterfaceAndStatusesForFailures) {
  char err[512];
  corvane_model* m = corvane_model_from_file((kSource + "/examples/lle_water_butanol_nrtl.json").c_str(), err, sizeof err);
  ASSERT_NE(m, nullptr) << err;
  const Model cpp = example("lle_water_butanol_nrtl.json");
  const double z[2] = {0.7, 0.3};
  int stable = -1, der = -1;
  double trial[2], tpd = 0.0;
  int64_t evals = 0, sevals = 0, phases = 0;
  ASSERT_EQ(corvane_lle_stability(m, 298.15, z, &stable, trial, &tpd, &evals, &der, err, sizeof err), CORVANE_MODEL_OK) << err;
  const corvane::Stability s = corvane::stability(cpp, 298.15, std::vector<double>{0.7, 0.3});
  EXPECT_EQ(stable, 0);
  EXPECT_EQ(trial[1], s.trial[1]);
  EXPECT_EQ(tpd, s.tpd);
  EXPECT_EQ(evals, s.evaluations);
  EXPECT_EQ(der, CORVANE_LLE_DN_MODEL);
  double x[4], frac[2], lng[4];
  ASSERT_EQ(corvane_lle_flash(m, 298.15, z, &phases, x, frac, lng, &evals, &sevals, &der, err, sizeof err), CORVANE_MODEL_OK);
  const auto p = corvane::lle(cpp, 298.15, std::vector<double>{0.7, 0.3});
  EXPECT_EQ(phases, 2);
  EXPECT_EQ(x[1], p[0].x[1]);
  EXPECT_EQ(x[3], p[1].x[1]);
  EXPECT_EQ(frac[1], p[1].fraction);
  EXPECT_EQ(lng[2], p[1].ln_gamma[0]);
  EXPECT_EQ(sevals, p[0].stability_evaluations);
  const double stable_z[2] = {0.99, 0.01};
  ASSERT_EQ(corvane_lle_flash(m, 298.15, stable_z, &phases, x, frac, lng, nullptr, nullptr, nullptr, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_EQ(phases, 1);
  EXPECT_EQ(x[0], 0.99);
  EXPECT_TRUE(std::isnan(x[2]) && std::isnan(frac[1]));
  const double ts[2] = {300.0, 460.0};
  double lean[2], rich[2];
  ASSERT_EQ(corvane_lle_binodal(m, 2, ts, lean, rich, &evals, &der, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_NEAR(lean[0], 0.512474, 1e-6);
  EXPECT_TRUE(std::isnan(lean[1]) && std::isnan(rich[1]));
  EXPECT_EQ(corvane_lle_flash(m, 298.15, nullptr, &phases, x, frac, lng, nullptr, nullptr, nullptr, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "no z (NULL)");
  EXPECT_EQ(corvane_lle_stability(nullptr, 298.15, z, &stable, trial, &tpd, &evals, &der, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "no model (NULL)");
  EXPECT_EQ(corvane_lle_tie_lines(m, 298.15, nullptr, nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, err, sizeof err),
            CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "tie lines need a ternary; the model has 2 components");
  corvane_model_free(m);

  corvane_model* m3 = corvane_model_from_file((kSource + "/examples/lle_water_butanol_cyclohexane_nrtl.json").c_str(), err, sizeof err);
  ASSERT_NE(m3, nullptr) << err;
  const double from[3] = {0.5, 0.0, 0.5}, to[3] = {0.75, 0.25, 0.0};
  int64_t lines = 0;
  double feed[15], xa[15], xb[15], fa[5];
  ASSERT_EQ(corvane_lle_tie_lines(m3, 298.15, from, to, 5, &lines, feed, xa, xb, fa, &evals, &der, err, sizeof err), CORVANE_MODEL_OK) << err;
  const corvane::TieLines t = corvane::tie_lines(example("lle_water_butanol_cyclohexane_nrtl.json"), 298.15,
                                                 std::vector<double>(from, from + 3), std::vector<double>(to, to + 3), 5);
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(xb[3 * 2 + 1], t.lines[2].x_b[1]);
  EXPECT_EQ(fa[4], t.lines[4].fraction_a);
  EXPECT_EQ(corvane_lle_tie_lines(m3, 298.15, from, nullptr, 5, &lines, feed, xa, xb, fa, &evals, &der, err, sizeof err),
            CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "give both ends of the line of feeds (from, to) or neither");
  corvane_model_free(m3);
}

}  // namespace
