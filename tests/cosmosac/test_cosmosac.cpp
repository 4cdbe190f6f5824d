// COSMO-SAC for molecular liquids: exchange energies (CRVN_CSACEX and its twins), the
// segment solver (CRVN_SGAMMA and the shared solver it runs), the activity coefficients
// (CRVN_GMCSAC) with their composition derivatives, and the parameter check with its
// messages (CRVN_CSMOSG).
//
// The cosmosac sources are compiled into this test, so it also reads the solver's per-call
// statistics (the path substitution -> nonlinear solver and the pass count).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "cosmosac/segment_solver.hpp"
#include "support/calls_cosmosac.hpp"
#include "support/reference.hpp"

namespace {

using corvane::cosmosac::SegmentSolver;

constexpr double kSentinel = -777.0;
constexpr int64_t kIerrUnset = -777;
constexpr double kR = 0.001987094;  // kcal/(mol K)

std::vector<double> grid() {
  std::vector<double> s(51);
  for (int k = 1; k <= 51; ++k) s[static_cast<std::size_t>(k - 1)] = (k - 26) / 1000.0;
  return s;
}

// Illustrative sigma profiles (segment areas in Å² on the 51-point grid), built from
// Gaussian bumps (centre and width in e/Å², area in Å²); areas below 0.02 Å² are cut to 0
// so that each profile has a finite support like a computed one. Not published data.
struct Bump {
  double centre, width, area;
};
std::vector<double> profile(std::initializer_list<Bump> bumps) {
  const std::vector<double> s = grid();
  std::vector<double> p(51, 0.0);
  for (const Bump& b : bumps) {
    double norm = 0.0;
    std::vector<double> shape(51);
    for (std::size_t k = 0; k < 51; ++k) {
      const double u = (s[k] - b.centre) / b.width;
      shape[k] = std::exp(-0.5 * u * u);
      norm += shape[k];
    }
    for (std::size_t k = 0; k < 51; ++k) p[k] += b.area * shape[k] / norm;
  }
  for (double& v : p)
    if (v < 0.02) v = 0.0;
  return p;
}
// Strongly polar, hydrogen-bonding (water-like), a mixed alcohol-like profile and a
// nearly non-polar one.
std::vector<double> polar() {
  return profile({{-0.016, 0.0025, 19.0}, {0.016, 0.0025, 20.0}, {0.0, 0.003, 4.0}});
}
std::vector<double> alcohol() {
  return profile({{-0.013, 0.0025, 7.0}, {0.0, 0.004, 62.0}, {0.015, 0.0025, 9.0}});
}
std::vector<double> nonpolar() { return profile({{-0.002, 0.0015, 70.0}, {0.002, 0.0015, 70.0}}); }

std::vector<double> normalised(std::vector<double> p) {
  double a = 0.0;
  for (double v : p) a += v;
  for (double& v : p) v /= a;
  return p;
}

// ---- Exchange energies --------------------------------------------------------------

struct ExchangeCase {
  double sm, sn, t;
  int64_t icsac;
  double w, dwdt;  // from a 30-digit evaluation (tests/reference/cosmosac_exchange.py)
};

TEST(CosmoSacExchange, VariantsAgainstIndependentValues) {
  const ExchangeCase cases[] = {
      {0.015, -0.012, 298.15, 1, -1.95928388613, 0.0},             // misfit + hydrogen bond
      {-0.012, 0.015, 298.15, 0, -1.95928388613, 0.0},             // symmetric in the pair
      {0.02, 0.005, 298.15, 0, 5.14561901875, 0.0},                // both acceptors: no HB
      {-0.004, 0.003, 350.0, 1, 0.00823299043, 0.0},               // inside the cutoff
      {0.015, -0.012, 298.15, 2, -1.136560071537, 0.0059388588187154117},
      {0.015, -0.012, 500.0, 2, -0.42174028701684, 0.00211170194455968},
      {0.015, -0.012, 900.0, 2, 0.043887099663, 0.0},              // HB factor at its floor
      {0.015, -0.012, 298.15, 3, -0.46045308613, 0.0},             // d = 0.027 > 0.022
      {0.012, -0.012, 298.15, 3, -0.085528, 0.0},                  // d = 0.024
      {0.01, -0.012, 298.15, 3, 0.03293196172, 0.0},               // d = 0.022: misfit only
  };
  for (const ExchangeCase& c : cases) {
    corvane_test::Csacex e;
    e.w = kSentinel, e.dwdt = kSentinel, e.istat = 99;
    e.sm = c.sm, e.sn = c.sn, e.t = c.t, e.icsac = c.icsac;
    e.call();
    EXPECT_NEAR(e.w, c.w, 1e-12 * std::max(1.0, std::abs(c.w)))
        << c.sm << " " << c.sn << " " << c.icsac;
    EXPECT_NEAR(e.dwdt, c.dwdt, 1e-16) << c.sm << " " << c.sn << " " << c.t;
    EXPECT_EQ(e.istat, 0);
  }
}

TEST(CosmoSacExchange, IonTwinsDifferOnlyInTheDefaultRow) {
  const double sm = 0.015, sn = -0.012, t = 298.15;
  struct Row {
    decltype(&CRVN_CSACEX) fn;
    double w_default;
  };
  const Row rows[] = {{&CRVN_CSACEX, -1.95928388613},
                      {&CRVN_CSACEX1, -2.432647268613},
                      {&CRVN_CSACEX2, -2.4326473654617392}};
  for (const Row& r : rows) {
    corvane_test::Csacex twin, plain;
    twin.fn = r.fn;
    twin.sm = plain.sm = sm, twin.sn = plain.sn = sn;
    twin.w = 0, twin.dwdt = kSentinel, twin.istat = 5, plain.istat = 5;
    twin.t = t, twin.icsac = 7;
    twin.call();
    EXPECT_NEAR(twin.w, r.w_default, 1e-12);
    EXPECT_EQ(twin.dwdt, 0.0);
    EXPECT_EQ(twin.istat, 0);
    for (int64_t icsac : {2, 3}) {
      twin.t = plain.t = 410.0;
      twin.icsac = plain.icsac = icsac;
      twin.call();
      plain.call();
      EXPECT_EQ(twin.w, plain.w);
      EXPECT_EQ(twin.dwdt, plain.dwdt);
    }
  }
}

TEST(CosmoSacExchange, DerivativeIsTheDerivativeOfTheValue) {
  // Variant 2 across the floor of its hydrogen-bond factor at 894.45 K: below it the
  // formula, above it 0 (W no longer depends on T there).
  const double sm = 0.017, sn = -0.014;
  const int64_t icsac = 2;
  for (double t : {250.0, 298.15, 600.0, 890.0, 900.0, 1200.0}) {
    const double h = 1e-3;
    corvane_test::Csacex e;
    e.icsac = icsac;
    e.t = t;
    const double w = e.energy(sm, sn), dwdt = e.dwdt;
    e.t = t + h;
    const double wp = e.energy(sm, sn);
    e.t = t - h;
    const double wm = e.energy(sm, sn);
    EXPECT_NEAR(dwdt, (wp - wm) / (2 * h), 1e-9) << "T=" << t;
    if (t > 894.45) {
      EXPECT_EQ(dwdt, 0.0);
      EXPECT_EQ(w, 4876.344407 * (sm + sn) * (sm + sn));
    }
  }
}

// ---- Segment solver -------------------------------------------------------------------

struct SegmentRun {
  std::vector<double> ln, dln;
  int64_t ierr = kIerrUnset;
};

SegmentRun sgamma(const std::vector<double>& psig, int64_t istart, int64_t iend, double t,
                  int64_t icsac = 0, bool deriv = true, double tol = 1e-8, int64_t maxit = 500) {
  const std::vector<double> s = grid();
  std::vector<double> sig(s), p(psig);
  sig.resize(64, 0.0);
  p.resize(64, 0.0);
  corvane_test::Sgamma g;
  g.sigma = std::move(sig), g.psig = std::move(p);
  g.ln.assign(64, kSentinel);
  g.dln.assign(64, kSentinel);
  g.istart = istart, g.iend = iend, g.t = t, g.icsac = icsac, g.lderiv = deriv ? 1 : 0;
  g.tol = tol, g.maxit = maxit, g.ierr = kIerrUnset;
  g.call();
  return {g.ln, g.dln, g.ierr};
}

// Range of a profile's positive points.
std::pair<int64_t, int64_t> support(const std::vector<double>& p) {
  int64_t a = 0, b = 0;
  for (int64_t k = 1; k <= 51; ++k)
    if (p[static_cast<std::size_t>(k - 1)] > 0) {
      if (a == 0) a = k;
      b = k;
    }
  return {a, b};
}

// Residual of the segment equations computed independently in long double.
long double max_residual(const std::vector<double>& p, const std::vector<double>& ln,
                         int64_t a, int64_t b, double t, int64_t icsac) {
  const std::vector<double> s = grid();
  corvane_test::Csacex e;
  e.t = t, e.icsac = icsac;
  long double worst = 0;
  for (int64_t m = a; m <= b; ++m) {
    long double sum = 0;
    for (int64_t n = a; n <= b; ++n) {
      const auto un = static_cast<std::size_t>(n - 1);
      if (p[un] <= 0) continue;
      const double w = e.energy(s[static_cast<std::size_t>(m - 1)], s[un]);
      sum += p[un] * std::exp(static_cast<long double>(ln[un])) *
             std::exp(-static_cast<long double>(w) / (static_cast<long double>(kR) * t));
    }
    worst = std::max(worst, std::abs(ln[static_cast<std::size_t>(m - 1)] + std::log(sum)));
  }
  return worst;
}

// Mean absolute residual of the segment equations at Gamma = 1 (the solver's start).
double first_mean_residual(const std::vector<double>& p, int64_t a, int64_t b, double t,
                           int64_t icsac) {
  const std::vector<double> zero(51, 0.0);
  const std::vector<double> s = grid();
  corvane_test::Csacex ex;
  ex.t = t, ex.icsac = icsac;
  double e = 0;
  for (int64_t m = a; m <= b; ++m) {
    double sum = 0;
    for (int64_t n = a; n <= b; ++n) {
      const double w =
          ex.energy(s[static_cast<std::size_t>(m - 1)], s[static_cast<std::size_t>(n - 1)]);
      sum += p[static_cast<std::size_t>(n - 1)] * std::exp(-w / (kR * t));
    }
    e += std::abs(std::log(sum));
  }
  return e / static_cast<double>(b - a + 1);
}

class CosmoSacHost : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(5);
    corvane_host_set_print_echo(0);
  }
};

using CosmoSacSegments = CosmoSacHost;

TEST_F(CosmoSacSegments, SinglePointHasTheClosedForm) {
  // One point with p = 1: ln Gamma = -ln(Gamma psi) gives ln Gamma = W/(2RT) with
  // W = 8232.99043 (2 sigma)^2 (no hydrogen bond of a segment with itself at 0.010).
  std::vector<double> p(51, 0.0);
  p[35] = 1.0;  // k = 36, sigma = 0.010
  const double t = 310.0;
  const SegmentRun r = sgamma(p, 36, 36, t);
  const double w = 8232.99043 * 0.02 * 0.02;
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.ln[35], w / (2 * kR * t), 1e-12);
  EXPECT_NEAR(r.dln[35], -w / (2 * kR * t * t), 1e-14);
  EXPECT_EQ(r.ln[34], kSentinel);
  EXPECT_EQ(r.ln[36], kSentinel);
}

TEST_F(CosmoSacSegments, SolvesTheEquationsWithSubstitutionThenTheSolver) {
  struct Case {
    const char* name;
    std::vector<double> p;
    int64_t icsac;
    double t;
    bool starts_with_substitution;
  };
  const Case cases[] = {
      {"polar", normalised(polar()), 0, 298.15, true},
      {"polar ICSAC 2", normalised(polar()), 2, 330.0, true},
      {"polar ICSAC 3", normalised(polar()), 3, 298.15, true},
      {"alcohol", normalised(alcohol()), 0, 298.15, true},
      // Nearly non-polar: the first mean residual is below 0.5, so the first pass already
      // calls the nonlinear solver.
      {"nonpolar", normalised(nonpolar()), 0, 298.15, false},
  };
  for (const Case& c : cases) {
    const auto [a, b] = support(c.p);
    const SegmentRun r = sgamma(c.p, a, b, c.t, c.icsac);
    const auto& st = SegmentSolver<51>::last_stats();
    ASSERT_EQ(r.ierr, 0) << c.name;
    EXPECT_LT(max_residual(c.p, r.ln, a, b, c.t, c.icsac), 1e-10L) << c.name;
    const double e0 = first_mean_residual(c.p, a, b, c.t, c.icsac);
    EXPECT_EQ(e0 > 0.5, c.starts_with_substitution) << c.name << " first mean residual " << e0;
    EXPECT_EQ(st.substitution_passes > 0, c.starts_with_substitution) << c.name;
    EXPECT_GE(st.solver_calls, 1) << c.name;
    EXPECT_GE(st.jacobian_fills, 1) << c.name;
    // Every pass is a substitution step or a solver call, but for a last one that only
    // finds the solver's convergence flag.
    const bool flag_exit = st.exit == corvane::cosmosac::SolveExit::solver_converged;
    EXPECT_TRUE(flag_exit || st.exit == corvane::cosmosac::SolveExit::tolerance) << c.name;
    EXPECT_EQ(st.passes, st.substitution_passes + st.solver_calls + (flag_exit ? 1 : 0)) << c.name;
    // A handful of Newton steps after the damped start.
    EXPECT_LE(st.solver_calls, 12) << c.name;
    std::printf("[ path     ] %-14s K=%2lld substitution %lld, solver calls %lld, Jacobians %lld, "
                "passes %lld\n",
                c.name, static_cast<long long>(b - a + 1),
                static_cast<long long>(st.substitution_passes),
                static_cast<long long>(st.solver_calls), static_cast<long long>(st.jacobian_fills),
                static_cast<long long>(st.passes));
    // Points outside the range are not touched.
    if (a > 1) {
      EXPECT_EQ(r.ln[static_cast<std::size_t>(a - 2)], kSentinel);
    }
    if (b < 51) {
      EXPECT_EQ(r.dln[static_cast<std::size_t>(b)], kSentinel);
    }
  }
}

TEST_F(CosmoSacSegments, DerivativeMatchesCentralDifference) {
  const std::vector<double> p = normalised(polar());
  const auto [a, b] = support(p);
  for (int64_t icsac : {0, 2, 3}) {
    for (double t : {280.0, 350.0, 900.0}) {
      const double h = 1e-4 * t;
      const SegmentRun r = sgamma(p, a, b, t, icsac);
      const SegmentRun up = sgamma(p, a, b, t + h, icsac, false);
      const SegmentRun dn = sgamma(p, a, b, t - h, icsac, false);
      for (int64_t m = a; m <= b; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        const double fd = (up.ln[k] - dn.ln[k]) / (2 * h);
        EXPECT_NEAR(r.dln[k], fd, 1e-6 * std::max(1e-3, std::abs(fd)))
            << "ICSAC " << icsac << " T " << t << " m " << m;
      }
      EXPECT_EQ(up.dln[static_cast<std::size_t>(a - 1)], kSentinel);  // LDERIV off: untouched
    }
  }
}

// The exchange matrix is kept from call to call while everything it depends on is the same.
// In a sequence of calls on one thread, each differing from the one before in one such
// input (or in none), every result equals, bit for bit, that of the same call on a fresh
// thread, whose first call builds the matrix.
TEST_F(CosmoSacSegments, KeptExchangeMatrixFollowsEveryInput) {
  struct Call {
    const char* what;
    double t;
    int64_t icsac;
    int64_t istart_shift;
    double sigma_shift;
  };
  const Call calls[] = {
      {"first", 298.15, 0, 0, 0.0},          {"same again", 298.15, 0, 0, 0.0},
      {"temperature", 310.0, 0, 0, 0.0},     {"variant", 310.0, 2, 0, 0.0},
      {"range", 310.0, 2, 1, 0.0},           {"charge densities", 310.0, 2, 1, 1e-4},
      {"temperature in variant 2, whose energies depend on it", 330.0, 2, 1, 1e-4},
      {"back to the first", 298.15, 0, 0, 0.0},
      {"the first inputs at a new temperature, after the others", 305.0, 0, 0, 0.0},
  };
  const std::vector<double> p = normalised(polar());
  const int64_t a = support(p).first, b = support(p).second;
  auto run = [&](const Call& c) {
    std::vector<double> sig = grid(), pr(p);
    for (double& v : sig) v += c.sigma_shift;
    sig.resize(64, 0.0);
    pr.resize(64, 0.0);
    corvane_test::Sgamma g;
    g.sigma = std::move(sig), g.psig = std::move(pr);
    g.ln.assign(64, kSentinel);
    g.dln.assign(64, kSentinel);
    g.istart = a + c.istart_shift, g.iend = b, g.t = c.t, g.icsac = c.icsac;
    g.ierr = kIerrUnset;
    g.call();
    return SegmentRun{g.ln, g.dln, g.ierr};
  };
  for (const Call& c : calls) {
    const SegmentRun here = run(c);
    SegmentRun fresh;
    std::thread([&] { fresh = run(c); }).join();
    ASSERT_EQ(here.ierr, 0) << c.what;
    EXPECT_EQ(here.ln, fresh.ln) << c.what;
    EXPECT_EQ(here.dln, fresh.dln) << c.what;
  }
}

TEST_F(CosmoSacSegments, PassLimitFailureWritesTheRecord) {
  const std::vector<double> p = normalised(polar());
  const auto [a, b] = support(p);
  const int64_t unit = corvane_host_word('I', 5);
  // MAXIT = 2: a single pass (a damped substitution step from ln Gamma = 0), then failure.
  const SegmentRun r = sgamma(p, a, b, 298.15, 0, true, 1e-8, 2);
  EXPECT_EQ(r.ierr, 1);
  EXPECT_EQ(SegmentSolver<51>::last_stats().passes, 1);
  ASSERT_EQ(corvane_host_unit_count(unit), 1);
  // List-directed: a leading blank, the two texts, the 64-bit integer in 21 columns.
  EXPECT_EQ(std::string(corvane_host_unit_record(unit, 0)),
            " csac-sgamma: Error - max iterations exceeded. Max iterations =" +
                std::string(20, ' ') + "2");
  // The last iterate: half the step from 0 to -ln S(m) with S(m) = sum p(n) psi(m,n).
  const std::vector<double> s = grid();
  corvane_test::Csacex e;
  const double t = 298.15;
  e.t = t, e.icsac = 0;
  for (int64_t m = a; m <= b; ++m) {
    double sum = 0;
    for (int64_t n = a; n <= b; ++n) {
      const double w =
          e.energy(s[static_cast<std::size_t>(m - 1)], s[static_cast<std::size_t>(n - 1)]);
      sum += p[static_cast<std::size_t>(n - 1)] * std::exp(-w / (kR * t));
    }
    EXPECT_NEAR(r.ln[static_cast<std::size_t>(m - 1)], -0.5 * std::log(sum), 1e-13);
    EXPECT_EQ(r.dln[static_cast<std::size_t>(m - 1)], kSentinel);
  }
  // A limit just below the passes needed fails, the next one succeeds: passes + 1.
  corvane_host_clear_records();
  const SegmentRun ok = sgamma(p, a, b, 298.15);
  ASSERT_EQ(ok.ierr, 0);
  const int64_t needed = SegmentSolver<51>::last_stats().passes;
  EXPECT_EQ(sgamma(p, a, b, 298.15, 0, true, 1e-8, needed).ierr, 1);
  EXPECT_EQ(sgamma(p, a, b, 298.15, 0, true, 1e-8, needed + 1).ierr, 0);
  EXPECT_EQ(corvane_host_unit_count(unit), 1);
}

// A solve of the host's own (x^2 = 2, one unknown) driven through the host's nonlinear
// solver by reverse communication.
struct HostOwnSolve {
  int64_t n = 1, nnz = 1, maxit = 50, flag = 1, ictl = 0;
  double x = 1.0, upper = 10.0, lower = 0.0, scale = 1.0, f = 0.0, jac = 0.0, tol = 1e-12;
  double sc[20] = {};
  std::vector<std::vector<double>> work =
      std::vector<std::vector<double>>(8, std::vector<double>(HOST_NLS_WORK_REALS(1)));
  void step() {
    f = x * x - 2.0;
    jac = 2.0 * x;
    double* w = sc;
    const int64_t* c = &ictl;
    HOST_NONLINEAR_SOLVE(&n, &nnz, w, w + 1, w + 2, &x, &upper, &lower, &scale, work[0].data(), &f,
                         w + 3, w + 4, &jac, w + 5, w + 6, w + 7, w + 8, w + 9, w + 10, w + 11,
                         work[1].data(), work[2].data(), work[3].data(), work[4].data(),
                         work[5].data(), work[6].data(), work[7].data(), &tol, w + 12, w + 13,
                         w + 14, w + 15, w + 16, HOST_GLOBAL_REAL, c, &maxit, c, c, w + 17, c, c,
                         c, c, c, c, c, c, c, c, c, c, c, c, &flag);
  }
};

TEST_F(CosmoSacSegments, HostSolveInProgressSurvivesEveryExitPath) {
  // Each segment solve saves the host solver's state before its first use and restores it
  // on every way out, so a solve of the host's own can resume afterwards (without the
  // bracketing it would be refused as out of protocol).
  const std::vector<double> p = normalised(polar());
  const auto [a, b] = support(p);
  std::vector<double> holes = p;
  for (std::size_t k = 0; k < 5; ++k) holes[k] = 0.0;
  ASSERT_EQ(sgamma(p, a, b, 298.15).ierr, 0);
  const int64_t subst = SegmentSolver<51>::last_stats().substitution_passes;

  HostOwnSolve own;
  own.step();
  ASSERT_GE(own.flag, 1);
  EXPECT_EQ(sgamma(p, a, b, 298.15).ierr, 0);                         // converged
  EXPECT_EQ(sgamma(p, a, b, 298.15, 0, true, 1e-8, subst + 3).ierr, 1);  // fails inside Newton
  EXPECT_GE(SegmentSolver<51>::last_stats().solver_calls, 1);
  EXPECT_EQ(sgamma(holes, 1, 5, 298.15).ierr, 0);                     // nothing to solve
  for (int i = 0; i < 50 && own.flag > 0; ++i) own.step();
  EXPECT_EQ(own.flag, 0);
  EXPECT_NEAR(own.x, std::sqrt(2.0), 1e-12);
}

TEST_F(CosmoSacSegments, GuardsOnTheRangeAndTheProfile) {
  const std::vector<double> p = normalised(polar());
  // Beyond the 51-point storage, or below 1: refused, nothing written.
  for (auto [a, b] : {std::pair<int64_t, int64_t>{10, 52}, {0, 40}, {-5, 3}, {60, 63}}) {
    const SegmentRun r = sgamma(p, a, b, 298.15);
    EXPECT_EQ(r.ierr, 1) << a << ".." << b;
    for (std::size_t k = 0; k < 64; ++k) {
      EXPECT_EQ(r.ln[k], kSentinel);
      EXPECT_EQ(r.dln[k], kSentinel);
    }
  }
  // Empty range: nothing to do, IERR = 0.
  const SegmentRun empty = sgamma(p, 30, 29, 298.15);
  EXPECT_EQ(empty.ierr, 0);
  for (std::size_t k = 0; k < 64; ++k) EXPECT_EQ(empty.ln[k], kSentinel);
  // A range where the profile has no positive point: ln Gamma = 0 and derivative 0.
  std::vector<double> holes = p;
  for (std::size_t k = 0; k < 5; ++k) holes[k] = 0.0;
  const SegmentRun zero = sgamma(holes, 1, 5, 298.15);
  EXPECT_EQ(zero.ierr, 0);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(zero.ln[k], 0.0);
    EXPECT_EQ(zero.dln[k], 0.0);
  }
  EXPECT_EQ(zero.ln[5], kSentinel);
  EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 0);
}

TEST_F(CosmoSacSegments, NegativeProbabilityActsAsZero) {
  // The sums skip points without positive probability; the Jacobian and the derivative
  // skip the same points, so a negative entry gives exactly the results of a zero one.
  std::vector<double> p = normalised(alcohol());
  const auto [a, b] = support(p);
  std::vector<double> neg = p, zero = p;
  neg[static_cast<std::size_t>(a + 1)] = -0.05;
  zero[static_cast<std::size_t>(a + 1)] = 0.0;
  const SegmentRun rn = sgamma(neg, a, b, 320.0);
  const SegmentRun rz = sgamma(zero, a, b, 320.0);
  ASSERT_EQ(rn.ierr, 0);
  for (int64_t m = a; m <= b; ++m) {
    EXPECT_EQ(rn.ln[static_cast<std::size_t>(m - 1)], rz.ln[static_cast<std::size_t>(m - 1)]);
    EXPECT_EQ(rn.dln[static_cast<std::size_t>(m - 1)], rz.dln[static_cast<std::size_t>(m - 1)]);
  }
}

TEST_F(CosmoSacSegments, DoubledGridStorageSolvesTheSameEquations) {
  // The 102-point instantiation, with the molecular form on a range inside 1..51, gives
  // the results of the 51-point one bit for bit; and it takes ranges up to 102.
  const std::vector<double> p = normalised(alcohol());
  const auto [a, b] = support(p);
  std::vector<double> sig = grid(), pp = p;
  sig.resize(102, 0.0);
  pp.resize(102, 0.0);
  std::vector<double> ln51(102, 0), d51(102, 0), ln102(102, 0), d102(102, 0);
  const auto& form = corvane::cosmosac::kMolecularForm;
  ASSERT_EQ(SegmentSolver<51>::run(form, a, b, 300.0, sig.data(), pp.data(), true, ln51.data(),
                                   d51.data(), 1e-8, 500, 0), 0);
  ASSERT_EQ(SegmentSolver<102>::run(form, a, b, 300.0, sig.data(), pp.data(), true, ln102.data(),
                                    d102.data(), 1e-8, 500, 0), 0);
  EXPECT_EQ(ln51, ln102);
  EXPECT_EQ(d51, d102);
  EXPECT_EQ(SegmentSolver<102>::run(form, a, 103, 300.0, sig.data(), pp.data(), true,
                                    ln102.data(), d102.data(), 1e-8, 500, 0), 1);
}

TEST_F(CosmoSacSegments, WideIonFormSolvesTheBlockEquationsOnHalvesOf81) {
  // The electrolyte form on 162 points: halves 1..81 and 82..162 of charge densities
  // -0.040..0.040, CRVN_CSACEX within the first half, CRVN_CSACEX2 within the second,
  // CRVN_CSACEX1 across. A profile spanning 61 points of the first half and part of the
  // second solves the equations with that block rule, with an exact derivative.
  std::vector<double> sig(162), p(162, 0.0);
  for (int k = 1; k <= 162; ++k) sig[static_cast<std::size_t>(k - 1)] = ((k - 1) % 81 - 40) / 1000.0;
  const std::vector<double> a = polar();
  for (std::size_t k = 0; k < 51; ++k) {
    p[15 + k] = a[k];                  // sigma -0.025..0.025 in half 1
    p[81 + 20 + k] = 0.2 * alcohol()[k];  // sigma -0.020..0.030 in half 2
  }
  p[5] = 0.3;   // sigma -0.035
  p[75] = 0.3;  // sigma +0.035
  double sum = 0;
  for (double v : p) sum += v;
  for (double& v : p) v /= sum;
  const int64_t i0 = 6, i1 = 81 + 20 + 51;
  const auto& form = corvane::cosmosac::kWideIonForm;
  auto solve = [&](double t, std::vector<double>& ln, std::vector<double>& dln) {
    ln.assign(162, kSentinel);
    dln.assign(162, kSentinel);
    return SegmentSolver<162>::run(form, i0, i1, t, sig.data(), p.data(), true, ln.data(),
                                   dln.data(), 1e-8, 500, 0);
  };
  const double t = 320.0, h = 1e-4 * t;
  std::vector<double> ln, dln, up, dup, dn, ddn;
  ASSERT_EQ(solve(t, ln, dln), 0);
  long double worst = 0;
  for (int64_t m = i0; m <= i1; ++m) {
    long double s = 0;
    for (int64_t n = i0; n <= i1; ++n) {
      const auto un = static_cast<std::size_t>(n - 1);
      if (p[un] <= 0) continue;
      corvane_test::Csacex e;
      e.fn = (m <= 81 && n <= 81) ? &CRVN_CSACEX
             : (m > 81 && n > 81) ? &CRVN_CSACEX2
                                  : &CRVN_CSACEX1;
      e.t = t, e.icsac = 0;
      const double w = e.energy(sig[static_cast<std::size_t>(m - 1)], sig[un]);
      s += p[un] * std::exp(static_cast<long double>(ln[un])) *
           std::exp(-static_cast<long double>(w) / (static_cast<long double>(kR) * t));
    }
    worst = std::max(worst, std::abs(ln[static_cast<std::size_t>(m - 1)] + std::log(s)));
  }
  EXPECT_LT(worst, 1e-10L);
  ASSERT_EQ(solve(t + h, up, dup), 0);
  ASSERT_EQ(solve(t - h, dn, ddn), 0);
  for (int64_t m = i0; m <= i1; ++m) {
    const auto k = static_cast<std::size_t>(m - 1);
    const double fd = (up[k] - dn[k]) / (2 * h);
    EXPECT_NEAR(dln[k], fd, 1e-7 * std::max(1e-2, std::abs(fd))) << "m " << m;
  }
  EXPECT_EQ(ln[static_cast<std::size_t>(i0 - 2)], kSentinel);
}

// d ln Gamma of the shared solver along changes of the profile (profile_derivatives)
// against differences of its own solutions: central ones, or one-sided of second order for
// a change that puts probability on points without any (the solver takes a negative
// probability as absent, so the derivative there is the one for a growing probability).
template <int Grid>
void expect_profile_derivatives(const corvane::cosmosac::SolverForm& form,
                                const std::vector<double>& sig, const std::vector<double>& p,
                                int64_t i0, int64_t i1, double t,
                                const std::vector<std::vector<double>>& changes) {
  using Solver = SegmentSolver<Grid>;
  const auto k = static_cast<std::size_t>(i1 - i0 + 1);
  const auto first = static_cast<std::size_t>(i0 - 1);
  auto solve = [&](const std::vector<double>& q, std::vector<double>& ln) {
    ln.assign(static_cast<std::size_t>(Grid), 0.0);
    Solver::build_exchange(form, i0, i1, t, sig.data(), 0);
    return Solver::solve(form, q.data(), false, ln.data(), nullptr, 1e-8, 500);
  };
  std::vector<double> ln;
  ASSERT_EQ(solve(p, ln), 0);
  const auto ncol = static_cast<int64_t>(changes.size());
  std::vector<double> d(k * changes.size());
  for (std::size_t c = 0; c < changes.size(); ++c)
    for (std::size_t j = 0; j < k; ++j) d[k * c + j] = changes[c][first + j];
  Solver::profile_derivatives(p.data(), ln.data(), d.data(), ncol, static_cast<int64_t>(k),
                              d.data());
  const double h = 1e-6;
  for (std::size_t c = 0; c < changes.size(); ++c) {
    const std::vector<double>& dp = changes[c];
    bool one_sided = false;
    for (std::size_t j = first; j < first + k; ++j) one_sided |= p[j] <= 0.0 && dp[j] != 0.0;
    auto moved = [&](double step) {
      std::vector<double> q = p, l;
      for (std::size_t j = 0; j < q.size(); ++j) q[j] += step * dp[j];
      EXPECT_EQ(solve(q, l), 0);
      return l;
    };
    const std::vector<double> f1 = moved(h), f2 = moved(one_sided ? 2 * h : -h);
    for (std::size_t j = first; j < first + k; ++j) {
      const double fd = one_sided ? (-3 * ln[j] + 4 * f1[j] - f2[j]) / (2 * h)
                                  : (f1[j] - f2[j]) / (2 * h);
      EXPECT_NEAR(d[k * c + j - first], fd, 1e-6 * std::max(1.0, std::abs(fd)))
          << "grid " << Grid << " change " << c << " point " << j + 1;
    }
  }
}

// A change inside the support (the profile times a wave) and one that moves 2% of the
// probability onto two empty points.
std::vector<std::vector<double>> profile_changes(const std::vector<double>& p, std::size_t e1,
                                                 std::size_t e2) {
  std::vector<double> wave(p.size()), onto(p.size());
  for (std::size_t j = 0; j < p.size(); ++j) {
    wave[j] = p[j] * std::cos(0.7 * static_cast<double>(j));
    onto[j] = -0.02 * p[j];
  }
  onto[e1] += 0.01;
  onto[e2] += 0.01;
  return {wave, onto};
}

TEST_F(CosmoSacSegments, ProfileDerivativesMatchDifferencesOfTheSolutions) {
  using corvane::cosmosac::kIonForm;
  using corvane::cosmosac::kMolecularForm;
  // The molecular form over the whole grid: the polar profile leaves points 1, 2, 50, 51
  // empty.
  const std::vector<double> pp = normalised(polar());
  ASSERT_EQ(pp[0], 0.0);
  ASSERT_EQ(pp[50], 0.0);
  expect_profile_derivatives<51>(kMolecularForm, grid(), pp, 1, 51, 300.0,
                                 profile_changes(pp, 0, 50));
  // The electrolyte form on the doubled grid, the block rule across the halves: 0.7 of the
  // polar profile in the first, 0.3 of the alcohol one in the second.
  std::vector<double> sig(102), p(102);
  const std::vector<double> pa = normalised(alcohol());
  for (std::size_t k = 0; k < 102; ++k) {
    sig[k] = (static_cast<double>(k % 51) - 25.0) / 1000.0;
    p[k] = k < 51 ? 0.7 * pp[k] : 0.3 * pa[k - 51];
  }
  ASSERT_EQ(p[52], 0.0);
  expect_profile_derivatives<102>(kIonForm, sig, p, 1, 102, 320.0, profile_changes(p, 1, 52));
  // After a failed solve (exchange factors overflowing at 5 K) every result is 0.
  std::vector<double> ln(51), d(2 * 51, kSentinel);
  ASSERT_EQ(SegmentSolver<51>::run(kMolecularForm, 1, 51, 5.0, grid().data(), pp.data(), false,
                                   ln.data(), nullptr, 1e-8, 500, 0), 1);
  SegmentSolver<51>::profile_derivatives(pp.data(), ln.data(), d.data(), 2, 51, d.data());
  EXPECT_EQ(d, std::vector<double>(2 * 51, 0.0));
}

// ---- Activity coefficients ------------------------------------------------------------

// A liquid of up to five global components with profiles SGPRF(60, 5) and volumes.
struct Liquid {
  std::vector<double> sgprf = std::vector<double>(60 * 5, 0.0);
  std::vector<double> vol = std::vector<double>(5, 0.0);
  std::vector<int64_t> ids = std::vector<int64_t>(10, 0);
  std::vector<double> gama, dgama, area, volw;
  int64_t ierr = kIerrUnset;

  void set(int64_t c, const std::vector<double>& p, double v, const char* name = "COMP") {
    for (std::size_t k = 0; k < 51; ++k) sgprf[static_cast<std::size_t>(60 * (c - 1)) + k] = p[k];
    vol[static_cast<std::size_t>(c - 1)] = v;
    corvane_host_pack_id(name, &ids[static_cast<std::size_t>(2 * (c - 1))]);
  }
  void gmcsac(double t, std::vector<double> x, std::vector<int64_t> idx, int64_t kcal = 3,
              int64_t icsac = 0) {
    corvane_test::Gmcsac g;
    g.set(t, std::move(x), std::move(idx), kcal);
    prepare(g, icsac);
    g.call();
    take(g);
  }
  void csmosg(double t, std::vector<double> x, std::vector<int64_t> idx, int64_t iprint = 4,
              int64_t kcal = 3, int64_t icsac = 0, int64_t nsg = 51, int64_t ldsg = 60) {
    corvane_test::Csmosg g;
    g.set(t, std::move(x), std::move(idx), kcal);
    prepare(g, icsac);
    g.ldsg = ldsg, g.nsg = nsg, g.nset = 7, g.ids = ids, g.iprint = iprint;
    g.call();
    take(g);
  }
  // The parameters, the variant and outputs and IERR preset to the sentinels into a call.
  void prepare(corvane_test::Gmcsac& g, int64_t icsac) {
    g.icsac = icsac;
    g.csacvl = vol;
    g.sgprf = sgprf;
    g.gama.assign(g.x.size(), kSentinel);
    g.dgama = g.gama, g.area = g.gama, g.vol = g.gama;
    g.ierr = kIerrUnset;
  }
  void take(const corvane_test::Gmcsac& g) {
    gama = g.gama, dgama = g.dgama, area = g.area, volw = g.vol;
    ierr = g.ierr;
  }
};

std::vector<double> mirrored(const std::vector<double>& p) {
  std::vector<double> q(51);
  for (std::size_t k = 0; k < 51; ++k) q[k] = p[50 - k];
  return q;
}

using CosmoSacModel = CosmoSacHost;

TEST_F(CosmoSacModel, SymmetricBinaryIdentities) {
  // Mirror-image profiles (sigma -> -sigma) and equal volumes: W(-s, -t) = W(s, t), so the
  // binary is symmetric: ln gamma_1(x1) = ln gamma_2(1 - x1), equal at x1 = 0.5.
  Liquid l;
  const std::vector<double> p = profile({{-0.012, 0.004, 30.0}, {0.004, 0.004, 50.0}});
  l.set(1, p, 80.0);
  l.set(2, mirrored(p), 80.0);
  for (int64_t icsac : {0, 2, 3}) {
    l.gmcsac(310.0, {0.5, 0.5}, {1, 2}, 3, icsac);
    EXPECT_NEAR(l.gama[0], l.gama[1], 1e-10) << icsac;
    EXPECT_NEAR(l.dgama[0], l.dgama[1], 1e-12) << icsac;
    EXPECT_GT(std::abs(l.gama[0]), 1e-3) << "a non-trivial mixture";
    l.gmcsac(310.0, {0.2, 0.8}, {1, 2}, 3, icsac);
    const double g1 = l.gama[0], g2 = l.gama[1];
    l.gmcsac(310.0, {0.8, 0.2}, {1, 2}, 3, icsac);
    EXPECT_NEAR(l.gama[1], g1, 1e-10);
    EXPECT_NEAR(l.gama[0], g2, 1e-10);
  }
}

TEST_F(CosmoSacModel, IdenticalProfilesLeaveTheCombinatorialTermAlone) {
  // Same profile, different volumes: the residual term vanishes (to solver tolerance) and
  // GAMA is the Staverman-Guggenheim term, computed here by hand for both variant
  // constant sets (a_eff does not enter; z and r0 = 66.69000244140625 do).
  Liquid l;
  const std::vector<double> p = alcohol();
  double a = 0;
  for (double v : p) a += v;
  l.set(1, p, 60.0);
  l.set(2, p, 95.0);
  const double x1 = 0.3, x2 = 0.7, v1 = 60.0, v2 = 95.0;
  for (auto [icsac, z] : {std::pair<int64_t, double>{0, 10.0}, {2, 7.2}, {3, 10.0}}) {
    l.gmcsac(300.0, {x1, x2}, {1, 2}, 3, icsac);
    const double r0 = 66.69000244140625, q0 = 79.53;
    const double r1 = v1 / r0, r2 = v2 / r0, q = a / q0;
    const double l1 = z / 2 * (r1 - q) - (r1 - 1), l2 = z / 2 * (r2 - q) - (r2 - 1);
    const double sv = x1 * v1 + x2 * v2, sa = a, sl = x1 * l1 + x2 * l2;
    const double c1 = std::log(v1 / sv) + z / 2 * q * std::log(a / v1 * sv / sa) + l1 - v1 / sv * sl;
    const double c2 = std::log(v2 / sv) + z / 2 * q * std::log(a / v2 * sv / sa) + l2 - v2 / sv * sl;
    EXPECT_NEAR(l.gama[0], c1, 1e-9) << icsac;
    EXPECT_NEAR(l.gama[1], c2, 1e-9) << icsac;
    EXPECT_NEAR(l.dgama[0], 0.0, 1e-11);
    EXPECT_NEAR(l.area[0], a, 1e-12);
    EXPECT_EQ(l.volw[1], 95.0);
    EXPECT_EQ(l.ierr, 0);
  }
}

TEST_F(CosmoSacModel, PureLiquidAndInfiniteDilution) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  l.set(3, nonpolar(), 140.0);
  // A pure liquid: the mixture and the pure solve coincide, the combinatorial term is 0.
  for (int64_t c = 1; c <= 3; ++c) {
    l.gmcsac(298.15, {1.0}, {c});
    EXPECT_NEAR(l.gama[0], 0.0, 1e-14);
    EXPECT_NEAR(l.dgama[0], 0.0, 1e-14);
  }
  // A component with X = 0 is at infinite dilution; its GAMA is the limit of the dilute
  // solution, and it does not disturb the others.
  l.gmcsac(298.15, {0.0, 1.0}, {1, 2});
  const double inf1 = l.gama[0], dinf1 = l.dgama[0];
  EXPECT_NEAR(l.gama[1], 0.0, 1e-10);
  EXPECT_GT(inf1, 0.5);  // polar solute in the alcohol
  const double e = 1e-6;
  l.gmcsac(298.15, {e, 1.0 - e}, {1, 2});
  const double g_e = l.gama[0];
  l.gmcsac(298.15, {2 * e, 1.0 - 2 * e}, {1, 2});
  EXPECT_NEAR(inf1, 2 * g_e - l.gama[0], 1e-8);  // linear extrapolation to x = 0
  EXPECT_NEAR(dinf1, l.dgama[0], 1e-6);
  // The non-polar component widens the range even at X = 0; the others' values do not move.
  l.gmcsac(298.15, {0.4, 0.6}, {1, 2});
  const double g1 = l.gama[0], g2 = l.gama[1];
  l.gmcsac(298.15, {0.4, 0.6, 0.0}, {1, 2, 3});
  EXPECT_NEAR(l.gama[0], g1, 1e-10);
  EXPECT_NEAR(l.gama[1], g2, 1e-10);
  EXPECT_TRUE(std::isfinite(l.gama[2]));
}

TEST_F(CosmoSacModel, DerivativeMatchesCentralDifferenceOfGama) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  l.set(3, nonpolar(), 140.0);
  for (int64_t icsac : {0, 2, 3}) {
    for (double t : {290.0, 360.0, 950.0}) {
      const double h = 1e-4 * t;
      l.gmcsac(t, {0.3, 0.5, 0.2}, {1, 2, 3}, 3, icsac);
      const std::vector<double> d = l.dgama;
      l.gmcsac(t + h, {0.3, 0.5, 0.2}, {1, 2, 3}, 1, icsac);
      const std::vector<double> up = l.gama;
      l.gmcsac(t - h, {0.3, 0.5, 0.2}, {1, 2, 3}, 1, icsac);
      for (std::size_t i = 0; i < 3; ++i) {
        const double fd = (up[i] - l.gama[i]) / (2 * h);
        EXPECT_NEAR(d[i], fd, 1e-7 * std::max(1e-2, std::abs(fd)))
            << "ICSAC " << icsac << " T " << t << " component " << i + 1;
      }
    }
  }
}

// The composition derivatives against differences of GAMA in each mole number at total
// amount 1 (one-sided of second order in that of a component at x = 0, which cannot go
// negative), with Gibbs-Duhem, where the matrix has to leave the plain formulas: a
// component at x = 0 whose profile has points of its own, a component without surface,
// and a liquid without any (no segment to solve).
TEST_F(CosmoSacModel, CompositionDerivativesAtTheEdges) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> profiles;
    std::vector<double> volumes, x;
    int64_t icsac;
  };
  const std::vector<double> none(51, 0.0);
  const std::vector<Case> cases = {
      {"polar at x = 0", {polar(), alcohol(), nonpolar()}, {25.7, 70.2, 140.0}, {0.0, 0.7, 0.3}, 0},
      {"no surface, variant 2", {alcohol(), none}, {70.2, 40.0}, {0.6, 0.4}, 2},
      {"no surface at all", {none, none}, {30.0, 90.0}, {0.25, 0.75}, 0},
  };
  for (const Case& c : cases) {
    Liquid l;
    const auto n = static_cast<int64_t>(c.x.size());
    const auto un = c.x.size();
    std::vector<int64_t> idx;
    for (int64_t i = 1; i <= n; ++i) {
      l.set(i, c.profiles[static_cast<std::size_t>(i - 1)], c.volumes[static_cast<std::size_t>(i - 1)]);
      idx.push_back(i);
    }
    std::vector<double> dgdn(un * un, kSentinel);
    int64_t status = 0;
    CRVN_XDGDN(&n, dgdn.data(), &status);
    l.gmcsac(300.0, c.x, idx, 1, c.icsac);
    ASSERT_EQ(status, 1) << c.what;
    const std::vector<double> g0 = l.gama;
    const double h = 1e-6;
    for (std::size_t j = 0; j < un; ++j) {
      auto moved = [&](double step) {
        std::vector<double> x = c.x;
        x[j] += step;
        for (double& v : x) v /= 1.0 + step;
        l.gmcsac(300.0, x, idx, 1, c.icsac);
        return l.gama;
      };
      const bool one_sided = c.x[j] == 0.0;
      const std::vector<double> f1 = moved(h), f2 = moved(one_sided ? 2 * h : -h);
      double gd = 0.0;
      for (std::size_t i = 0; i < un; ++i) {
        const double fd = one_sided ? (-3 * g0[i] + 4 * f1[i] - f2[i]) / (2 * h)
                                    : (f1[i] - f2[i]) / (2 * h);
        EXPECT_NEAR(dgdn[i + un * j], fd, 1e-6 * std::max(1.0, std::abs(fd)))
            << c.what << ": d ln gamma_" << i + 1 << "/d n_" << j + 1;
        gd += c.x[i] * dgdn[i + un * j];
      }
      EXPECT_NEAR(gd, 0.0, 1e-11) << c.what << ": Gibbs-Duhem, column " << j + 1;
    }
  }
}

TEST_F(CosmoSacModel, CalculationCodeSelectsOutputs) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  for (const Row& r : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true},
                       Row{3, true, true}, Row{5, false, true}, Row{-1, false, false}}) {
    l.gmcsac(300.0, {0.5, 0.5}, {1, 2}, r.kcal);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(l.gama[i] != kSentinel, r.values) << r.kcal;
      EXPECT_EQ(l.dgama[i] != kSentinel, r.derivs) << r.kcal;
      EXPECT_NE(l.area[i], kSentinel);  // work outputs are always filled
    }
    EXPECT_EQ(l.ierr, 0);
  }
}

TEST_F(CosmoSacModel, EmptyRangeAndZeroAreaComponentAreFinite) {
  const double z = 10.0, r0 = 66.69000244140625;
  auto ell = [&](double v) { return z / 2 * (v / r0) - (v / r0 - 1); };  // q = 0
  // Every profile zero: no segment to solve; the residual term is 0 and the area term of
  // the combinatorial part is left out (its limit as q -> 0).
  Liquid empty;
  empty.set(1, std::vector<double>(51, 0.0), 30.0);
  empty.set(2, std::vector<double>(51, 0.0), 90.0);
  empty.gmcsac(300.0, {0.25, 0.75}, {1, 2});
  const double sv = 0.25 * 30.0 + 0.75 * 90.0, sl = 0.25 * ell(30.0) + 0.75 * ell(90.0);
  EXPECT_NEAR(empty.gama[0], std::log(30.0 / sv) + ell(30.0) - 30.0 / sv * sl, 1e-13);
  EXPECT_NEAR(empty.gama[1], std::log(90.0 / sv) + ell(90.0) - 90.0 / sv * sl, 1e-13);
  EXPECT_EQ(empty.dgama[0], 0.0);
  EXPECT_EQ(empty.dgama[1], 0.0);
  // One component without area next to a real one: its residual term is 0, no pure solve
  // (its profile would be 0/0) and no failure record; the other keeps a finite value.
  Liquid l;
  l.set(1, alcohol(), 70.2);
  l.set(2, std::vector<double>(51, 0.0), 40.0);
  l.gmcsac(300.0, {0.6, 0.4}, {1, 2});
  double a1 = 0;
  for (double v : alcohol()) a1 += v;
  const double sv2 = 0.6 * 70.2 + 0.4 * 40.0;
  const double l1 = z / 2 * (70.2 / r0 - a1 / 79.53) - (70.2 / r0 - 1);
  const double sl2 = 0.6 * l1 + 0.4 * ell(40.0);
  EXPECT_NEAR(l.gama[1], std::log(40.0 / sv2) + ell(40.0) - 40.0 / sv2 * sl2, 1e-13);
  EXPECT_EQ(l.dgama[1], 0.0);
  EXPECT_TRUE(std::isfinite(l.gama[0]));
  EXPECT_TRUE(std::isfinite(l.dgama[0]));
  EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 0);
}

TEST_F(CosmoSacModel, SegmentFailureIsReportedAndNotFatal) {
  // At 5 K the exchange factors overflow and every segment solve fails at once: each writes
  // its record, IERR stays 0, and no failed solve lends a derivative (DGAMA = 0).
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  l.gmcsac(300.0, {0.5, 0.5}, {1, 2});  // leaves converged values in the scratch
  l.gmcsac(5.0, {0.5, 0.5}, {1, 2});
  EXPECT_EQ(l.ierr, 0);
  EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 3);  // mixture + 2 pure
  EXPECT_EQ(l.dgama[0], 0.0);
  EXPECT_EQ(l.dgama[1], 0.0);
}

// The pure components' segment solutions are kept per thread and found again where every
// input of their solve is the same: each call gives the bits of the same call on a new
// thread (nothing kept there), a kept solution is used exactly where its key matches (the
// last component's solve tells), and a call that finds its pure solutions kept needs fewer
// factorisations than one that solves them.
TEST_F(CosmoSacModel, KeptPureSolutionsFollowEveryInput) {
  struct Call {
    const char* what;
    double t;
    double x1;
    int64_t kcal;
    int64_t icsac;
    bool moved;  // one profile value of component 2 moved by a relative 1e-12
    bool kept;   // component 2's pure solution is a kept one
    bool first;  // and component 1's
  };
  const double t_next = std::nextafter(298.15, 1000.0);
  const Call calls[] = {
      {"first", 298.15, 0.3, 3, 0, false, false, false},
      {"composition", 298.15, 0.6, 3, 0, false, true, true},
      {"temperature one ulp up", t_next, 0.6, 3, 0, false, false, false},
      {"ln gamma alone", 298.15, 0.6, 1, 0, false, true, true},
      {"new temperature, ln gamma alone", 320.0, 0.6, 1, 0, false, false, false},
      {"derivative not kept there", 320.0, 0.6, 3, 0, false, false, false},
      {"derivative now kept", 320.0, 0.45, 3, 0, false, true, true},
      {"variant", 320.0, 0.45, 3, 2, false, false, false},
      {"profile", 320.0, 0.45, 3, 0, true, false, true},
      {"profile again", 320.0, 0.2, 3, 0, true, true, true},
      {"back to the first", 298.15, 0.3, 3, 0, false, true, true},
  };
  Liquid base;
  base.set(1, polar(), 25.7);
  base.set(2, alcohol(), 70.2);
  std::size_t moved_at = 0;
  while (base.sgprf[60 + moved_at] < 1.0) ++moved_at;  // a value well inside the support
  struct Result {
    std::vector<double> gama, dgama;
    int64_t factorisations;
    bool kept;
  };
  auto run = [&](const Call& c) {
    Liquid l = base;
    if (c.moved) l.sgprf[60 + moved_at] *= 1.0 + 1e-12;
    const int64_t before = corvane_host_nls_factorisations();
    l.gmcsac(c.t, {c.x1, 1.0 - c.x1}, {1, 2}, c.kcal, c.icsac);
    return Result{l.gama, l.dgama, corvane_host_nls_factorisations() - before,
                  SegmentSolver<51>::last_stats().kept};
  };
  SegmentSolver<51>::forget_kept();
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    const Result here = run(c);
    Result fresh;
    std::thread([&] { fresh = run(c); }).join();
    EXPECT_EQ(here.gama, fresh.gama);
    EXPECT_EQ(here.dgama, fresh.dgama);
    EXPECT_EQ(here.kept, c.kept);
    EXPECT_FALSE(fresh.kept);
    if (c.kept || c.first) {
      EXPECT_LT(here.factorisations, fresh.factorisations);
    } else {
      EXPECT_EQ(here.factorisations, fresh.factorisations);
    }
  }
  SegmentSolver<51>::forget_kept();
}

// A failed solve is not kept: at 5 K every solve fails again on the next call and writes
// its record again.
TEST_F(CosmoSacModel, FailedPureSolvesAreMadeOnEveryCall) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  SegmentSolver<51>::forget_kept();
  l.gmcsac(5.0, {0.5, 0.5}, {1, 2});
  l.gmcsac(5.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(corvane_host_unit_count(corvane_host_word('I', 5)), 6);  // 2 x (mixture + 2 pure)
  EXPECT_FALSE(SegmentSolver<51>::last_stats().kept);
}

// ---- Parameter check and messages -------------------------------------------------------

using CosmoSacCheck = CosmoSacHost;

std::vector<std::string> printed() {
  std::vector<std::string> r;
  for (int64_t i = 0; i < corvane_host_printed_count(); ++i) {
    std::string s = corvane_host_printed_record(i);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    r.push_back(s);
  }
  return r;
}

TEST_F(CosmoSacCheck, MissingValuesGiveTheMessagesInOrder) {
  Liquid l;
  l.set(1, polar(), 25.7, "WATER");
  l.set(2, alcohol(), 70.2, "ETHANOL");
  l.vol[0] = 1e35;           // at the threshold: missing
  l.sgprf[60 + 20] = 2e35;   // two missing elements of component 2
  l.sgprf[60 + 40] = -1e36;  // magnitude counts
  corvane_host_set_delimiter('"');
  l.csmosg(300.0, {0.5, 0.5}, {1, 2});
  EXPECT_EQ(l.ierr, 1);
  EXPECT_EQ(l.gama[0], kSentinel);
  EXPECT_EQ(l.dgama[1], kSentinel);
  const std::vector<std::string> expect = {
      "      COSMO-SAC MODEL COSMOSAC HAS MISSING PARAMETERS:",
      "      CSACVL (DATA SET   7) MISSING FOR COMPONENT WATER",
      "      SIGMA PROFILE (DATA SET   7) MISSING FOR COMPONENT ETHANOL",
      "      SIGMA PROFILE (DATA SET   7) MISSING FOR COMPONENT ETHANOL"};
  EXPECT_EQ(printed(), expect);
  ASSERT_EQ(corvane_host_print_call_count(), 3);
  EXPECT_EQ(corvane_host_print_call_records(0), 2);
  EXPECT_EQ(corvane_host_print_call_records(1), 1);
  ASSERT_EQ(corvane_host_gate_count(), 3);
  for (int64_t k = 0; k < 3; ++k) {
    corvane_gate_record g;
    corvane_host_gate_record(k, &g);
    EXPECT_STREQ(g.tag, "CSMO    SG      ");
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.number, k + 1);
    EXPECT_EQ(g.print_level, 4);
    EXPECT_EQ(g.word, corvane_host_word('I', 8));
    EXPECT_EQ(g.state_is_word, 0);  // the constant 2 in place of the error-state word
  }
  EXPECT_EQ(corvane_host_word('S', 20), 0);
}

TEST_F(CosmoSacCheck, RefusedFirstErrorStillTakesTheLongForm) {
  // The count includes errors the gate refused: the first error (count 1) owns the long
  // form, so a second error that is written gets the short one, with number 2.
  Liquid l;
  l.set(1, polar(), -3.0, "WATER");  // non-positive volume
  l.set(2, alcohol(), 0.0, "ETHANOL");
  const int64_t answers[] = {0, 1};
  corvane_host_set_gate_policy(CORVANE_GATE_SCRIPT);
  corvane_host_set_gate_script(answers, 2);
  l.csmosg(300.0, {0.5, 0.5}, {1, 2});
  EXPECT_EQ(l.ierr, 1);
  EXPECT_EQ(printed(), std::vector<std::string>{"      CSACVL (DATA SET   7) MISSING FOR COMPONENT ETHANOL"});
  corvane_gate_record g;
  corvane_host_gate_record(1, &g);
  EXPECT_EQ(g.number, 2);
  // A gate that refuses everything: nothing printed, nothing computed, IERR = 1.
  corvane_host_clear_records();
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  l.csmosg(300.0, {0.5, 0.5}, {1, 2});
  EXPECT_EQ(l.ierr, 1);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  EXPECT_EQ(l.gama[0], kSentinel);
}

TEST_F(CosmoSacCheck, CheckUsesItsOwnLayoutThenComputes) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  // Rows 52..60 are not checked with NSG = 51 even when they hold the marker.
  l.sgprf[55] = 1e35;
  l.csmosg(300.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(l.ierr, 0);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  const std::vector<double> g = l.gama, d = l.dgama;
  l.gmcsac(300.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(g, l.gama);
  EXPECT_EQ(d, l.dgama);
  // NSG = 56 reaches it: one message with the heading.
  l.csmosg(300.0, {0.4, 0.6}, {1, 2}, 4, 3, 0, 56);
  EXPECT_EQ(l.ierr, 1);
  EXPECT_EQ(corvane_host_printed_count(), 2);
}

// The checking entry writes the composition derivatives of the results it computes, the
// same as CRVN_GMCSAC's; without ln gamma (KCAL = 2) or with a missing parameter it writes
// none, and the request ends with the call: the next one does not write it either.
TEST_F(CosmoSacCheck, CompositionDerivativesComeWithComputedLnGammaOnly) {
  Liquid l;
  l.set(1, polar(), 25.7);
  l.set(2, alcohol(), 70.2);
  const int64_t n = 2;
  std::vector<double> ref(4, kSentinel), got(4, kSentinel);
  int64_t sref = 0, sgot = 0;
  CRVN_XDGDN(&n, ref.data(), &sref);
  l.gmcsac(300.0, {0.4, 0.6}, {1, 2});
  CRVN_XDGDN(&n, got.data(), &sgot);
  l.csmosg(300.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(sref, 1);
  EXPECT_EQ(sgot, 1);
  EXPECT_EQ(got, ref);
  const std::vector<double> untouched(4, kSentinel);
  got = untouched;
  CRVN_XDGDN(&n, got.data(), &sgot);
  l.csmosg(300.0, {0.4, 0.6}, {1, 2}, 4, 2);
  EXPECT_EQ(sgot, 0);
  EXPECT_EQ(got, untouched);
  l.vol[0] = 1e35;
  CRVN_XDGDN(&n, got.data(), &sgot);
  l.csmosg(300.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(l.ierr, 1);
  l.vol[0] = 25.7;
  l.gmcsac(300.0, {0.4, 0.6}, {1, 2});
  EXPECT_EQ(sgot, 0);
  EXPECT_EQ(got, untouched);
}

// ---- Reference values (optional) -----------------------------------------------------------

// Cases computed by an independent implementation of COSMO-SAC 2002 with real sigma
// profiles, read from the shared reference folder (support/reference.hpp). Its constants differ slightly (misfit 8233.36, R = 0.001987),
// so agreement is to about 1e-3 (4.3e-4 at worst over the 46 cases).
TEST_F(CosmoSacModel, AgreesWithIndependentReferenceCases) {
  CORVANE_OPEN_REFERENCE_OR_SKIP(in, "cosmosac2002-cases.json");
  const nlohmann::json cases = nlohmann::json::parse(in);
  int checked = 0;
  double worst = 0.0;
  for (const auto& c : cases) {
    const auto n = c["components"].size();
    Liquid l;
    std::vector<double> x;
    std::vector<int64_t> idx;
    for (std::size_t i = 0; i < n; ++i) {
      l.set(static_cast<int64_t>(i + 1), c["profiles"][i].get<std::vector<double>>(),
            c["volumes"][i].get<double>());
      x.push_back(c["x"][i].get<double>());
      idx.push_back(static_cast<int64_t>(i + 1));
    }
    l.gmcsac(c["T"].get<double>(), x, idx);
    for (std::size_t i = 0; i < n; ++i) {
      worst = std::max(worst, std::abs(l.gama[i] - c["ln_gamma_converged"][i].get<double>()));
      EXPECT_NEAR(l.gama[i], c["ln_gamma_converged"][i].get<double>(), 1e-3)
          << c["id"].get<std::string>() << " component " << i + 1;
      EXPECT_NEAR(l.area[i], c["areas"][i].get<double>(), 1e-9);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
  std::printf("[ reference] %d cases, largest |ln gamma difference| %.2e\n", checked, worst);
}

}  // namespace
