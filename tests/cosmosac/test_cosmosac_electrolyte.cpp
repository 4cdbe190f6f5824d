// Electrolyte COSMO-SAC: CRVN_CHKIONS, the doubled-grid solver CRVN_SGAMM1, CRVN_ECOSMO,
// CRVN_ECOSM2 (with its message), CRVN_CGMPDH and the reference host's long-range term
// HOST_ELEC_RN with its storage handles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"
#include "support/cosmosac_electrolyte_fixture.hpp"
#include "support/host_records.hpp"
#include "support/threads.hpp"

namespace {

using corvane::test::electrolyte_host;
using corvane::test::ElectrolyteLiquid;
namespace ct = corvane::test;

constexpr double kR = 0.001987094;

// Water 1, ethanol 2, Na+ 3, Cl- 4 (illustrative profiles).
ElectrolyteLiquid water_ethanol_salt() {
  ElectrolyteLiquid l(5);
  l.neutral(1, ct::water_a(), ct::water_b(), 25.7);
  l.neutral(2, ct::ethanol_a(), ct::ethanol_b(), 70.2);
  l.ion(3, 1.0, 10.0);
  l.ion(4, -1.0, 40.0);
  l.pair(3, 4, ct::salt_a(), ct::salt_b());
  return l;
}

class Electrolyte : public ::testing::Test {
 protected:
  void SetUp() override { electrolyte_host(5); }
};

TEST(ElectrolyteHelpers, ChkionsLooksAtChargedComponentsWithNonZeroX) {
  const double charge[4] = {0.0, 1.0, -2.0, 0.0};
  struct Case {
    std::vector<int64_t> idx;
    std::vector<double> x;
    int64_t lion;
  };
  const Case cases[] = {{{1, 4}, {0.5, 0.5}, 0},
                        {{1, 2, 3}, {1.0, 0.0, 0.0}, 0},  // ions listed with X = 0
                        {{1, 3}, {0.9, 0.1}, 1},
                        {{2, 1}, {-1e-30, 1.0}, 1}};
  for (const Case& c : cases) {
    corvane_test::Chkions call;
    call.n = static_cast<int64_t>(c.idx.size());
    call.idx = c.idx, call.x = c.x, call.charge.assign(std::begin(charge), std::end(charge));
    call.lion = -5;
    call.call();
    EXPECT_EQ(call.lion, c.lion);
  }
}

// ---- Doubled-grid segment solver ----------------------------------------------------------

struct Grid102 {
  std::vector<double> sigma = std::vector<double>(102);
  Grid102() {
    for (int k = 1; k <= 102; ++k) {
      const int j = k <= 51 ? k : k - 51;
      sigma[static_cast<std::size_t>(k - 1)] = (j - 26) / 1000.0;
    }
  }
};

// A profile over both halves: a water-like first kind and a salt-like second kind.
std::vector<double> doubled_profile() {
  std::vector<double> p(102, 0.0);
  const std::vector<double> a = ct::water_a(), b = ct::salt_a();
  double sum = 0;
  for (std::size_t k = 0; k < 51; ++k) {
    p[k] = a[k];
    p[51 + k] = 0.3 * b[k];
    sum += p[k] + p[51 + k];
  }
  for (double& v : p) v /= sum;
  return p;
}

TEST_F(Electrolyte, Sgamm1SolvesTheBlockEquationsWithAnExactDerivative) {
  const Grid102 g;
  const std::vector<double> p = doubled_profile();
  int64_t a = 0, b = 0;
  for (int64_t k = 1; k <= 102; ++k)
    if (p[static_cast<std::size_t>(k - 1)] > 0) {
      if (a == 0) a = k;
      b = k;
    }
  ASSERT_LE(a, 51);
  ASSERT_GT(b, 51);
  auto solve = [&](double t, std::vector<double>& ln, std::vector<double>& dln, int64_t maxit) {
    corvane_test::Sgamm1 s;
    s.sigma = g.sigma, s.psig = p;
    s.ln.assign(102, -777.0);
    s.dln.assign(102, -777.0);
    s.istart = a, s.iend = b, s.t = t, s.maxit = maxit, s.icsac = 0, s.ierr = -7;
    s.call();
    ln = std::move(s.ln), dln = std::move(s.dln);
    return s.ierr;
  };
  std::vector<double> ln, dln, up, dup, dn, ddn;
  const double t = 310.0, h = 1e-4 * t;
  ASSERT_EQ(solve(t, ln, dln, 500), 0);
  // Residual of ln Gamma(m) = -ln sum_n p(n) Gamma(n) psi(m,n) with the block rule,
  // evaluated independently in long double.
  long double worst = 0;
  for (int64_t m = a; m <= b; ++m) {
    long double s = 0;
    for (int64_t n = a; n <= b; ++n) {
      const auto un = static_cast<std::size_t>(n - 1);
      if (p[un] <= 0) continue;
      corvane_test::Csacex e;
      e.fn = (m <= 51 && n <= 51) ? &CRVN_CSACEX
             : (m > 51 && n > 51) ? &CRVN_CSACEX2
                                  : &CRVN_CSACEX1;
      e.t = t, e.icsac = 0;
      const double w = e.energy(g.sigma[static_cast<std::size_t>(m - 1)], g.sigma[un]);
      s += p[un] * std::exp(static_cast<long double>(ln[un])) *
           std::exp(-static_cast<long double>(w) / (static_cast<long double>(kR) * t));
    }
    worst = std::max(worst, std::abs(ln[static_cast<std::size_t>(m - 1)] + std::log(s)));
  }
  EXPECT_LT(worst, 1e-10L);
  ASSERT_EQ(solve(t + h, up, dup, 500), 0);
  ASSERT_EQ(solve(t - h, dn, ddn, 500), 0);
  for (int64_t m = a; m <= b; ++m) {
    const auto k = static_cast<std::size_t>(m - 1);
    const double fd = (up[k] - dn[k]) / (2 * h);
    EXPECT_NEAR(dln[k], fd, 1e-7 * std::max(1e-2, std::abs(fd))) << "m " << m;
  }
  if (b < 102) {
    EXPECT_EQ(ln[static_cast<std::size_t>(b)], -777.0);
  }
  // Failure: the record of the 51-point solver, last iterate kept, derivative untouched.
  const int64_t unit = corvane_host_word('I', 5);
  EXPECT_EQ(solve(t, ln, dln, 2), 1);
  ASSERT_EQ(corvane_host_unit_count(unit), 1);
  EXPECT_EQ(std::string(corvane_host_unit_record(unit, 0)),
            " csac-sgamma: Error - max iterations exceeded. Max iterations =" +
                std::string(20, ' ') + "2");
  EXPECT_EQ(dln[static_cast<std::size_t>(a - 1)], -777.0);
  // Beyond the 102-point storage: refused, nothing written.
  corvane_test::Sgamm1 wide;
  wide.sigma.assign(110, 0.0), wide.psig.assign(110, 0.01);
  wide.ln.assign(110, -777.0), wide.dln.assign(110, -777.0);
  wide.istart = 50, wide.iend = 103, wide.t = t, wide.icsac = 0, wide.ierr = -7;
  wide.call();
  EXPECT_EQ(wide.ierr, 1);
  EXPECT_EQ(wide.ln[60], -777.0);
}

TEST_F(Electrolyte, Sgamm1GuardsTheLogarithmWhereTheSumVanishes) {
  // Two points at 1 K: sigma = -0.025 without probability of its own, sigma = 0 holding the
  // whole profile. psi between them underflows to 0, so S = 0 at the first point: the
  // molecular solver's -ln S is infinite there, the doubled-grid one takes 0 (derivative 0)
  // and solves the occupied point as usual (ln Gamma = 0 for a lone point at sigma = 0).
  // Arrays of the two points only (`points` 2): the solvers read nothing beyond them.
  corvane_test::Sgamm1 doubled;
  corvane_test::Sgamma single;
  for (corvane_test::Sgamma* s : {static_cast<corvane_test::Sgamma*>(&doubled), &single}) {
    s->points = 2;
    s->sigma = {-0.025, 0.0}, s->psig = {0.0, 1.0};
    s->ln.assign(2, -777.0), s->dln.assign(2, -777.0);
    s->istart = 1, s->iend = 2, s->t = 1.0, s->icsac = 0, s->ierr = -7;
    s->call();
  }
  EXPECT_EQ(doubled.ierr, 0);
  EXPECT_EQ(doubled.ln, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(doubled.dln, (std::vector<double>{0.0, 0.0}));
  EXPECT_TRUE(single.ierr == 1 || !std::isfinite(single.ln[0]))
      << "no finite value without the guard";
}

// ---- CRVN_ECOSMO ----------------------------------------------------------------------------

TEST_F(Electrolyte, NeutralMixtureWithEmptySecondSetsIsTheMolecularModel) {
  // Water and ethanol with only their first sets: CRVN_GMCSAC on the same profiles, for
  // every variant, to the segment solver's tolerance; no long-range service is asked.
  ElectrolyteLiquid l(5);
  l.neutral(1, ct::water_a(), std::vector<double>(51, 0.0), 25.7);
  l.neutral(2, ct::ethanol_a(), std::vector<double>(51, 0.0), 70.2);
  std::vector<double> sgprf(120, 0.0);
  for (std::size_t k = 0; k < 51; ++k) {
    sgprf[k] = l.sga[k];
    sgprf[60 + k] = l.sga[51 + k];  // columns of 51 rows
  }
  const std::vector<int64_t> idx{1, 2};
  for (int64_t icsac : {0, 2, 3}) {
    for (double t : {298.15, 350.0}) {
      const std::vector<double> x{0.35, 0.65};
      corvane_test::Gmcsac m;
      m.set(t, x, idx, 3);
      m.icsac = icsac, m.csacvl = l.csacvl, m.sgprf = sgprf, m.ierr = -1;
      m.call();
      l.ecosmo(t, x, idx, 3, icsac);
      EXPECT_EQ(l.ierr, 0);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(l.gama[i], m.gama[i], 1e-8) << "ICSAC " << icsac << " T " << t;
        EXPECT_NEAR(l.dgama[i], m.dgama[i], 1e-9) << "ICSAC " << icsac << " T " << t;
        EXPECT_NEAR(l.work[16 + i], m.area[i], 1e-12);  // areas: block 9 of the work array
      }
    }
  }
  EXPECT_EQ(corvane_host_elec_rn_calls(), 0);
  EXPECT_EQ(corvane_host_release_count(), 0);
  EXPECT_EQ(corvane_host_check_fp_count(), 3 * 6);
}

TEST_F(Electrolyte, SaltSolutionDerivativeHandlesAndHostCalls) {
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  for (int64_t icsac : {0, 2}) {
    const double t = 318.0, h = 1e-4 * t;
    l.ecosmo(t + h, x, idx, 1, icsac);
    const std::vector<double> up = l.gama;
    l.ecosmo(t - h, x, idx, 1, icsac);
    const std::vector<double> dn = l.gama;
    corvane_host_clear_records();
    const int64_t released = corvane_host_release_count(), fp = corvane_host_check_fp_count();
    const int64_t calls = corvane_host_elec_rn_calls();
    l.ecosmo(t, x, idx, 3, icsac);
    EXPECT_EQ(l.ierr, 0);
    for (std::size_t i = 0; i < 4; ++i) {
      const double fd = (up[i] - dn[i]) / (2 * h);
      EXPECT_NEAR(l.dgama[i], fd, 1e-6 * std::max(1e-2, std::abs(fd))) << "component " << i + 1;
      EXPECT_TRUE(std::isfinite(l.gama[i]));
    }
    // Long-range service at T, T + h, T - h on one storage handle, released once.
    EXPECT_EQ(corvane_host_elec_rn_calls() - calls, 3);
    EXPECT_EQ(corvane_host_molar_volume_calls(), 3);
    EXPECT_EQ(corvane_host_water_index_calls(), 1);
    EXPECT_EQ(corvane_host_release_count() - released, 1);
    EXPECT_EQ(corvane_host_check_fp_count() - fp, 3);
    EXPECT_EQ(corvane_host_open_handles(), 0);
  }
  EXPECT_EQ(corvane_host_opened_handles(), 6);  // one per call with the long-range term
  // The fraction vectors: ions, molecules, all (work blocks 1 to 3).
  const double ion[4] = {0, 0, 0.5, 0.5}, mol[4] = {0.8 / 0.94, 0.14 / 0.94, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(l.work[i], ion[i], 1e-15);
    EXPECT_NEAR(l.work[4 + i], mol[i], 1e-15);
    EXPECT_NEAR(l.work[8 + i], x[i], 1e-15);
  }
}

// The pure components' segment solutions are kept per thread at an unchanged T: every call
// gives the bits of the same call on a new thread (nothing kept there), with fewer
// factorisations where its pure solutions were kept (a temperature no other test uses
// makes the first call solve them all).
TEST_F(Electrolyte, KeptPureSolutionsGiveTheBitsOfNewSolves) {
  struct Call {
    const char* what;
    double t;
    std::vector<double> x;
    int64_t kcal, icsac;
    bool dn, fewer;
  };
  const double t = 301.7, t_next = std::nextafter(301.7, 1000.0);
  const std::vector<double> x1{0.80, 0.14, 0.03, 0.03}, x2{0.60, 0.30, 0.05, 0.05};
  const Call calls[] = {
      {"first", t, x1, 3, 0, false, false},
      {"composition", t, x2, 3, 0, false, true},
      {"ln gamma alone", t, x1, 1, 0, false, true},
      {"composition derivatives", t, x2, 1, 0, true, true},
      {"variant", t, x2, 3, 2, false, false},
      {"temperature one ulp up", t_next, x2, 3, 0, false, false},
  };
  const std::vector<int64_t> idx{1, 2, 3, 4};
  struct Result {
    std::vector<double> gama, dgama, dgdn;
    int64_t factorisations;
  };
  auto run = [&](const Call& c) {
    ElectrolyteLiquid l = water_ethanol_salt();
    l.ask_dn = c.dn;
    const int64_t before = corvane_host_nls_factorisations();
    l.ecosmo(c.t, c.x, idx, c.kcal, c.icsac);
    return Result{l.gama, l.dgama, l.dgdn, corvane_host_nls_factorisations() - before};
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    const Result here = run(c);
    Result fresh;
    std::thread([&] { fresh = run(c); }).join();
    EXPECT_TRUE(ct::same_bits(here.gama, fresh.gama));
    EXPECT_TRUE(ct::same_bits(here.dgama, fresh.dgama));
    EXPECT_TRUE(ct::same_bits(here.dgdn, fresh.dgdn));
    if (c.fewer) {
      EXPECT_LT(here.factorisations, fresh.factorisations);
    } else {
      EXPECT_EQ(here.factorisations, fresh.factorisations);
    }
  }
}

// The mixture's solve on the doubled grid (87 unknowns) takes two factorisations of the
// host's nonlinear solver: the first Newton step's and the finishing one's. (Where a
// Broyden trial that came with its Jacobian lowers the residual without contracting on the
// kept factors, the Newton step is made from the trial, not from the point before it; and
// where the contraction already reaches the tolerance no finishing step is asked for.)
TEST_F(Electrolyte, MixtureSolvesOnTwoFactorisations) {
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  l.ecosmo(298.15, {0.60, 0.34, 0.03, 0.03}, idx, 3);  // the pure liquids' solutions kept
  for (int64_t kcal : {1, 3})
    for (double water : {0.90, 0.80, 0.40}) {
      const int64_t before = corvane_host_nls_factorisations();
      l.ecosmo(298.15, {water, 0.94 - water, 0.03, 0.03}, idx, kcal);
      EXPECT_EQ(corvane_host_nls_factorisations() - before, 2) << kcal << " " << water;
    }
}

TEST_F(Electrolyte, LongRangeTermIsTheHostsAndItsOptionSwitchesItOff) {
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  l.ecosmo(300.0, x, idx, 3, 0, 0);
  const std::vector<double> full = l.gama, dfull = l.dgama;
  l.ecosmo(300.0, x, idx, 3, 0, 1);  // IOPT = 1: short range only
  const std::vector<double> sr = l.gama;
  EXPECT_EQ(corvane_host_open_handles(), 0);
  // The difference is the long-range term: CRVN_ECOSM2 gives it alone (water present).
  l.ecosm2(300.0, x, idx, 3, 0, 1);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(full[i] - sr[i], l.gama[i], 1e-12);
  // Water (solvent) gets the small positive term, the ions a negative one.
  EXPECT_GT(l.gama[0], 0.0);
  EXPECT_LT(l.gama[2], 0.0);
  EXPECT_NEAR(l.gama[2], l.gama[3], 1e-15);  // equal charge magnitudes
  EXPECT_EQ(corvane_host_open_handles(), 0);
}

TEST_F(Electrolyte, IonsShareTheirPairProfilesByCharge) {
  // A 2:1 salt: Ca2+ (3) with Cl- (4); a pair profile is one charge equivalent, so Ca
  // carries the whole pair profile and Cl half of it. With a second anion (5) the cation
  // averages its two pair profiles by |z| X of the anions.
  ElectrolyteLiquid l(5);
  l.neutral(1, ct::water_a(), ct::water_b(), 25.7);
  l.ion(3, 2.0, 12.0);
  l.ion(4, -1.0, 40.0);
  l.ion(5, -1.0, 45.0);
  const std::vector<double> p1 = ct::salt_a(), q1 = ct::salt_b();
  std::vector<double> p2(51, 0.0);
  p2[20] = 50.0;
  l.pair(3, 4, p1, q1);
  l.pair(3, 5, p2, std::vector<double>(51, 0.0));
  double a1 = 0, a2 = 50.0;
  for (std::size_t k = 0; k < 51; ++k) a1 += p1[k] + q1[k];
  l.ecosmo(300.0, {0.9, 0.05, 0.05, 0.0}, {1, 3, 4, 5}, 1);
  EXPECT_NEAR(l.work[32 + 1], a1, 1e-12);  // area block: Ca
  EXPECT_NEAR(l.work[32 + 2], a1 / 2, 1e-12);
  EXPECT_NEAR(l.work[32 + 3], 0.0 + a2 / 2, 1e-12) << "Cl2 takes its own pair's half";
  EXPECT_EQ(l.work[36 + 3], 45.0);  // cavity volumes block
  l.ecosmo(300.0, {0.85, 0.05, 0.04, 0.06}, {1, 3, 4, 5}, 1);
  const double w4 = 0.04, w5 = 0.06;
  EXPECT_NEAR(l.work[32 + 1], 2.0 / 2 * (w4 * a1 + w5 * a2) / (w4 + w5), 1e-12);
  // Both counter-ions at X = 0: averaged by charge alone; no counter-ion: no surface.
  l.ecosmo(300.0, {1.0, 0.0, 0.0, 0.0}, {1, 3, 4, 5}, 1);
  EXPECT_NEAR(l.work[32 + 1], (a1 + a2) / 2, 1e-12);
  l.ecosmo(300.0, {0.9, 0.1}, {1, 3}, 1);
  EXPECT_EQ(l.work[16 + 1], 0.0);
  EXPECT_TRUE(std::isfinite(l.gama[1]));
}

TEST_F(Electrolyte, TinyIonFractionsGiveTheDiluteLimit) {
  // Ions at 1e-300 are at their infinite-dilution limit already; subnormal fractions (down to
  // the smallest, 5e-324) give the same values: the share of a pair profile is formed from
  // the counter-ions' relative weights, never from the reciprocal of their tiny sum. Also
  // with two counter-ions (a second anion, 5) at the same tiny fraction.
  ElectrolyteLiquid l = water_ethanol_salt();
  l.ion(5, -1.0, 45.0);
  l.pair(3, 5, ct::salt_b(), ct::salt_a());
  for (const std::vector<int64_t>& idx : {std::vector<int64_t>{1, 3, 4}, {1, 3, 4, 5}}) {
    const auto x_of = [&](double xs) {
      std::vector<double> x(idx.size(), xs);
      x[0] = 1.0;
      return x;
    };
    l.ecosmo(300.0, x_of(1e-300), idx);
    const std::vector<double> limit = l.gama, dlimit = l.dgama;
    for (std::size_t i = 0; i < idx.size(); ++i) ASSERT_TRUE(std::isfinite(limit[i]));
    for (const double xs : {1e-310, 5e-324}) {
      l.ecosmo(300.0, x_of(xs), idx);
      EXPECT_EQ(l.ierr, 0);
      for (std::size_t i = 0; i < idx.size(); ++i) {
        EXPECT_NEAR(l.gama[i], limit[i], 1e-12) << "x " << xs << " component " << idx[i];
        EXPECT_NEAR(l.dgama[i], dlimit[i], 1e-12) << "x " << xs << " component " << idx[i];
      }
    }
  }
}

TEST_F(Electrolyte, WideProfilesUseTheWiderGridWithoutLosingArea) {
  // The same liquid on an 81-point layout (profiles centred) gives the 51-point results;
  // a salt profile reaching beyond -0.030 and +0.030 e/Å² (wider than 51 points together
  // with the others) is solved on the 2 x 81 grid, with its whole area and an exact
  // derivative.
  ElectrolyteLiquid narrow = water_ethanol_salt();
  ElectrolyteLiquid wide(5, 81, 81);
  wide.neutral(1, ct::water_a(), ct::water_b(), 25.7);
  wide.neutral(2, ct::ethanol_a(), ct::ethanol_b(), 70.2);
  wide.ion(3, 1.0, 10.0);
  wide.ion(4, -1.0, 40.0);
  wide.pair(3, 4, ct::salt_a(), ct::salt_b());
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  narrow.ecosmo(300.0, x, idx, 3, 0, 1);
  wide.ecosmo(300.0, x, idx, 3, 0, 1);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(wide.gama[i], narrow.gama[i], 1e-13);
    EXPECT_NEAR(wide.dgama[i], narrow.dgama[i], 1e-13);
  }
  const std::vector<double> far = ct::bumps({{-0.020, 0.0025, 20.0}, {0.020, 0.0025, 30.0}}, 81);
  ASSERT_GT(far[40 - 30], 0.0);  // sigma = -0.030 and +0.030: 61 points in half 1
  ASSERT_GT(far[40 + 30], 0.0);
  wide.pair(3, 4, far, ct::salt_b());
  double area = 0;
  for (std::size_t k = 0; k < 81; ++k) area += far[k];
  for (double v : ct::salt_b()) area += v;
  const double t = 300.0, h = 1e-4 * t;
  wide.ecosmo(t + h, x, idx, 1, 0, 1);
  const std::vector<double> up = wide.gama;
  wide.ecosmo(t - h, x, idx, 1, 0, 1);
  const std::vector<double> dn = wide.gama;
  wide.ecosmo(t, x, idx, 3, 0, 1);
  EXPECT_EQ(wide.ierr, 0);
  EXPECT_NEAR(wide.work[32 + 2] + wide.work[32 + 3], area, 1e-10);
  for (std::size_t i = 0; i < 4; ++i) {
    const double fd = (up[i] - dn[i]) / (2 * h);
    EXPECT_NEAR(wide.dgama[i], fd, 1e-6 * std::max(1e-2, std::abs(fd))) << i;
    EXPECT_NE(wide.gama[i], narrow.gama[i]);
  }
  EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 0);  // no solver failure
}

TEST_F(Electrolyte, SingleComponentBoundsAndRefusedLayouts) {
  ElectrolyteLiquid l = water_ethanol_salt();
  // N = 1: zeros as asked, before any host service.
  for (int64_t kcal : {1, 2, 3}) {
    l.ecosmo(300.0, {1.0}, {1}, kcal);
    EXPECT_EQ(l.gama[0], kcal != 2 ? 0.0 : -777.0);
    EXPECT_EQ(l.dgama[0], kcal >= 2 ? 0.0 : -777.0);
    EXPECT_EQ(l.ierr, 0);
  }
  EXPECT_EQ(corvane_host_water_index_calls(), 0);
  EXPECT_EQ(corvane_host_check_fp_count(), 0);
  // A dielectric constant of 0.5 makes A_x enormous: the ions fall below -170 and are held
  // there with derivative 0; the others keep their values and derivatives.
  corvane_host_set_dielectric(1, 0.5, 0.0, 298.15);
  corvane_host_set_dielectric(2, 0.5, 0.0, 298.15);
  l.ecosmo(300.0, {0.80, 0.14, 0.03, 0.03}, {1, 2, 3, 4});
  EXPECT_EQ(l.gama[2], -170.0);
  EXPECT_EQ(l.gama[3], -170.0);
  EXPECT_EQ(l.dgama[2], 0.0);
  EXPECT_GT(l.gama[0], -170.0);
  EXPECT_LT(l.gama[0], 80.5905);
  EXPECT_NE(l.dgama[0], 0.0);
  // The water's long-range term is large and positive: held at 80.5905.
  l.ecosmo(300.0, {0.40, 0.0, 0.30, 0.30}, {1, 2, 3, 4}, 1);
  EXPECT_EQ(l.gama[0], 80.5905);
  // Unusable layouts: IERR = 1, nothing written.
  for (auto [ngrid, npair] : {std::pair<int64_t, int64_t>{52, 51}, {49, 51}, {51, 83}, {91, 51}}) {
    ElectrolyteLiquid bad(4, ngrid, npair);
    bad.ecosmo(300.0, {0.5, 0.5}, {1, 2});
    EXPECT_EQ(bad.ierr, 1) << ngrid << " " << npair;
    EXPECT_EQ(bad.gama[0], -777.0);
  }
}

TEST_F(Electrolyte, WithoutASolventTheLongRangeTermIsReported) {
  // Ions without a solvent for the host's long-range term: a molten salt, the only solvent
  // at X = 0, the only solvent switched out. CRVN_ECOSMO: IERR = 2, ln gamma and its
  // derivative are the short-range term alone (as with IOPT = 1), the LR and DLR blocks 0,
  // and the host's note for each of its three calls. CRVN_ECOSM2: its message, outputs
  // untouched. Every storage handle is released.
  struct Case {
    const char* what;
    std::vector<int64_t> idx;
    std::vector<double> x;
    bool switched;
  };
  const Case cases[] = {{"molten salt", {3, 4}, {0.5, 0.5}, false},
                        {"water at X = 0", {1, 3, 4}, {0.0, 0.5, 0.5}, false},
                        {"water switched out", {1, 3, 4}, {0.8, 0.1, 0.1}, true}};
  const int64_t unit = corvane_host_word('I', 5);
  for (const Case& c : cases) {
    ElectrolyteLiquid l = water_ethanol_salt();
    l.sw[0] = c.switched ? 1.0 : 0.0;
    const std::size_t n = c.idx.size();
    l.ecosmo(300.0, c.x, c.idx, 3, 0, 1);
    ASSERT_EQ(l.ierr, 0) << c.what;
    const std::vector<double> sr = l.gama, dsr = l.dgama;
    corvane_host_clear_records();
    l.ecosmo(300.0, c.x, c.idx, 3);
    EXPECT_EQ(l.ierr, 2) << c.what;
    EXPECT_EQ(l.gama, sr) << c.what;
    EXPECT_EQ(l.dgama, dsr) << c.what;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(l.work[3 * n + i], 0.0) << c.what;  // LR
      EXPECT_EQ(l.work[4 * n + i], 0.0) << c.what;  // DLR
    }
    ASSERT_EQ(corvane_host_unit_count(unit), 3) << c.what;
    for (int64_t k = 0; k < 3; ++k)
      EXPECT_EQ(std::string(corvane_host_unit_record(unit, k)),
                " HOST_ELEC_RN: no solvent with a molar volume and a dielectric constant");
    EXPECT_EQ(corvane_host_open_handles(), 0);

    corvane_host_clear_records();
    l.ecosm2(300.0, c.x, c.idx, 3, 0, 0, 2);
    EXPECT_EQ(ct::printed_lines(),
              (std::vector<std::string>{"      LONG-RANGE ION TERM NOT AVAILABLE: THE HOST GAVE NO",
                                        "      SOLVENT PROPERTIES FOR IT IN COSMOSAC"}))
        << c.what;
    ASSERT_EQ(corvane_host_gate_count(), 1);
    corvane_gate_record g;
    corvane_host_gate_record(0, &g);
    EXPECT_STREQ(g.tag, "ESOS    M2      ");
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.number, 2);
    EXPECT_EQ(g.print_level, 2);
    EXPECT_EQ(corvane_host_word('S', 20), 0);
    EXPECT_EQ(l.gama, std::vector<double>(n, -777.0)) << c.what;
    EXPECT_EQ(l.dgama, std::vector<double>(n, -777.0)) << c.what;
    EXPECT_EQ(corvane_host_open_handles(), 0);
  }
}

TEST_F(Electrolyte, WaterOutsideItsRangeIsReported) {
  // Water's properties hold for 273.15 to 423.15 K: above it (the dielectric constant at
  // 1 atm would fall to 1.85 at 628 K and turn negative at 629 K) the long-range term is
  // reported as not formed, IERR = 2 with the short-range term alone, instead of a runaway
  // or NaN. Every temperature counts: at 423.15 K the value alone is formed, the derivative
  // needs 423.15 (1 + 1e-4) K as well.
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 3, 4};
  const std::vector<double> x{0.9, 0.05, 0.05};
  const int64_t unit = corvane_host_word('I', 5);
  struct Case {
    double t;
    int64_t kcal, ierr;
    const char* note;  // of the first host call
  };
  const Case cases[] = {
      {423.15, 1, 0, nullptr},
      {423.15, 3, 2, "not at T = 423.192 K"},
      {629.0, 1, 2, "not at T = 629 K"},
      {700.0, 3, 2, "not at T = 700 K"},
  };
  for (const Case& c : cases) {
    l.ecosmo(c.t, x, idx, c.kcal, 0, 1);
    const std::vector<double> sr = l.gama;
    corvane_host_clear_records();
    l.ecosmo(c.t, x, idx, c.kcal);
    EXPECT_EQ(l.ierr, c.ierr) << c.t;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(l.gama[i])) << c.t;
    if (c.note == nullptr) {
      EXPECT_EQ(corvane_host_electrolyte_problem_count(), 0);
      EXPECT_NE(l.gama[1], sr[1]);
      continue;
    }
    EXPECT_EQ(l.gama, sr) << c.t;
    ASSERT_GE(corvane_host_electrolyte_problem_count(), 1);
    const std::string p = corvane_host_electrolyte_problem(0);
    EXPECT_EQ(p.rfind("HOST_ELEC_RN: water's properties are defined for 273.15 to 423.15 K, ", 0), 0u)
        << p;
    EXPECT_NE(p.find(c.note), std::string::npos) << p;
    EXPECT_EQ(corvane_host_unit_record(unit, 0), " " + p);
    EXPECT_EQ(corvane_host_open_handles(), 0);
  }
  // CRVN_ECOSM2: its message, no results.
  corvane_host_clear_records();
  l.ecosm2(700.0, x, idx, 3, 0, 1);
  ASSERT_EQ(corvane_host_gate_count(), 1);
  corvane_gate_record g;
  corvane_host_gate_record(0, &g);
  EXPECT_EQ(g.number, 2);
  EXPECT_EQ(l.gama[1], -777.0);
}

TEST_F(Electrolyte, WorkBlocksPerCalculationCode) {
  // What each entry leaves in the twelve blocks of WORK for every KCAL, with the long-range
  // term on: fractions always; LR and DLR always (0 where not formed); LR at T +- h when the
  // derivative is asked for; the host's molar volumes of the last long-range call; areas and
  // cavity volumes (CRVN_ECOSMO) when something is computed; the last two blocks never.
  // CRVN_ECOSMO forms LR at T also for KCAL = 2 (the value decides whether a bound holds).
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  const std::size_t n = 4;
  const double t = 310.0, h = 1e-4 * t;
  // The long-range term at T, T + h and T - h, from CRVN_ECOSM2's values.
  std::vector<double> lr, lr_up, lr_down;
  for (auto [tt, out] : {std::pair{t, &lr}, {t + h, &lr_up}, {t - h, &lr_down}}) {
    l.ecosm2(tt, x, idx, 1);
    *out = l.gama;
  }
  const double frac[3][4] = {{0, 0, 0.5, 0.5}, {0.8 / 0.94, 0.14 / 0.94, 0, 0}, {0.8, 0.14, 0.03, 0.03}};
  for (const bool second : {false, true}) {
    for (const int64_t kcal : {0, 1, 2, 3}) {
      const bool value = kcal == 1 || kcal == 3, deriv = kcal >= 2;
      // CRVN_ECOSMO evaluates whenever something is asked for; CRVN_ECOSM2 only what is.
      const bool at_t = second ? value : kcal >= 1;
      const int64_t calls = corvane_host_elec_rn_calls();
      if (second)
        l.ecosm2(t, x, idx, kcal);
      else
        l.ecosmo(t, x, idx, kcal);
      const auto block = [&](std::size_t b, std::size_t i) { return l.work[b * n + i]; };
      const std::string what = std::string(second ? "ECOSM2" : "ECOSMO") + " KCAL " +
                               std::to_string(kcal);
      EXPECT_EQ(corvane_host_elec_rn_calls() - calls, (at_t ? 1 : 0) + (deriv ? 2 : 0)) << what;
      const double tlast = deriv ? t - h : t;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t b = 0; b < 3; ++b) EXPECT_NEAR(block(b, i), frac[b][i], 1e-15) << what;
        EXPECT_EQ(block(3, i), at_t ? lr[i] : 0.0) << what;
        EXPECT_EQ(block(4, i), deriv ? (lr_up[i] - lr_down[i]) / (2 * h) : 0.0) << what;
        EXPECT_EQ(block(5, i), deriv ? lr_up[i] : -777.0) << what;
        EXPECT_EQ(block(6, i), deriv ? lr_down[i] : -777.0) << what;
        // Water from its density, ethanol from DIPPR 105 (the fixture's coefficients), ions 0.
        const double volume =
            i == 0   ? 18.015268 / corvane_host_water_density(tlast)
            : i == 1 ? std::pow(0.27627, 1.0 + std::pow(1.0 - tlast / 513.92, 0.2331)) / 1.648
                     : 0.0;
        if (kcal >= 1)
          EXPECT_NEAR(block(7, i), volume, 1e-15) << what;
        else
          EXPECT_EQ(block(7, i), -777.0) << what;
        const bool sr = !second && kcal >= 1;
        if (sr) {
          EXPECT_GT(block(8, i), 0.0) << what;
          EXPECT_EQ(block(9, i), l.csacvl[static_cast<std::size_t>(idx[i] - 1)]) << what;
        } else {
          EXPECT_EQ(block(8, i), -777.0) << what;
          EXPECT_EQ(block(9, i), -777.0) << what;
        }
        EXPECT_EQ(block(10, i), -777.0) << what;
        EXPECT_EQ(block(11, i), -777.0) << what;
      }
      if (second && value) {
        EXPECT_EQ(l.gama, lr);
      }
      if (second && deriv) {
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(l.dgama[i], block(4, i));
      }
    }
  }
}

// ---- CRVN_ECOSM2 ------------------------------------------------------------------------------

TEST_F(Electrolyte, Ecosm2RequiresWaterWithItsMessage) {
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> no_water{2, 3, 4};
  const std::vector<double> x{0.9, 0.05, 0.05};
  corvane_host_set_word('S', 20, 5);
  l.ecosm2(300.0, x, no_water, 3, 0, 1, 3);
  EXPECT_EQ(ct::printed_lines(),
            (std::vector<std::string>{"      WATER MUST BE PRESENT FOR USING INFINITE DILUTION",
                                      "      AQUEOUS SOLUTION IN COSMOSAC"}));
  EXPECT_EQ(ct::print_calls(), std::vector<int64_t>{2});
  ASSERT_EQ(corvane_host_gate_count(), 1);
  corvane_gate_record g;
  corvane_host_gate_record(0, &g);
  EXPECT_STREQ(g.tag, "ESOS    M2      ");
  EXPECT_EQ(g.level, 0);
  EXPECT_EQ(g.number, 1);
  EXPECT_EQ(g.print_level, 3);
  EXPECT_EQ(g.word, corvane_host_word('P', 8));
  EXPECT_EQ(g.state_is_word, 1);
  EXPECT_EQ(corvane_host_word('S', 20), 0);
  EXPECT_EQ(l.gama[0], -777.0);
  EXPECT_EQ(l.dgama[1], -777.0);
  // Refused by the gate: nothing printed, outputs untouched all the same.
  corvane_host_clear_records();
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  l.ecosm2(300.0, x, no_water, 3, 0, 1);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  EXPECT_EQ(l.gama[0], -777.0);
  corvane_host_set_gate_policy(CORVANE_GATE_DEFAULT);
  // Option 1 or 2, or the switch off: no message; option 2 without ions gives zeros, the
  // switch off with ions evaluates the long-range term in the ethanol.
  corvane_host_clear_records();
  l.ecosm2(300.0, {0.5, 0.5}, {2, 5}, 3, 2, 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(l.gama, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(l.dgama, (std::vector<double>{0.0, 0.0}));
  l.ecosm2(300.0, x, no_water, 3, 0, 0);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_LT(l.gama[1], 0.0);
  EXPECT_EQ(corvane_host_open_handles(), 0);
  // N = 1: zeros.
  l.ecosm2(300.0, {1.0}, {3}, 3);
  EXPECT_EQ(l.gama[0], 0.0);
  EXPECT_EQ(l.dgama[0], 0.0);
}

TEST_F(Electrolyte, Ecosm2DerivativeIsTheCentralDifferenceOfItsValues) {
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.8, 0.1, 0.05, 0.05};
  const double t = 330.0, h = 1e-4 * t;
  l.ecosm2(t + h, x, idx, 1);
  const std::vector<double> up = l.gama;
  l.ecosm2(t - h, x, idx, 1);
  const std::vector<double> dn = l.gama;
  l.ecosm2(t, x, idx, 2);
  EXPECT_EQ(l.gama[0], -777.0);  // KCAL = 2: derivative only
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(l.dgama[i], (up[i] - dn[i]) / (2 * h), 1e-12);
  EXPECT_EQ(corvane_host_open_handles(), 0);
}

// ---- Composition derivatives ------------------------------------------------------------------

// d ln gamma_i/d n_j of an entry's own ln gamma, at i + N j: n_j moved by h from a total of 1
// and the mixture normalised; central, or for a component below the step one-sided of second
// order with h/10 (the profile of an ion with a counter-ion growing from 0 bends sharply).
template <class Gamma>
std::vector<double> dn_difference(const std::vector<double>& x, Gamma gamma_at, double h = 1e-6) {
  const std::size_t n = x.size();
  const auto at = [&](std::size_t j, double step) {
    std::vector<double> y = x;
    y[j] += step;
    for (double& v : y) v /= 1.0 + step;
    return gamma_at(y);
  };
  const std::vector<double> base = gamma_at(x);
  std::vector<double> fd(n * n);
  for (std::size_t j = 0; j < n; ++j) {
    const bool central = x[j] > h;
    const double step = central ? h : h / 10;
    const std::vector<double> a = at(j, step), b = at(j, central ? -step : 2 * step);
    for (std::size_t i = 0; i < n; ++i)
      fd[i + n * j] =
          central ? (a[i] - b[i]) / (2 * step) : (4 * a[i] - 3 * base[i] - b[i]) / (2 * step);
  }
  return fd;
}

void expect_matrix_near(const std::vector<double>& got, const std::vector<double>& fd, double tol,
                        const std::string& what) {
  const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(fd.size()))));
  for (std::size_t k = 0; k < fd.size(); ++k)
    EXPECT_NEAR(got[k], fd[k], tol * std::max(1.0, std::abs(fd[k])))
        << what << ": d ln gamma_" << k % n + 1 << "/d n_" << k / n + 1;
}

// Water 1, ethanol 2, Na+ 3, Cl- 4, M2+ 5, Br- 6, every cation-anion pair with a profile of its
// own: M2+Cl- reaches charge densities of the second half beyond the others' (+0.022 and up),
// M2+Br- ones near 0 that no other profile of the second half reaches.
ElectrolyteLiquid two_salts() {
  ElectrolyteLiquid l(6);
  l.neutral(1, ct::water_a(), ct::water_b(), 25.7);
  l.neutral(2, ct::ethanol_a(), ct::ethanol_b(), 70.2);
  l.ion(3, 1.0, 10.0);
  l.ion(4, -1.0, 40.0);
  l.ion(5, 2.0, 14.0);
  l.ion(6, -1.0, 48.0);
  l.pair(3, 4, ct::salt_a(), ct::salt_b());
  l.pair(5, 4, ct::bumps({{-0.021, 0.003, 18.0}, {0.016, 0.003, 34.0}}),
         ct::bumps({{-0.013, 0.002, 2.0}, {0.025, 0.001, 2.0}}));
  l.pair(3, 6, ct::bumps({{-0.017, 0.003, 25.0}, {0.020, 0.003, 40.0}}), ct::salt_b());
  l.pair(5, 6, ct::bumps({{-0.015, 0.003, 20.0}, {0.012, 0.003, 36.0}}),
         ct::bumps({{0.0, 0.001, 5.0}}));
  return l;
}

TEST_F(Electrolyte, CompositionDerivativesMatchDifferencesOfTheValues) {
  // d ln gamma_i/d n_j against differences of the routine's own ln gamma: ions that share
  // their counter-ions by fraction (the pure ion's profile moves too), components at X = 0
  // (one-sided), a solvent switched out, the long-range term from the host's differences,
  // and the short range alone (IOPT = 1).
  electrolyte_host(6);
  struct Case {
    const char* what;
    std::vector<int64_t> idx;
    std::vector<double> x;
    bool switched = false;
  };
  const Case cases[] = {
      {"Cl- between Na+ and M2+ at X = 0", {1, 2, 3, 4, 5}, {0.8, 0.14, 0.03, 0.03, 0.0}},
      {"every ion with two counter-ions", {1, 3, 4, 5, 6}, {0.84, 0.03, 0.06, 0.03, 0.04}},
      {"a cation-anion pair both at X = 0", {1, 2, 3, 4, 5, 6}, {0.8, 0.14, 0.03, 0.03, 0, 0}},
      {"ethanol at X = 0", {1, 2, 3, 4}, {0.94, 0.0, 0.03, 0.03}},
      {"ethanol switched out", {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, true},
      {"molten salt: IERR = 2, the short range alone", {3, 4}, {0.5, 0.5}},
  };
  for (const Case& c : cases)
    for (const int64_t iopt : {0, 1}) {
      ElectrolyteLiquid l = two_salts();
      l.sw[1] = c.switched ? 1.0 : 0.0;
      const std::string what = std::string(c.what) + ", IOPT " + std::to_string(iopt);
      // The matrix first: nothing of the moved compositions' solutions is left over for it.
      l.ask_dn = true;
      l.ecosmo(310.0, c.x, c.idx, 3, 0, iopt);
      ASSERT_EQ(l.dn_status, 1) << what;
      const std::vector<double> dgdn = l.dgdn, gama = l.gama, dgama = l.dgama, work = l.work;
      l.ask_dn = false;
      // The solves the matrix adds leave the values alone.
      l.ecosmo(310.0, c.x, c.idx, 3, 0, iopt);
      EXPECT_TRUE(ct::same_bits(l.gama, gama) && ct::same_bits(l.dgama, dgama) &&
                  ct::same_bits(l.work, work))
          << what;
      const std::vector<double> fd = dn_difference(c.x, [&](const std::vector<double>& x) {
        l.ecosmo(310.0, x, c.idx, 1, 0, iopt);
        return l.gama;
      });
      expect_matrix_near(dgdn, fd, 1e-6, what);
      if (c.switched) {
        for (std::size_t i = 0; i < c.x.size(); ++i)
          EXPECT_NEAR(dgdn[i + c.x.size()], 0.0, 1e-9) << what;
      }
    }
}

TEST_F(Electrolyte, CompositionDerivativeIdentitiesAndLimits) {
  ElectrolyteLiquid l = water_ethanol_salt();
  l.ask_dn = true;
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  const auto gibbs_duhem = [&](std::size_t j) {
    double s = 0.0;
    for (std::size_t i = 0; i < 4; ++i) s += x[i] * l.dgdn[i + 4 * j];
    return s;
  };
  // The short range of a single salt is COSMO-SAC on fixed profiles: Gibbs-Duhem and symmetry.
  l.ecosmo(300.0, x, idx, 1, 0, 1);
  ASSERT_EQ(l.dn_status, 1);
  double scale = 0.0;
  for (const double v : l.dgdn) scale = std::max(scale, std::abs(v));
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_NEAR(gibbs_duhem(j), 0.0, 1e-11 * scale) << j;
    for (std::size_t i = 0; i < j; ++i)
      EXPECT_NEAR(l.dgdn[i + 4 * j], l.dgdn[j + 4 * i], 1e-11 * scale) << i << " " << j;
  }
  // With the long-range term the ions' columns keep Gibbs-Duhem (the host's A_x belongs to the
  // solvent alone), to the accuracy of its differences.
  l.ecosmo(300.0, x, idx, 1);
  ASSERT_EQ(l.dn_status, 1);
  EXPECT_NEAR(gibbs_duhem(2), 0.0, 1e-8);
  EXPECT_NEAR(gibbs_duhem(3), 0.0, 1e-8);
  // The salt at X = 0: no ions present, no long-range term in ln gamma (as n_ion grows from 0
  // it enters as sqrt(I), without a finite derivative): the matrix is the short range's.
  const std::vector<double> no_salt{0.4, 0.6, 0.0, 0.0};
  const std::vector<double> fd = dn_difference(no_salt, [&](const std::vector<double>& y) {
    ElectrolyteLiquid s = water_ethanol_salt();
    s.ecosmo(300.0, y, idx, 1, 0, 1);
    return s.gama;
  });
  l.ecosmo(300.0, no_salt, idx, 1);
  ASSERT_EQ(l.dn_status, 1);
  expect_matrix_near(l.dgdn, fd, 1e-6, "salt at X = 0");
  // Held at a bound (A_x enormous: the ions at -170): rows 0, the others as they are.
  corvane_host_set_dielectric(1, 0.5, 0.0, 298.15);
  corvane_host_set_dielectric(2, 0.5, 0.0, 298.15);
  const std::vector<double> held = dn_difference(x, [&](const std::vector<double>& y) {
    ElectrolyteLiquid s = water_ethanol_salt();
    s.ecosmo(300.0, y, idx, 1);
    return s.gama;
  });
  l.ecosmo(300.0, x, idx, 3);
  ASSERT_EQ(l.gama[2], -170.0);
  ASSERT_EQ(l.dn_status, 1);
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(l.dgdn[2 + 4 * j], 0.0);
    EXPECT_EQ(l.dgdn[3 + 4 * j], 0.0);
  }
  expect_matrix_near(l.dgdn, held, 1e-6, "ions held at -170");
}

TEST_F(Electrolyte, CompositionDerivativeRequestLeavesEverythingElseAlone) {
  // Arguments, results, WORK, IERR, host records and storage handles as without the request;
  // the long-range service called 2 more times per component that moves the fractions; the
  // request taken and answered (status 1) when ln gamma is computed, else left at 0.
  struct Case {
    const char* what;
    bool second;  // CRVN_ECOSM2
    std::vector<int64_t> idx;
    std::vector<double> x;
    int64_t kcal, status, extra_calls;
    bool switched = false, zero = false;  // ethanol switched out; a zero matrix
  };
  const Case cases[] = {
      {"ECOSMO", false, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 3, 1, 8},
      {"ECOSMO KCAL 1", false, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 1, 1, 8},
      {"ECOSMO KCAL 2", false, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 2, 0, 0},
      {"ECOSMO ethanol switched out", false, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 3, 1, 6, true},
      {"ECOSMO N = 1", false, {1}, {1.0}, 3, 1, 0, false, true},
      {"ECOSMO molten salt", false, {3, 4}, {0.5, 0.5}, 3, 1, 0},
      {"ECOSM2", true, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 3, 1, 8},
      {"ECOSM2 KCAL 2", true, {1, 2, 3, 4}, {0.8, 0.14, 0.03, 0.03}, 2, 0, 0},
      {"ECOSM2 without ions", true, {1, 2}, {0.3, 0.7}, 1, 1, 0, false, true},
      {"ECOSM2 water missing", true, {2, 3, 4}, {0.9, 0.05, 0.05}, 3, 0, 0},
      {"ECOSM2 molten salt", true, {3, 4}, {0.5, 0.5}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    ElectrolyteLiquid l = water_ethanol_salt();
    l.sw[1] = c.switched ? 1.0 : 0.0;
    const auto run = [&] {
      corvane_host_clear_records();
      const int64_t calls = corvane_host_elec_rn_calls(), opened = corvane_host_opened_handles();
      if (c.second)
        l.ecosm2(300.0, c.x, c.idx, c.kcal, 0, 1, 4);
      else
        l.ecosmo(300.0, c.x, c.idx, c.kcal);
      return std::tuple{l.gama, l.dgama, l.work, l.ierr, ct::printed_records(),
                        corvane_host_unit_count(corvane_host_word('I', 5)),
                        corvane_host_elec_rn_calls() - calls,
                        corvane_host_opened_handles() - opened, corvane_host_open_handles()};
    };
    const auto plain = run();
    l.ask_dn = true;
    const auto with = run();
    EXPECT_EQ(l.dn_status, c.status) << c.what;
    EXPECT_TRUE(ct::same_bits(std::get<0>(plain), std::get<0>(with))) << c.what;
    EXPECT_TRUE(ct::same_bits(std::get<1>(plain), std::get<1>(with))) << c.what;
    EXPECT_TRUE(ct::same_bits(std::get<2>(plain), std::get<2>(with))) << c.what;
    EXPECT_EQ(std::get<3>(plain), std::get<3>(with)) << c.what;
    EXPECT_EQ(std::get<4>(plain), std::get<4>(with)) << c.what;
    EXPECT_EQ(std::get<5>(plain), std::get<5>(with)) << c.what;
    EXPECT_EQ(std::get<6>(with) - std::get<6>(plain), c.extra_calls) << c.what;
    EXPECT_EQ(std::get<7>(plain), std::get<7>(with)) << c.what;
    EXPECT_EQ(std::get<8>(with), 0) << c.what;
    if (c.zero) {
      EXPECT_EQ(l.dgdn, std::vector<double>(c.idx.size() * c.idx.size(), 0.0)) << c.what;
    }
  }
}

TEST_F(Electrolyte, Ecosm2CompositionDerivativeIsThatOfItsValues) {
  // The long-range term's differences step with the ions' total: dilute ions keep their
  // accuracy (there the check's own step is 1e-8).
  ElectrolyteLiquid l = water_ethanol_salt();
  const std::vector<int64_t> idx{1, 2, 3, 4};
  struct Case {
    std::vector<double> x;
    double h;
  };
  for (const Case& c : {Case{{0.8, 0.1, 0.05, 0.05}, 1e-6}, Case{{0.9, 0.0, 0.05, 0.05}, 1e-6},
                        Case{{0.999, 0.0009, 5e-5, 5e-5}, 1e-8}}) {
    const std::vector<double>& x = c.x;
    const std::vector<double> fd = dn_difference(
        x,
        [&](const std::vector<double>& y) {
          l.ask_dn = false;
          l.ecosm2(330.0, y, idx, 1);
          return l.gama;
        },
        c.h);
    l.ask_dn = true;
    l.ecosm2(330.0, x, idx, 1);
    ASSERT_EQ(l.dn_status, 1);
    expect_matrix_near(l.dgdn, fd, 1e-6, "X_1 " + std::to_string(x[0]));
  }
}

// ---- HOST_ELEC_RN -------------------------------------------------------------------------------

struct ElecRn {
  std::vector<double> lr, vol;
  int64_t handle = 0;
  void run(double t, const std::vector<int64_t>& idx, const std::vector<double>& charge,
           const std::vector<double>& x) {
    const auto n = static_cast<int64_t>(idx.size());
    std::vector<double> xion(x.size()), xmol(x.size());
    vol.assign(x.size(), 0.0);
    double si = 0, sm = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const bool ion = charge[static_cast<std::size_t>(idx[i] - 1)] != 0.0;
      xion[i] = ion ? x[i] : 0.0;
      xmol[i] = ion ? 0.0 : x[i];
      si += xion[i];
      sm += xmol[i];
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (si != 0) xion[i] /= si;
      xmol[i] /= sm;
    }
    const int64_t water = 0, iopt = 0;
    double cell = 0;
    const void* z = nullptr;
    HOST_MOLAR_VOLUME(&t, z, &n, idx.data(), z, z, z, z, charge.data(), z, z, z, z, z, z, z, z, z,
                      z, &water, x.data(), vol.data(), z, z, &cell);
    lr.assign(x.size(), -777.0);
    HOST_ELEC_RN(&t, &n, idx.data(), charge.data(), &water, xion.data(), xmol.data(), x.data(),
                 vol.data(), &iopt, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, lr.data(),
                 &handle);
  }
};

TEST_F(Electrolyte, DebyeHueckelParameterAndLimitingLaw) {
  // Water + a 1:1 salt at high dilution: ln gamma_ion -> -3 A_x z^2 I^1/2, the limiting law
  // ln gamma = -A_gamma z^2 I_m^1/2 with A_gamma = 3 A_phi on the molality basis, since
  // A_x = A_phi sqrt(1000/M_w) and I_m = I_x 1000/M_w. A_phi against the values tabulated with
  // Pitzer's ion-interaction model (K. S. Pitzer, Activity Coefficients in Electrolyte Solutions,
  // 2nd ed., CRC Press 1991, ch. 3; from the water properties of D. G. Archer and P. Wang,
  // J. Phys. Chem. Ref. Data 19 (1990) 371): 0.3767, 0.3915 and 0.4103 kg^1/2 mol^-1/2 at
  // 0, 25 and 50 deg C.
  const std::vector<double> charge{0.0, 0.0, 1.0, -1.0, 0.0};
  const std::vector<int64_t> idx{1, 3, 4};
  struct Case {
    double t, aphi;
  };
  for (const Case& c : {Case{273.15, 0.3767}, Case{298.15, 0.3915}, Case{323.15, 0.4103}}) {
    ElecRn e;
    const double xs = 1e-11;
    e.run(c.t, idx, charge, {1.0 - 2 * xs, xs, xs});
    const double ionic = xs;  // (1/2)(xs + xs)
    const double ax = -e.lr[1] / (3.0 * std::sqrt(ionic));
    EXPECT_NEAR(ax / std::sqrt(1000.0 / 18.015268), c.aphi, 4e-4) << "T " << c.t;
    EXPECT_NEAR(e.lr[1], e.lr[2], 1e-18);
    EXPECT_NEAR(e.lr[0] / (2 * ax * ionic * std::sqrt(ionic)), 1.0, 1e-3);  // solvent term
    HOST_RELEASE(&e.handle);
  }
  EXPECT_EQ(corvane_host_open_handles(), 0);
}

TEST_F(Electrolyte, LongRangeTermIsConsistentAndUsesTheMixedSolvent) {
  // Gibbs-Duhem at fixed T in a single solvent (its properties then do not move with the
  // composition): sum x_i d ln gamma_i = 0, and the value against the formula by hand with
  // a charge-2 cation.
  const std::vector<double> charge{0.0, 0.0, 2.0, -1.0, 0.0};
  const std::vector<int64_t> idx{1, 3, 4};
  ElecRn e;
  const std::vector<double> x{0.94, 0.02, 0.04};
  e.run(298.15, idx, charge, x);
  const double ax = corvane_host_water_aphi(298.15) * std::sqrt(1000.0 / 18.015268);
  const double ionic = 0.5 * (4 * 0.02 + 0.04), r = std::sqrt(ionic), rho = 14.9;
  const double z2[3] = {0, 4, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    const double expect = -ax * (2 * z2[i] / rho * std::log(1 + rho * r) +
                                 (z2[i] * r - 2 * ionic * r) / (1 + rho * r));
    EXPECT_NEAR(e.lr[i], expect, 1e-12 * std::abs(expect) + 1e-15);
  }
  const double d = 1e-6;
  for (int dir = 1; dir < 3; ++dir) {
    std::vector<double> xp = x, xm = x;
    xp[static_cast<std::size_t>(dir)] += d;
    xp[0] -= d;
    xm[static_cast<std::size_t>(dir)] -= d;
    xm[0] += d;
    ElecRn p, m;
    p.run(298.15, idx, charge, xp);
    m.run(298.15, idx, charge, xm);
    double sum = 0, scale = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      sum += x[i] * (p.lr[i] - m.lr[i]) / (2 * d);
      scale += std::abs(x[i] * (p.lr[i] - m.lr[i]) / (2 * d));
    }
    EXPECT_LT(std::abs(sum), 1e-6 * scale);
    HOST_RELEASE(&p.handle);
    HOST_RELEASE(&m.handle);
  }
  // A mixed solvent: mole-fraction averages of the dielectric constants and molar volumes.
  ElecRn mix;
  const std::vector<int64_t> idx2{1, 2, 3, 4};
  const std::vector<double> x2{0.6, 0.34, 0.02, 0.04};
  mix.run(298.15, idx2, charge, x2);
  const double xw = 0.6 / 0.94, xe = 0.34 / 0.94;
  const double eps = xw * corvane_host_water_dielectric(298.15) + xe * 24.3;
  const double v = xw * mix.vol[0] + xe * mix.vol[1];
  const double ax_mix = ax * std::sqrt((18.015268 / corvane_host_water_density(298.15)) / v) *
                        std::pow(corvane_host_water_dielectric(298.15) / eps, 1.5);
  const double ionic2 = 0.5 * (4 * 0.02 + 0.04), r2 = std::sqrt(ionic2);
  EXPECT_NEAR(mix.lr[2],
              -ax_mix * (2 * 4 / rho * std::log(1 + rho * r2) +
                         (4 * r2 - 2 * ionic2 * r2) / (1 + rho * r2)),
              1e-12 * std::abs(mix.lr[2]));
  // An unknown dielectric constant: NaN and a note on the console unit, no guess.
  corvane_host_reset(5);
  ElecRn unknown;
  unknown.run(298.15, idx2, charge, x2);
  EXPECT_TRUE(std::isnan(unknown.lr[0]));
  EXPECT_EQ(std::string(corvane_host_unit_record(corvane_host_word('I', 5), 0)),
            " HOST_ELEC_RN: dielectric constant of component 1 not set");
  EXPECT_EQ(corvane_host_open_handles(), 1);
  HOST_RELEASE(&unknown.handle);
  EXPECT_EQ(unknown.handle, 0);
  EXPECT_EQ(corvane_host_open_handles(), 0);
}

}  // namespace

namespace {

// ---- With the arrays the profile check prepares ---------------------------------------------

// Seven parameter rows of 12 values per component (rows r at [r][12 (c - 1) + j]), the
// profile's points from the first element on, absent (1e35) after them.
struct Rows {
  std::vector<std::vector<double>> r;
  Rows(int64_t ncc) : r(7, std::vector<double>(static_cast<std::size_t>(12 * ncc), 1e35)) {}
  void set(std::size_t col, const std::vector<double>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) r[k / 12][12 * col + k % 12] = p[k];
  }
  const double* operator[](std::size_t i) const { return r[i].data(); }
};

TEST_F(Electrolyte, ReadsTheSetsPreparedByTheProfileCheck) {
  // Water with a 61-point first set makes the check choose NGRID = 61 and place every set;
  // the model on those arrays (pair sets in 81 rows) gives the results of the same
  // profiles laid out directly.
  const int64_t ncc = 5;
  const std::vector<double> water61 =
      ct::bumps({{-0.017, 0.003, 19.0}, {0.017, 0.003, 20.0}, {0.0, 0.004, 4.0}}, 61);
  ElectrolyteLiquid direct(ncc, 61, 51);
  direct.neutral(1, water61, ct::water_b(), 25.7);
  direct.neutral(2, ct::ethanol_a(), ct::ethanol_b(), 70.2);
  direct.ion(3, 1.0, 10.0);
  direct.ion(4, -1.0, 40.0);
  direct.pair(3, 4, ct::salt_a(), ct::salt_b());

  Rows a(ncc), b(ncc), pa(ncc * ncc), pb(ncc * ncc);
  a.set(0, water61);
  b.set(0, ct::water_b());
  a.set(1, ct::ethanol_a());
  b.set(1, ct::ethanol_b());
  pa.set(2 + 5 * 3, ct::salt_a());  // column (cation 3, anion 4)
  pb.set(2 + 5 * 3, ct::salt_b());
  const std::vector<int64_t> idx{1, 2, 3, 4};
  const std::vector<double> x{0.80, 0.14, 0.03, 0.03};
  corvane_test::Sgb2ck call;
  call.n = 4, call.idx = idx, call.ncc = ncc, call.x = x;
  call.charge = direct.charge, call.csacvl = direct.csacvl;
  for (std::size_t r = 0; r < 7; ++r)
    call.sga[r] = a.r[r], call.sgb[r] = b.r[r], call.sgpa[r] = pa.r[r], call.sgpb[r] = pb.r[r];
  call.sgstat.assign(3 * ncc, 0.0), call.sgpstat.assign(3 * ncc * ncc, 0.0);
  call.sgouta.assign(61 * ncc, -1.0), call.sgoutb.assign(61 * ncc, -1.0);
  call.sgpouta.assign(81 * ncc * ncc, 0.0), call.sgpoutb.assign(81 * ncc * ncc, 0.0);
  call.ngridp = 61, call.lion = -1, call.ngrid = -1, call.ierr = -1;
  call.call();
  ASSERT_EQ(call.ierr, 0);
  ASSERT_EQ(call.ngrid, 61);
  ASSERT_EQ(call.lion, 1);
  ElectrolyteLiquid checked(ncc, 61, 81);
  checked.sga = call.sgouta;
  checked.sgb = call.sgoutb;
  checked.sgpa = call.sgpouta;
  checked.sgpb = call.sgpoutb;
  checked.csacvl = direct.csacvl;
  checked.charge = direct.charge;
  direct.ecosmo(305.0, x, idx);
  checked.ecosmo(305.0, x, idx);
  ASSERT_EQ(checked.ierr, 0);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(checked.gama[i], direct.gama[i], 1e-13);
    EXPECT_NEAR(checked.dgama[i], direct.dgama[i], 1e-13);
  }
}

}  // namespace
