// NRTL-SAC for molecular liquids (CRVN_GM05N) and the NRTL-SAC parameter check
// (CRVN_GM05CK).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/calls_nrtlsac.hpp"
#include "support/host_records.hpp"

namespace {

constexpr double kSentinel = -777.0;

// Segment numbers X, Y-, Y+, Z of common solvents: Chen, C.-C.; Song, Y. Ind. Eng. Chem.
// Res. 2004, 43, 8354-8362, table of NRTL-SAC parameters for solvents.
constexpr std::array<double, 4> kMethanol{0.088, 0.149, 0.027, 0.562};
constexpr std::array<double, 4> kAcetone{0.131, 0.109, 0.513, 0.0};
constexpr std::array<double, 4> kWater{0.0, 0.0, 0.0, 1.0};
constexpr std::array<double, 4> kHexane{1.0, 0.0, 0.0, 0.0};
constexpr std::array<double, 4> kEthanol{0.256, 0.081, 0.0, 0.507};

// Reference values below come from an independent evaluation of the textbook NRTL-SAC
// equations (segment NRTL on the segment mole fractions, pure-component reference,
// Flory-Huggins on the total segment number) in double precision, written without the
// routine's guards (tests/reference/nrtlsac.py).

// CRVN_GM05N's call at 298.15 K with sentinels in its outputs and work arrays.
struct Gm05n : corvane_test::Gm05n {
  explicit Gm05n(int64_t ncc_) : corvane_test::Gm05n(ncc_) { corvane_host_reset(ncc_); }
  void set(int64_t c, const std::array<double, 4>& v, double e = 0.0) {
    const auto o = static_cast<std::size_t>(5 * (c - 1));
    for (std::size_t m = 0; m < 4; ++m) xyze[o + m] = v[m];
    xyze[o + 4] = e;
  }
  // Listed components idx with mole fractions x; pair matrices over list positions.
  void eval(std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}) {
    Frame::set(298.15, std::move(x_), std::move(idx_), kcal_);
    pairs(std::move(irow_), std::move(icol_));
    if (irow.empty()) irow = {1};
    if (icol.empty()) icol = {1};
    gama.assign(x.size(), kSentinel);
    dgama.assign(x.size(), kSentinel);
    rtot.assign(x.size(), kSentinel);
    lngpure.assign(4 * x.size(), kSentinel);
    gpair.assign(36, kSentinel);
    dgpair.assign(36, kSentinel);
    call();
  }
  [[nodiscard]] double pure(std::size_t m, std::size_t i) const { return lngpure[m + 4 * i]; }
};

TEST(NrtlSac, ValuesMatchIndependentEvaluation) {
  struct Row {
    const char* what;
    std::vector<std::array<double, 4>> solvents;
    std::vector<double> x;
    int64_t iopt2;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"methanol/acetone/water", {kMethanol, kAcetone, kWater}, {0.2, 0.3, 0.5}, 0,
       {-0.02765883070945494, 0.6338938907603425, 0.3088819710245919}},
      {"same without combinatorial term", {kMethanol, kAcetone, kWater}, {0.2, 0.3, 0.5}, 1,
       {-0.024852723374524023, 0.647308322853503, 0.31579185300160717}},
      {"n-hexane/water", {kHexane, kWater}, {0.4, 0.6}, 0,
       {1.4957782591282092, 1.0508685499532349}},
      {"ethanol/n-hexane", {kEthanol, kHexane}, {0.7, 0.3}, 0,
       {0.12520023557712176, 1.0184577793636789}},
  };
  for (const Row& r : rows) {
    const auto n = static_cast<int64_t>(r.solvents.size());
    Gm05n m(n);
    std::vector<int64_t> idx;
    for (int64_t c = 1; c <= n; ++c) {
      m.set(c, r.solvents[static_cast<std::size_t>(c - 1)]);
      idx.push_back(c);
    }
    m.iopt[1] = r.iopt2;
    m.eval(r.x, idx, 1);
    for (std::size_t i = 0; i < r.expected.size(); ++i)
      EXPECT_NEAR(m.gama[i], r.expected[i], 1e-13) << r.what << ", component " << i + 1;
  }
}

TEST(NrtlSac, WorkArraysHoldTotalsAndPureSegmentStates) {
  // Acetone alone: segment fractions r(m)/r; its four segment ln Gamma (independent
  // evaluation) land in its LNGPURE column. Water is a single segment: ln Gamma_Z = 0.
  Gm05n m(2);
  m.set(1, kAcetone, 5.0);  // the E row is neither summed nor used
  m.set(2, kWater);
  m.eval({0.5, 0.5}, {1, 2}, 1);
  EXPECT_DOUBLE_EQ(m.rtot[0], 0.131 + 0.109 + 0.513);
  EXPECT_EQ(m.rtot[1], 1.0);
  // (Y- and Y+ coincide: acetone has no Z, the only segment that tells them apart.)
  const double acetone_pure[4] = {1.9705469058729366, 0.09752885031714573,
                                  0.09752885031714573, 1.8177812987587798};
  for (std::size_t s = 0; s < 4; ++s) EXPECT_NEAR(m.pure(s, 0), acetone_pure[s], 1e-13);
  EXPECT_EQ(m.pure(3, 1), 0.0);
}

TEST(NrtlSac, PairMatrixIsInfiniteDilutionInPureRowComponent) {
  Gm05n m(3);
  m.set(1, kMethanol);
  m.set(2, kAcetone);
  m.set(3, kWater);
  // Listed: water, acetone, water again (global 3, 2, 3). Rows: positions 1, 2, 3;
  // columns: positions 2, 1. The water listed twice maps to its first position.
  m.eval({0.3, 0.4, 0.3}, {3, 2, 3}, 3, {1, 2, 3}, {2, 1});
  const double acetone_in_water = 2.587749148995941, water_in_acetone = 1.7734501016010498;
  EXPECT_NEAR(m.gpair[0], acetone_in_water, 1e-13);  // (1,1): acetone in water
  EXPECT_EQ(m.gpair[1], 0.0);                        // (2,1): acetone in acetone
  EXPECT_NEAR(m.gpair[2], acetone_in_water, 1e-13);  // (3,1): acetone in water (again)
  EXPECT_EQ(m.gpair[3], 0.0);                        // (1,2): water in water
  EXPECT_NEAR(m.gpair[4], water_in_acetone, 1e-13);  // (2,2): water in acetone
  EXPECT_EQ(m.gpair[5], 0.0);                        // (3,2): water in water
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(m.dgpair[k], 0.0);
  for (std::size_t k = 6; k < 36; ++k) {
    EXPECT_EQ(m.gpair[k], kSentinel);
    EXPECT_EQ(m.dgpair[k], kSentinel);
  }
  // The same values as the dilute limit of GAMA: acetone at x = 0 in water.
  m.eval({1.0, 0.0}, {3, 2}, 1);
  EXPECT_NEAR(m.gama[1], acetone_in_water, 1e-13);
  // NCOL = 0: no element is written, whatever NROW is.
  m.eval({0.3, 0.7}, {3, 2}, 3, {1, 2, 1, 2, 1}, {});
  for (std::size_t k = 0; k < 36; ++k) EXPECT_EQ(m.gpair[k], kSentinel);
}

TEST(NrtlSac, ColumnsWithoutRowsAskForNoPairAndNoPosition) {
  // NCOL >= 1 with NROW < 1: no element to fill, so neither IROW nor ICOL is read (they are
  // not even passed) and GPAIR, DGPAIR keep the caller's values.
  Gm05n ref(2);
  ref.set(1, kAcetone);
  ref.set(2, kWater);
  ref.eval({0.4, 0.6}, {1, 2}, 3);
  for (int64_t nrow : {0, -2}) {
    Gm05n m(2);
    m.set(1, kAcetone);
    m.set(2, kWater);
    m.gama.assign(2, kSentinel);
    m.dgama.assign(2, kSentinel);
    m.gpair.assign(4, kSentinel);
    m.dgpair.assign(4, kSentinel);
    m.rtot.assign(2, kSentinel);
    m.lngpure.assign(8, kSentinel);
    const double t = 298.15, x[2] = {0.4, 0.6};
    const int64_t n = 2, ncol = 2, kcal = 3, idx[2] = {1, 2};
    CRVN_GM05N(&t, x, &n, &nrow, &ncol, idx, nullptr, nullptr, &kcal, nullptr, nullptr,
               m.gama.data(), m.gpair.data(), m.dgama.data(), m.dgpair.data(), m.iopt.data(),
               m.xyze.data(), nullptr, nullptr, nullptr, m.rtot.data(), m.lngpure.data());
    EXPECT_EQ(m.gama, ref.gama) << "NROW " << nrow;
    EXPECT_EQ(m.dgama, ref.dgama) << "NROW " << nrow;
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(m.gpair[k], kSentinel) << "NROW " << nrow;
      EXPECT_EQ(m.dgpair[k], kSentinel) << "NROW " << nrow;
    }
  }
}

TEST(NrtlSac, SingleComponentWritesOnlyItsZero) {
  Gm05n m(1);
  m.set(1, kAcetone);
  m.eval({1.0}, {1}, 3, {1}, {1});
  EXPECT_EQ(m.gama[0], 0.0);
  EXPECT_EQ(m.dgama[0], kSentinel);
  EXPECT_EQ(m.gpair[0], kSentinel);
  EXPECT_EQ(m.dgpair[0], kSentinel);
  EXPECT_EQ(m.rtot[0], kSentinel);
  EXPECT_EQ(m.lngpure[0], kSentinel);
}

TEST(NrtlSac, EmptyListWritesNothing) {
  // N = 0 with a pair matrix asked for: there is no list position for ICOL to name, so
  // nothing is read through it and nothing is written.
  Gm05n m(2);
  m.set(1, kAcetone);
  m.eval({}, {}, 3, {1}, {1});
  EXPECT_EQ(m.gpair[0], kSentinel);
  EXPECT_EQ(m.dgpair[0], kSentinel);
}

TEST(NrtlSac, PureComponentIsExactlyZero) {
  Gm05n m(3);
  m.set(1, kMethanol);
  m.set(2, kAcetone);
  m.set(3, kWater);
  m.eval({0.0, 1.0, 0.0}, {1, 2, 3}, 1);
  EXPECT_EQ(m.gama[1], 0.0);
}

TEST(NrtlSac, ComponentWithoutSegments) {
  // Component 2 has no segments: ln gamma 0, a zero LNGPURE column, and no combinatorial
  // term in the pair entries where it is the row or the column.
  Gm05n m(2);
  m.set(1, kWater);
  m.set(2, {0.0, 0.0, 0.0, 0.0});
  m.eval({0.5, 0.5}, {1, 2}, 1, {1, 2}, {1, 2});
  EXPECT_EQ(m.gama[1], 0.0);
  for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(m.pure(s, 1), 0.0);
  EXPECT_EQ(m.gpair[1], 0.0);  // water (Z = 1, pure ln Gamma_Z = 0) in the empty component
  EXPECT_EQ(m.gpair[2], 0.0);  // the empty component has no segments to weight
  // Water in the mixture: only the empty component dilutes it; its segment fractions are
  // still pure Z, and phi = 1 / 0.5 = 2.
  EXPECT_NEAR(m.gama[0], 1.0 + std::log(2.0) - 2.0, 1e-15);
}

TEST(NrtlSac, AllMoleFractionsZeroSkipsMixtureAndCombinatorialTerm) {
  Gm05n m(2);
  m.set(1, kAcetone);
  m.set(2, kEthanol);
  m.eval({0.0, 0.0}, {1, 2}, 1);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::array<double, 4>& r = i == 0 ? kAcetone : kEthanol;
    double expected = 0.0;
    for (std::size_t s = 0; s < 4; ++s) expected += r[s] * (0.0 - m.pure(s, i));
    EXPECT_EQ(m.gama[i], expected) << "component " << i + 1;
    EXPECT_NE(m.gama[i], 0.0);
  }
}

TEST(NrtlSac, CombinatorialSwitchIsOnlyTheValueOne) {
  struct Row {
    int64_t iopt2;
    bool combinatorial;
  };
  const Row rows[] = {{0, true}, {1, false}, {2, true}, {-1, true}, {11, true}};
  // n-hexane in water: residual parts from the no-combinatorial run; the combinatorial
  // term with phi = r_i / sum_j x_j r_j (both totals 1 here: phi = 1, term 0), so use
  // twice the segments for hexane to make it visible.
  for (const Row& r : rows) {
    Gm05n m(2);
    m.set(1, {2.0, 0.0, 0.0, 0.0});
    m.set(2, kWater);
    m.iopt[1] = 1;
    m.eval({0.4, 0.6}, {1, 2}, 1, {1, 2}, {1, 2});
    const std::vector<double> residual = m.gama, residual_pairs = m.gpair;
    m.iopt[1] = r.iopt2;
    m.eval({0.4, 0.6}, {1, 2}, 1, {1, 2}, {1, 2});
    const double rbar = 0.4 * 2.0 + 0.6 * 1.0;
    const double fh[2] = {1.0 + std::log(2.0 / rbar) - 2.0 / rbar,
                          1.0 + std::log(1.0 / rbar) - 1.0 / rbar};
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(m.gama[i], residual[i] + (r.combinatorial ? fh[i] : 0.0), 1e-14)
          << "IOPT(2) = " << r.iopt2;
    // Element (2,1), hexane in water: rho = 2; element (1,2), water in hexane: rho = 1/2.
    EXPECT_NEAR(m.gpair[1],
                residual_pairs[1] + (r.combinatorial ? 1.0 + std::log(2.0) - 2.0 : 0.0), 1e-14);
    EXPECT_NEAR(m.gpair[2],
                residual_pairs[2] + (r.combinatorial ? 1.0 + std::log(0.5) - 0.5 : 0.0), 1e-14);
  }
}

TEST(NrtlSac, ResultsAreClampedToTheirRange) {
  // Unclamped (tests/reference/nrtlsac.py): a 300-segment hydrocarbon dilute in water 94.717;
  // a 300-segment Z component dilute in a 300-segment Y- component -283.44 (no
  // combinatorial term).
  Gm05n up(2);
  up.set(1, {300.0, 0.0, 0.0, 0.0});
  up.set(2, kWater);
  up.eval({0.01, 0.99}, {1, 2}, 1, {2}, {1});
  EXPECT_EQ(up.gama[0], 80.5905);
  EXPECT_NEAR(up.gama[1], 1.831106430969538, 1e-12);
  EXPECT_EQ(up.gpair[0], 80.5905);  // hydrocarbon infinitely dilute in water

  Gm05n down(2);
  down.set(1, {0.0, 300.0, 0.0, 0.0});
  down.set(2, {0.0, 0.0, 0.0, 300.0});
  down.iopt[1] = 1;
  down.eval({0.99, 0.01}, {1, 2}, 1, {1}, {2});
  EXPECT_NEAR(down.gama[0], -0.01472635173046224, 1e-12);
  EXPECT_EQ(down.gama[1], -170.0);
  EXPECT_EQ(down.gpair[0], -170.0);
}

// The composition derivatives where the routine holds a value: a clamped ln gamma and a
// component without segments have zero rows (the other rows match a central difference of
// the routine's values in each mole number); a single component has the 1 x 1 zero.
TEST(NrtlSac, CompositionDerivativesWhereValuesAreHeld) {
  struct Row {
    const char* what;
    std::array<double, 4> a, b;
    std::vector<double> x;
    std::vector<bool> zero_row;
  };
  const Row rows[] = {
      {"clamped hydrocarbon in water", {300.0, 0.0, 0.0, 0.0}, kWater, {0.01, 0.99}, {true, false}},
      {"component without segments", kWater, {0.0, 0.0, 0.0, 0.0}, {0.5, 0.5}, {false, true}},
  };
  for (const Row& r : rows) {
    Gm05n m(2);
    m.set(1, r.a);
    m.set(2, r.b);
    std::vector<double> dn(4, kSentinel);
    int64_t status = 0;
    const int64_t n = 2;
    CRVN_XDGDN(&n, dn.data(), &status);
    m.eval(r.x, {1, 2}, 1);
    ASSERT_EQ(status, 1) << r.what;
    for (std::size_t j = 0; j < 2; ++j) {
      const double h = 1e-7;
      auto moved = [&](double step) {
        std::vector<double> x = r.x;
        x[j] += step;
        for (double& v : x) v /= 1.0 + step;
        m.eval(x, {1, 2}, 1);
        return m.gama;
      };
      const std::vector<double> up = moved(h), down = moved(-h);
      for (std::size_t i = 0; i < 2; ++i) {
        if (r.zero_row[i]) {
          EXPECT_EQ(dn[i + 2 * j], 0.0) << r.what << " (" << i << ", " << j << ")";
          continue;
        }
        const double fd = (up[i] - down[i]) / (2 * h);
        EXPECT_NE(dn[i + 2 * j], 0.0) << r.what;
        EXPECT_NEAR(dn[i + 2 * j], fd, 1e-6 * std::max(1.0, std::abs(fd)))
            << r.what << " (" << i << ", " << j << ")";
      }
    }
  }
  Gm05n one(1);
  one.set(1, kAcetone);
  double dn = kSentinel;
  int64_t status = 0;
  const int64_t n = 1;
  CRVN_XDGDN(&n, &dn, &status);
  one.eval({1.0}, {1}, 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dn, 0.0);
}

TEST(NrtlSac, ElectrolyteRowHasNoEffect) {
  Gm05n a(3), b(3);
  a.set(1, kMethanol);
  a.set(2, kAcetone);
  a.set(3, kWater);
  b.set(1, kMethanol, 0.7);
  b.set(2, kAcetone, -3.0);
  b.set(3, kWater, 12.5);
  a.eval({0.2, 0.3, 0.5}, {1, 2, 3}, 1, {1, 2, 3}, {1, 2, 3});
  b.eval({0.2, 0.3, 0.5}, {1, 2, 3}, 1, {1, 2, 3}, {1, 2, 3});
  EXPECT_EQ(a.gama, b.gama);
  EXPECT_EQ(a.gpair, b.gpair);
  EXPECT_EQ(a.rtot, b.rtot);
}

TEST(NrtlSac, CalculationCodeZeroesDerivativesFromTwo) {
  struct Row {
    int64_t kcal;
    bool zeroed;
  };
  const Row rows[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, true}, {7, true}};
  for (const Row& r : rows) {
    Gm05n m(2);
    m.set(1, kAcetone);
    m.set(2, kWater);
    m.eval({0.4, 0.6}, {1, 2}, r.kcal, {1, 2}, {1, 2});
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NE(m.gama[i], kSentinel) << "KCAL " << r.kcal;  // always computed
      EXPECT_EQ(m.dgama[i], r.zeroed ? 0.0 : kSentinel) << "KCAL " << r.kcal;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NE(m.gpair[k], kSentinel) << "KCAL " << r.kcal;
      EXPECT_EQ(m.dgpair[k], r.zeroed ? 0.0 : kSentinel) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(m.dgpair[4], kSentinel);
  }
}

// ---- CRVN_GM05CK ------------------------------------------------------------------------

struct Gm05ck {
  int64_t ncc;
  std::vector<double> xyze, xyzeff, bxyze, charge;
  int64_t ierr = -777;

  explicit Gm05ck(int64_t n)
      : ncc(n),
        xyze(static_cast<std::size_t>(5 * n), 0.0),
        xyzeff(static_cast<std::size_t>(5 * n), kSentinel),
        bxyze(static_cast<std::size_t>(5 * n * n), 0.0),
        charge(static_cast<std::size_t>(n), 0.0) {
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    std::vector<std::string> names;
    for (int64_t c = 1; c <= n; ++c) names.push_back("COMP" + std::to_string(c) + "XYZ");
    std::vector<const char*> ptrs;
    for (const auto& s : names) ptrs.push_back(s.c_str());
    corvane_host_set_component_ids(ptrs.data(), n);
  }
  void set(int64_t c, std::array<double, 5> v, double z = 0.0) {
    for (std::size_t m = 0; m < 5; ++m) xyze[static_cast<std::size_t>(5 * (c - 1)) + m] = v[m];
    charge[static_cast<std::size_t>(c - 1)] = z;
  }
  void pair(int64_t cation, int64_t anion, std::array<double, 5> v) {
    const auto o = static_cast<std::size_t>(5 * (cation - 1) + 5 * ncc * (anion - 1));
    for (std::size_t m = 0; m < 5; ++m) bxyze[o + m] = v[m];
  }
  void run(std::vector<double> x, std::vector<int64_t> idx, int64_t lbxyze) {
    corvane_test::Gm05ck call;
    call.list(std::move(x), std::move(idx));
    call.ncx = ncc, call.xyze = xyze, call.charge = charge, call.lbxyze = lbxyze;
    if (lbxyze != 0) call.bxyze = bxyze;  // else passed null: not read
    call.xyzeff.assign(xyze.size(), kSentinel);
    call.ierr = ierr;
    call.call();
    xyzeff = std::move(call.xyzeff);
    ierr = call.ierr;
  }
  [[nodiscard]] double eff(std::size_t m, int64_t c) const {
    return xyzeff[m + 5 * static_cast<std::size_t>(c - 1)];
  }
};

std::vector<int64_t> print_calls() {
  std::vector<int64_t> out;
  for (int64_t k = 0; k < corvane_host_print_call_count(); ++k)
    out.push_back(corvane_host_print_call_records(k));
  return out;
}

TEST(NrtlSacCheck, WithoutPairParametersTheEffectiveArrayIsACopy) {
  Gm05ck k(3);
  k.set(1, {0.1, 0.2, 0.3, 0.4, 0.5});
  k.set(2, {1.5, -0.25, 0.0, 2.0, 0.125}, 1.0);  // an ion: its charge changes nothing
  k.set(3, {0.0, 0.0, 0.0, 1.0, 3.0}, -1.0);      // not listed: copied as well
  k.run({0.5, 0.5}, {1, 2}, 0);  // BXYZE is not passed at all
  EXPECT_EQ(k.xyzeff, k.xyze);
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(corvane_host_gate_count(), 0);
}

TEST(NrtlSacCheck, IonsTakeCounterIonWeightedSaltParameters) {
  // Global 1 cation, 2 and 3 anions, 4 a solvent. BXYZE(:, cation, anion) per salt.
  const std::array<double, 5> own_c{0.0, 0.0, 0.0, 0.0, 0.5}, own_a{0.0, 0.0, 0.0, 0.0, 0.25};
  const std::array<double, 5> salt12{0.1, 0.2, 0.3, 0.4, 1.0}, salt13{1.1, 0.0, 0.7, 0.0, 2.0};
  struct Row {
    const char* what;
    double z1, z2, z3;
    std::vector<double> x;     // by list position
    std::vector<int64_t> idx;  // listed global numbers
    std::array<double, 5> cation, anion2, anion3;  // expected XYZEFF - XYZE
  };
  const std::array<double, 5> zero{};
  auto scaled = [](const std::array<double, 5>& v, double f) {
    std::array<double, 5> r{};
    for (std::size_t m = 0; m < 5; ++m) r[m] = v[m] * f;
    return r;
  };
  std::array<double, 5> mixed{};  // cation with both anions: weights 1 x 0.2 and 2 x 0.1
  for (std::size_t m = 0; m < 5; ++m) mixed[m] = (0.2 * salt12[m] + 0.2 * salt13[m]) / 0.4;
  // Every counter-ion at X = 0: equal weights, the limit along the salts vanishing in equal
  // charge equivalents (the 1e-300 row: X2 = 2 X3, |z| X equal), not |z|-weighted.
  std::array<double, 5> equal{};
  for (std::size_t m = 0; m < 5; ++m) equal[m] = 0.5 * (salt12[m] + salt13[m]);
  const Row rows[] = {
      {"1:1 salt", 1.0, -1.0, -1.0, {0.3, 0.3, 0.4}, {1, 2, 4}, salt12, salt12, zero},
      {"2:1 salt", 2.0, -1.0, -1.0, {0.2, 0.4, 0.4}, {1, 2, 4}, scaled(salt12, 2.0), salt12,
       zero},
      {"two anions", 1.0, -1.0, -2.0, {0.4, 0.2, 0.1, 0.3}, {1, 2, 3, 4}, mixed, salt12,
       scaled(salt13, 2.0)},
      {"no counter-ion listed", 1.0, -1.0, -1.0, {0.5, 0.5}, {1, 4}, zero, zero, zero},
      {"counter-ion at zero mole fraction", 1.0, -1.0, -1.0, {0.5, 0.0, 0.5}, {1, 2, 4}, salt12,
       salt12, zero},
      {"salts at infinite dilution", 1.0, -1.0, -2.0, {0.0, 0.0, 0.0, 1.0}, {1, 2, 3, 4}, equal,
       salt12, scaled(salt13, 2.0)},
      {"salts at 1e-300 in equal equivalents", 1.0, -1.0, -2.0, {2e-300, 1e-300, 0.5e-300, 1.0},
       {1, 2, 3, 4}, equal, salt12, scaled(salt13, 2.0)},
  };
  for (const Row& r : rows) {
    Gm05ck k(4);
    k.set(1, own_c, r.z1);
    k.set(2, own_a, r.z2);
    k.set(3, own_a, r.z3);
    k.set(4, {0.0, 0.0, 0.0, 1.0, 0.0});
    k.pair(1, 2, salt12);
    k.pair(1, 3, salt13);
    k.pair(2, 1, {9.0, 9.0, 9.0, 9.0, 9.0});  // never read: the cation comes first
    k.run(r.x, r.idx, 1);
    for (std::size_t m = 0; m < 5; ++m) {
      EXPECT_NEAR(k.eff(m, 1), own_c[m] + r.cation[m], 1e-15) << r.what << " row " << m + 1;
      EXPECT_NEAR(k.eff(m, 2), own_a[m] + r.anion2[m], 1e-15)
          << r.what << " row " << m + 1;
      EXPECT_NEAR(k.eff(m, 3), own_a[m] + r.anion3[m], 1e-15) << r.what << " row " << m + 1;
      EXPECT_EQ(k.eff(m, 4), m == 3 ? 1.0 : 0.0) << r.what;  // solvents keep XYZE
    }
    EXPECT_EQ(k.ierr, 0) << r.what;
  }
}

TEST(NrtlSacCheck, ListedComponentBeyondTheEffectiveArrayIsLeftAlone) {
  // XYZE and XYZEFF have NCX = 2 columns while component 3 (an anion, NCC = 3) is listed:
  // it has no column to receive its salt share or to be checked in, so it is skipped; the
  // cation still averages over it.
  Gm05ck k(3);
  k.set(1, {0.0, 0.0, 0.0, 0.0, 0.5}, 1.0);
  k.charge[2] = -1.0;
  k.pair(1, 3, {0.0, 0.0, 0.0, 0.0, 2.0});
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_test::Gm05ck call;
  call.list({0.5, 0.5}, {1, 3});
  call.ncx = 2, call.lbxyze = 1;
  call.xyze.assign(k.xyze.begin(), k.xyze.begin() + 10);
  call.xyzeff.assign(10, kSentinel);
  call.charge = k.charge, call.bxyze = k.bxyze, call.ierr = k.ierr;
  call.call();
  EXPECT_EQ(call.xyzeff[4], 0.5 + 2.0);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(call.ierr, 0);
}

TEST(NrtlSacCheck, ReportsEachMissingComponentThenTheSummary) {
  // Global 1 an uncharged component without segments, 2 a solvent with a positive total
  // made of negative and positive numbers, 3 a cation with none, 4 an uncharged component
  // whose numbers add up to exactly 0, 5 without segments but absent (x = 0).
  Gm05ck k(5);
  k.set(2, {-0.5, 0.25, 0.0, 0.5, 0.0});
  k.set(3, {0.0, 0.0, 0.0, 0.0, 0.0}, 1.0);
  k.set(4, {0.5, -0.25, 0.0, -0.25, 0.0});
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_set_word('I', 11, 4);
  corvane_host_set_word('I', 8, 17);
  k.run({0.2, 0.3, 0.2, 0.3, 0.0}, {1, 2, 3, 4, 5}, 0);
  const std::vector<std::string> expected = {
      "      ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING PARAMETER:",
      "      XYZE MISSING FOR COMP1XYZ",
      "      XYZE/BXYZE MISSING FOR COMP3XYZ",
      "      XYZE MISSING FOR COMP4XYZ",
      "      ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING PARAMETERS",
  };
  EXPECT_EQ(corvane::test::printed_lines(), expected);
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{2, 1, 1, 1}));
  ASSERT_EQ(corvane_host_gate_count(), 4);
  const int64_t numbers[4][2] = {{2, 2}, {2, 1}, {2, 2}, {0, 3}};
  for (int64_t g = 0; g < 4; ++g) {
    corvane_gate_record rec{};
    corvane_host_gate_record(g, &rec);
    EXPECT_STREQ(rec.tag, "GM05    CK      ");
    EXPECT_EQ(rec.level, numbers[g][0]);
    EXPECT_EQ(rec.number, numbers[g][1]);
    EXPECT_EQ(rec.print_level, 4);  // global integers element 11
    EXPECT_EQ(rec.word, 17);        // global integers element 8
    EXPECT_EQ(rec.state_is_word, 1);
  }
  EXPECT_EQ(k.ierr, 1);
  EXPECT_EQ(corvane_host_word('S', 20), 0);
  EXPECT_EQ(k.xyzeff, k.xyze);  // complete, reported components included
}

TEST(NrtlSacCheck, ChargedHeaderIsPluralAndARefusedMessageKeepsTheHeader) {
  Gm05ck k(3);
  k.set(1, {}, 0.0);
  k.set(2, {}, -1.0);
  k.set(3, {}, 2.0);
  const int64_t answers[] = {0, 1, 1, 1};
  corvane_host_set_gate_script(answers, 4);
  k.run({0.4, 0.3, 0.3}, {1, 2, 3}, 1);
  const std::vector<std::string> expected = {
      "      ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING PARAMETERS:",
      "      XYZE/BXYZE MISSING FOR COMP2XYZ",
      "      XYZE/BXYZE MISSING FOR COMP3XYZ",
      "      ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING PARAMETERS",
  };
  EXPECT_EQ(corvane::test::printed_lines(), expected);
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{2, 1, 1}));
  EXPECT_EQ(k.ierr, 1);
}

TEST(NrtlSacCheck, RefusedSummaryLeavesIerrZero) {
  Gm05ck k(2);
  k.set(2, {0.0, 0.0, 0.0, 1.0, 0.0});
  const int64_t answers[] = {1, 0};
  corvane_host_set_gate_script(answers, 2);
  k.run({0.5, 0.5}, {1, 2}, 0);
  EXPECT_EQ(corvane::test::printed_lines().size(), 2u);
  EXPECT_EQ(corvane_host_gate_count(), 2);
  EXPECT_EQ(k.ierr, 0);
  // No message written: no summary asked for.
  corvane_host_clear_records();
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  k.run({0.5, 0.5}, {1, 2}, 0);
  EXPECT_EQ(corvane_host_gate_count(), 1);
  EXPECT_EQ(k.ierr, 0);
}

// Records the error-state word as the gate sees it on each call.
int64_t record_state(const char*, int64_t, int64_t number, int64_t, void* user) {
  auto* seen = static_cast<std::vector<int64_t>*>(user);
  seen->push_back(corvane_host_word('S', 20));
  return number == 2 && seen->size() == 2 ? 0 : 1;  // refuse the second component message
}

TEST(NrtlSacCheck, ErrorStateWordIsClearedAfterMessagesAndBeforeTheSummary) {
  Gm05ck k(2);
  std::vector<int64_t> seen;
  corvane_host_set_gate_state_value(9);
  corvane_host_set_gate_callback(record_state, &seen);
  corvane_host_set_word('S', 20, 5);
  k.run({0.5, 0.5}, {1, 2}, 0);
  // First gate: the caller's 5; second: 0 after the first message; the refused second
  // leaves the gate's 9, which is cleared before the summary's gate.
  EXPECT_EQ(seen, (std::vector<int64_t>{5, 0, 0}));
  EXPECT_EQ(k.ierr, 1);
  EXPECT_EQ(corvane_host_word('S', 20), 0);
}

TEST(NrtlSacCheck, SkipSwitchTurnsOffTheChecksOnly) {
  Gm05ck k(2);
  k.set(1, {}, 1.0);
  k.set(2, {}, -1.0);
  k.pair(1, 2, {0.0, 0.0, 0.0, 0.0, 1.0});
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_set_word('I', 30, 100);
  k.run({0.0, 0.0}, {1, 2}, 1);  // zero mole fractions: W = 0, no salt share
  k.run({0.5, 0.5}, {1, 2}, 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(k.eff(4, 1), 1.0);
  EXPECT_EQ(k.eff(4, 2), 1.0);
  corvane_host_set_word('I', 30, 99);  // any other value checks
  k.set(2, {}, 0.0);
  k.run({0.5, 0.5}, {1, 2}, 1);
  EXPECT_EQ(k.eff(4, 1), 0.0);  // the former anion is now uncharged: no counter-ion
  EXPECT_EQ(corvane_host_gate_count(), 3);
  EXPECT_EQ(k.ierr, 1);
}

}  // namespace
