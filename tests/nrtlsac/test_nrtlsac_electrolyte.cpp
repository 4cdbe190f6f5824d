// Electrolyte NRTL-SAC (CRVN_GM05EN) and the aqueous variants (CRVN_GM05E1, CRVN_GM05E2),
// with the reference host's water lookup, molar volumes and NRTL-SAC electrolyte services.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/calls_nrtlsac.hpp"
#include "support/host_records.hpp"
#include "support/threads.hpp"

namespace {

constexpr double kSentinel = -777.0;
using Seg5 = std::array<double, 5>;  // X, Y-, Y+, Z, E

// Methanol and water: Chen, C.-C.; Song, Y. Ind. Eng. Chem. Res. 2004, 43, 8354-8362. The
// ion segments are illustrative (a cation of E alone, an anion with a little Y-).
constexpr Seg5 kMethanol{0.088, 0.149, 0.027, 0.562, 0.0};
constexpr Seg5 kWater{0.0, 0.0, 0.0, 1.0, 0.0};
constexpr Seg5 kCation{0.0, 0.0, 0.0, 0.0, 1.0};
constexpr Seg5 kAnion{0.0, 0.3, 0.0, 0.0, 1.0};
constexpr Seg5 kHexane{1.0, 0.0, 0.0, 0.0, 0.0};

// The reference values below come from an independent evaluation of the electrolyte
// NRTL-SAC equations (segment fractions, the electrolyte segment NRTL, the references by
// option, Flory-Huggins, the long-range formulas) in double precision without the
// routines' guards (tests/reference/nrtlsac_electrolyte.py).

// Sets up global components 1 methanol, 2 water, 3 cation, 4 anion, 5 n-hexane; water is
// component 2; methanol's volume (Perry's Chemical Engineers' Handbook, 8th ed., Table
// 2-32, DIPPR 105) and an illustrative dielectric constant (32.6 at 298.15 K).
struct Liquid {
  int64_t ncc = 5;
  std::vector<double> xyze, charge;
  std::vector<int64_t> ionref, isolute;
  explicit Liquid(bool with_water = true)
      : xyze(25, 0.0), charge(5, 0.0), ionref(5, 0), isolute(5, 0) {
    corvane_host_reset(ncc);
    corvane_host_set_print_echo(0);
    const Seg5 comps[5] = {kMethanol, kWater, kCation, kAnion, kHexane};
    for (std::size_t c = 0; c < 5; ++c)
      for (std::size_t m = 0; m < 5; ++m) xyze[5 * c + m] = comps[c][m];
    charge[2] = 1.0;
    charge[3] = -1.0;
    ionref[2] = ionref[3] = 1;
    if (with_water) corvane_host_set_water(2);
    corvane_host_set_liquid_volume(1, 2.3267, 0.27073, 512.5, 0.24713);
    corvane_host_set_dielectric(1, 32.6, 17800.0, 298.15);
    corvane_host_set_dielectric(5, 1.88, 0.0, 298.15);
    corvane_host_set_liquid_volume(5, 0.70824, 0.26411, 507.6, 0.27537);
  }
};

// ---- CRVN_GM05EN -------------------------------------------------------------------------

struct En : Liquid {
  std::array<int64_t, 5> iopt{1, 0, 1, 0, 0};
  int64_t ielec = 1;
  int64_t mwork = 0;  // 0: N
  std::vector<double> gama, dgama, gpair, dgpair, rtot, lngpure, work;
  std::array<const void*, 44> pass{};  // handed-through arguments by position
  // When set: NROW and NCOL as given, IROW and ICOL not passed (null).
  const std::array<int64_t, 2>* bare_shape = nullptr;

  using Liquid::Liquid;
  [[nodiscard]] std::size_t m() const { return static_cast<std::size_t>(mwork); }
  void eval(std::vector<double> x, std::vector<int64_t> idx, int64_t kcal,
            std::vector<int64_t> irow = {}, std::vector<int64_t> icol = {}, double t = 298.15) {
    const auto n = static_cast<int64_t>(x.size());
    if (mwork == 0) mwork = n;
    const int64_t nrow = bare_shape ? (*bare_shape)[0] : static_cast<int64_t>(irow.size()),
                  ncol = bare_shape ? (*bare_shape)[1] : static_cast<int64_t>(icol.size());
    if (irow.empty()) irow = {1};
    if (icol.empty()) icol = {1};
    corvane_test::Gm05en call;
    call.set(t, std::move(x), std::move(idx), kcal);
    call.pairs(std::move(irow), std::move(icol));
    call.nrow = nrow, call.ncol = ncol, call.bare_positions = bare_shape != nullptr;
    call.gama.assign(call.un(), kSentinel);
    call.dgama = call.gama;
    call.gpair.assign(36, kSentinel);
    call.dgpair = call.gpair;
    call.rtot.assign(call.un(), kSentinel);
    call.lngpure.assign(5 * call.un(), kSentinel);
    call.work.assign((2 * m() + 12) * m() + 4, kSentinel);  // 4 beyond the end, never written
    if (pass[38] == nullptr) pass[38] = xyze.data();  // the host's ion-reference service reads it
    call.iopt = iopt, call.ielec = ielec, call.mwork = mwork, call.pass = pass;
    // The liquid's own arrays go in (swapped, so the routine and the host see their addresses).
    call.xyze.swap(xyze), call.charge.swap(charge), call.ionref.swap(ionref);
    call.call();
    call.xyze.swap(xyze), call.charge.swap(charge), call.ionref.swap(ionref);
    gama = std::move(call.gama), dgama = std::move(call.dgama);
    gpair = std::move(call.gpair), dgpair = std::move(call.dgpair);
    rtot = std::move(call.rtot), lngpure = std::move(call.lngpure), work = std::move(call.work);
  }
  [[nodiscard]] double block(std::size_t k, std::size_t i) const { return work[k * m() + i]; }
};

const std::vector<double> kSaltX{0.3, 0.5, 0.1, 0.1};
const std::vector<int64_t> kSaltIdx{1, 2, 3, 4};
// Methanol, water, the salt and n-hexane (a solute as a pair-matrix column of CRVN_GM05EN,
// by ISOLUTE in the aqueous variants).
const std::vector<double> kAqX{0.25, 0.45, 0.1, 0.1, 0.1};
const std::vector<int64_t> kAqIdx{1, 2, 3, 4, 5};

TEST(NrtlSacElectrolyte, SaltFreeFormIsTheMolecularModel) {
  // IELEC = 0 and no E numbers: the molecular model's ln gamma and pair values, and no host
  // service is asked.
  for (int64_t iopt2 : {0, 1}) {
    En e;
    e.ielec = 0;
    e.iopt = {0, iopt2, 0, 0, 0};
    e.eval({0.2, 0.3, 0.5}, {1, 5, 2}, 3, {1, 2, 3}, {1, 2, 3});
    corvane_test::Gm05n molecular(static_cast<int64_t>(e.xyze.size() / 5));
    molecular.xyze = e.xyze;
    molecular.iopt = {0, iopt2};
    molecular.set(298.15, {0.2, 0.3, 0.5}, {1, 5, 2}, 3);
    molecular.call();
    const std::vector<double>& gama = molecular.gama;
    const std::vector<double>& gpair = molecular.gpair;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(e.gama[i], gama[i], 1e-14) << "IOPT(2) " << iopt2 << " component " << i;
      EXPECT_EQ(e.dgama[i], 0.0);
    }
    for (std::size_t k = 0; k < 9; ++k) {
      EXPECT_NEAR(e.gpair[k], gpair[k], 1e-14) << "pair " << k;
      EXPECT_EQ(e.dgpair[k], 0.0);
    }
    EXPECT_EQ(corvane_host_water_index_calls(), 0);
    EXPECT_EQ(corvane_host_molar_volume_calls(), 0);
  }
}

TEST(NrtlSacElectrolyte, LocalCompositionAndCombinatorialPartsMatchIndependentEvaluation) {
  // Long-range term off; methanol, water and a 1:1 salt, with the ions referred to the
  // solvent, to the ions alone and to water.
  struct Row {
    int64_t iopt1;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {1, {0.2110301046035235, -0.1437961054930429, 0.5025800702922274, 1.1091102338868126}},
      {2, {0.2110301046035235, -0.1437961054930429, -1.0533497909961331, -1.0135958058537966}},
      {0, {0.2110301046035235, -0.1437961054930429, 1.3280458198460836, 1.8148206402069704}},
  };
  for (const Row& r : rows) {
    En e;
    e.iopt = {r.iopt1, 0, 1, 0, 0};
    e.eval(kSaltX, kSaltIdx, 1);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(e.gama[i], r.expected[i], 1e-13) << "IOPT(1) " << r.iopt1 << " component " << i;
    EXPECT_EQ(corvane_host_molar_volume_calls(), 0);  // IOPT(3) = 1: no host service
    EXPECT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_ELEC_TERM_SOLVREF), 0);
  }
  // n-hexane as the only column of the pair matrix is a solute: out of XALL and XSOLV, but
  // in the mixture's segment fractions.
  En e;
  e.iopt = {0, 0, 1, 0, 0};
  e.eval({0.25, 0.45, 0.1, 0.1, 0.1}, {1, 2, 3, 4, 5}, 1, {1, 2}, {5});
  const double expected[5] = {0.05715663942219047, 0.07778057611673328, 1.6220315030945627,
                              2.0480692282059243, 3.9759143172858935};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(e.gama[i], expected[i], 1e-13) << i;
  EXPECT_EQ(e.block(1, 4), 0.0);  // XALL
  EXPECT_EQ(e.block(0, 4), 0.0);  // XSOLV
  EXPECT_NEAR(e.block(0, 0), 0.25 / 0.7, 1e-15);
  EXPECT_NEAR(e.block(1, 2), 0.1 / 0.9, 1e-15);
  EXPECT_EQ(e.block(2, 1), 1.0);  // XWAT
  EXPECT_EQ(e.block(3, 3), 0.5);  // XION
  // Its pair values: n-hexane in pure methanol and in pure water, the same as ln gamma at
  // infinite dilution of the salt-free molecular model.
  for (int64_t row = 1; row <= 2; ++row) {
    corvane_test::Gm05n molecular(static_cast<int64_t>(e.xyze.size() / 5));
    molecular.xyze = e.xyze;
    molecular.set(298.15, {1.0, 0.0}, {row, 5}, 1);
    molecular.pairs({1}, {1});
    molecular.call();
    EXPECT_NEAR(e.gpair[static_cast<std::size_t>(row - 1)], molecular.gama[1], 1e-13)
        << "row " << row;
  }
  EXPECT_EQ(e.gpair[2], kSentinel);
}

TEST(NrtlSacElectrolyte, LongRangeTermComesFromTheHostWithTheStatedArguments) {
  // Every handed-through argument gets its own address, to be found where the host's
  // service must receive it; the work blocks likewise.
  std::array<double, 44> tokens{};
  for (int64_t iopt1 : {1, 2}) {
    En e;
    e.iopt = {iopt1, 0, 0, 0, 0};
    for (std::size_t p :
         {10u, 11u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 40u, 41u, 43u})
      e.pass[p] = &tokens[p];
    e.eval(kSaltX, kSaltIdx, 1);
    const std::vector<double> with_lr = e.gama;
    const double* w = e.work.data();
    const std::size_t m = e.m();
    std::vector<const void*> expected;
    int service = 0;
    if (iopt1 == 2) {
      service = CORVANE_HOST_ELEC_TERM_IONREF;
      expected = {nullptr,         nullptr,    nullptr,    nullptr,    nullptr,           w + m,
                  e.charge.data(), e.pass[26], e.pass[25], w + 4 * m,  w + 5 * m,         w + 6 * m,
                  w + 7 * m,       w + 10 * m, w + 3 * m,  w + 11 * m, e.xyze.data(),     nullptr,
                  e.ionref.data(), e.pass[40], e.pass[41], w + 12 * m, w + 12 * m + m * m};
    } else {
      service = CORVANE_HOST_ELEC_TERM_SOLVREF;
      expected = {nullptr,   nullptr,         nullptr,       nullptr,    nullptr,
                  w + m,     e.charge.data(), e.pass[26],    e.pass[25], w + 4 * m,
                  w + 5 * m, w + 10 * m,      e.xyze.data(), nullptr,    e.xyze.data()};
    }
    ASSERT_EQ(corvane_host_elec_nrtl_calls(service), 1);
    EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 0), 298.15);
    EXPECT_EQ(corvane_host_molar_volume_calls(), 1);
    EXPECT_EQ(corvane_host_water_index_calls(), 1);
    for (std::size_t p = 0; p < expected.size(); ++p) {
      if (expected[p] == nullptr) continue;
      EXPECT_EQ(corvane_host_elec_nrtl_argument(service, static_cast<int64_t>(p) + 1), expected[p])
          << "IOPT(1) " << iopt1 << " argument " << p + 1;
    }
    // ln gamma = LC + COMB + LR, LR from the host's block.
    std::vector<double> lr(4);
    for (std::size_t i = 0; i < 4; ++i) lr[i] = e.block(10, i);
    e.iopt[2] = 1;
    e.eval(kSaltX, kSaltIdx, 1);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NE(lr[i], 0.0) << i;
      EXPECT_NEAR(with_lr[i], e.gama[i] + lr[i], 1e-14) << i;
      EXPECT_EQ(e.block(10, i), 0.0);
    }
  }
}

TEST(NrtlSacElectrolyte, DerivativeIsTheExactZeroOfTheSegmentTermsPlusTheLongRangeDifference) {
  for (int64_t iopt1 : {1, 2, 0}) {
    En e;
    e.iopt = {iopt1, 0, 0, 0, 0};
    const double t = 310.0, h = 1e-4 * t;
    e.eval(kSaltX, kSaltIdx, 3, {1, 2}, {3, 4}, t);  // ion columns: no solutes
    const std::vector<double> dgama = e.dgama, gama = e.gama;
    // The long-range service at T + h, T - h and finally T, so that WORK holds T's state.
    const int service = iopt1 == 2 ? CORVANE_HOST_ELEC_TERM_IONREF : CORVANE_HOST_ELEC_TERM_SOLVREF;
    ASSERT_EQ(corvane_host_elec_nrtl_calls(service), 3);
    EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 0), t + h);
    EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 1), t - h);
    EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 2), t);
    EXPECT_EQ(corvane_host_molar_volume_calls(), 3);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(e.dgpair[k], 0.0);
    // Against the routine's own values: the same step, and a step 100 times smaller.
    for (double step : {h, h / 100.0}) {
      e.eval(kSaltX, kSaltIdx, 1, {}, {}, t + step);
      const std::vector<double> up = e.gama;
      e.eval(kSaltX, kSaltIdx, 1, {}, {}, t - step);
      for (std::size_t i = 0; i < 4; ++i) {
        const double fd = (up[i] - e.gama[i]) / (2.0 * step);
        EXPECT_NEAR(dgama[i], fd, 1e-9 + 1e-6 * std::abs(fd))
            << "IOPT(1) " << iopt1 << " component " << i << " step " << step;
      }
    }
    EXPECT_NE(dgama[2], 0.0);
    EXPECT_NE(dgama[3], 0.0);
    // Without the long-range term the result is exactly 0 and only one lookup is made.
    e.iopt[2] = 1;
    e.eval(kSaltX, kSaltIdx, 3, {}, {}, t);
    for (double d : e.dgama) EXPECT_EQ(d, 0.0);
    // KCAL = 1 leaves DGAMA as passed and asks the service once.
    corvane_host_clear_records();
    e.iopt[2] = 0;
    e.eval(kSaltX, kSaltIdx, 1, {}, {}, t);
    for (double d : e.dgama) EXPECT_EQ(d, kSentinel);
    EXPECT_EQ(corvane_host_elec_nrtl_calls(service), 1);
  }
  // A clamped ln gamma has no derivative: 300 hydrophobic segments in the salt solution.
  En e;
  e.iopt = {0, 0, 0, 0, 0};
  e.xyze[20] = 300.0;
  e.eval({0.01, 0.79, 0.1, 0.1}, {5, 2, 3, 4}, 3);
  EXPECT_EQ(e.gama[0], 80.5905);
  EXPECT_EQ(e.dgama[0], 0.0);
  EXPECT_NE(e.dgama[2], 0.0);
}

TEST(NrtlSacElectrolyte, MissingWaterWithTheAqueousReferenceLeavesLnGammaZero) {
  En e(false);
  e.iopt = {0, 0, 0, 0, 0};
  e.eval(kSaltX, kSaltIdx, 3, {1, 2}, {1, 2});
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(e.gama[i], 0.0);
    EXPECT_EQ(e.dgama[i], kSentinel);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(e.gpair[k], kSentinel);
    EXPECT_EQ(e.dgpair[k], kSentinel);
  }
  EXPECT_EQ(e.work[0], kSentinel);
  EXPECT_EQ(corvane_host_water_index_calls(), 1);
  EXPECT_EQ(corvane_host_molar_volume_calls(), 0);
  // The solvent reference needs no water; without ions no water is looked up at all.
  e.iopt = {1, 0, 1, 0, 0};
  e.eval(kSaltX, kSaltIdx, 1);
  EXPECT_NEAR(e.gama[2], 0.5025800702922274, 1e-13);
  e.ielec = 0;
  e.iopt = {0, 0, 0, 0, 0};
  e.eval(kSaltX, kSaltIdx, 1);
  EXPECT_NE(e.gama[0], 0.0);
  EXPECT_EQ(corvane_host_water_index_calls(), 2);
}

TEST(NrtlSacElectrolyte, ColumnsWithoutRowsMarkNoSoluteAndReadNoPosition) {
  // NCOL >= 1 with NROW < 1: no pair matrix, so ICOL names no solute and is not read (IROW
  // and ICOL are not even passed): the evaluation without pair matrices.
  En ref;
  ref.iopt = {0, 0, 0, 0, 0};
  ref.eval(kAqX, kAqIdx, 3);
  for (const std::array<int64_t, 2> shape : {std::array<int64_t, 2>{0, 1}, {-1, 2}}) {
    En e;
    e.iopt = ref.iopt;
    e.bare_shape = &shape;
    e.eval(kAqX, kAqIdx, 3);
    EXPECT_EQ(e.gama, ref.gama) << "NROW " << shape[0];
    EXPECT_EQ(e.dgama, ref.dgama) << "NROW " << shape[0];
    for (std::size_t k = 0; k < 36; ++k) {
      EXPECT_EQ(e.gpair[k], kSentinel) << "NROW " << shape[0];
      EXPECT_EQ(e.dgpair[k], kSentinel) << "NROW " << shape[0];
    }
  }
}

TEST(NrtlSacElectrolyte, ShortWorkBlocksAndSingleComponentWriteNothingElse) {
  En e;
  e.mwork = 3;  // N = 4
  e.eval(kSaltX, kSaltIdx, 3, {1}, {1});
  for (double g : e.gama) EXPECT_EQ(g, 0.0);
  for (double w : e.work) EXPECT_EQ(w, kSentinel);
  EXPECT_EQ(e.dgama[0], kSentinel);
  EXPECT_EQ(e.gpair[0], kSentinel);
  EXPECT_EQ(e.rtot[0], kSentinel);
  EXPECT_EQ(corvane_host_water_index_calls(), 0);
  En one;
  one.eval({1.0}, {3}, 3, {1}, {1});
  EXPECT_EQ(one.gama[0], 0.0);
  EXPECT_EQ(one.dgama[0], kSentinel);
  EXPECT_EQ(one.gpair[0], kSentinel);
  EXPECT_EQ(one.work[0], kSentinel);
  // A block longer than N: WORK is cleared and used up to its own end only.
  En big;
  big.mwork = 6;
  big.eval(kSaltX, kSaltIdx, 1);
  EXPECT_EQ(big.work[(2 * 6 + 12) * 6 - 1], 0.0);
  EXPECT_EQ(big.work[(2 * 6 + 12) * 6], kSentinel);
}

// ---- CRVN_GM05E1, CRVN_GM05E2 ------------------------------------------------------------

using Aqueous = void (*)(CRVN_GM05E_ARGS);

struct Aq : Liquid {
  Aqueous routine;
  std::array<int64_t, 5> iopt{1, 0, 2, 0, 0};
  int64_t ielec = 1, iprint = 3, mwork = 0;
  std::vector<double> gama, dgama, gpair, dgpair, rtot, work, gp, gm, pp, pm;
  std::array<const void*, 44> pass{};  // handed-through arguments by position
  corvane_test::Gm05e call;            // the last call's arguments (IPRINT's address)

  Aq(Aqueous r, bool with_water = true) : Liquid(with_water), routine(r) {
    isolute[4] = 1;  // n-hexane
    // Segment properties as constants, as the independent evaluation takes them.
    corvane_host_set_segment_property(1, 86.175, 131.6, 1.88);
    corvane_host_set_segment_property(2, 78.133, 71.3, 46.45);
    corvane_host_set_segment_property(3, 41.052, 52.86, 35.94);
    corvane_host_set_segment_property(4, 18.015268, 18.07, 78.4);
  }
  [[nodiscard]] std::size_t m() const { return static_cast<std::size_t>(mwork); }
  void eval(std::vector<double> x, std::vector<int64_t> idx, int64_t kcal, bool pairs = true,
            double t = 298.15) {
    const auto n = static_cast<int64_t>(x.size());
    if (mwork == 0) mwork = n;
    call.fn = routine;
    call.set(t, std::move(x), std::move(idx), kcal);  // IROW = ICOL = 1..N
    call.nrow = call.ncol = pairs ? n : 0;
    call.gama.assign(call.un(), kSentinel);
    call.dgama = call.gama;
    call.gpair.assign(call.un() * call.un() + 1, kSentinel);
    call.dgpair = call.gamap = call.gamam = call.gpairp = call.gpairm = call.gpair;
    call.gamap.resize(call.un());
    call.gamam.resize(call.un());
    call.rtot.assign(call.un(), kSentinel);
    call.work.assign(10 * m() + 4, kSentinel);
    call.iopt = iopt, call.ielec = ielec, call.iprint = iprint, call.mwork = mwork;
    call.pass = pass;
    // The liquid's own arrays go in (swapped, so the routine and the host see their addresses).
    call.xyze.swap(xyze), call.charge.swap(charge), call.isolute.swap(isolute);
    call.call();
    call.xyze.swap(xyze), call.charge.swap(charge), call.isolute.swap(isolute);
    gama = std::move(call.gama), dgama = std::move(call.dgama);
    gpair = std::move(call.gpair), dgpair = std::move(call.dgpair);
    rtot = std::move(call.rtot), work = std::move(call.work);
    gp = std::move(call.gamap), gm = std::move(call.gamam);
    pp = std::move(call.gpairp), pm = std::move(call.gpairm);
  }
  [[nodiscard]] double block(std::size_t k, std::size_t i) const { return work[k * m() + i]; }
};

TEST(NrtlSacAqueous, ValuesMatchIndependentEvaluation) {
  // Methanol, water, a 1:1 salt and n-hexane as a solute; solvent data from the segment
  // properties (IOPT(3) = 2).
  struct Row {
    const char* what;
    Aqueous routine;
    int64_t iopt1, iopt3;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"E1, solvent reference",
       CRVN_GM05E1,
       1,
       2,
       {0.09376770338682941, 0.1220926354976845, -0.14525464666886123, 0.41680352055707093,
        3.9759568233231}},
      {"E1, ion reference",
       CRVN_GM05E1,
       2,
       2,
       {0.09376770338682941, 0.1220926354976845, -0.6062123610801362, -0.6696242352856153,
        3.9759568233231}},
      {"E1, aqueous reference (Born term)",
       CRVN_GM05E1,
       0,
       2,
       {0.09376770338682941, 0.1220926354976845, 0.979624550702088, 1.418974282874586,
        3.9759568233231}},
      {"E1, no long-range term",
       CRVN_GM05E1,
       0,
       1,
       {0.05720328266480795, 0.07782578232332438, 1.6211400702031717, 2.047209746423362,
        3.9759568233231}},
      {"E2, solvent reference",
       CRVN_GM05E2,
       1,
       2,
       {0.04933828573817686, -0.08110115444456363, 0.9268264106332661, 1.6152984787344093,
        4.020228092323293}},
      {"E2, ion reference",
       CRVN_GM05E2,
       2,
       2,
       {0.04933828573817686, -0.08110115444456363, -1.3936007630537293, -1.3305987363839973,
        4.020228092323293}},
      {"E2, aqueous reference",
       CRVN_GM05E2,
       0,
       2,
       {0.04933828573817686, -0.08110115444456363, 2.47082951383728, 3.0365931468849894,
        4.020228092323293}},
  };
  for (const Row& r : rows) {
    Aq a(r.routine);
    a.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
    a.eval(kAqX, kAqIdx, 1);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(a.gama[i], r.expected[i], 1e-12) << r.what << ", component " << i;
    // The solute's long-range value is formed (LR block) but not added to its ln gamma.
    if (r.iopt3 == 2) {
      EXPECT_NE(a.block(5, 4), 0.0) << r.what;
    }
    EXPECT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_SEGMENT_PROPERTIES), r.iopt3 == 2 ? 1 : 0);
    EXPECT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_SOLVENT_INFO), 0);
    EXPECT_EQ(corvane_host_molar_volume_calls(), 0);
    EXPECT_EQ(corvane_host_water_index_calls(), 1);
  }
}

TEST(NrtlSacAqueous, CombinatorialSwitchIsOffsetInTheFirstVariant) {
  struct Row {
    Aqueous routine;
    int64_t iopt2;
    bool off;
  };
  const Row rows[] = {{CRVN_GM05E1, 11, true},
                      {CRVN_GM05E1, 1, false},
                      {CRVN_GM05E1, 0, false},
                      {CRVN_GM05E2, 1, true},
                      {CRVN_GM05E2, 11, false}};
  for (const Row& r : rows) {
    Aq on(r.routine);
    on.iopt = {0, r.routine == CRVN_GM05E1 ? 0 : 0, 2, 0, 0};
    on.eval(kAqX, kAqIdx, 1);
    Aq a(r.routine);
    a.iopt = {0, r.iopt2, 2, 0, 0};
    a.eval(kAqX, kAqIdx, 1);
    for (std::size_t i = 0; i < 5; ++i) {
      // COMB (block 6) includes the ions' reference correction.
      const double expected = r.off ? on.gama[i] - on.block(6, i) : on.gama[i];
      EXPECT_NEAR(a.gama[i], expected, 1e-14) << "IOPT(2) " << r.iopt2 << " component " << i;
      if (r.off) {
        EXPECT_EQ(a.block(6, i), 0.0);
      }
    }
    EXPECT_NE(on.block(6, 0), 0.0);
  }
}

TEST(NrtlSacAqueous, CombinatorialSwitchAtTheIntegerLimits) {
  // IOPT(2) - 10 is not 1 for any of these, so the term stays on: the same values as
  // IOPT(2) = 0, with no overflow on the way (the sanitizer build checks that).
  constexpr int64_t lo = std::numeric_limits<int64_t>::min(),
                    hi = std::numeric_limits<int64_t>::max();
  for (Aqueous routine : {CRVN_GM05E1, CRVN_GM05E2}) {
    Aq on(routine);
    on.iopt = {0, 0, 2, 0, 0};
    on.eval(kAqX, kAqIdx, 3);
    for (int64_t iopt2 : {lo, lo + 1, lo + 9, lo + 10, lo + 11, hi - 1, hi}) {
      Aq a(routine);
      a.iopt = {0, iopt2, 2, 0, 0};
      a.eval(kAqX, kAqIdx, 3);
      EXPECT_EQ(a.gama, on.gama) << "IOPT(2) " << iopt2;
      EXPECT_EQ(a.dgama, on.dgama) << "IOPT(2) " << iopt2;
      EXPECT_EQ(a.gpair, on.gpair) << "IOPT(2) " << iopt2;
    }
  }
}

TEST(NrtlSacAqueous, CalculationCodeSelectsOutputsAndTheEvaluationsRun) {
  struct Row {
    int64_t kcal;
    bool values, derivatives;
    int64_t evaluations;
  };
  const Row rows[] = {{std::numeric_limits<int64_t>::min(), false, false, 0},
                      {-1, false, false, 0},
                      {0, false, false, 0},
                      {1, true, false, 1},
                      {2, false, true, 2},
                      {3, true, true, 3},
                      {4, false, true, 2}};
  for (const Row& r : rows) {
    Aq a(CRVN_GM05E1);
    a.iopt = {0, 0, 2, 0, 0};
    a.eval(kAqX, kAqIdx, r.kcal);
    // Nothing selected: not even the work arrays are written, nor is the host asked.
    const bool any = r.values || r.derivatives;
    EXPECT_EQ(a.rtot[0] != kSentinel, any) << "KCAL " << r.kcal;
    if (!any) {
      for (double w : a.work) EXPECT_EQ(w, kSentinel) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(corvane_host_water_index_calls(), any ? 1 : 0) << "KCAL " << r.kcal;
    EXPECT_EQ(a.gama[0] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(a.gpair[1] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(a.dgama[0] != kSentinel, r.derivatives) << "KCAL " << r.kcal;
    EXPECT_EQ(a.dgpair[1] != kSentinel, r.derivatives) << "KCAL " << r.kcal;
    EXPECT_EQ(a.gp[0] != kSentinel, r.derivatives) << "KCAL " << r.kcal;
    EXPECT_EQ(a.pm[1] != kSentinel, r.derivatives) << "KCAL " << r.kcal;
    EXPECT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_SEGMENT_PROPERTIES), r.evaluations)
        << "KCAL " << r.kcal;
  }
  // One component: only its zeros, as selected.
  for (int64_t kcal : {1, 2, 3}) {
    Aq a(CRVN_GM05E2);
    a.eval({1.0}, {2}, kcal);
    EXPECT_EQ(a.gama[0], kcal == 2 ? kSentinel : 0.0);
    EXPECT_EQ(a.dgama[0], kcal == 1 ? kSentinel : 0.0);
    EXPECT_EQ(a.gpair[0], kSentinel);
    EXPECT_EQ(corvane_host_water_index_calls(), 0);
  }
  // A block shorter than N is refused before anything is written or asked.
  Aq s(CRVN_GM05E1);
  s.mwork = 4;
  s.eval(kAqX, kAqIdx, 3);
  for (double w : s.work) EXPECT_EQ(w, kSentinel);
  EXPECT_EQ(s.gama[0], kSentinel);
  EXPECT_EQ(corvane_host_water_index_calls(), 0);
}

TEST(NrtlSacAqueous, DerivativesAreCentralDifferencesOfTheEvaluation) {
  for (Aqueous routine : {CRVN_GM05E1, CRVN_GM05E2}) {
    for (int64_t iopt3 : {0, 2}) {
      Aq a(routine);
      a.iopt = {0, 0, iopt3, 0, 0};
      const double t = 305.0, d = 0.0001 * t;
      a.eval(kAqX, kAqIdx, 3, true, t);
      const Aq b = a;
      // The evaluations at T, T - d and T + d, in that order.
      const int service = iopt3 == 2 ? CORVANE_HOST_SEGMENT_PROPERTIES : CORVANE_HOST_SOLVENT_INFO;
      ASSERT_EQ(corvane_host_elec_nrtl_calls(service), 3);
      EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 0), t);
      EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 1), t - d);
      EXPECT_EQ(corvane_host_elec_nrtl_temperature(service, 2), t + d);
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(b.dgama[i], (b.gp[i] - b.gm[i]) / (2.0 * d)) << i;
      for (std::size_t k = 0; k < 25; ++k)
        EXPECT_EQ(b.dgpair[k], 0.0);  // no pair value depends on T
      // GAMAP is ln gamma at T + d; and the difference is close to the true derivative.
      a.eval(kAqX, kAqIdx, 1, true, t + d);
      for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(b.gp[i], a.gama[i]);
      const double step = d / 100.0;
      a.eval(kAqX, kAqIdx, 1, true, t + step);
      const std::vector<double> up = a.gama;
      a.eval(kAqX, kAqIdx, 1, true, t - step);
      for (std::size_t i = 0; i < 5; ++i) {
        const double fd = (up[i] - a.gama[i]) / (2.0 * step);
        EXPECT_NEAR(b.dgama[i], fd, 1e-9 + 1e-6 * std::abs(fd)) << i;
      }
      EXPECT_NE(b.dgama[2], 0.0);
      EXPECT_EQ(b.dgama[4], 0.0);  // the solute has no long-range term
    }
  }
}

TEST(NrtlSacAqueous, HostSolventDataPath) {
  // IOPT(3) = 0: the molar volumes, then the solvent information with the solvents' volume
  // block and XSOLV.
  Aq a(CRVN_GM05E1);
  a.iopt = {1, 0, 0, 0, 0};
  std::array<double, 44> tokens{};
  for (std::size_t p : {2u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 41u, 43u})
    a.pass[p] = &tokens[p];
  a.eval(kAqX, kAqIdx, 1);
  EXPECT_EQ(corvane_host_molar_volume_calls(), 1);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 8), a.pass[31]);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 9), a.pass[30]);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 15), a.pass[2]);
  a.iopt[2] = 2;
  a.eval(kAqX, kAqIdx, 1);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SEGMENT_PROPERTIES, 2), a.pass[2]);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SEGMENT_PROPERTIES, 3), &a.call.iprint);
  a.iopt[2] = 0;
  a.eval(kAqX, kAqIdx, 1);
  ASSERT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_SOLVENT_INFO), 2);
  const double* w = a.work.data();
  const std::size_t m = a.m();
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 6), w);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 10), w + 8 * m);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 11), w + 9 * m);
  EXPECT_EQ(corvane_host_elec_nrtl_argument(CORVANE_HOST_SOLVENT_INFO, 16), &a.call.iprint);
  // Volumes in the block: methanol and water from their correlations, ions 0.
  EXPECT_NEAR(a.block(8, 0), 0.0405, 2e-4);
  EXPECT_NEAR(a.block(8, 1), 0.018069, 1e-5);
  EXPECT_EQ(a.block(8, 2), 0.0);
  EXPECT_NE(a.block(5, 2), 0.0);
  // A solvent without a dielectric constant gives no solvent data: no long-range term.
  Aq u(CRVN_GM05E1);
  u.iopt = {1, 0, 0, 0, 0};
  corvane_host_reset(5);
  corvane_host_set_water(2);
  u.eval(kAqX, kAqIdx, 1);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(u.block(5, i), 0.0);
}

TEST(NrtlSacAqueous, MissingWaterMessageForBothVariants) {
  for (Aqueous routine : {CRVN_GM05E1, CRVN_GM05E2}) {
    Aq a(routine, false);
    a.iopt = {0, 0, 2, 0, 0};
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    corvane_host_set_gate_state_value(9);
    corvane_host_set_gate_words(21, 4);
    a.eval(kAqX, kAqIdx, 3);
    const std::vector<std::string> expected = {
        "      WATER MUST BE PRESENT FOR USING INFINITE DILUTION",
        "      AQUEOUS SOLUTION IN NRTL-SAC"};
    EXPECT_EQ(corvane::test::printed_lines(), expected);
    EXPECT_EQ(corvane::test::print_calls(), (std::vector<int64_t>{2}));
    ASSERT_EQ(corvane_host_gate_count(), 1);
    corvane_gate_record rec{};
    corvane_host_gate_record(0, &rec);
    EXPECT_STREQ(rec.tag, "GM05    E1      ");
    EXPECT_EQ(rec.level, 0);
    EXPECT_EQ(rec.number, 1);
    EXPECT_EQ(rec.print_level, 3);  // IPRINT
    EXPECT_EQ(rec.word, 21);        // print block element 8
    EXPECT_EQ(rec.state_is_word, 1);
    EXPECT_EQ(corvane_host_word('S', 20), 9);  // not cleared
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(a.gama[i], kSentinel);
      EXPECT_EQ(a.dgama[i], kSentinel);
    }
    for (double w : a.work) EXPECT_EQ(w, kSentinel);
    // A refused message still returns without output; no ions, no message.
    corvane_host_clear_records();
    corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
    a.eval(kAqX, kAqIdx, 1);
    EXPECT_EQ(corvane_host_printed_count(), 0);
    EXPECT_EQ(a.gama[0], kSentinel);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    a.ielec = 0;
    a.eval(kAqX, kAqIdx, 1);
    EXPECT_EQ(corvane_host_gate_count(), 1);
    EXPECT_NE(a.gama[0], kSentinel);
  }
}

// ---- Ions at infinite dilution -----------------------------------------------------------

// The host's path: the parameter check shares the salt's segment numbers out to the ions
// at the liquid's composition, then a model runs on them. The ions (global 3 and 4) have
// no segments of their own; the salt's are BXYZE(:, 3, 4).
void share_salt(Liquid& q, const std::vector<double>& x, const std::vector<int64_t>& idx) {
  std::vector<double> own = q.xyze, bxyze(125, 0.0);
  const Seg5 salt{0.0, 0.15, 0.0, 0.0, 1.0};
  for (std::size_t m = 0; m < 5; ++m) {
    own[10 + m] = own[15 + m] = 0.0;
    bxyze[m + 5 * 2 + 25 * 3] = salt[m];
  }
  corvane_test::Gm05ck call;
  call.list(x, idx);
  call.ncx = q.ncc, call.xyze = std::move(own), call.charge = q.charge, call.lbxyze = 1;
  call.bxyze = std::move(bxyze);
  call.xyzeff = q.xyze;  // the effective numbers land in the liquid's XYZE, the rest kept
  call.ierr = -1;
  call.call();
  q.xyze = std::move(call.xyzeff);
  ASSERT_EQ(call.ierr, 0);
}

TEST(NrtlSacIonsAtInfiniteDilution, ZeroMoleFractionGivesTheLimit) {
  // Methanol, water, n-hexane (the solute) and a salt of cation charge z whose ions vanish
  // along its stoichiometric line x_cation = e, x_anion = z e. At e = 0 every routine gives
  // ln gamma, its temperature derivative and the pair values of e = 1e-300, and close to
  // those of e = 1e-12; the derivative there is that of the values returned.
  enum Routine { kEn, kE1, kE2 };
  struct Row {
    Routine routine;
    int64_t iopt1, iopt3;
    double z;
  };
  const Row rows[] = {
      {kEn, 0, 0, 1.0}, {kEn, 1, 0, 1.0}, {kEn, 2, 0, 1.0}, {kEn, 2, 0, 2.0},
      {kE1, 0, 2, 1.0}, {kE1, 1, 2, 1.0}, {kE1, 2, 2, 2.0}, {kE1, 0, 0, 1.0},
      {kE2, 0, 2, 2.0}, {kE2, 2, 0, 1.0},
  };
  struct Out {
    std::vector<double> gama, dgama, gpair;
  };
  auto run = [](const Row& r, double e, double t) {
    const std::vector<double> x{0.25, 0.55, e, r.z * e, 0.2};
    const std::vector<int64_t> idx{1, 2, 3, 4, 5};
    if (r.routine == kEn) {
      En q;
      q.charge[2] = r.z;
      q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
      share_salt(q, x, idx);
      q.eval(x, idx, 3, {1, 2, 3, 4, 5}, {5}, t);
      return Out{q.gama, q.dgama, {q.gpair.begin(), q.gpair.begin() + 5}};
    }
    Aq q(r.routine == kE1 ? CRVN_GM05E1 : CRVN_GM05E2);
    q.charge[2] = r.z;
    q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
    share_salt(q, x, idx);
    q.eval(x, idx, 3, true, t);
    return Out{q.gama, q.dgama, {q.gpair.begin(), q.gpair.begin() + 25}};
  };
  const double t = 298.15, step = 1e-6 * t;
  for (const Row& r : rows) {
    const char* name = r.routine == kEn ? "GM05EN" : r.routine == kE1 ? "GM05E1" : "GM05E2";
    const std::string what = std::string(name) + " IOPT(1) " + std::to_string(r.iopt1) +
                             " IOPT(3) " + std::to_string(r.iopt3) + " z " + std::to_string(r.z);
    const Out zero = run(r, 0.0, t), tiny = run(r, 1e-300, t), small = run(r, 1e-12, t);
    const Out up = run(r, 0.0, t + step), down = run(r, 0.0, t - step);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(zero.gama[i], tiny.gama[i], 1e-13) << what << ", component " << i;
      EXPECT_NEAR(zero.gama[i], small.gama[i], 1e-4) << what << ", component " << i;
      EXPECT_NEAR(zero.dgama[i], tiny.dgama[i], 1e-13) << what << ", component " << i;
      EXPECT_NEAR(zero.dgama[i], small.dgama[i], 1e-6) << what << ", component " << i;
      const double fd = (up.gama[i] - down.gama[i]) / (2.0 * step);
      EXPECT_NEAR(zero.dgama[i], fd, 1e-9 + 1e-6 * std::abs(fd)) << what << ", component " << i;
    }
    EXPECT_NE(zero.gama[2], 0.0) << what;
    for (std::size_t k = 0; k < zero.gpair.size(); ++k)
      EXPECT_NEAR(zero.gpair[k], tiny.gpair[k], 1e-13) << what << ", pair element " << k;
  }
}

// ---- Composition derivatives -------------------------------------------------------------

// The matrix written by a call with the composition derivatives asked for (DGDN(N, N)).
// Arms the request on construction; the next model routine takes it.
struct Dn {
  std::size_t n;
  std::vector<double> m;
  int64_t status = 0;
  explicit Dn(std::size_t count) : n(count), m(count * count, kSentinel) {
    const auto nn = static_cast<int64_t>(n);
    CRVN_XDGDN(&nn, m.data(), &status);
  }
  Dn(const Dn&) = delete;
  Dn& operator=(const Dn&) = delete;
  [[nodiscard]] double operator()(std::size_t i, std::size_t j) const { return m[i + n * j]; }
};

TEST(NrtlSacCompositionDerivatives, RequestLeavesWorkArraysAndResultsAlone) {
  // Every output and work array bit for bit as without the request, also where the host's
  // services are called again for the derivatives (CRVN_GM05EN's long-range term, the
  // aqueous variants' host solvent data) and whatever call came last.
  struct Row {
    bool en;
    int64_t iopt1, iopt3, kcal;
  };
  const Row rows[] = {{true, 0, 0, 3}, {true, 2, 0, 1}, {true, 1, 0, 3}, {false, 0, 0, 1},
                      {false, 0, 0, 3}, {false, 2, 2, 3}, {false, 1, 0, 1}};
  const std::vector<double> x{0.25, 0.45, 0.1, 0.1, 0.1};
  const std::vector<int64_t> idx{1, 2, 3, 4, 5};
  for (const Row& r : rows) {
    std::vector<std::vector<double>> plain, with;
    int64_t status = 0;
    for (bool ask : {false, true}) {
      std::vector<std::vector<double>>& out = ask ? with : plain;
      if (r.en) {
        En q;
        q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
        std::optional<Dn> dn;
        if (ask) dn.emplace(5);
        q.eval(x, idx, r.kcal, {1, 2, 3, 4, 5}, {5});
        if (ask) status = dn->status;
        out = {q.gama, q.dgama, q.gpair, q.dgpair, q.rtot, q.lngpure, q.work};
      } else {
        Aq q(CRVN_GM05E1);
        q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
        std::optional<Dn> dn;
        if (ask) dn.emplace(5);
        q.eval(x, idx, r.kcal);
        if (ask) status = dn->status;
        out = {q.gama, q.dgama, q.gpair, q.dgpair, q.rtot, q.work, q.gp, q.gm, q.pp, q.pm};
      }
    }
    EXPECT_EQ(status, 1) << "EN " << r.en << " IOPT(1) " << r.iopt1 << " KCAL " << r.kcal;
    for (std::size_t k = 0; k < plain.size(); ++k)
      EXPECT_TRUE(corvane::test::same_bits(plain[k], with[k]))
          << "EN " << r.en << " IOPT(1) " << r.iopt1 << " KCAL " << r.kcal << ", array " << k;
  }

  // No water with the aqueous reference: CRVN_GM05EN holds every ln gamma at 0 (a zero
  // matrix), the aqueous variants write nothing (the request is not met).
  En en(false);
  en.iopt = {0, 0, 0, 0, 0};
  Dn a(4);
  en.eval(kSaltX, kSaltIdx, 1);
  EXPECT_EQ(a.status, 1);
  for (double v : a.m) EXPECT_EQ(v, 0.0);
  Aq aq(CRVN_GM05E1, false);
  aq.iprint = 0;
  aq.iopt = {0, 0, 2, 0, 0};
  Dn b(4);
  aq.eval(kSaltX, kSaltIdx, 1);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.m[0], kSentinel);
}

TEST(NrtlSacCompositionDerivatives, HostLongRangeDifferenceHoldsForDiluteSalts) {
  // CRVN_GM05EN differences the host's long-range term with steps scaled to each mole
  // fraction: down to a salt at 1e-4 the matrix is within 1e-8 (relative) of a fourth-order
  // extrapolation of central differences of the routine's own ln gamma.
  const std::vector<int64_t> idx{1, 2, 3, 4};
  for (double salt : {5e-3, 1e-4}) {
    for (int64_t iopt1 : {0, 2}) {
      const std::vector<double> x{0.3, 0.7 - 2 * salt, salt, salt};
      auto lng = [&](std::vector<double> y, std::optional<Dn>* dn) {
        En q;
        q.iopt = {iopt1, 0, 0, 0, 0};
        if (dn != nullptr) dn->emplace(4);
        q.eval(std::move(y), idx, 1);
        return q.gama;
      };
      std::optional<Dn> dn;
      lng(x, &dn);
      for (std::size_t j = 0; j < 4; ++j) {
        auto central = [&](double h) {
          std::vector<double> up = x, down = x, d(4);
          up[j] += h;
          down[j] -= h;
          for (std::size_t k = 0; k < 4; ++k) {
            up[k] /= 1.0 + h;
            down[k] /= 1.0 - h;
          }
          const std::vector<double> a = lng(up, nullptr), b = lng(down, nullptr);
          for (std::size_t i = 0; i < 4; ++i) d[i] = (a[i] - b[i]) / (2 * h);
          return d;
        };
        const double h = 0.02 * x[j];
        const std::vector<double> d1 = central(h), d2 = central(h / 2), d3 = central(h / 4);
        for (std::size_t i = 0; i < 4; ++i) {
          const double r1 = (4 * d2[i] - d1[i]) / 3, r2 = (4 * d3[i] - d2[i]) / 3;
          const double ref = (16 * r2 - r1) / 15;
          EXPECT_NEAR((*dn)(i, j), ref, 1e-8 * std::max(1.0, std::abs(ref)))
              << "salt " << salt << " IOPT(1) " << iopt1 << " (" << i << ", " << j << ")";
        }
      }
    }
  }
}

TEST(NrtlSacCompositionDerivatives, IonsAtZeroMoleFraction) {
  // Methanol, water, the salt of NrtlSacIonsAtInfiniteDilution at x = 0 and n-hexane (the
  // solute). The derivatives are those of the values returned there:
  //   - in the uncharged components' mole numbers (the ions stay at 0): a central
  //     difference of the routine's values, and the derivatives at x_ion = 1e-300;
  //   - of the molecules in the ions' mole numbers: a forward difference (the PDH values of
  //     the molecules grow as I^(3/2));
  //   - of the ions in the ions' mole numbers: -infinity in the aqueous variants (the PDH
  //     ion values fall as -3A sqrt(I)); CRVN_GM05EN's host term gives a one-sided
  //     difference there, finite.
  // CRVN_GM05EN's ion columns are its one-sided difference of the host's term with step
  // 1e-8, which takes the I^(3/2) growth to about 0.6 c sqrt(1e-8) (c about 2 here): within
  // 5e-4 of the forward difference with step 1e-10.
  enum Routine { kEn, kE1, kE2 };
  struct Row {
    Routine routine;
    int64_t iopt1, iopt3;
  };
  const Row rows[] = {{kEn, 0, 0}, {kEn, 2, 0}, {kE1, 0, 2}, {kE1, 1, 2},
                      {kE1, 2, 2}, {kE1, 0, 0}, {kE2, 2, 0}};
  const std::vector<int64_t> idx{1, 2, 3, 4, 5};
  // ln gamma at x (the salt's parameters shared out at x_ion = 0 throughout), with the
  // derivatives into dn when it is given.
  auto run = [&](const Row& r, const std::vector<double>& x, std::optional<Dn>* dn) {
    if (r.routine == kEn) {
      En q;
      q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
      share_salt(q, {0.25, 0.55, 0.0, 0.0, 0.2}, idx);
      if (dn != nullptr) dn->emplace(5);
      q.eval(x, idx, 1, {1, 2, 3, 4, 5}, {5});
      return q.gama;
    }
    Aq q(r.routine == kE1 ? CRVN_GM05E1 : CRVN_GM05E2);
    q.iopt = {r.iopt1, 0, r.iopt3, 0, 0};
    share_salt(q, {0.25, 0.55, 0.0, 0.0, 0.2}, idx);
    if (dn != nullptr) dn->emplace(5);
    q.eval(x, idx, 1);
    return q.gama;
  };
  auto moved = [](std::vector<double> x, std::size_t j, double step) {
    x[j] += step;
    for (double& v : x) v /= 1.0 + step;
    return x;
  };
  const std::vector<double> zero{0.25, 0.55, 0.0, 0.0, 0.2}, tiny{0.25, 0.55, 1e-300, 1e-300, 0.2};
  const double inf = std::numeric_limits<double>::infinity();
  for (const Row& r : rows) {
    const std::string what = std::string(r.routine == kEn ? "GM05EN" : r.routine == kE1 ? "GM05E1"
                                                                                        : "GM05E2") +
                             " IOPT(1) " + std::to_string(r.iopt1) + " IOPT(3) " +
                             std::to_string(r.iopt3);
    std::optional<Dn> dn0, dn_tiny;
    run(r, zero, &dn0);
    run(r, tiny, &dn_tiny);
    const Dn &at0 = *dn0, &at_tiny = *dn_tiny;
    ASSERT_EQ(at0.status, 1) << what;
    const std::vector<double> base = run(r, zero, nullptr);
    for (std::size_t j = 0; j < 5; ++j) {
      const bool ion_column = j == 2 || j == 3;
      const double h = ion_column ? 1e-10 : 1e-6;
      const std::vector<double> up = run(r, moved(zero, j, h), nullptr);
      const std::vector<double> down = ion_column ? base : run(r, moved(zero, j, -h), nullptr);
      for (std::size_t i = 0; i < 5; ++i) {
        const double v = at0(i, j);
        const bool ion_row = i == 2 || i == 3;
        if (ion_column && ion_row) {
          if (r.routine == kEn) {
            EXPECT_TRUE(std::isfinite(v)) << what << " (" << i << ", " << j << ")";
          } else {
            EXPECT_EQ(v, -inf) << what << " (" << i << ", " << j << ")";
          }
          continue;
        }
        const double fd = (up[i] - down[i]) / (ion_column ? h : 2 * h);
        const double tol = !ion_column ? 1e-7 : r.routine == kEn ? 5e-4 : 1e-4;
        EXPECT_NEAR(v, fd, tol * std::max(1.0, std::abs(fd)))
            << what << " (" << i << ", " << j << ")";
        if (!ion_column) {
          EXPECT_NEAR(v, at_tiny(i, j), 1e-9 * std::max(1.0, std::abs(v)))
              << what << " (" << i << ", " << j << ")";
        }
      }
    }
  }
}

}  // namespace
