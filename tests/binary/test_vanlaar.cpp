// Van Laar (CRVN_GM04): values, guards, calculation codes, pair matrices and the composition
// derivatives where the mole-fraction floor holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

constexpr double kSentinel = -777.0;

// CRVN_GM04's call (VLPAR(6, ncc, ncc)) with sentinels in its outputs.
struct VanLaar : corvane_test::Gm04 {
  explicit VanLaar(int64_t ncc_) : Gm04(ncc_) { corvane_host_reset(ncc_); }
  void set(int64_t i, int64_t j, double a0, double a1, double c0 = 0, double c1 = 0) {
    p(1, i, j) = a0;
    p(2, i, j) = a1;
    p(3, i, j) = c0;
    p(4, i, j) = c1;
  }
  // Evaluates the listed components idx with pair matrices over nrow x ncol positions (none
  // unless given).
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}) {
    Frame::set(t_, std::move(x_), std::move(idx_), kcal_);
    pairs(std::move(irow_), std::move(icol_));
    if (irow.empty()) irow = {1};
    if (icol.empty()) icol = {1};
    gama.assign(x.size(), kSentinel);
    dgama.assign(x.size(), kSentinel);
    gpair.assign(16, kSentinel);
    dgpair.assign(16, kSentinel);
    call();
  }
};

TEST(VanLaar, BinaryMatchesTextbookEquation) {
  // ln g1 = A12 (A21 x2 / (A12 x1 + A21 x2))^2, and symmetrically, with A = a0 + a1/T.
  VanLaar m(2);
  m.set(1, 2, 0.7, 100.0);
  m.set(2, 1, 0.3, 150.0);
  const double t = 300.0, x1 = 0.35, x2 = 0.65;
  const double a12 = 0.7 + 100.0 / t, a21 = 0.3 + 150.0 / t;
  m.eval(t, {x1, x2}, {1, 2}, 1);
  const double d = a12 * x1 + a21 * x2;
  EXPECT_NEAR(m.gama[0], a12 * std::pow(a21 * x2 / d, 2), 1e-14);
  EXPECT_NEAR(m.gama[1], a21 * std::pow(a12 * x1 / d, 2), 1e-14);
}

TEST(VanLaar, MulticomponentWithCorrectionAndSignTerm) {
  // Reference values from an independent evaluation of the averaged form, including the
  // third-order correction and, in the binary, the opposite-sign term -4 z
  // (tests/reference/vanlaar.py).
  VanLaar m(3);
  m.set(1, 2, 0.5, 120.0, 0.2, 10.0);
  m.set(2, 1, 0.3, 90.0, -0.1, 25.0);
  m.set(1, 3, 1.1, -40.0, 0.05, 0.0);
  m.set(3, 1, 0.7, 60.0, 0.0, 30.0);
  m.set(2, 3, 0.2, 200.0, 0.3, -15.0);
  m.set(3, 2, 0.9, -30.0, 0.1, 5.0);
  m.eval(310.0, {0.2, 0.5, 0.3}, {1, 2, 3}, 1);
  EXPECT_NEAR(m.gama[0], 0.51341881967715, 1e-13);
  EXPECT_NEAR(m.gama[1], 0.20570367211302715, 1e-13);
  EXPECT_NEAR(m.gama[2], 0.41594757104633445, 1e-13);

  VanLaar b(2);
  b.set(1, 2, 0.6, 80.0);
  b.set(2, 1, -0.5, -60.0);
  b.eval(320.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_NEAR(b.gama[0], -0.20620234549639566, 1e-13);
  EXPECT_NEAR(b.gama[1], 0.16739615607126437, 1e-13);
}

TEST(VanLaar, GuardsGiveZeroOrTheDiluteLimit) {
  VanLaar m(2);
  m.set(1, 2, 0.7, 100.0);
  m.set(2, 1, 0.3, 150.0);
  // Pure component: w = 0.
  m.eval(300.0, {1.0, 0.0}, {1, 2}, 3);
  EXPECT_EQ(m.gama[0], 0.0);
  EXPECT_EQ(m.dgama[0], 0.0);
  // The absent component is evaluated at x = 1e-10: close to its A.
  EXPECT_NEAR(m.gama[1], 0.3 + 150.0 / 300.0, 1e-8);
  // One listed component: empty sums, A = 0.
  m.eval(300.0, {1.0}, {2}, 3);
  EXPECT_EQ(m.gama[0], 0.0);
  EXPECT_EQ(m.dgama[0], 0.0);
  // A vanishing B (no coefficient in the other direction) gives 0.
  VanLaar one_sided(2);
  one_sided.set(1, 2, 0.7, 100.0);
  one_sided.eval(300.0, {0.5, 0.5}, {1, 2}, 3);
  EXPECT_EQ(one_sided.gama[0], 0.0);
  EXPECT_EQ(one_sided.gama[1], 0.0);
}

TEST(VanLaar, CalculationCodeSelectsOutputs) {
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  const Row rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
                      {4, false, true},  {7, false, true}, {-1, false, false}};
  for (const Row& r : rows) {
    VanLaar m(2);
    m.set(1, 2, 0.7, 100.0);
    m.set(2, 1, 0.3, 150.0);
    m.eval(300.0, {0.4, 0.6}, {1, 2}, r.kcal, {1, 2}, {1, 2});
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(m.gama[k] != kSentinel, r.values) << "KCAL " << r.kcal;
      EXPECT_EQ(m.dgama[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(m.gpair[1] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(m.dgpair[1] != kSentinel, r.derivs) << "KCAL " << r.kcal;
  }
}

TEST(VanLaar, PairMatricesFillOnlyTheLeadingBlock) {
  VanLaar m(3);
  m.set(1, 2, 0.7, 100.0);
  m.set(2, 1, 0.3, 150.0);
  m.set(3, 1, -0.2, 50.0);
  const double t = 300.0;
  // Rows: list positions 1, 2; columns: list positions 3, 1. Global numbers 2, 1, 3.
  m.eval(t, {0.3, 0.3, 0.4}, {2, 1, 3}, 3, {1, 2}, {3, 1});
  // Element (l, h) = VLPAR(., col, row): col global 3 / row global 2 -> 0;
  // (2,1): col 3 in row 1 -> a(3,1); (1,2): col 2 in row 2 -> a(2,2) = 0; (2,2): col 2 in row 1.
  EXPECT_EQ(m.gpair[0], 0.0);
  EXPECT_NEAR(m.gpair[1], -0.2 + 50.0 / t, 1e-15);
  EXPECT_EQ(m.gpair[2], 0.0);
  EXPECT_NEAR(m.gpair[3], 0.3 + 150.0 / t, 1e-15);
  EXPECT_NEAR(m.dgpair[1], -50.0 / (t * t), 1e-18);
  EXPECT_NEAR(m.dgpair[3], -150.0 / (t * t), 1e-18);
  for (std::size_t k = 4; k < 16; ++k) {
    EXPECT_EQ(m.gpair[k], kSentinel);
    EXPECT_EQ(m.dgpair[k], kSentinel);
  }
  // NCOL = 0: nothing written, whatever NROW is.
  m.eval(t, {0.3, 0.3, 0.4}, {2, 1, 3}, 3, {1, 2, 3, 1, 2}, {});
  for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(m.gpair[k], kSentinel);
}

// A component at x = 0 is used at the floor 1e-10, which holds for every mole number of it
// below that: its column is the derivative with it held at the floor (only the others'
// mole fractions move, by the normalisation), not the slope beyond the floor; the other
// columns are the ordinary central differences (they leave it at 0).
TEST(VanLaar, CompositionDerivativeOfAComponentAtTheFloor) {
  VanLaar m(3);
  m.set(1, 2, 0.5, 120.0, 0.2, 10.0);
  m.set(2, 1, 0.3, 90.0, -0.1, 25.0);
  m.set(1, 3, 1.1, -40.0, 0.05, 0.0);
  m.set(3, 1, 0.7, 60.0, 0.0, 30.0);
  m.set(2, 3, 0.2, 200.0, 0.3, -15.0);
  m.set(3, 2, 0.9, -30.0, 0.1, 5.0);
  const double t = 310.0;
  const std::vector<double> x{0.45, 0.55, 0.0};
  std::vector<double> dgdn(9, kSentinel);
  int64_t status = 0;
  const int64_t n = 3;
  CRVN_XDGDN(&n, dgdn.data(), &status);
  m.eval(t, x, {1, 2, 3}, 1);
  ASSERT_EQ(status, 1);
  const double h = 1e-6;
  for (std::size_t j = 0; j < 3; ++j) {
    const auto at = [&](double step) {
      std::vector<double> xs = x;
      if (j < 2) xs[j] += step;  // component 3 stays at 0, under the floor
      for (double& v : xs) v /= 1.0 + step;
      m.eval(t, xs, {1, 2, 3}, 1);
      return m.gama;
    };
    const std::vector<double> up = at(h), down = at(-h);
    for (std::size_t i = 0; i < 3; ++i) {
      const double fd = (up[i] - down[i]) / (2 * h);
      EXPECT_NEAR(dgdn[i + 3 * j], fd, 1e-7 * std::max(1.0, std::abs(fd)))
          << "d ln gamma_" << i + 1 << "/d n_" << j + 1;
    }
  }
}

}  // namespace
