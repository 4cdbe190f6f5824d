// The shared NRTL-SAC segment routines: molecular and electrolyte segment ln Gamma and the
// segment fractions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nrtlsac/segment.hpp"

namespace {

using namespace corvane::nrtlsac;

TEST(NrtlSacSegment, TableHoldsTheDocumentedConstants) {
  const Table& t = standard_table();
  EXPECT_EQ(t.tau[kX][kZ], 6.547);
  EXPECT_EQ(t.tau[kZ][kX], 10.949);
  EXPECT_EQ(t.tau[kYm][kZ], -2.0);
  EXPECT_EQ(t.tau[kYp][kZ], 2.0);
  EXPECT_EQ(t.tau[kZ][kE], 8.885);
  EXPECT_EQ(t.tau[kE][kZ], -4.549);
  EXPECT_EQ(t.g[kX][kZ], std::exp(-0.2 * 6.547));
  EXPECT_EQ(t.g[kX][kYp], std::exp(-0.2 * 1.643));  // X with Y+ takes 0.2 as well
  EXPECT_EQ(t.g[kYp][kZ], std::exp(-0.3 * 2.0));
  EXPECT_EQ(t.g[kE][kYm], std::exp(-0.2 * -3.0));
  for (std::size_t k = 0; k < kRows; ++k) EXPECT_EQ(t.g[k][k], 1.0);
}

TEST(NrtlSacSegment, ElectrolyteRoutineMatchesIndependentEvaluation) {
  // Independent evaluation of the electrolyte NRTL segment equations (double precision,
  // tests/reference/nrtlsac_segment.py).
  const Species s{0.2, 0.1, 0.15, 0.25, 0.18, 0.12};
  const double expected[6] = {3.088843799010231,    0.26729950044307427, 0.5728085394909463,
                              -0.026688207774125283, 1.2034623162287117, -2.0638828213631637};
  const Species lng = electrolyte_segment_gamma(s, standard_table(), true);
  for (std::size_t m = 0; m < kSpecies; ++m) EXPECT_NEAR(lng[m], expected[m], 1e-13) << m;
}

TEST(NrtlSacSegment, WithoutIonsTheElectrolyteRoutineIsTheMolecularOne) {
  const Table& t = standard_table();
  const Molecular mol{0.1, 0.3, 0.2, 0.4};
  const Molecular ref = segment_gamma(mol, t);
  // Ion fractions present but switched off: ignored, their ln Gamma 0.
  const Species lng = electrolyte_segment_gamma({0.1, 0.3, 0.2, 0.4, 0.25, 0.25}, t, false);
  for (std::size_t m = 0; m < kMolecular; ++m) EXPECT_EQ(lng[m], ref[m]);
  EXPECT_EQ(lng[kCation], 0.0);
  EXPECT_EQ(lng[kAnion], 0.0);
  // Ions on with zero ion fractions: the ion rows add nothing to the molecular segments.
  const Species on = electrolyte_segment_gamma({0.1, 0.3, 0.2, 0.4, 0.0, 0.0}, t, true);
  for (std::size_t m = 0; m < kMolecular; ++m) EXPECT_NEAR(on[m], ref[m], 1e-15);
}

TEST(NrtlSacSegment, GuardsDropTermsInsteadOfDividingByZero) {
  const Table& t = standard_table();
  // A single segment species: its ln Gamma is 0, the absent ones get their dilute values.
  const Molecular pure_z = segment_gamma({0.0, 0.0, 0.0, 1.0}, t);
  EXPECT_EQ(pure_z[kZ], 0.0);
  EXPECT_NEAR(pure_z[kX], t.tau[kZ][kX] + t.g[kX][kZ] * t.tau[kX][kZ], 1e-14);
  // No segments at all: every column sum is 0.
  for (double v : segment_gamma({0.0, 0.0, 0.0, 0.0}, t)) EXPECT_EQ(v, 0.0);
  // Non-positive total: all six zero.
  for (double v : electrolyte_segment_gamma({0.5, 0.0, 0.0, -0.5, 0.0, 0.0}, t, true))
    EXPECT_EQ(v, 0.0);
  // Cation segments alone: Dc = 0; every value stays finite.
  for (double v : electrolyte_segment_gamma({0.0, 0.0, 0.0, 0.0, 1.0, 0.0}, t, true))
    EXPECT_TRUE(std::isfinite(v));
}

TEST(NrtlSacSegment, FractionsCountEByChargeSign) {
  // XYZE(5, 3): a solvent, a cation and an anion; the total TT includes every E.
  const std::vector<double> xyze{0.5, 0.0, 0.0, 0.5, 0.0,   // solvent
                                 0.0, 0.0, 0.2, 0.0, 1.0,   // cation
                                 0.1, 0.0, 0.0, 0.0, 2.0};  // anion
  const std::vector<double> charge{0.0, 1.0, -1.0};
  const corvane::frame::ComponentView<> view(xyze.data(), 5);
  const double y[3] = {0.5, 0.3, 0.2};
  const int64_t idx[3] = {1, 2, 3};
  const double tt = 0.5 * 1.0 + 0.3 * 1.2 + 0.2 * 2.1;
  const Species on = segment_fractions(y, 3, idx, view, charge.data(), true);
  EXPECT_NEAR(on[kX], (0.25 + 0.02) / tt, 1e-15);
  EXPECT_NEAR(on[kYp], 0.06 / tt, 1e-15);
  EXPECT_NEAR(on[kZ], 0.25 / tt, 1e-15);
  EXPECT_NEAR(on[kCation], 0.3 / tt, 1e-15);
  EXPECT_NEAR(on[kAnion], 0.4 / tt, 1e-15);
  const Species off = segment_fractions(y, 3, idx, view, nullptr, false);
  EXPECT_EQ(off[kCation], 0.0);
  EXPECT_EQ(off[kAnion], 0.0);
  EXPECT_EQ(off[kX], on[kX]);  // TT keeps the E numbers either way
  const double none[3] = {0.0, 0.0, 0.0};
  for (double v : segment_fractions(none, 3, idx, view, charge.data(), true)) EXPECT_EQ(v, 0.0);
}

// Each column of the segment routines' Jacobians against a central difference of the
// routine's values in that fraction; fractions at zero keep their derivative. The molecular
// Jacobian is symmetric (the Hessian of the segment excess Gibbs energy), and both are
// homogeneous of degree 0 (sum_p J(m,p) s_p = 0).
TEST(NrtlSacSegment, JacobiansAreTheDerivativesOfTheValues) {
  const Table& t = standard_table();
  const double h = 1e-6;
  const Molecular molecular[] = {{0.1, 0.3, 0.2, 0.4}, {0.5, 0.0, 0.0, 0.5}, {0.0, 0.0, 0.0, 1.0}};
  for (const Molecular& s : molecular) {
    const MolecularJacobian j = segment_gamma_jacobian(s, t);
    for (std::size_t p = 0; p < kMolecular; ++p) {
      Molecular up = s, down = s;
      up[p] += h;
      down[p] -= h;
      const Molecular a = segment_gamma(up, t), b = segment_gamma(down, t);
      double euler = 0.0;
      for (std::size_t m = 0; m < kMolecular; ++m) {
        EXPECT_NEAR(j[m][p], (a[m] - b[m]) / (2 * h), 1e-7 * std::max(1.0, std::abs(j[m][p])))
            << "s " << s[0] << " m " << m << " p " << p;
        EXPECT_NEAR(j[m][p], j[p][m], 1e-13) << m << ", " << p;
        euler += j[p][m] * s[m];
      }
      EXPECT_NEAR(euler, 0.0, 1e-13) << p;
    }
  }
  struct Row {
    Species s;
    bool ions;
  };
  const Row rows[] = {
      {{0.2, 0.1, 0.15, 0.25, 0.18, 0.12}, true},
      {{0.3, 0.0, 0.2, 0.5, 0.0, 0.0}, true},     // no ion segments present
      {{0.0, 0.0, 0.0, 0.6, 0.25, 0.15}, true},   // Z and the ions alone
      {{0.1, 0.3, 0.2, 0.4, 0.25, 0.25}, false},  // ions switched off
  };
  for (const Row& r : rows) {
    const SpeciesJacobian j = electrolyte_segment_gamma_jacobian(r.s, t, r.ions);
    for (std::size_t p = 0; p < kSpecies; ++p) {
      Species up = r.s, down = r.s;
      up[p] += h;
      down[p] -= h;
      const Species a = electrolyte_segment_gamma(up, t, r.ions),
                    b = electrolyte_segment_gamma(down, t, r.ions);
      double euler = 0.0;
      for (std::size_t m = 0; m < kSpecies; ++m) {
        EXPECT_NEAR(j[m][p], (a[m] - b[m]) / (2 * h), 1e-7 * std::max(1.0, std::abs(j[m][p])))
            << "s " << r.s[0] << ", " << r.s[3] << " ions " << r.ions << " m " << m << " p " << p;
        euler += j[p][m] * r.s[m];
      }
      EXPECT_NEAR(euler, 0.0, 1e-12) << p;
    }
  }
  // No positive total: no values, no derivatives.
  for (const Species& row : electrolyte_segment_gamma_jacobian({0.5, 0.0, 0.0, -0.5, 0.0, 0.0}, t,
                                                               true))
    for (double v : row) EXPECT_EQ(v, 0.0);
}

TEST(NrtlSacSegment, FractionDerivativesInTheMoleNumbers) {
  // d s_p / d n_j against a central difference of segment_fractions of the moved and
  // normalised composition, for the mole fractions themselves and for their normalisation
  // over a part (here the two ions).
  const std::vector<double> xyze{0.5, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.2, 0.0, 1.0,
                                 0.1, 0.0, 0.0, 0.0, 2.0};
  const std::vector<double> charge{0.0, 1.0, -1.0};
  const corvane::frame::ComponentView<> view(xyze.data(), 5);
  const int64_t idx[3] = {1, 2, 3};
  const std::vector<double> x{0.5, 0.3, 0.2};
  const char ions[3] = {0, 1, 1};
  auto part = [&](const std::vector<double>& v, bool whole) {
    if (whole) return v;
    const double sum = v[1] + v[2];
    return std::vector<double>{0.0, v[1] / sum, v[2] / sum};
  };
  for (bool whole : {true, false}) {
    const std::vector<double> y = part(x, whole);
    const Species s = segment_fractions(y.data(), 3, idx, view, charge.data(), true);
    double d[kSpecies * 3];
    segment_fraction_derivatives(y.data(), 3, idx, view, charge.data(), true, s,
                                 whole ? nullptr : ions, whole ? 1.0 : 0.5, d);
    const double h = 1e-6;
    for (std::size_t j = 0; j < 3; ++j) {
      std::vector<double> up = x, down = x;
      up[j] += h;
      down[j] -= h;
      for (std::size_t k = 0; k < 3; ++k) {
        up[k] /= 1.0 + h;
        down[k] /= 1.0 - h;
      }
      const std::vector<double> yu = part(up, whole), yd = part(down, whole);
      const Species a = segment_fractions(yu.data(), 3, idx, view, charge.data(), true),
                    b = segment_fractions(yd.data(), 3, idx, view, charge.data(), true);
      for (std::size_t p = 0; p < kSpecies; ++p)
        EXPECT_NEAR(d[p + kSpecies * j], (a[p] - b[p]) / (2 * h), 1e-9)
            << (whole ? "x" : "ions") << " p " << p << " j " << j;
    }
  }
}

}  // namespace
