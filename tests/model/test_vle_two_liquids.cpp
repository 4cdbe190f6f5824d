// Vapour over two liquids: bubble points, sweeps, azeotropes and flashes of partially
// miscible liquids, checked against liquid-liquid splits and bisections written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corvane/lle.hpp"
#include "corvane/vle.h"
#include "corvane/vle.hpp"

namespace {

using corvane::Model;
using corvane::VleSystem;

const std::string kSource = CORVANE_SOURCE_DIR;

VleSystem water_butanol() { return VleSystem::from_file(kSource + "/examples/vle_water_butanol_heterogeneous.json"); }

// Water + 1-butanol + cyclohexane (the ternary liquid-liquid example) with the Antoine
// constants of Smith, Van Ness and Abbott, Table B.2 (ln(P/kPa), t in degC).
VleSystem water_butanol_cyclohexane() {
  return VleSystem(Model::from_file(kSource + "/examples/lle_water_butanol_cyclohexane_nrtl.json"),
                   corvane::vapour_pressures_from_json(R"({
      "water": {"form": "antoine", "A": 16.3872, "B": 3885.70, "C": 230.170, "P_unit": "kPa", "T_unit": "C", "log": "e"},
      "1-butanol": {"form": "antoine", "A": 15.3144, "B": 3212.43, "C": 182.739, "P_unit": "kPa", "T_unit": "C", "log": "e"},
      "cyclohexane": {"form": "antoine", "A": 13.6568, "B": 2723.44, "C": 220.618, "P_unit": "kPa", "T_unit": "C", "log": "e"}})",
                                                       {"water", "1-butanol", "cyclohexane"}));
}

// sum_i x_i gamma_i Psat_i of one liquid at T, gamma from the model.
double partial_sum(const VleSystem& s, double T, const std::vector<double>& x) {
  const corvane::Result r = s.model()->evaluate(T, x);
  double p = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) p += x[i] * std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(T);
  return p;
}

// The three-phase bubble T of water + 1-butanol at 1 atm: the liquids from lle() at the T
// reported have x'_i gamma'_i Psat_i summing to P, and a bisection in T on that sum (written
// here, lle() at each T) lands on the same T.
TEST(TwoLiquids, BubblePointAgainstSplitAndBisection) {
  const VleSystem s = water_butanol();
  const Model& m = *s.model();
  const std::vector<double> x = {0.7, 0.3};
  const double P = 101325.0;
  const corvane::BubblePoint b = s.bubble_temperature(P, x);
  ASSERT_TRUE(b.split);
  ASSERT_EQ(b.liquids.size(), 2u);
  EXPECT_EQ(b.x, x);
  const auto l = corvane::lle(m, b.T, x);
  ASSERT_EQ(l.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(partial_sum(s, b.T, l[k].x) / P, 1.0, 1e-9);
    EXPECT_NEAR(b.liquids[k].x[0], l[k].x[0], 1e-9);
    EXPECT_NEAR(b.liquids[k].fraction, l[k].fraction, 1e-9);
    // The vapour: y_i P = x_i gamma_i Psat_i in either liquid.
    const corvane::Result r = m.evaluate(b.T, l[k].x);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(b.y[i] * P / (l[k].x[i] * std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(b.T)), 1.0, 1e-9);
  }
  double lo = 355.0, hi = 375.0;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    const auto split = corvane::lle(m, mid, x);
    (partial_sum(s, mid, split[0].x) < P ? lo : hi) = mid;
  }
  EXPECT_NEAR(b.T, 0.5 * (lo + hi), 1e-8);
  // At that T the bubble pressure of the same liquid is the same point.
  const corvane::BubblePoint p = s.bubble_pressure(b.T, x);
  EXPECT_TRUE(p.split);
  EXPECT_NEAR(p.P / P, 1.0, 1e-9);
  EXPECT_NEAR(p.y[0], b.y[0], 1e-9);
  // Without the check: one (unstable) liquid at another T, not split.
  const corvane::BubblePoint one = s.bubble_temperature(P, x, {}, {false});
  EXPECT_FALSE(one.split);
  EXPECT_TRUE(one.liquids.empty());
  EXPECT_GT(std::abs(one.T - b.T), 1e-3);
}

// A stable liquid's bubble point is what it is without the test, bit for bit (only the
// count of evaluations grows by the test's).
TEST(TwoLiquids, StableLiquidsUnchanged) {
  struct Case {
    const char* example;
    std::vector<double> x;
  };
  const Case cases[] = {{"vle_water_butanol_heterogeneous.json", {0.2, 0.8}},
                        {"vle_water_butanol_heterogeneous.json", {0.5, 0.5}},
                        {"vle_water_butanol_heterogeneous.json", {0.995, 0.005}},
                        {"vle_ethanol_water_nrtl.json", {0.3, 0.7}},
                        {"vle_methanol_ethanol_water_flash.json", {0.2, 0.3, 0.5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    const VleSystem s = VleSystem::from_file(kSource + "/examples/" + c.example);
    const corvane::BubbleOptions off{false};
    const corvane::BubblePoint t = s.bubble_temperature(101325.0, c.x), t0 = s.bubble_temperature(101325.0, c.x, {}, off);
    const corvane::BubblePoint p = s.bubble_pressure(350.0, c.x), p0 = s.bubble_pressure(350.0, c.x, off);
    for (const auto& [a, b] : {std::pair{&t, &t0}, std::pair{&p, &p0}}) {
      EXPECT_FALSE(a->split);
      EXPECT_TRUE(a->liquids.empty());
      EXPECT_EQ(a->T, b->T);
      EXPECT_EQ(a->P, b->P);
      EXPECT_EQ(a->y, b->y);
      EXPECT_EQ(a->ln_gamma, b->ln_gamma);
      EXPECT_EQ(a->p_sat, b->p_sat);
      EXPECT_GT(a->evaluations, b->evaluations);
    }
  }
}

// Across the gap a Txy sweep has one T, the heterogeneous azeotrope's, which is what
// azeotropes() reports (in place of a homogeneous one in the metastable liquid). Against
// the measured azeotrope at 1 atm (92.7 degC, vapour 0.75 water, liquids 0.98 and 0.5-0.6
// water): the NRTL parameters were fitted to the solubilities at 298 K only, and 70 K above
// the b/T form carries them with errors of a few hundredths in the liquids and of about a
// kelvin in T: the tolerances are 2 K, 0.04 in y and 0.05 in the liquids.
TEST(TwoLiquids, TxySweepAndHeterogeneousAzeotrope) {
  const VleSystem s = water_butanol();
  const corvane::Sweep sw = s.txy(101325.0, VleSystem::grid(21));
  const corvane::Azeotropes a = s.azeotropes_at_pressure(101325.0);
  ASSERT_EQ(a.azeotropes.size(), 1u);
  // Stability tests at the roots of the scan only; the vapour over two liquids from the one
  // whose liquid splits.
  EXPECT_LE(a.evaluations, 600);
  const corvane::Azeotrope& z = a.azeotropes[0];
  EXPECT_EQ(z.kind, corvane::Azeotrope::Kind::heterogeneous);
  EXPECT_STREQ(corvane::kind_name(z.kind), "heterogeneous");
  ASSERT_EQ(z.liquids.size(), 2u);
  EXPECT_EQ(z.x, z.y);
  const double xa = z.liquids[0].x[0], xb = z.liquids[1].x[0];
  EXPECT_GT(xa, z.y[0]);
  EXPECT_LT(xb, z.y[0]);
  EXPECT_NEAR(z.liquids[0].fraction * xa + z.liquids[1].fraction * xb, z.y[0], 1e-12);
  EXPECT_NEAR(z.T, 365.85, 2.0);
  EXPECT_NEAR(z.y[0], 0.75, 0.04);
  EXPECT_NEAR(xa, 0.98, 0.05);
  EXPECT_NEAR(xb, 0.55, 0.05);
  int in_gap = 0;
  for (const corvane::BubblePoint& b : sw.points) {
    SCOPED_TRACE(b.x[0]);
    const bool inside = b.x[0] > xb + 1e-6 && b.x[0] < xa - 1e-6;
    EXPECT_EQ(b.split, inside);
    if (!inside) continue;
    ++in_gap;
    EXPECT_NEAR(b.T, z.T, 1e-8);
    EXPECT_NEAR(b.y[0], z.y[0], 1e-8);
    EXPECT_NEAR(b.liquids[0].x[0], xa, 1e-8);
    EXPECT_NEAR(b.liquids[1].x[0], xb, 1e-8);
  }
  EXPECT_EQ(in_gap, 7);  // x1 = 0.60, 0.65, ..., 0.90
  // Pxy at that T: the gap's points at P = 1 atm, the same azeotrope at fixed T.
  const corvane::Sweep pxy = s.pxy(z.T, std::vector<double>{0.3, 0.7, 0.8});
  EXPECT_FALSE(pxy.points[0].split);
  for (std::size_t k : {1u, 2u}) EXPECT_NEAR(pxy.points[k].P / 101325.0, 1.0, 1e-9);
  const corvane::Azeotropes at_t = s.azeotropes_at_temperature(z.T);
  ASSERT_EQ(at_t.azeotropes.size(), 1u);
  EXPECT_EQ(at_t.azeotropes[0].kind, corvane::Azeotrope::Kind::heterogeneous);
  EXPECT_NEAR(at_t.azeotropes[0].P / 101325.0, 1.0, 1e-9);
  EXPECT_NEAR(at_t.azeotropes[0].y[0], z.y[0], 1e-8);
}

// A checked Txy sweep carries the split and the stability test's trial phase from point to
// point and reuses the three-phase point inside the gap: the same points as bubble points
// solved one by one (T and the liquids to 1e-9; the same split flags), in either direction
// of x1, for under a quarter of the evaluations those take.
TEST(TwoLiquids, CheckedSweepMatchesPointwiseBubblePoints) {
  const VleSystem s = water_butanol();
  std::vector<double> up = VleSystem::grid(101), down(up.rbegin(), up.rend());
  for (const auto& x1 : {up, down}) {
    const corvane::Sweep sw = s.txy(101325.0, x1);
    ASSERT_EQ(sw.points.size(), 101u);
    int evaluations = 0, pointwise = 0, split = 0;
    for (std::size_t k = 0; k < x1.size(); ++k) {
      SCOPED_TRACE(x1[k]);
      const corvane::BubblePoint& b = sw.points[k];
      const corvane::BubblePoint one = s.bubble_temperature(101325.0, std::vector<double>{x1[k], 1.0 - x1[k]});
      evaluations += b.evaluations;
      pointwise += one.evaluations;
      EXPECT_EQ(b.x[0], x1[k]);
      EXPECT_NEAR(b.T, one.T, 1e-9);
      EXPECT_NEAR(b.y[0], one.y[0], 1e-9);
      ASSERT_EQ(b.split, one.split);
      if (!b.split) continue;
      ++split;
      for (std::size_t l : {0u, 1u}) {
        EXPECT_NEAR(b.liquids[l].x[0], one.liquids[l].x[0], 1e-9);
        EXPECT_NEAR(b.liquids[l].fraction, one.liquids[l].fraction, 1e-8);
      }
    }
    EXPECT_EQ(split, 39);  // x1 = 0.56 ... 0.94
    EXPECT_LE(evaluations, 2500);
    EXPECT_GT(pointwise, 4 * evaluations);
  }
}

// A checked Pxy sweep at one T keeps the near-pure trial starts' ln gamma and takes the
// three-phase point for the liquids between its two liquids: the points of bubble_pressure
// solved one by one, the one-liquid ones to the bit, for fewer evaluations.
TEST(TwoLiquids, CheckedPxySweepMatchesPointwiseBubblePoints) {
  const VleSystem s = water_butanol();
  const std::vector<double> x1 = VleSystem::grid(101);
  const corvane::Sweep sw = s.pxy(360.0, x1);
  int evaluations = 0, pointwise = 0, split = 0;
  for (std::size_t k = 0; k < x1.size(); ++k) {
    SCOPED_TRACE(x1[k]);
    const corvane::BubblePoint& b = sw.points[k];
    const corvane::BubblePoint one = s.bubble_pressure(360.0, std::vector<double>{x1[k], 1.0 - x1[k]});
    evaluations += b.evaluations;
    pointwise += one.evaluations;
    ASSERT_EQ(b.split, one.split);
    if (!b.split) {
      EXPECT_EQ(b.P, one.P);
      EXPECT_EQ(b.y, one.y);
      continue;
    }
    ++split;
    EXPECT_NEAR(b.P / one.P, 1.0, 1e-10);
    for (std::size_t l : {0u, 1u}) {
      EXPECT_NEAR(b.liquids[l].x[0], one.liquids[l].x[0], 1e-9);
      EXPECT_NEAR(b.liquids[l].fraction, one.liquids[l].fraction, 1e-8);
    }
  }
  EXPECT_GT(split, 30);
  EXPECT_LT(evaluations, pointwise / 2);
}

// A ternary built symmetric in a and b (examples/vle_symmetric_ternary_heterogeneous.json:
// NRTL, tau_ab = tau_ba = 3 with alpha 0.2, every pair with c tau = 0.6 with alpha 0.3; one
// vapour-pressure correlation for all three) has
// liquids x' = (p, q, r) and x'' = (q, p, r) over a vapour with y_a = y_b: their tie line
// keeps x_c = r, so the vapour lies on it where y_c = r. Written out here on the model's
// ln gamma: p gamma_a(x') = q gamma_b(x') gives p for each r (a bisection), and y_c = r is
// gamma_c Psat (1 - r) = 2 p gamma_a Psat, a root in r (another bisection), with P =
// gamma_c Psat there. The search finds that ternary heterogeneous azeotrope at fixed T and
// again at its P; the bundled water + 1-butanol + cyclohexane, whose vapour stays on the
// cyclohexane side of the tie lines, has none (only those of two of its binary edges).
TEST(TwoLiquids, TernaryHeterogeneousAzeotrope) {
  const VleSystem s = VleSystem::from_file(kSource + "/examples/vle_symmetric_ternary_heterogeneous.json");
  const Model& m = *s.model();
  const double T = 350.0, psat = s.vapour_pressure(0).pressure(T);
  auto lng = [&](double p, double r) { return m.evaluate(T, std::vector<double>{p, 1.0 - r - p, r}).ln_gamma; };
  // The liquid richer in a at x_c = r: the root of ln(p gamma_a) - ln(q gamma_b) above p = q.
  auto rich = [&](double r) {
    auto g = [&](double p) {
      const auto l = lng(p, r);
      return std::log(p) + l[0] - std::log(1.0 - r - p) - l[1];
    };
    const double mid = 0.5 * (1.0 - r), top = 1.0 - r;
    double lo = mid, hi = top;
    for (int k = 1; k < 400; ++k) {  // the first point past the spinodal where g turns positive
      const double p = mid + (top - mid) * k / 400.0;
      if (g(p) < 0.0) lo = p;
      else if (lo > mid) {
        hi = p;
        break;
      }
    }
    while (hi - lo > 1e-15) ((g(0.5 * (lo + hi)) < 0.0) ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi);
  };
  auto f = [&](double r) {
    const double p = rich(r);
    const auto l = lng(p, r);
    return std::exp(l[2]) * (1.0 - r) - 2.0 * p * std::exp(l[0]);
  };
  double lo = 0.05, hi = 0.3;
  ASSERT_GT(f(lo), 0.0);
  ASSERT_LT(f(hi), 0.0);
  while (hi - lo > 1e-13) ((f(0.5 * (lo + hi)) > 0.0) ? lo : hi) = 0.5 * (lo + hi);
  const double r = 0.5 * (lo + hi), p = rich(r), P = std::exp(lng(p, r)[2]) * psat;

  const corvane::Azeotropes at_t = s.azeotropes_at_temperature(T);
  const corvane::Azeotrope* found = nullptr;
  for (const auto& a : at_t.azeotropes)
    if (a.x[2] > 1e-9 && a.x[0] > 1e-9) found = &a;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->kind, corvane::Azeotrope::Kind::heterogeneous);
  EXPECT_EQ(found->x, found->y);
  EXPECT_NEAR(found->y[2], r, 1e-9);
  EXPECT_NEAR(found->y[0], 0.5 * (1.0 - r), 1e-9);
  EXPECT_NEAR(found->P / P, 1.0, 1e-10);
  ASSERT_EQ(found->liquids.size(), 2u);
  EXPECT_NEAR(found->liquids[0].x[0], p, 1e-8);
  EXPECT_NEAR(found->liquids[1].x[1], p, 1e-8);
  EXPECT_NEAR(found->liquids[0].fraction, 0.5, 1e-8);
  // The liquid of the vapour's composition splits into the same two liquids.
  const auto split = corvane::lle(m, T, found->y);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_NEAR(split[0].x[0], p, 1e-8);
  // At its P the same point, at T.
  const corvane::Azeotropes at_p = s.azeotropes_at_pressure(found->P);
  const corvane::Azeotrope* again = nullptr;
  for (const auto& a : at_p.azeotropes)
    if (a.x[2] > 1e-9 && a.x[0] > 1e-9) again = &a;
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(again->T, T, 1e-8);
  EXPECT_NEAR(again->y[2], r, 1e-9);

  const corvane::Azeotropes none = water_butanol_cyclohexane().azeotropes_at_pressure(101325.0);
  for (const auto& a : none.azeotropes) EXPECT_EQ(std::min({a.x[0], a.x[1], a.x[2]}), 0.0);
}

// A ternary feed at T, P inside its three-phase region: a vapour and two liquids with the
// mass balance and equal fugacities (ln gamma recomputed here from the model); the binary
// edge water + cyclohexane has its own heterogeneous azeotrope among the ternary's.
TEST(TwoLiquids, ThreePhaseFlash) {
  const VleSystem s = water_butanol_cyclohexane();
  const Model& m = *s.model();
  const std::vector<double> z = {0.5, 0.1, 0.4};
  const double T = 330.0;
  const double p_bubble = s.bubble_pressure(T, z).P;
  for (const double P : {0.98 * p_bubble, 0.8 * p_bubble}) {
    SCOPED_TRACE(P);
    const corvane::Flash f = s.flash(T, P, z);
    ASSERT_EQ(f.phase, corvane::Flash::Phase::three_phase);
    EXPECT_STREQ(corvane::phase_name(f.phase), "three-phase");
    ASSERT_EQ(f.liquids.size(), 2u);
    EXPECT_NEAR(f.vapour_fraction + f.liquids[0].fraction + f.liquids[1].fraction, 1.0, 1e-12);
    for (std::size_t i = 0; i < 3; ++i) {
      double balance = f.vapour_fraction * f.y[i];
      for (const auto& l : f.liquids) balance += l.fraction * l.x[i];
      EXPECT_NEAR(balance, z[i], 1e-9);
      for (const auto& l : f.liquids) {
        const corvane::Result r = m.evaluate(T, l.x);
        EXPECT_NEAR(std::log(l.x[i]) + r.ln_gamma[i] + std::log(s.vapour_pressure(i).pressure(T)),
                    std::log(f.y[i] * P), 1e-9);
      }
    }
    EXPECT_GT(f.liquids[0].x[0] - f.liquids[1].x[0], 0.5);
  }
  // Above the feed's bubble pressure (that of its two liquids): two liquids, the split of lle().
  const corvane::Flash ll = s.flash(T, 1.02 * p_bubble, z);
  ASSERT_EQ(ll.phase, corvane::Flash::Phase::liquid_liquid);
  const auto l = corvane::lle(m, T, z);
  ASSERT_EQ(ll.liquids.size(), 2u);
  EXPECT_NEAR(ll.liquids[1].x[2], l[1].x[2], 1e-12);
  EXPECT_NEAR(ll.liquids[0].fraction, l[0].fraction, 1e-12);
  const corvane::Azeotropes a = s.azeotropes_at_pressure(101325.0);
  int heterogeneous = 0;
  for (const auto& az : a.azeotropes)
    if (az.kind == corvane::Azeotrope::Kind::heterogeneous) {
      ++heterogeneous;
      EXPECT_EQ(az.liquids.size(), 2u);
    }
  EXPECT_EQ(heterogeneous, 2);  // water + 1-butanol, water + cyclohexane
}

// A binary has three phases at one P per T: just above it two liquids, just below a vapour
// over one liquid that is stable (not the metastable liquid a one-liquid flash finds).
TEST(TwoLiquids, BinaryFlashAroundTheThreePhasePressure) {
  const VleSystem s = water_butanol();
  const std::vector<double> z = {0.7, 0.3};
  const double T = s.bubble_temperature(101325.0, z).T;
  const corvane::Flash above = s.flash(T, 1.01 * 101325.0, z);
  EXPECT_EQ(above.phase, corvane::Flash::Phase::liquid_liquid);
  EXPECT_NEAR(above.p_bubble / 101325.0, 1.0, 1e-9);
  const corvane::Flash below = s.flash(T, 0.99 * 101325.0, z);
  ASSERT_EQ(below.phase, corvane::Flash::Phase::two_phase);
  EXPECT_TRUE(corvane::stability(*s.model(), T, below.x).stable);
  // The balance and the fugacities of the vapour over that liquid.
  const corvane::Result r = s.model()->evaluate(T, below.x);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(below.vapour_fraction * below.y[i] + (1.0 - below.vapour_fraction) * below.x[i], z[i], 1e-9);
    EXPECT_NEAR(std::log(below.x[i]) + r.ln_gamma[i] + std::log(s.vapour_pressure(i).pressure(T)),
                std::log(below.y[i] * 0.99 * 101325.0), 1e-9);
  }
}

// Two-suffix Margules (A = 3 from the model) with constant vapour pressures, ln(Psat1/Psat2) =
// -0.6 A: the one-liquid root of A (1 - 2 x1) + ln(Psat1/Psat2) at x1 = 0.2 lies between the
// binodal (0.0707) and the spinodal (0.2113): a metastable liquid, no azeotrope. The
// azeotrope is the heterogeneous one over the binodal liquids x and 1 - x (ln((1 - x)/x) =
// A (1 - 2 x), solved here by bisection) at P = x gamma1 Psat1 + (1 - x) gamma2 Psat2.
TEST(TwoLiquids, MetastableRootGivesWayToTheHeterogeneousAzeotrope) {
  corvane::Parameters par;
  par.per_pair("MARGPAR", {{"a", "b", {0.0, 3.0, 0.0}}, {"b", "a", {0.0, 3.0, 0.0}}});
  const Model m("margules", {"a", "b"}, par);
  const double T = 300.0;
  const double A = m.evaluate(T, std::vector<double>{0.0, 1.0}).ln_gamma[0];
  ASSERT_NEAR(A, 3.0, 1e-12);
  const double ln_p2 = 11.0, ln_p1 = ln_p2 - 0.6 * A;
  const VleSystem s(m, {corvane::VapourPressure::antoine(ln_p1, 0.0, 0.0, "Pa", false, false),
                        corvane::VapourPressure::antoine(ln_p2, 0.0, 0.0, "Pa", false, false)});
  double lo = 1e-6, hi = 0.2;  // g = ln((1 - x)/x) - A (1 - 2 x) falls through 0 at the binodal
  for (int k = 0; k < 100; ++k) {
    const double mid = 0.5 * (lo + hi);
    (std::log((1.0 - mid) / mid) - A * (1.0 - 2.0 * mid) > 0.0 ? lo : hi) = mid;
  }
  const double x = 0.5 * (lo + hi);
  const double p1 = x * std::exp(A * (1 - x) * (1 - x) + ln_p1), p2 = (1 - x) * std::exp(A * x * x + ln_p2);
  const corvane::Azeotropes a = s.azeotropes_at_temperature(T);
  ASSERT_EQ(a.azeotropes.size(), 1u);
  const corvane::Azeotrope& z = a.azeotropes[0];
  EXPECT_EQ(z.kind, corvane::Azeotrope::Kind::heterogeneous);
  EXPECT_NEAR(z.P / (p1 + p2), 1.0, 1e-9);
  EXPECT_NEAR(z.y[0], p1 / (p1 + p2), 1e-9);
  EXPECT_NEAR(z.liquids[0].x[0], 1.0 - x, 1e-9);
  EXPECT_NEAR(z.liquids[1].x[0], x, 1e-9);
  // The same liquid with the test switched off is the one-liquid point at the root.
  const corvane::BubblePoint one = s.bubble_pressure(T, std::vector<double>{0.2, 0.8}, {false});
  EXPECT_NEAR(one.ln_gamma[0] + ln_p1, one.ln_gamma[1] + ln_p2, 1e-12);
  EXPECT_TRUE(s.bubble_pressure(T, std::vector<double>{0.2, 0.8}).split);
}

// The C functions give the C++ results: the liquids of a bubble point, of the heterogeneous
// azeotrope and of a three-phase flash, NaN where there are none.
TEST(TwoLiquids, CFunctions) {
  char err[512];
  corvane_vle* v = corvane_vle_from_file((kSource + "/examples/vle_water_butanol_heterogeneous.json").c_str(), err, sizeof err);
  ASSERT_NE(v, nullptr) << err;
  const VleSystem s = water_butanol();
  const double x[2] = {0.7, 0.3};
  double t = 0, p = 0, y[2], lng[2], xa[2], xb[2], fa = 0;
  int split = -1;
  ASSERT_EQ(corvane_vle_bubble_point(v, CORVANE_VLE_TXY, 101325.0, x, 0.0, 1, &t, &p, y, lng, &split, xa, xb, &fa, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  const corvane::BubblePoint b = s.bubble_temperature(101325.0, std::vector<double>{0.7, 0.3});
  EXPECT_EQ(split, 1);
  EXPECT_EQ(t, b.T);
  EXPECT_EQ(y[0], b.y[0]);
  EXPECT_EQ(xa[0], b.liquids[0].x[0]);
  EXPECT_EQ(xb[1], b.liquids[1].x[1]);
  EXPECT_EQ(fa, b.liquids[0].fraction);
  // The old entry gives the same point; without the check, the one-liquid one.
  double t_old = 0;
  ASSERT_EQ(corvane_vle_bubble_temperature(v, 101325.0, x, 0.0, &t_old, nullptr, nullptr, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_EQ(t_old, b.T);
  ASSERT_EQ(corvane_vle_bubble_point(v, CORVANE_VLE_TXY, 101325.0, x, 0.0, 0, &t, nullptr, nullptr, nullptr, &split, xa, nullptr, &fa, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  EXPECT_EQ(split, 0);
  EXPECT_TRUE(std::isnan(xa[0]) && std::isnan(fa));
  EXPECT_EQ(t, s.bubble_temperature(101325.0, std::vector<double>{0.7, 0.3}, {}, {false}).T);
  int64_t count = 0;
  int kind = -1;
  ASSERT_EQ(corvane_vle_azeotropes(v, CORVANE_VLE_TXY, 101325.0, 1, &t, &p, y, &kind, &count, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(kind, CORVANE_VLE_HETEROGENEOUS);
  EXPECT_NEAR(t, b.T, 1e-8);  // solved from another liquid in the gap
  double ya[2];
  ASSERT_EQ(corvane_vle_azeotrope_liquids(v, CORVANE_VLE_TXY, 101325.0, 1, ya, xa, xb, &fa, &count, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_NEAR(ya[0], b.y[0], 1e-9);
  EXPECT_NEAR(xa[0], b.liquids[0].x[0], 1e-9);
  EXPECT_NEAR(fa * xa[0] + (1 - fa) * xb[0], ya[0], 1e-12);
  // Two liquids above the three-phase pressure.
  int phase = -1;
  double lga[2], lgb[2], fb = 0;
  ASSERT_EQ(corvane_vle_flash_liquids(v, b.T, 1.01 * 101325.0, x, &phase, xa, xb, lga, lgb, &fa, &fb, err, sizeof err), CORVANE_MODEL_OK) << err;
  EXPECT_EQ(phase, CORVANE_VLE_LIQUID_LIQUID);
  EXPECT_EQ(xa[0], b.liquids[0].x[0]);
  EXPECT_EQ(lgb[1], b.liquids[1].ln_gamma[1]);
  EXPECT_NEAR(fa + fb, 1.0, 1e-15);
  corvane_vle_free(v);
}

// The first liquid a vapour condenses into minimises sum_i w_i (ln w_i + ln gamma_i(w) +
// ln Psat_i - ln y_i) over liquids w: that minimum is ln P_dew (at fixed T), so its liquid is
// stable. Some ternary vapours of water + 1-butanol + cyclohexane have a one-liquid root that
// would split (a higher dew pressure); with the check the dew point is that of a stable
// liquid, at a lower P (fixed T) or a higher T (fixed P), and the equations hold with the
// model's own gamma.
TEST(TwoLiquids, DewPointOfAStableLiquid) {
  const VleSystem s = water_butanol_cyclohexane();
  const Model& m = *s.model();
  const corvane::BubbleOptions off{false};
  auto equations = [&](const corvane::DewPoint& d, const std::vector<double>& x) {
    const corvane::Result r = m.evaluate(d.T, x);
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(std::log(x[i]) + r.ln_gamma[i] + std::log(s.vapour_pressure(i).pressure(d.T)), std::log(d.y[i] * d.P), 1e-9);
      sum += x[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  };
  for (const std::vector<double>& y : {std::vector<double>{0.25, 0.05, 0.70}, std::vector<double>{0.45, 0.05, 0.50},
                                       std::vector<double>{0.75, 0.15, 0.10}}) {
    SCOPED_TRACE(y[0]);
    const double T = 330.0;
    const corvane::DewPoint one = s.dew_pressure(T, y, off);
    ASSERT_FALSE(corvane::stability(m, T, one.x).stable);  // the fault: a liquid that splits
    const corvane::DewPoint d = s.dew_pressure(T, y);
    EXPECT_FALSE(d.split);
    EXPECT_TRUE(corvane::stability(m, T, d.x).stable);
    EXPECT_LT(d.P, one.P * 0.99);
    EXPECT_GT(d.evaluations, one.evaluations);
    equations(d, d.x);
    // At that P the dew temperature is the same point; without the check a lower T.
    const corvane::DewPoint t = s.dew_temperature(d.P, y);
    EXPECT_NEAR(t.T, T, 1e-7);
    EXPECT_NEAR(t.x[0], d.x[0], 1e-7);
    EXPECT_LT(s.dew_temperature(d.P, y, {}, off).T, T - 0.1);
    // The flash of y as a feed knows that dew pressure: just above it, not a vapour.
    const corvane::Flash f = s.flash(T, 1.01 * d.P, y);
    EXPECT_EQ(f.p_dew, d.P);
    EXPECT_NE(f.phase, corvane::Flash::Phase::vapour);
    EXPECT_GT(f.vapour_fraction, 0.9);
  }
}

// A vapour on the three-phase line condenses into two liquids at once: the vapour of a
// three-phase flash of the ternary, and a binary's heterogeneous azeotrope. Its dew point is
// the flash's T and P with the flash's two liquids (fractions NaN: the incipient amounts are
// zero), each satisfying the equations with the model's gamma.
TEST(TwoLiquids, DewPointOverTwoLiquids) {
  const VleSystem s = water_butanol_cyclohexane();
  const Model& m = *s.model();
  const double T = 330.0;
  const std::vector<double> z = {0.5, 0.1, 0.4};
  const double P = 0.8 * s.bubble_pressure(T, z).P;
  const corvane::Flash f = s.flash(T, P, z);
  ASSERT_EQ(f.phase, corvane::Flash::Phase::three_phase);
  for (const corvane::DewPoint& d : {s.dew_pressure(T, f.y), s.dew_temperature(P, f.y)}) {
    ASSERT_TRUE(d.split);
    ASSERT_EQ(d.liquids.size(), 2u);
    EXPECT_NEAR(d.P / P, 1.0, 1e-9);
    EXPECT_NEAR(d.T, T, 1e-7);
    EXPECT_EQ(d.x, d.liquids[0].x);
    EXPECT_EQ(d.ln_gamma, d.liquids[0].ln_gamma);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::vector<double>& x = d.liquids[k].x;
      EXPECT_TRUE(std::isnan(d.liquids[k].fraction));
      EXPECT_NEAR(x[0] + x[1] + x[2], 1.0, 1e-12);
      const corvane::Result r = m.evaluate(d.T, x);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(x[i], f.liquids[k].x[i], 1e-7);
        EXPECT_NEAR(std::log(x[i]) + r.ln_gamma[i] + std::log(s.vapour_pressure(i).pressure(d.T)), std::log(f.y[i] * d.P), 1e-9);
      }
    }
  }
  const VleSystem w = water_butanol();
  const corvane::Azeotropes a = w.azeotropes_at_temperature(360.0);
  ASSERT_EQ(a.azeotropes.size(), 1u);
  const corvane::Azeotrope& az = a.azeotropes[0];
  ASSERT_EQ(az.kind, corvane::Azeotrope::Kind::heterogeneous);
  const corvane::DewPoint d = w.dew_pressure(360.0, az.y);
  ASSERT_TRUE(d.split);
  EXPECT_NEAR(d.P / az.P, 1.0, 1e-9);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(d.liquids[k].x[0], az.liquids[k].x[0], 1e-7);
  // Through C: the same point; without the check one liquid, the liquids NaN.
  char err[512];
  corvane_vle* v = corvane_vle_from_file((kSource + "/examples/vle_water_butanol_heterogeneous.json").c_str(), err, sizeof err);
  ASSERT_NE(v, nullptr) << err;
  double t = 0, p = 0, x[2], lng[2], xa[2], xb[2];
  int split = -1;
  int64_t evaluations = 0;
  ASSERT_EQ(corvane_vle_dew_point(v, CORVANE_VLE_PXY, 360.0, az.y.data(), 0.0, 1, &t, &p, x, lng, &split, xa, xb, &evaluations, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  EXPECT_EQ(split, 1);
  EXPECT_EQ(p, d.P);
  EXPECT_EQ(x[0], d.x[0]);
  EXPECT_EQ(xa[1], d.liquids[0].x[1]);
  EXPECT_EQ(xb[0], d.liquids[1].x[0]);
  EXPECT_EQ(evaluations, d.evaluations);
  ASSERT_EQ(corvane_vle_dew_point(v, CORVANE_VLE_TXY, d.P, az.y.data(), 0.0, 0, &t, nullptr, nullptr, nullptr, &split, xa, nullptr, nullptr, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  EXPECT_EQ(split, 0);
  EXPECT_TRUE(std::isnan(xa[0]));
  EXPECT_EQ(t, w.dew_temperature(d.P, az.y, {}, {false}).T);
  corvane_vle_free(v);
}

// A binary's vapour off its heterogeneous azeotrope condenses into one stable liquid, on
// either side of the gap: the check passes and leaves the point bit for bit as it was.
TEST(TwoLiquids, StableDewPointsUnchanged) {
  const VleSystem w = water_butanol();
  const corvane::BubbleOptions off{false};
  for (const double y1 : {0.1, 0.5, 0.75, 0.8, 0.95}) {
    SCOPED_TRACE(y1);
    const std::vector<double> y = {y1, 1.0 - y1};
    const corvane::DewPoint p = w.dew_pressure(360.0, y), p0 = w.dew_pressure(360.0, y, off);
    const corvane::DewPoint t = w.dew_temperature(101325.0, y), t0 = w.dew_temperature(101325.0, y, {}, off);
    for (const auto& [a, b] : {std::pair{&p, &p0}, std::pair{&t, &t0}}) {
      EXPECT_TRUE(corvane::stability(*w.model(), a->T, a->x).stable);
      EXPECT_FALSE(a->split);
      EXPECT_TRUE(a->liquids.empty());
      EXPECT_EQ(a->T, b->T);
      EXPECT_EQ(a->P, b->P);
      EXPECT_EQ(a->x, b->x);
      EXPECT_EQ(a->ln_gamma, b->ln_gamma);
      EXPECT_GT(a->evaluations, b->evaluations);
    }
  }
}

}  // namespace
