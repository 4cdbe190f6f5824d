// UNIFAC, standard form (CRVN_GM12R4): values, derivatives, pair matrices, the check pass
// with its defaults and checked flags, the probe switch, messages M1-M4 and the abandon
// rules, all through the reference host's UNIFAC data layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/host_records.hpp"

namespace {

constexpr double kSentinel = -777.0;

// Subgroups CH3, CH2, OH, H2O, ACH, ACCH3 (main groups CH2, OH, H2O, ACH, ACCH2) with the
// original-UNIFAC R, Q and a(n,m) of Hansen et al. (1991).
const char* const kGroupNames[] = {"CH3", "CH2", "OH", "H2O", "ACH", "ACCH3"};
const int64_t kMain[] = {1, 1, 2, 3, 4, 5};
const double kR[] = {0.9011, 0.6744, 1.0, 0.92, 0.5313, 1.2663};
const double kQ[] = {0.848, 0.540, 1.2, 1.4, 0.400, 0.968};
// a(n,m), main groups in the order CH2, OH, H2O, ACH, ACCH2; column-major, n the row.
const double kA[] = {
    0.0,     156.4,  300.0,  -11.12, -69.70,  // m = CH2
    986.5,   0.0,    -229.1, 636.1,  803.2,   // m = OH
    1318.0,  353.5,  0.0,    903.8,  5695.0,  // m = H2O
    61.13,   89.60,  362.3,  0.0,    -146.8,  // m = ACH
    76.50,   25.82,  377.6,  167.0,  0.0,     // m = ACCH2
};
// Ethanol, water, toluene.
const std::vector<double> kEthanol = {1, 1, 1, 0, 0, 0};
const std::vector<double> kWater = {0, 0, 0, 1, 0, 0};
const std::vector<double> kToluene = {0, 0, 0, 0, 5, 1};

struct Unifac {
  int64_t ncc;
  std::vector<double> counts;  // 6 x ncc
  std::vector<double> r, q, a;
  std::vector<double> gama, dgama, gpair, dgpair;
  int64_t kstat = 0;
  int64_t iprint = 4;

  explicit Unifac(std::vector<std::vector<double>> comps)
      : ncc(static_cast<int64_t>(comps.size())),
        r(std::begin(kR), std::end(kR)),
        q(std::begin(kQ), std::end(kQ)),
        a(std::begin(kA), std::end(kA)) {
    for (const auto& c : comps) counts.insert(counts.end(), c.begin(), c.end());
    corvane_host_reset(ncc);
    corvane_host_set_print_echo(0);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    // The error-state word as the host keeps it between calls.
    corvane_host_set_word('S', 20, 5);
  }
  corvane_unifac_set set() const {
    corvane_unifac_set s{};
    s.ng = 6;
    s.main_group = kMain;
    s.R = r.data();
    s.Q = q.data();
    s.nmain = 5;
    s.a = a.data();
    s.counts = counts.data();
    return s;
  }
  void layout(int64_t nsets = 1, const corvane_unifac_set* sets = nullptr) {
    static const char* const comp_names[] = {"ETHANOL", "WATER", "TOLUENE", "COMP4"};
    const corvane_unifac_set one = set();
    ASSERT_EQ(corvane_host_unifac_setup(nsets, sets != nullptr ? sets : &one, kGroupNames,
                                        comp_names),
              1);
  }
  corvane_unifac_arrays arrays(int64_t s = 1) const {
    corvane_unifac_arrays out{};
    EXPECT_EQ(corvane_host_unifac_arrays(s, &out), 1);
    return out;
  }
  void eval(double t, std::vector<double> x, std::vector<int64_t> idx, int64_t kcal,
            std::vector<int64_t> irow = {}, std::vector<int64_t> icol = {}, int64_t nset = 1,
            int64_t ncol_override = -99) {
    corvane_test::Gm12r4 c;
    c.set(t, std::move(x), std::move(idx), kcal);
    c.pairs(std::move(irow), std::move(icol));
    if (ncol_override != -99) c.ncol = ncol_override;
    if (c.irow.empty()) c.irow = {1};
    if (c.icol.empty()) c.icol = {1};
    c.gama.assign(c.x.size(), kSentinel);
    c.dgama.assign(c.x.size(), kSentinel);
    c.gpair.assign(16, kSentinel);
    c.dgpair.assign(16, kSentinel);
    c.nset = nset, c.iprint = iprint, c.kstat = kstat;
    c.call();
    gama = std::move(c.gama), dgama = std::move(c.dgama);
    gpair = std::move(c.gpair), dgpair = std::move(c.dgpair);
    kstat = c.kstat;
  }
  bool untouched() const {
    for (double v : gama) if (v != kSentinel) return false;
    for (double v : dgama) if (v != kSentinel) return false;
    for (double v : gpair) if (v != kSentinel) return false;
    for (double v : dgpair) if (v != kSentinel) return false;
    return true;
  }
};

std::vector<int64_t> print_calls() {
  std::vector<int64_t> out;
  for (int64_t k = 0; k < corvane_host_print_call_count(); ++k)
    out.push_back(corvane_host_print_call_records(k));
  return out;
}

// ---- Values ---------------------------------------------------------------------------------

TEST(Unifac, TernaryMatchesIndependentImplementation) {
  // Reference: a separate textbook evaluation (Fredenslund form, z/2 = 5) with the
  // temperature derivative by complex step, at T = 330 K (tests/reference/unifac.py).
  Unifac u({kEthanol, kWater, kToluene});
  u.layout();
  u.eval(330.0, {0.25, 0.6, 0.15}, {1, 2, 3}, 3, {1, 2, 3}, {1, 2, 3});
  const double g[] = {-0.018244327475571948, 0.622376271407, 2.862609815970995};
  const double dg[] = {0.0008253557999468235, -0.0005347376325386556, -0.002275039453670485};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(u.gama[i], g[i], 1e-12) << i;
    EXPECT_NEAR(u.dgama[i], dg[i], 1e-14) << i;
  }
  const double gp[3][3] = {{0.0, 1.0163763713653298, 1.6820169993488823},
                           {1.9745118550283203, 0.0, 9.000151940244736},
                           {2.049257212635592, 6.009373728352599, 0.0}};
  const double dgp[3][3] = {{0.0, 0.0007957727692139763, -0.0024641517947920485},
                            {-0.0016478576508140135, 0.0, -0.011419928001285235},
                            {-0.006819770588394373, -0.013178201696630386, 0.0}};
  for (int l = 0; l < 3; ++l)
    for (int h = 0; h < 3; ++h) {
      EXPECT_NEAR(u.gpair[l + 3 * h], gp[l][h], 1e-12) << l << "," << h;
      EXPECT_NEAR(u.dgpair[l + 3 * h], dgp[l][h], 1e-14) << l << "," << h;
    }
}

// ln gamma of the listed components, or of each solute h infinitely dilute in each pure
// solvent l (pair element l + n h), from the host's arrays by the textbook formulas in the
// number type V: long double for the values, complex long double with a complex step in T
// for the derivatives.
template <class V>
std::vector<V> textbook_unifac(const corvane_unifac_arrays& ar, V t, const std::vector<double>& x,
                               bool pairs) {
  const int64_t ng = ar.ng;
  const auto n = static_cast<int64_t>(x.size());
  const auto nu = [&](int64_t g, int64_t k) { return static_cast<long double>(ar.nu[k * ng + g]); };
  const auto psi = [&](int64_t a, int64_t b) {  // psi(a, b), a the row
    return std::exp(-static_cast<long double>(ar.a[b * ng + a]) / t);
  };
  // ln Gamma(k) of the groups for surface fractions theta.
  const auto ln_gamma_groups = [&](const std::vector<long double>& theta) {
    std::vector<V> s(static_cast<std::size_t>(ng)), lg(static_cast<std::size_t>(ng));
    for (int64_t m = 0; m < ng; ++m)
      for (int64_t k = 0; k < ng; ++k) s[m] += theta[k] * psi(k, m);
    for (int64_t k = 0; k < ng; ++k) {
      V sum = 0;
      for (int64_t m = 0; m < ng; ++m)
        if (theta[m] != 0) sum += theta[m] * psi(k, m) / s[m];
      lg[k] = static_cast<long double>(ar.Q[k]) * (V(1) - std::log(s[k]) - sum);
    }
    return lg;
  };
  const auto theta_of = [&](const std::vector<long double>& xx) {
    std::vector<long double> th(static_cast<std::size_t>(ng));
    long double tot = 0;
    for (int64_t g = 0; g < ng; ++g) {
      for (int64_t k = 0; k < n; ++k) th[g] += xx[k] * nu(g, k) * ar.Q[g];
      tot += th[g];
    }
    for (long double& v : th) v /= tot;
    return th;
  };
  const auto residual = [&](int64_t i, const std::vector<V>& lgm) {
    std::vector<long double> xi(static_cast<std::size_t>(n), 0.0L);
    xi[i] = 1;
    const std::vector<V> lgi = ln_gamma_groups(theta_of(xi));
    V r = 0;
    for (int64_t g = 0; g < ng; ++g)
      if (nu(g, i) != 0) r += nu(g, i) * (lgm[g] - lgi[g]);
    return r;
  };
  const auto comb = [&](int64_t i, const std::vector<long double>& xx) {
    long double sr = 0, sq = 0, sl = 0;
    for (int64_t k = 0; k < n; ++k) sr += xx[k] * ar.r[k], sq += xx[k] * ar.q[k], sl += xx[k] * ar.l[k];
    const long double ri = ar.r[i], qi = ar.q[i];
    return std::log(ri / sr) + 5 * qi * std::log(qi / ri * (sr / sq)) + ar.l[i] - ri / sr * sl;
  };
  std::vector<V> out;
  if (!pairs) {
    const std::vector<long double> xx(x.begin(), x.end());
    const std::vector<V> lgm = ln_gamma_groups(theta_of(xx));
    for (int64_t i = 0; i < n; ++i) out.push_back(comb(i, xx) + residual(i, lgm));
    return out;
  }
  for (int64_t h = 0; h < n; ++h)
    for (int64_t l = 0; l < n; ++l) {
      if (l == h) {
        out.push_back(0);
        continue;
      }
      std::vector<long double> xl(static_cast<std::size_t>(n), 0.0L);
      xl[l] = 1;
      out.push_back(comb(h, xl) + residual(h, ln_gamma_groups(theta_of(xl))));
    }
  return out;
}

// The values and derivatives agree with a long double evaluation to the rounding of double
// arithmetic: every element within 8 ulps of the largest of its output (the scale of the
// terms it is formed from, which cancel in the smaller elements). The C library's exp and
// log give the same agreement.
TEST(Unifac, ValuesAndDerivativesAreThoseOfALongDoubleEvaluationToRounding) {
  Unifac u({kEthanol, kWater, kToluene});
  u.layout();
  const corvane_unifac_arrays ar = u.arrays();
  const std::vector<int64_t> all = {1, 2, 3};
  using C = std::complex<long double>;
  const long double step = 1e-30L;
  for (const double t : {285.0, 330.0, 371.3})
    for (const std::vector<double>& x :
         {std::vector<double>{0.25, 0.6, 0.15}, {0.05, 0.05, 0.9}, {0.7, 0.1, 0.2}}) {
      u.eval(t, x, all, 3, all, all);
      for (const bool pairs : {false, true}) {
        const std::vector<double>& got = pairs ? u.gpair : u.gama;
        const std::vector<double>& dgot = pairs ? u.dgpair : u.dgama;
        const std::vector<long double> v = textbook_unifac<long double>(ar, t, x, pairs);
        const std::vector<C> d = textbook_unifac<C>(ar, C(t, step), x, pairs);
        long double scale = 0, dscale = 0;
        for (std::size_t e = 0; e < v.size(); ++e) {
          scale = std::max(scale, std::fabs(v[e]));
          dscale = std::max(dscale, std::fabs(d[e].imag() / step));
        }
        for (std::size_t e = 0; e < v.size(); ++e) {
          EXPECT_LE(std::fabs(got[e] - v[e]), 8 * DBL_EPSILON * scale)
              << "T = " << t << ", x1 = " << x[0] << (pairs ? ", pair " : ", component ") << e;
          EXPECT_LE(std::fabs(dgot[e] - d[e].imag() / step), 8 * DBL_EPSILON * dscale)
              << "T = " << t << ", x1 = " << x[0] << (pairs ? ", pair " : ", component ") << e;
        }
      }
    }
}

TEST(Unifac, DerivativesAreThoseOfTheValuesForMultiGroupMolecules) {
  // Ethanol (three groups, two main groups) and toluene (two), whose pure-component DTP is
  // not zero. With w proportional to nu (the host's group mole fractions) the weighted sum
  // of DTP vanishes, since sum_n theta(n) TP(n) = 1; with other positive weights (second
  // pass: w = 1 for every group present) only the pure-component term with +DTP makes
  // DGAMA and DGPAIR the derivatives of GAMA and GPAIR.
  Unifac u({kEthanol, kWater, kToluene});
  u.layout();
  const std::vector<double> x = {0.5, 0.3, 0.2};
  const std::vector<int64_t> all = {1, 2, 3};
  for (double t : {290.0, 345.0, -1.0}) {
    if (t < 0.0) {
      const corvane_unifac_arrays ar = u.arrays();
      for (int e = 0; e < 18; ++e) ar.w[e] = ar.nu[e] != 0.0 ? 1.0 : 0.0;
      t = 330.0;
    }
    const double h = 1e-4 * t;
    u.eval(t + h, x, all, 1, all, all);
    const auto gp = u.gama, pp = u.gpair;
    u.eval(t - h, x, all, 1, all, all);
    const auto gm = u.gama, pm = u.gpair;
    u.eval(t, x, all, 2, all, all);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(u.dgama[i], (gp[i] - gm[i]) / (2 * h), 1e-6 * std::abs(u.dgama[i]) + 1e-11);
    for (int e = 0; e < 9; ++e)
      EXPECT_NEAR(u.dgpair[e], (pp[e] - pm[e]) / (2 * h), 1e-6 * std::abs(u.dgpair[e]) + 1e-11);
  }
}

TEST(Unifac, SingleGroupComponentAndPureLiquid) {
  Unifac u({kWater, kToluene});
  u.layout();
  u.eval(300.0, {1.0}, {1}, 3);
  EXPECT_NEAR(u.gama[0], 0.0, 1e-15);
  EXPECT_NEAR(u.dgama[0], 0.0, 1e-18);
  u.eval(300.0, {1.0}, {2}, 3);
  EXPECT_NEAR(u.gama[0], 0.0, 1e-14);
  EXPECT_NEAR(u.dgama[0], 0.0, 1e-17);
}

// psi and the pure-component parts are kept between calls at an unchanged T. A call after
// each change of an input they depend on must give the bits of a fresh calculation (the
// same call after one at another T, which forms everything anew), and differ from the call
// before the change.
TEST(Unifac, KeptValuesFollowEveryInputTheyDependOn) {
  Unifac u({kEthanol, kWater, kToluene});
  u.layout();
  const corvane_unifac_arrays ar = u.arrays();
  double t = 330.0;
  std::vector<double> x = {0.25, 0.6, 0.15};
  std::vector<int64_t> idx = {1, 2, 3};
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"a(H2O, OH)", [&] { ar.a[1 * 6 + 3] += 1.0; }},
      {"a(CH3, ACH) in the ethanol-toluene block", [&] { ar.a[4 * 6 + 0] -= 3.0; }},
      {"Q(ACH)", [&] { ar.Q[4] *= 1.01; }},
      {"toluene's count of ACCH3", [&] { ar.nu[2 * 6 + 5] = 2.0; }},
      {"ethanol's weight of OH", [&] { ar.w[0 * 6 + 2] *= 0.5; }},
      {"the order of the list", [&] { idx = {3, 1, 2}; x = {0.15, 0.25, 0.6}; }},
      {"a shorter list", [&] { idx = {1, 3}; x = {0.7, 0.3}; }},
      {"T by one ulp", [&] { t = std::nextafter(t, 400.0); }},
  };
  // Pair matrices over every listed position.
  const auto all = [&] {
    std::vector<int64_t> p(idx.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<int64_t>(i) + 1;
    return p;
  };
  const auto run = [&] {
    u.eval(t, x, idx, 3, all(), all());
    return std::vector<std::vector<double>>{u.gama, u.dgama, u.gpair, u.dgpair};
  };
  auto before = run();
  for (const Step& st : steps) {
    st.change();
    const auto kept = run();
    // Values are kept from the second call at a temperature on: the third reuses them.
    const auto second = run(), third = run();
    EXPECT_EQ(second, kept);
    EXPECT_EQ(third, kept);
    u.eval(t + 25.0, x, idx, 3, all(), all());
    const auto fresh = run();
    // Kept again for the next change: a call that follows one at the same T.
    run();
    for (std::size_t k = 0; k < kept.size(); ++k)
      for (std::size_t e = 0; e < kept[k].size(); ++e)
        EXPECT_EQ(kept[k][e], fresh[k][e]) << st.what << ": output " << k << ", element " << e;
    if (std::string(st.what) == "nothing") {
      EXPECT_EQ(kept, before);
    } else {
      EXPECT_NE(kept, before) << st.what;
    }
    before = kept;
  }
}

TEST(Unifac, DataSetsKeepTheirOwnColumnsAndParameters) {
  // Data set 2 carries other interaction parameters; its results equal a one-set layout of
  // the same data, and data set 1 is unaffected.
  Unifac u({kEthanol, kWater});
  corvane_unifac_set sets[2] = {u.set(), u.set()};
  std::vector<double> a2 = u.a;
  a2[1 * 5 + 2] = -150.0;  // a(H2O, OH)
  sets[1].a = a2.data();
  u.layout(2, sets);
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 3, {1, 2}, {1, 2}, 2);
  const auto g2 = u.gama, p2 = u.gpair;
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 3, {1, 2}, {1, 2}, 1);
  const auto g1 = u.gama;
  // Both data sets' components were checked in their own columns.
  EXPECT_EQ(u.arrays(1).checked[0], 1.0);
  EXPECT_EQ(u.arrays(2).checked[1], 1.0);
  Unifac v({kEthanol, kWater});
  v.a = a2;
  v.layout();
  v.eval(320.0, {0.4, 0.6}, {1, 2}, 3, {1, 2}, {1, 2});
  EXPECT_DOUBLE_EQ(g2[0], v.gama[0]);
  EXPECT_DOUBLE_EQ(g2[1], v.gama[1]);
  EXPECT_DOUBLE_EQ(p2[2], v.gpair[2]);
  EXPECT_NE(g1[0], g2[0]);
}

TEST(Unifac, SolventWithoutGroupsGivesNonFinitePairValues) {
  // Component B has no group (nu = w = 0) but n = 1, so the check lets it through. For A
  // infinitely dilute in pure B the group surface fractions of B are 0/0 (STOT = 0): the
  // value and its derivative are not defined, and a finite number there would be
  // meaningless. A dilute in B is row 2, column 1.
  corvane_host_reset(2);
  corvane_host_set_print_echo(0);
  const int64_t main_group[] = {1};
  const double r_ch3[] = {0.9011}, q_ch3[] = {0.848}, a[] = {0.0};
  const double counts[] = {1.0, 0.0};  // CH3 in A, nothing in B
  corvane_unifac_set set{};
  set.ng = 1;
  set.main_group = main_group;
  set.R = r_ch3;
  set.Q = q_ch3;
  set.nmain = 1;
  set.a = a;
  set.counts = counts;
  ASSERT_EQ(corvane_host_unifac_setup(1, &set, nullptr, nullptr), 1);
  corvane_unifac_arrays ar{};
  ASSERT_EQ(corvane_host_unifac_arrays(1, &ar), 1);
  ar.n[1] = 1.0;
  ar.r[1] = 0.92;
  ar.q[1] = 1.4;
  corvane_test::Gm12r4 c;
  c.iprint = 4;
  c.set(300.0, {0.5, 0.5}, {1, 2}, 3);
  c.call();
  const std::vector<double>& gama = c.gama;
  const std::vector<double>& dgama = c.dgama;
  const std::vector<double>& gpair = c.gpair;
  const std::vector<double>& dgpair = c.dgpair;
  EXPECT_TRUE(std::isnan(gpair[1])) << gpair[1];
  EXPECT_TRUE(std::isnan(dgpair[1])) << dgpair[1];
  // The mixture and B dilute in A are defined.
  for (double v : {gama[0], gama[1], dgama[0], dgama[1], gpair[0], gpair[2], dgpair[0], dgpair[2]})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

// ---- Calculation codes and pair matrices -----------------------------------------------------

TEST(Unifac, CalculationCodesSelectOutputs) {
  Unifac u({kEthanol, kWater});
  u.layout();
  for (int64_t kcal : {0, 4, -1}) {
    u.eval(320.0, {0.4, 0.6}, {1, 2}, kcal, {1, 2}, {1, 2});
    EXPECT_TRUE(u.untouched()) << kcal;
  }
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 1, {1, 2}, {1, 2});
  EXPECT_NE(u.gama[0], kSentinel);
  EXPECT_NE(u.gpair[2], kSentinel);
  EXPECT_EQ(u.dgama[0], kSentinel);
  EXPECT_EQ(u.dgpair[2], kSentinel);
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 2, {1, 2}, {1, 2});
  EXPECT_EQ(u.gama[0], kSentinel);
  EXPECT_EQ(u.gpair[2], kSentinel);
  EXPECT_NE(u.dgama[0], kSentinel);
  EXPECT_NE(u.dgpair[2], kSentinel);
}

TEST(Unifac, PairMatricesFillOnlyTheirBlock) {
  Unifac u({kEthanol, kWater, kToluene});
  u.layout();
  // NCOL = 0; NCOL > 0 with NROW = 0; NCOL < 0: nothing written to the pair matrices.
  u.eval(320.0, {0.2, 0.5, 0.3}, {1, 2, 3}, 3, {1, 2}, {}, 1, 0);
  EXPECT_EQ(u.gpair[0], kSentinel);
  u.eval(320.0, {0.2, 0.5, 0.3}, {1, 2, 3}, 3, {}, {1, 2});
  EXPECT_EQ(u.gpair[0], kSentinel);
  EXPECT_EQ(u.gpair[1], kSentinel);
  u.eval(320.0, {0.2, 0.5, 0.3}, {1, 2, 3}, 3, {1, 2}, {1}, 1, -1);
  EXPECT_EQ(u.gpair[0], kSentinel);
  // Rows water, toluene; columns ethanol: a 2 x 1 block, the rest untouched; the value
  // equals the limit of GAMA of ethanol at x = 0 in each pure solvent.
  u.eval(320.0, {0.2, 0.5, 0.3}, {1, 2, 3}, 3, {2, 3}, {1});
  const double g_in_water = u.gpair[0], g_in_toluene = u.gpair[1];
  EXPECT_EQ(u.gpair[2], kSentinel);
  u.eval(320.0, {0.0, 1.0, 0.0}, {1, 2, 3}, 1);
  EXPECT_NEAR(u.gama[0], g_in_water, 1e-13);
  u.eval(320.0, {0.0, 0.0, 1.0}, {1, 2, 3}, 1);
  EXPECT_NEAR(u.gama[0], g_in_toluene, 1e-13);
}

// ---- Check pass, defaults and checked flags ---------------------------------------------------

TEST(Unifac, DefaultsAreWrittenBackSilentlyAndPersist) {
  Unifac u({kEthanol, kWater});
  u.layout();
  corvane_unifac_arrays ar = u.arrays();
  const double marker = corvane_host_large_threshold();
  ar.r[0] = 0.0;
  ar.q[0] = 0.0;
  ar.l[0] = marker;
  ar.c[0] = marker;
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(ar.r[0], 1.43);
  EXPECT_EQ(ar.q[0], 1.43);
  EXPECT_EQ(ar.l[0], -0.43);
  EXPECT_EQ(ar.c[0], -0.0723256);
  EXPECT_EQ(ar.checked[0], 1.0);
  EXPECT_EQ(ar.checked[1], 1.0);
  // Checked once per data set: a value spoiled after the check stays as it is.
  ar.r[0] = 0.0;
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(ar.r[0], 0.0);
  // With a cleared flag the component is checked again.
  ar.checked[0] = 0.0;
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(ar.r[0], 1.43);
}

TEST(Unifac, GroupRecordKeyZeroChecksNoGroupAndComputesNothing) {
  Unifac u({kEthanol, kWater});
  u.layout();
  corvane_unifac_arrays ar = u.arrays();
  ar.Q[2] = corvane_host_large_threshold();
  corvane_host_set_word('T', 9, 0);
  u.eval(320.0, {0.4, 0.6}, {1, 2}, 3, {1, 2}, {1, 2});
  EXPECT_TRUE(u.untouched());
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(ar.Q[2], corvane_host_large_threshold());
  EXPECT_EQ(ar.checked[0], 1.0);
}

// ---- Messages -----------------------------------------------------------------------------------

TEST(Unifac, MissingSurfaceThenVolumeParameterOfASharedGroup) {
  // CH3 is in ethanol and in the third component; its Q and R are missing. One M3 (long
  // form, header naming GMUFR4), one M4 (short form, the header is used up), defaults
  // stored, nothing reported for the second component, the calculation goes on.
  Unifac u({kEthanol, kWater, {2, 1, 0, 0, 0, 0}});
  const double marker = corvane_host_large_threshold();
  u.r[0] = marker;
  u.q[0] = marker;
  u.layout();
  corvane_host_set_word('I', 8, 11);
  u.eval(320.0, {0.3, 0.4, 0.3}, {1, 2, 3}, 1);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:",
                           "      GMUFQ (DATA SET   1) MISSING FOR GROUP CH3",
                           "      GMUFR (DATA SET   1) MISSING FOR GROUP CH3",
                       }));
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{2, 1}));
  ASSERT_EQ(corvane_host_gate_count(), 2);
  corvane_gate_record g{};
  corvane_host_gate_record(0, &g);
  EXPECT_STREQ(g.tag, "GM12    R4      ");
  EXPECT_EQ(g.level, 1);
  EXPECT_EQ(g.number, 3);
  EXPECT_EQ(g.print_level, 4);
  EXPECT_EQ(g.word, 11);  // element 8 of the global integers
  EXPECT_EQ(g.state_is_word, 1);
  corvane_host_gate_record(1, &g);
  EXPECT_EQ(g.number, 4);
  EXPECT_EQ(corvane_host_word('S', 20), 0);
  const corvane_unifac_arrays ar = u.arrays();
  EXPECT_EQ(ar.Q[0], 1.43);
  EXPECT_EQ(ar.R[0], 1.43);
  EXPECT_NE(u.gama[0], kSentinel);
  // Later calls report nothing.
  corvane_host_clear_records();
  u.eval(320.0, {0.3, 0.4, 0.3}, {1, 2, 3}, 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
}

TEST(Unifac, FirstVolumeMessageNamesGmufac) {
  Unifac u({kEthanol, kWater});
  u.r[2] = corvane_host_large_threshold();
  u.layout();
  u.eval(320.0, {0.3, 0.7}, {1, 2}, 1);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      ACTIVITY COEFFICIENT MODEL GMUFAC HAS MISSING PARAMETERS:",
                           "      GMUFR (DATA SET   1) MISSING FOR GROUP OH",
                       }));
}

TEST(Unifac, ComponentWithoutGroupsAbandonsOnlyWhenReported) {
  // Component 2 has no group structure. Written: M2 long form, nothing computed, n = 1
  // stored. Refused: n = 1 stored and the calculation goes on.
  for (int64_t answer : {1, 0}) {
    Unifac u({kEthanol, std::vector<double>(6, 0.0)});
    u.layout();
    corvane_host_set_delimiter('*');
    corvane_host_set_gate_script(&answer, 1);
    const int64_t nset = 1;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 3, {}, {}, nset);
    EXPECT_EQ(u.arrays().n[1], 1.0);
    if (answer == 1) {
      EXPECT_EQ(corvane::test::printed_lines(),
                (std::vector<std::string>{
                    "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:",
                    "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1),",
                    "      MISSING FOR COMPONENT *WATER   *; NO UFGRP PARAMETERS SUPPLIED BY USER;",
                    "      DEFAULTS NOT FOUND IN DATA BANK",
                }));
      EXPECT_TRUE(u.untouched());
    } else {
      EXPECT_TRUE(corvane::test::printed_lines().empty());
      EXPECT_NE(u.gama[0], kSentinel);
    }
    corvane_gate_record g{};
    corvane_host_gate_record(0, &g);
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.number, 2);
  }
}

TEST(Unifac, SecondComponentWithoutGroupsGetsTheShortForm) {
  Unifac u({std::vector<double>(6, 0.0), kEthanol, std::vector<double>(6, 0.0)});
  u.layout();
  u.eval(320.0, {0.2, 0.5, 0.3}, {3, 2, 1}, 1);
  const std::vector<std::string> p = corvane::test::printed_lines();
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(p[2], "      MISSING FOR COMPONENT \"TOLUENE \"; NO UFGRP PARAMETERS SUPPLIED BY USER;");
  EXPECT_EQ(p[4], "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1);");
  EXPECT_EQ(p[5], "      MISSING FOR COMPONENT \"ETHANOL \"; NO UFGRP PARAMETERS SUPPLIED BY USER;");
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{4, 3}));
}

TEST(Unifac, NoGroupsAtAll) {
  // NG = 0: set to 1, M1 (4 lines, level 0, number 1). Written: the call stops, and a
  // component without groups then gets the short form of M2. Refused: the calculation
  // carries on with one group, so the first M2 written carries the header.
  {
    Unifac u({kEthanol, kWater});
    u.layout();
    corvane_host_set_word('C', 13, 0);
    corvane_unifac_arrays ar = u.arrays();
    ar.n[0] = 0.0;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 3);
    EXPECT_EQ(corvane_host_word('C', 13), 1);
    const std::vector<std::string> p = corvane::test::printed_lines();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:");
    EXPECT_EQ(p[1], "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1),");
    EXPECT_EQ(p[2], "      MISSING FOR ALL COMPONENTS; NO UFGRP PARAMETERS SUPPLIED BY USER;");
    EXPECT_EQ(p[3], "      DEFAULTS NOT FOUND IN DATA BANK");
    EXPECT_EQ(p[4], "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1);");
    EXPECT_TRUE(u.untouched());
  }
  {
    Unifac u({kWater, kWater});
    u.layout();
    corvane_host_set_word('C', 13, 0);
    const int64_t script[] = {0, 1};
    corvane_host_set_gate_script(script, 2);
    corvane_unifac_arrays ar = u.arrays();
    ar.n[1] = 0.0;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);
    const std::vector<std::string> p = corvane::test::printed_lines();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:");
    EXPECT_EQ(p[2], "      MISSING FOR COMPONENT \"WATER   \"; NO UFGRP PARAMETERS SUPPLIED BY USER;");
  }
  {
    // Refused M1, nothing else missing: the one group (CH3) is used.
    Unifac u({kEthanol, kWater});
    u.layout();
    corvane_host_set_word('C', 13, 0);
    corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);
    EXPECT_NE(u.gama[0], kSentinel);
    EXPECT_TRUE(std::isfinite(u.gama[0]));
  }
}

// ---- Probe switch -------------------------------------------------------------------------------

TEST(Unifac, ProbeReturnsAtTheFirstMissingValue) {
  const double marker = corvane_host_large_threshold();
  {
    // No group structure: KSTAT = -1, nothing written, no default, flag already set; the
    // next call neither reports the component nor stops for it.
    Unifac u({kEthanol, std::vector<double>(6, 0.0)});
    u.layout();
    u.kstat = 1000;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 3, {1, 2}, {1, 2});
    EXPECT_EQ(u.kstat, -1);
    EXPECT_TRUE(u.untouched());
    EXPECT_EQ(corvane_host_gate_count(), 0);
    const corvane_unifac_arrays ar = u.arrays();
    EXPECT_EQ(ar.n[1], 0.0);
    EXPECT_EQ(ar.checked[1], 1.0);
    u.kstat = 0;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);
    EXPECT_EQ(corvane_host_gate_count(), 0);
    EXPECT_NE(u.gama[0], kSentinel);
    EXPECT_EQ(u.kstat, 0);
  }
  {
    // A missing Q: the same, and the default is not stored.
    Unifac u({kEthanol, kWater});
    u.q[3] = marker;
    u.layout();
    u.kstat = 1000;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 3);
    EXPECT_EQ(u.kstat, -1);
    EXPECT_TRUE(u.untouched());
    EXPECT_EQ(u.arrays().Q[3], marker);
  }
  {
    // Nothing missing: the switch is not touched.
    Unifac u({kEthanol, kWater});
    u.layout();
    u.kstat = 1000;
    u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);
    EXPECT_EQ(u.kstat, 1000);
    EXPECT_NE(u.gama[0], kSentinel);
  }
}

TEST(Unifac, GroupNamesComeFromTheLastLocatedRecord) {
  // Property table element 9 below 1: no HOST_LOCATE call, groups are still checked and
  // named from the location kept from the last call that located them; on a thread that
  // never located them the names are blank (there is nothing to read them from).
  Unifac u({kEthanol, kWater});
  u.layout();
  u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);  // locates
  corvane_unifac_arrays ar = u.arrays();
  ar.Q[3] = corvane_host_large_threshold();
  ar.checked[1] = 0.0;
  corvane_host_set_word('T', 9, -4);
  corvane_host_clear_records();
  u.eval(320.0, {0.5, 0.5}, {1, 2}, 1);
  EXPECT_EQ(corvane::test::printed_lines(), (std::vector<std::string>{
                           "      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:",
                           "      GMUFQ (DATA SET   1) MISSING FOR GROUP H2O",
                       }));
  ar.Q[3] = corvane_host_large_threshold();
  ar.checked[1] = 0.0;
  corvane_host_clear_records();
  std::thread([&] { u.eval(320.0, {0.5, 0.5}, {1, 2}, 1); }).join();
  ASSERT_EQ(corvane::test::printed_lines().size(), 2u);
  EXPECT_EQ(corvane::test::printed_lines()[1], "      GMUFQ (DATA SET   1) MISSING FOR GROUP");
}

}  // namespace
