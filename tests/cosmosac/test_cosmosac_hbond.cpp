// The COSMO-SAC segment equations of strongly hydrogen-bonding profiles, through CRVN_SGAMMA
// and the reference host's nonlinear solver. Where donor and acceptor segments dominate, the
// Jacobian is nearly singular (the two sides can trade ln Gamma almost one for one), and a
// damping that asks |F| to fall creeps along that valley until the pass limit. Each case
// must converge within the usual pass limit, solve the equations (checked in long double,
// independently of the solver) and give the exact temperature derivative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"

namespace {

constexpr double kR = 0.001987094;  // kcal/(mol K)

std::vector<double> grid() {
  std::vector<double> s(51);
  for (int k = 1; k <= 51; ++k) s[static_cast<std::size_t>(k - 1)] = (k - 26) / 1000.0;
  s[50] = 0.025;
  return s;
}

// A profile met in practice (normalised probabilities on the 51 points): a strong donor
// side below -0.008 and a broad acceptor side above 0.003, ten empty points between.
std::vector<double> donor_acceptor() {
  std::vector<double> p = {0.02727196208802393, 0.04047861118428325, 0.05504079096678194,
                           0.06856359374542867, 0.07824423042913242, 0.08180143411853985,
                           0.0783464559599427,  0.0687428664738583,  0.05525680414714783,
                           0.04069056617991142, 0.02745058133134173, 0.01696520857073922,
                           0.00960542763163498, 0.00498223318726347, 0.00236745236220198,
                           0.00103059579849456, 0.00041100397042708, 0.00015016197483684};
  p.resize(28, 0.0);
  for (double v :
       {0.0001042875093926,  0.00020795910215295, 0.00039666901233356, 0.00072374119738455,
        0.00126311528739903, 0.00210866391040101, 0.00336725817470465, 0.00514339814180544,
        0.00751499244450746, 0.01050295802680436, 0.01404104361855855, 0.01795526519875352,
        0.02196286219020962, 0.02569749119853335, 0.02876055035879858, 0.03078990406840517,
        0.03153001345805694, 0.03088479004997932, 0.02893808764608589, 0.02593580181373686,
        0.02223485015857524, 0.01823364152191357, 0.01430267579151758})
    p.push_back(v);
  return p;
}

// Normalised Gaussian bumps (centre, width in e/Å², weight), not published data.
struct Bump {
  double centre, width, weight;
};
std::vector<double> bumps(std::initializer_list<Bump> list) {
  const std::vector<double> s = grid();
  std::vector<double> p(51, 0.0);
  double total = 0.0;
  for (const Bump& b : list)
    for (std::size_t k = 0; k < 51; ++k) {
      const double u = (s[k] - b.centre) / b.width;
      const double v = b.weight * std::exp(-0.5 * u * u);
      p[k] += v;
      total += v;
    }
  for (double& v : p) v = v / total < 1e-6 ? 0.0 : v / total;
  return p;
}

struct Case {
  std::string name;
  std::vector<double> p;
  double t;
  int64_t icsac;
};

std::vector<Case> cases() {
  return {
      {"donor-acceptor profile, 417.9 K", donor_acceptor(), 417.92884884538375, 1},
      {"donor-acceptor profile, 298.15 K", donor_acceptor(), 298.15, 1},
      {"donor-acceptor profile, ICSAC 2, 330 K", donor_acceptor(), 330.0, 2},
      // Sharp water-like donor and acceptor peaks at the grid ends, a trace of non-polar
      // surface, just above freezing.
      {"sharp water-like, 273.15 K",
       bumps({{-0.019, 0.0018, 1.0}, {0.019, 0.0018, 1.0}, {0.0, 0.002, 0.05}}), 273.15, 1},
      // Donor-rich: a small acceptor peak against a large donor side.
      {"donor-rich, 260 K", bumps({{-0.017, 0.003, 1.0}, {0.016, 0.002, 0.15}}), 260.0, 1},
  };
}

struct SegmentRun {
  std::vector<double> ln, dln;
  int64_t ierr = -1;
};

SegmentRun sgamma(const Case& c, double t, bool deriv) {
  corvane_test::Sgamma g;
  g.sigma = grid(), g.psig = c.p;
  g.istart = 1, g.iend = 51, g.t = t, g.icsac = c.icsac, g.lderiv = deriv ? 1 : 0;
  g.ierr = -1;
  g.call();
  SegmentRun r;
  r.ln = g.ln, r.dln = g.dln, r.ierr = g.ierr;
  return r;
}

// max_m |ln Gamma(m) + ln sum_n p(n) Gamma(n) psi(m,n)| in long double.
long double max_residual(const Case& c, const std::vector<double>& ln) {
  const std::vector<double> s = grid();
  corvane_test::Csacex e;
  e.t = c.t, e.icsac = c.icsac;
  long double worst = 0;
  for (std::size_t m = 0; m < 51; ++m) {
    long double sum = 0;
    for (std::size_t n = 0; n < 51; ++n) {
      if (c.p[n] <= 0) continue;
      const double w = e.energy(s[m], s[n]);
      sum += c.p[n] * std::exp(static_cast<long double>(ln[n]) -
                               static_cast<long double>(w) / (static_cast<long double>(kR) * c.t));
    }
    worst = std::max(worst, std::abs(static_cast<long double>(ln[m]) + std::log(sum)));
  }
  return worst;
}

class CosmoSacHydrogenBonding : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(2);
    corvane_host_set_print_echo(0);
  }
};

TEST_F(CosmoSacHydrogenBonding, ConvergesWithinThePassLimit) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const int64_t before = corvane_host_nls_factorisations();
    const SegmentRun r = sgamma(c, c.t, true);
    const int64_t factorisations = corvane_host_nls_factorisations() - before;
    ASSERT_EQ(r.ierr, 0);
    EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 0);  // no failure record
    EXPECT_LT(max_residual(c, r.ln), 1e-10L);
    for (std::size_t m = 0; m < 51; ++m) {
      EXPECT_LT(std::fabs(r.ln[m]), 60.0) << "point " << m + 1;  // far from the bounds +-100
    }
    // The hard cases need a few damped Newton steps, each on its own factorisation.
    EXPECT_LE(factorisations, 20);
    std::printf("[ solve    ] %-40s %lld factorisations\n", c.name.c_str(),
                static_cast<long long>(factorisations));
  }
}

// Random profiles of one to three bumps anywhere on the grid, at 230 to 630 K, in the three
// exchange variants: every solve converges (over the same set a descent test on |F| left
// about one in two hundred at the pass limit).
TEST_F(CosmoSacHydrogenBonding, RandomProfilesConverge) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int n = 0; n < 1000; ++n) {
    std::vector<double> p(51, 0.0);
    const int bumps = 1 + static_cast<int>(rng() % 3);
    for (int b = 0; b < bumps; ++b) {
      const double centre = -0.022 + 0.044 * u(rng), width = 0.0015 + 0.004 * u(rng);
      const double weight = u(rng);
      for (std::size_t k = 0; k < 51; ++k) {
        const double z = ((static_cast<double>(k) - 25.0) / 1000.0 - centre) / width;
        p[k] += weight * std::exp(-0.5 * z * z);
      }
    }
    double total = 0.0;
    for (double& v : p) {
      if (v < 1e-4) v = 0.0;
      total += v;
    }
    for (double& v : p) v /= total;
    const Case c{"random", p, 230.0 + 400.0 * u(rng), 1 + static_cast<int64_t>(rng() % 3)};
    SCOPED_TRACE(testing::Message() << "profile " << n << " T " << c.t << " ICSAC " << c.icsac);
    const SegmentRun r = sgamma(c, c.t, false);
    ASSERT_EQ(r.ierr, 0);
    EXPECT_LT(max_residual(c, r.ln), 1e-9L);
  }
}

TEST_F(CosmoSacHydrogenBonding, DerivativeMatchesCentralDifference) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const double h = 1e-4 * c.t;
    const SegmentRun r = sgamma(c, c.t, true);
    const SegmentRun up = sgamma(c, c.t + h, false);
    const SegmentRun dn = sgamma(c, c.t - h, false);
    ASSERT_EQ(r.ierr + up.ierr + dn.ierr, 0);
    for (std::size_t m = 0; m < 51; ++m) {
      const double fd = (up.ln[m] - dn.ln[m]) / (2 * h);
      EXPECT_NEAR(r.dln[m], fd, 1e-6 * std::max(1e-3, std::abs(fd))) << "point " << m + 1;
    }
  }
}

}  // namespace
