// Binary parameters from infinite-dilution activity coefficients: CRVN_PCRENB (NRTL),
// CRVN_PCWSNB (Wilson), CRVN_PCUNQB (UNIQUAC), through the reference host and its root
// finder.
//
// Round trips: ln gamma(inf) are computed here from the models' own infinite-dilution
// forms (each equation at its own temperature), fed to the estimator, and the parameters
// must come back within the solver tolerances, or, where the data admit several
// solutions, the one nearest the origin. Expected trace records were derived
// independently: the stationary points and roots by bisection on the model equations,
// the records by the edit rules of the format language.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"

namespace {

constexpr double kUnset = -777.0;
constexpr int64_t kTraceUnit = 17;  // the unit of the console writes (global integers 5)
constexpr int64_t kOtherUnit = 9;   // the print block's unit, never used by the estimators
// Parameters come back within this (K): the root finder locates B12 to 1e-6, the
// fixed-point iterations settle to a relative 1e-6 of a few hundred K.
constexpr double kTol = 1e-3;

struct Col {
  double d1, d2, l1, l2;
};

// ---- The models at infinite dilution -------------------------------------------------

// NRTL with tau = B/T: equation 1 at D1, equation 2 at D2.
Col nrtl_col(double d1, double d2, double c, double b12, double b21) {
  const auto lng1 = [&](double t) {
    return b21 / t + (b12 / t) * std::exp(-c * b12 / t);
  };
  const auto lng2 = [&](double t) {
    return b12 / t + (b21 / t) * std::exp(-c * b21 / t);
  };
  return {d1, d2, lng1(d1), lng2(d2)};
}

// Wilson with Lambda = exp(B/T).
Col wilson_col(double d1, double d2, double b12, double b21) {
  return {d1, d2, 1.0 - b12 / d1 - std::exp(b21 / d1), 1.0 - b21 / d2 - std::exp(b12 / d2)};
}

// UNIQUAC: the Staverman-Guggenheim combinatorial part at infinite dilution,
//   ln(r_i/r_j) + 5 q_i ln(q_i r_j/(q_j r_i)) + l_i - (r_i/r_j) l_j,
// plus the residual part q_i (1 - ln tau_ji - tau_ij) with tau = exp(B/T).
struct Structure {
  double r1, r2, q1, q2;
};
double uniquac_comb(double ri, double rj, double qi, double qj) {
  const double li = 5.0 * (ri - qi) - (ri - 1.0);
  const double lj = 5.0 * (rj - qj) - (rj - 1.0);
  return std::log(ri / rj) + 5.0 * qi * std::log(qi * rj / (qj * ri)) + li - (ri / rj) * lj;
}
Col uniquac_col(const Structure& s, double d1, double d2, double b12, double b21) {
  return {d1, d2,
          uniquac_comb(s.r1, s.r2, s.q1, s.q2) + s.q1 * (1.0 - b21 / d1 - std::exp(b12 / d1)),
          uniquac_comb(s.r2, s.r1, s.q2, s.q1) + s.q2 * (1.0 - b12 / d2 - std::exp(b21 / d2))};
}

// ---- Running the estimators ----------------------------------------------------------

class Estimate : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(4);
    corvane_host_set_print_echo(0);
    corvane_host_set_units(kOtherUnit, kTraceUnit);
  }
  static void level(int64_t lev) { corvane_host_set_diagnostic_level(lev); }
  static std::vector<std::string> trace() {
    std::vector<std::string> out;
    for (int64_t k = 0; k < corvane_host_unit_count(kTraceUnit); ++k)
      out.emplace_back(corvane_host_unit_record(kTraceUnit, k));
    return out;
  }
  // The columns into an estimator's call, BPAIR with two guard elements after the last.
  static void split(const std::vector<Col>& cols, corvane_test::Columns& call) {
    std::vector<double> t, l;
    for (const Col& c : cols) {
      t.insert(t.end(), {c.d1, c.d2});
      l.insert(l.end(), {c.l1, c.l2});
    }
    call.columns(std::move(t), std::move(l));
    call.bpair.assign(2 * cols.size() + 2, kUnset);
  }
  // BPAIR, with its two guard elements.
  static std::vector<double> nrtl(const std::vector<Col>& cols, double& c12, double& c21) {
    corvane_test::Pcrenb call;
    split(cols, call);
    call.c12 = c12, call.c21 = c21;
    call.call();
    c12 = call.c12, c21 = call.c21;
    return call.bpair;
  }
  static std::vector<double> nrtl(const std::vector<Col>& cols, double c) {
    double c12 = c, c21 = 0.0;
    return nrtl(cols, c12, c21);
  }
  static std::vector<double> wilson(const std::vector<Col>& cols) {
    corvane_test::Pcwsnb call;
    split(cols, call);
    call.call();
    return call.bpair;
  }
  // The pair is global components 3 (component 1) and 1 (component 2) of four.
  struct Uniquac {
    std::vector<double> r = std::vector<double>(4, 0.0), q = r, ralt = r, qalt = r;
    std::vector<double> b;
    int64_t ierr = -777;  // not written yet
    explicit Uniquac(const Structure& s) {
      r[2] = s.r1;
      r[0] = s.r2;
      q[2] = s.q1;
      q[0] = s.q2;
    }
    Uniquac& run(const std::vector<Col>& cols) {
      corvane_test::Pcunqb call;
      split(cols, call);
      call.idpair[0] = 3, call.idpair[1] = 1;
      call.r = r, call.q = q, call.ralt = ralt, call.qalt = qalt;
      call.ierr = ierr;
      call.call();
      b = std::move(call.bpair);
      ierr = call.ierr;
      return *this;
    }
  };
};

// ---- NRTL ------------------------------------------------------------------------------

struct NrtlCase {
  const char* what;
  double d1, d2, c, b12, b21;        // the data come from these
  double want12, want21;             // and these come back
};

TEST_F(Estimate, NrtlRoundTrips) {
  const NrtlCase cases[] = {
      // Both ln gamma(inf) negative: three roots, the given couple nearest the origin.
      {"three roots, symmetric", 300, 300, 0.3, -300, -300, -300, -300},
      {"three roots", 300, 300, 0.3, -200, -400, -200, -400},
      {"three roots, c 0.2", 350, 350, 0.2, -150, -250, -150, -250},
      {"three roots, c 0.47", 300, 300, 0.47, -100, -500, -100, -500},
      {"three roots, B12 larger", 330, 330, 0.3, -500, -100, -500, -100},
      {"three roots, weak", 300, 300, 0.3, -60, -90, -60, -90},
      {"three roots, opposite signs", 300, 300, 0.3, 300, -400, 300, -400},
      {"three roots, two temperatures", 320, 345, 0.3, -250, -150, -250, -150},
      // The data of the outer root (-984.84, 1931.85) of the first case: the root nearest
      // the origin is chosen, not the couple the data were made from.
      {"outer root gives the inner one", 300, 300, 0.3, -984.8433288656531, 1931.8543833622384,
       -300, -300},
      // At least one ln gamma(inf) not negative: fixed-point iteration.
      {"fixed point, both positive", 300, 300, 0.3, 400, 200, 400, 200},
      {"fixed point, start is the root", 300, 300, 0.3, 600, -100, 600, -100},
      {"fixed point, c 0.47", 350, 350, 0.47, -100, 800, -100, 800},
      {"fixed point, two temperatures", 310, 290, 0.3, 500, 250, 500, 250},
  };
  for (const NrtlCase& k : cases) {
    const std::vector<double> b = nrtl({nrtl_col(k.d1, k.d2, k.c, k.b12, k.b21)}, k.c);
    EXPECT_NEAR(b[0], k.want12, kTol) << k.what;
    EXPECT_NEAR(b[1], k.want21, kTol) << k.what;
    EXPECT_EQ(b[2], kUnset) << k.what;
  }
}

TEST_F(Estimate, NrtlNonrandomnessFactorChoice) {
  const double rmiss = corvane_host_large_threshold();
  struct Row {
    double c12, c21, used;
  };
  const Row rows[] = {{0.2, 0.5, 0.2},  {0.0, 0.5, 0.5},  {0.0, rmiss, 0.3},
                      {rmiss, 0.4, 0.4}, {-1.0, -0.1, 0.3}, {2 * rmiss, 0.0, 0.3},
                      {std::numeric_limits<double>::quiet_NaN(), 0.45, 0.45}};
  for (const Row& r : rows) {
    double c12 = r.c12, c21 = r.c21;
    // Data made with the factor that should be used come back exactly when it is.
    const std::vector<double> b = nrtl({nrtl_col(300, 300, r.used, 400, 200)}, c12, c21);
    EXPECT_EQ(c12, r.used) << r.c12 << " " << r.c21;
    EXPECT_EQ(c21, r.used) << r.c12 << " " << r.c21;
    EXPECT_NEAR(b[0], 400, kTol) << r.c12 << " " << r.c21;
    EXPECT_NEAR(b[1], 200, kTol) << r.c12 << " " << r.c21;
  }
}

TEST_F(Estimate, NrtlTraceRecordsByLevel) {
  const std::vector<Col> cols = {nrtl_col(300, 300, 0.3, -300, -300),
                                 nrtl_col(300, 300, 0.3, 400, 200)};
  const std::vector<std::string> level8 = {
      "",
      "        PCRENB--C12, C21=     0.00000E+00    0.30000E+00",
      "                C USED  =     0.30000E+00",
      "",
      "                THERE MAY BE MULTIPLE SOLUTIONS",
      "                    FIND THE MINIMUM AND MAXIMUM POINTS OF CURVE",
      "                        IPASS   IROOT        X        S12",
      "                            1       1     -628.72   -2.0957",
      "                            2       2      666.25    2.2208",
      "                    FIND THE SOLUTIONS",
      "                        IPASS   IROOT        X12       X21       S12     S21",
      "                            1       1     -984.84   1931.85   -3.2828    6.4395",
      "                            2       2     -300.00   -300.00   -1.0000   -1.0000",
      "                            3       3     1931.85   -984.84    6.4395   -3.2828",
      "                B12, B21=    -0.30000E+03   -0.30000E+03",
      // The positive column: fixed point only, no search records.
      "                B12, B21=     0.40000E+03    0.20000E+03",
  };
  const std::vector<std::string> level6 = {level8[0], level8[1], level8[2], level8[14],
                                           level8[15]};
  struct Row {
    int64_t lev;
    std::vector<std::string> want;
  };
  const Row rows[] = {{8, level8}, {11, level8}, {7, level6}, {6, level6}, {5, {}}, {0, {}},
                      {-1, {}}};
  for (const Row& r : rows) {
    SetUp();
    level(r.lev);
    double c12 = 0.0, c21 = 0.3;
    nrtl(cols, c12, c21);
    EXPECT_EQ(trace(), r.want) << "level " << r.lev;
    EXPECT_EQ(corvane_host_unit_count(kOtherUnit), 0);
    EXPECT_EQ(corvane_host_printed_count(), 0);
  }
}

TEST_F(Estimate, ClampStoresTheLimitAndTracesTheValue) {
  // NRTL, tau12 = 120 at 300 K: B12 = 36000 lies beyond the limit.
  level(6);
  const std::vector<double> b = nrtl({nrtl_col(300, 300, 0.3, 36000, 300)}, 0.3);
  EXPECT_EQ(b[0], 30000.0);
  EXPECT_NEAR(b[1], 300, kTol);
  ASSERT_EQ(trace().size(), 4u);
  EXPECT_EQ(trace()[3], "                B12, B21=     0.36000E+05    0.30000E+03");
  // Wilson, B21 = -36000.
  SetUp();
  level(8);
  const std::vector<double> w = wilson({wilson_col(300, 300, 100, -36000)});
  EXPECT_NEAR(w[0], 100, kTol);
  EXPECT_EQ(w[1], -30000.0);
  EXPECT_EQ(trace(), (std::vector<std::string>{
                         "", "            PCWSNB--B12, B21           =     0.10000E+03   "
                             "-0.36000E+05"}));
}

TEST_F(Estimate, NrtlStartValueCarriesFromColumnToColumn) {
  // This couple's iteration from 2 D1 has not settled after 30 steps (it returns its last
  // values, 0.1 K off); the same data in the next column start where the first ended and
  // settle.
  const Col slow = nrtl_col(300, 300, 0.3, 293.7, -210.3);
  const std::vector<double> one = nrtl({slow}, 0.3);
  EXPECT_GT(std::abs(one[0] - 293.7), 0.05);
  const std::vector<double> two = nrtl({slow, slow}, 0.3);
  EXPECT_EQ(two[0], one[0]);
  EXPECT_EQ(two[1], one[1]);
  EXPECT_NEAR(two[2], 293.7, 1e-2);
  EXPECT_NEAR(two[3], -210.3, 1e-2);
}

TEST_F(Estimate, NrtlBadColumnsDoNotSpoilTheOthers) {
  // A temperature of 0 (or a non-finite value) gives that column zero parameters and
  // leaves the carried start value alone.
  const Col slow = nrtl_col(300, 300, 0.3, 293.7, -210.3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> ref = nrtl({slow, slow}, 0.3);
  const Col bad[] = {{0, 300, 0.5, 0.5},      {300, 0, -1, -1},  {0, 0, -1, -2},
                     {nan, 300, 0.1, 0.1},    {300, 300, nan, 1}};
  for (const Col& z : bad) {
    level(8);
    const std::vector<double> b = nrtl({slow, z, slow}, 0.3);
    EXPECT_EQ(b[2], 0.0);
    EXPECT_EQ(b[3], 0.0);
    EXPECT_EQ(b[4], ref[2]);
    EXPECT_EQ(b[5], ref[3]);
    // First in the call: the next column starts from its own default.
    const std::vector<double> first = nrtl({z, slow}, 0.3);
    EXPECT_EQ(first[0], 0.0);
    EXPECT_EQ(first[2], ref[0]);
    EXPECT_EQ(first[3], ref[1]);
  }
}

// ---- Wilson ----------------------------------------------------------------------------

struct PairCase {
  const char* what;
  double d1, d2, b12, b21;
  double want12, want21;
};

TEST_F(Estimate, WilsonRoundTrips) {
  const PairCase cases[] = {
      {"three roots", 300, 300, 100, 50, 100, 50},
      {"three roots, opposite signs", 300, 300, -200, 300, -200, 300},
      {"two roots", 300, 300, 200, 150, 200, 150},
      {"one root in three intervals", 300, 300, 150, 250, 150, 250},
      {"two roots, 320 K", 320, 320, 300, 100, 300, 100},
      {"one root, symmetric", 300, 300, 250, 250, 250, 250},
      {"one root, B21 larger", 300, 300, 80, 500, 80, 500},
      {"three roots, two temperatures", 300, 330, 100, 50, 100, 50},
      // The outer root (-909.01, 454.19) of the first case gives the inner one back.
      {"outer root gives the inner one", 300, 300, -909.0054346968586, 454.1892986664749, 100,
       50},
      // ln gamma(inf) not both negative: fixed-point iteration on B21.
      {"fixed point, both positive", 300, 300, -200, -100, -200, -100},
      {"fixed point, two temperatures", 300, 320, -150, -50, -150, -50},
  };
  for (const PairCase& k : cases) {
    const std::vector<double> b = wilson({wilson_col(k.d1, k.d2, k.b12, k.b21)});
    EXPECT_NEAR(b[0], k.want12, kTol) << k.what;
    EXPECT_NEAR(b[1], k.want21, kTol) << k.what;
    EXPECT_EQ(b[2], kUnset) << k.what;
  }
}

TEST_F(Estimate, WilsonTraceRecordsAtLevel8Only) {
  // A search with two failed intervals, then a fixed-point column that starts from the
  // first column's B21 and has not settled after 30 steps.
  const std::vector<Col> cols = {wilson_col(300, 300, 150, 250),
                                 wilson_col(300, 300, 100, -150)};
  const std::vector<std::string> want = {
      "",
      "                THERE MAY BE MULTIPLE SOLUTIONS",
      "                    FIND THE MINIMUM AND MAXIMUM POINTS OF CURVE",
      "                        IPASS   IROOT        X        A12",
      "                            1       1     -717.14    0.0916",
      "                            2       2      402.32    3.8231",
      "                    FIND THE SOLUTIONS",
      "                        IPASS   IROOT        B12       B21       A12     A21",
      "                            1   NOT CONVERGED",
      "                            2       1      150.00    250.00    1.6487    2.3010",
      "                            3   NOT CONVERGED",
      "",
      "            PCWSNB--B12, B21           =     0.15000E+03    0.25000E+03",
      "",
      "            PCWSNB--B12, B21           =     0.92772E+02   -0.14003E+03",
  };
  for (const int64_t lev : {8, 12, 7, 6, 0, -3}) {
    SetUp();
    level(lev);
    const std::vector<double> b = wilson(cols);
    EXPECT_EQ(trace(), lev >= 8 ? want : std::vector<std::string>{}) << "level " << lev;
    EXPECT_NEAR(b[2], 92.77197428126807, 1e-4);
    EXPECT_NEAR(b[3], -140.03302884611256, 1e-4);
  }
}

TEST_F(Estimate, WilsonCarriedStartAndBadColumns) {
  // The iteration from ln 2 D1 does not settle in 30 steps; the same data again continue
  // from where the first column ended and come closer. A column with a temperature of 0
  // between them gets zeros and changes nothing.
  const Col slow = wilson_col(300, 300, 100, -150);
  const std::vector<double> one = wilson({slow});
  EXPECT_GT(std::abs(one[1] + 150), 5.0);
  const std::vector<double> two = wilson({slow, slow});
  EXPECT_LT(std::abs(two[3] + 150), std::abs(one[1] + 150) / 10);
  const std::vector<double> gap = wilson({slow, {0, 300, -0.5, -0.5}, slow});
  EXPECT_EQ(gap[2], 0.0);
  EXPECT_EQ(gap[3], 0.0);
  EXPECT_EQ(gap[4], two[2]);
  EXPECT_EQ(gap[5], two[3]);
  const std::vector<double> lead = wilson({{300, 0, 0.5, 0.5}, slow});
  EXPECT_EQ(lead[0], 0.0);
  EXPECT_EQ(lead[2], one[0]);
  EXPECT_EQ(lead[3], one[1]);
}

TEST_F(Estimate, WilsonNoColumns) {
  level(8);
  const std::vector<double> b = wilson({});
  EXPECT_EQ(b[0], kUnset);
  EXPECT_TRUE(trace().empty());
}

// ---- UNIQUAC ---------------------------------------------------------------------------

// Structural parameters (r, q) of van der Waals volumes and areas: acetone 2.5735, 2.336;
// water 0.92, 1.40; and an invented symmetric pair.
constexpr Structure kAcetoneWater{2.5735, 0.92, 2.336, 1.4};
constexpr Structure kSymmetric{3.0, 3.0, 2.5, 2.5};

struct UniquacCase {
  const char* what;
  Structure s;
  double d1, d2, b12, b21;
  double want12, want21;
};

TEST_F(Estimate, UniquacRoundTrips) {
  const UniquacCase cases[] = {
      {"three roots", kAcetoneWater, 300, 300, 100, 50, 100, 50},
      {"three roots, B21 larger", kAcetoneWater, 300, 300, 50, 100, 50, 100},
      {"three roots, equal", kAcetoneWater, 300, 300, 150, 150, 150, 150},
      {"three roots, far apart", kAcetoneWater, 300, 300, 250, 20, 250, 20},
      {"symmetric pair", kSymmetric, 300, 300, -100, 200, -100, 200},
      {"symmetric pair, opposite signs", kSymmetric, 300, 300, 120, -80, 120, -80},
      {"two temperatures", kAcetoneWater, 300, 330, 100, 50, 100, 50},
      // The outer root (-909.01, 454.19) gives the inner couple back.
      {"outer root gives the inner one", kSymmetric, 300, 300, -909.0054346968586,
       454.1892986664749, 100, 50},
      // ln gamma(inf) not both negative: fixed-point iteration.
      {"fixed point", kAcetoneWater, 300, 300, -200, -50, -200, -50},
      {"fixed point, symmetric", kSymmetric, 300, 300, -200, -50, -200, -50},
  };
  for (const UniquacCase& k : cases) {
    Uniquac u(k.s);
    u.run({uniquac_col(k.s, k.d1, k.d2, k.b12, k.b21)});
    EXPECT_EQ(u.ierr, 0) << k.what;
    EXPECT_NEAR(u.b[0], k.want12, kTol) << k.what;
    EXPECT_NEAR(u.b[1], k.want21, kTol) << k.what;
    EXPECT_EQ(u.b[2], kUnset) << k.what;
  }
}

TEST_F(Estimate, UniquacStructuralParameterReplacement) {
  const double rmiss = corvane_host_large_threshold();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Structure s = kAcetoneWater;
  const Col data = uniquac_col(s, 300, 300, 100, 50);
  // Index of each parameter in the arrays: component 1 is global 3, component 2 global 1.
  struct Row {
    const char* what;
    int which;  // 0 r1, 1 r2, 2 q1, 3 q2
    double given, alt;
    bool usable;
  };
  const Row rows[] = {
      {"r1 zero", 0, 0.0, s.r1, true},          {"r1 negative", 0, -2.0, s.r1, true},
      {"r2 at threshold", 1, rmiss, s.r2, true}, {"q1 above threshold", 2, 2 * rmiss, s.q1, true},
      {"q2 not a number", 3, nan, s.q2, true},
      {"q2 and its alternative at threshold", 3, rmiss, rmiss, false},
      {"r1 zero, alternative above threshold", 0, 0.0, 3 * rmiss, false},
      // Not guarded by the formulas (logarithms and divisions of r and q): refused too.
      {"r2 zero, alternative zero", 1, 0.0, 0.0, false},
      {"q1 zero, alternative negative", 2, 0.0, -1.0, false},
  };
  const std::size_t slot[] = {2, 0, 2, 0};
  for (const Row& r : rows) {
    Uniquac u(s);
    std::vector<double>& given = r.which < 2 ? u.r : u.q;
    std::vector<double>& alt = r.which < 2 ? u.ralt : u.qalt;
    given[slot[r.which]] = r.given;
    alt[slot[r.which]] = r.alt;
    u.run({data, data});
    if (r.usable) {
      EXPECT_EQ(u.ierr, 0) << r.what;
      EXPECT_NEAR(u.b[0], 100, kTol) << r.what;
      EXPECT_NEAR(u.b[3], 50, kTol) << r.what;
    } else {
      EXPECT_EQ(u.ierr, 1) << r.what;
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(u.b[k], 0.0) << r.what;
      EXPECT_EQ(u.b[4], kUnset) << r.what;
    }
  }
}

TEST_F(Estimate, UniquacUnusableStructureTracesOnlyTheParameterLine) {
  level(8);
  Uniquac u(kAcetoneWater);
  u.q[0] = corvane_host_large_threshold();  // q2 missing, no alternative
  u.ralt = {0.5, 0.0, 2.1, 0.0};
  u.run({uniquac_col(kAcetoneWater, 300, 300, 100, 50)});
  EXPECT_EQ(u.ierr, 1);
  const std::vector<std::string> want = {
      "",
      "        PCUNQB--ID1,ID2,R1,R2,Q1,Q2    3    1    0.25735E+01    0.92000E+00    "
      "0.23360E+01    0.10000E+36",
      "                                                 0.21000E+01    0.50000E+00    "
      "0.00000E+00    0.00000E+00",
  };
  EXPECT_EQ(trace(), want);
}

TEST_F(Estimate, UniquacOneRootTraceFlagsLastForTheCall) {
  // Three columns: the first two have no root in any interval (fixed point instead), the
  // third only in the last. Flag A (interval 1 failed) makes every later failure of
  // interval 2 report a maximum below C2; the second failure of interval 3 in the call
  // reports a minimum above C2.
  const Structure s = kAcetoneWater;
  Uniquac u(s);
  u.ralt = u.r;
  u.qalt = u.q;
  level(8);
  u.run({{300, 300, -0.521, -3.296}, {300, 300, -0.521, -3.296}, {300, 300, -0.097, -1.7}});
  const std::vector<std::string> search = {
      "",
      "                THERE MAY BE MULTIPLE SOLUTIONS",
      "                FIND THE MAXIMUM AND MINIMUM POINTS OF CURVE",
      "                       IPASS   IROOT     X      A12",
  };
  const std::string max_below1 = "                        THERE IS ONLY ONE ROOT";
  const std::string max_below2 = "                        THE FIRST MAXIMUM IS BELOW C2";
  const std::string min_above2 = "                        THE FIRST MINIMUM IS ABOVE C2";
  std::vector<std::string> want = {
      "",
      "        PCUNQB--ID1,ID2,R1,R2,Q1,Q2    3    1    0.25735E+01    0.92000E+00    "
      "0.23360E+01    0.14000E+01",
      "                                                 0.25735E+01    0.92000E+00    "
      "0.23360E+01    0.14000E+01",
  };
  const auto add = [&](std::initializer_list<std::string> lines) {
    want.insert(want.end(), lines);
  };
  want.insert(want.end(), search.begin(), search.end());
  add({"                            1       1     -438.24    0.2320",
       "                            2       2      295.51    2.6779",
       "           FIND THE SOLUTIONS", max_below1, max_below2,
       "        PCUNQB--B12, B21   =     3      0.10933E+04   -0.10970E+05"});
  want.insert(want.end(), search.begin(), search.end());
  add({"                            1       1     -438.24    0.2320",
       "                            2       2      295.51    2.6779",
       "           FIND THE SOLUTIONS", max_below1, max_below2, max_below1, min_above2,
       "        PCUNQB--B12, B21   =     1      0.10933E+04   -0.10970E+05"});
  want.insert(want.end(), search.begin(), search.end());
  add({"                            1       1     -364.35    0.2969",
       "                            2       2      259.79    2.3773",
       "           FIND THE SOLUTIONS", max_below1, max_below2,
       "            3       1      751.30  -3217.24   12.2355    0.0000",
       // The count of the latest fixed-point iteration (column 2), not reset.
       "        PCUNQB--B12, B21   =     1      0.75130E+03   -0.32172E+04"});
  EXPECT_EQ(trace(), want);
  EXPECT_NEAR(u.b[0], 1093.3086339942793, 1e-6);
  EXPECT_NEAR(u.b[1], -10969.651006093905, 1e-5);
  EXPECT_NEAR(u.b[4], 751.3020317743906, kTol);
  EXPECT_NEAR(u.b[5], -3217.2395443187843, kTol);
}

TEST_F(Estimate, UniquacCheckLinesAtLevel11) {
  // Symmetric pair, C1 = C2 = 1: the check lines give gamma(inf) = exp(L) back from the
  // result, and ln gamma1(inf) in the model routine's form (here the same value).
  Uniquac u(kSymmetric);
  const Col c = uniquac_col(kSymmetric, 300, 300, 60, 40);
  ASSERT_NEAR(c.l1, -0.88684, 1e-5);
  ASSERT_NEAR(c.l2, -0.85658, 1e-5);
  level(11);
  u.run({c});
  const std::vector<std::string> t = trace();
  ASSERT_GE(t.size(), 3u);
  // The iteration count (columns 30-34) belongs to whatever ran before: not compared.
  EXPECT_EQ(t[t.size() - 3].substr(0, 29), "        PCUNQB--B12, B21   = ");
  EXPECT_EQ(t[t.size() - 3].substr(34), "      0.60000E+02    0.40000E+02");
  EXPECT_EQ(t[t.size() - 2], "                G1I, G2I   =            0.41196E+00    0.42461E+00");
  EXPECT_EQ(t[t.size() - 1], "                G1I (GM06) =           -0.88684E+00");
  // Below 11 the check lines are not written.
  SetUp();
  level(10);
  u.run({c});
  EXPECT_EQ(trace().back().substr(34), "      0.60000E+02    0.40000E+02");
}

TEST_F(Estimate, UniquacNearZeroDataAndSingleStationaryPoints) {
  // Both ln gamma(inf) negative but no larger than 1e-6 in magnitude: fixed point, no
  // search records.
  level(8);
  Uniquac u(kSymmetric);
  u.run({{300, 300, -1e-7, -1e-7}});
  const std::vector<std::string> t = trace();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[3].substr(0, 29), "        PCUNQB--B12, B21   = ");
  // Only one stationary point kept, the other pass rejected: a record whatever the level.
  const Structure mx{7.204279238992532, 3.8451541729134666, 6.788172367858103,
                     4.553139623647659};
  const Structure mn{3.066604385636469, 6.055835225940085, 5.251518047924067,
                     11.392366429298782};
  SetUp();
  level(0);
  Uniquac a(mx);
  a.run({{393.1666155163181, 547.8679901541451, -0.5397968696196959, -15.767870117184007}});
  EXPECT_EQ(trace(), std::vector<std::string>{"MAX BELOW C2"});
  Uniquac b(mn);
  b.run({{355.87036090357174, 185.56170178860364, -6.355589331280999, -6.445104773929048}});
  EXPECT_EQ(trace(), (std::vector<std::string>{"MAX BELOW C2", "MIN ABOVE C1"}));
}

TEST_F(Estimate, UniquacIterationCountAndBadColumns) {
  // The iteration count of the trace is that of the latest fixed-point iteration, also
  // from an earlier call. Columns with a temperature of 0 get zeros and change nothing.
  const Col fp = uniquac_col(kAcetoneWater, 300, 300, -200, -50);
  const Col search = uniquac_col(kAcetoneWater, 300, 300, 100, 50);
  Uniquac u(kAcetoneWater);
  level(6);
  u.run({fp, fp});
  u.run({search});
  const std::vector<std::string> t = trace();
  ASSERT_EQ(t.size(), 3u);
  // 19 steps from 2 D1; 1 step from the settled value of the first column; then 1 again.
  EXPECT_EQ(t[0].substr(0, 34), "        PCUNQB--B12, B21   =    19");
  EXPECT_EQ(t[1].substr(0, 34), "        PCUNQB--B12, B21   =     1");
  EXPECT_EQ(t[2].substr(0, 34), "        PCUNQB--B12, B21   =     1");

  const std::vector<double> ref = u.run({fp, fp}).b;
  for (const Col& bad : {Col{0, 300, 1, 1}, Col{300, 0, -1, -1},
                         Col{300, 300, std::numeric_limits<double>::quiet_NaN(), 1}}) {
    u.run({fp, bad, fp});
    EXPECT_EQ(u.b[2], 0.0);
    EXPECT_EQ(u.b[3], 0.0);
    EXPECT_EQ(u.b[4], ref[2]);
    EXPECT_EQ(u.b[5], ref[3]);
    u.run({bad, fp});
    EXPECT_EQ(u.b[0], 0.0);
    EXPECT_EQ(u.b[2], ref[0]);
    EXPECT_EQ(u.b[3], ref[1]);
  }
}

}  // namespace
namespace {

// ---- Extreme data, all three estimators -----------------------------------------------

TEST_F(Estimate, HugeAndInfiniteDataGiveTheClampedLimit) {
  // ln gamma(inf) too large for the arithmetic (1e308 times a temperature overflows) or
  // infinite give the results of the limit, which 1e50 already reaches (well beyond the
  // exponential cap of 1e20): the parameters at the clamp, or, where one value is
  // moderate, the other parameter from its equation alone. Hand-derived at 300 K, c = 0.3 (NRTL: tau12 = L2 when tau21 is huge; Wilson:
  // B21 = (1 - L2) 300 when B12 is hugely negative).
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double l1, l2;
    double n12, n21, w12, w21;  // expected NRTL and Wilson results
  };
  const Row rows[] = {
      {1e308, 1e308, 30000, 30000, -30000, -30000},
      {inf, inf, 30000, 30000, -30000, -30000},
      {inf, 50, 15000, 30000, -30000, -14700},
      {1e308, -inf, -30000, 30000, -30000, 30000},
      {-inf, -1e308, 30000, -30000, 30000, 30000},
      {-1e308, 1, 30000, -30000, 30000, -30000},
  };
  const auto tamed = [](double l) { return std::abs(l) > 1e50 ? std::copysign(1e50, l) : l; };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.l1 << ", " << r.l2);
    const Col col{300, 300, r.l1, r.l2}, ref{300, 300, tamed(r.l1), tamed(r.l2)};
    const std::vector<double> n = nrtl({col}, 0.3), w = wilson({col});
    EXPECT_EQ(n[0], r.n12);
    EXPECT_EQ(n[1], r.n21);
    EXPECT_EQ(w[0], r.w12);
    EXPECT_NEAR(w[1], r.w21, kTol);
    EXPECT_EQ(n, nrtl({ref}, 0.3));
    EXPECT_EQ(w, wilson({ref}));
    Uniquac u(kAcetoneWater);
    const std::vector<double> b = u.run({col}).b;
    EXPECT_EQ(b, u.run({ref}).b);
    EXPECT_LE(std::abs(b[0]), 30000.0);
    EXPECT_LE(std::abs(b[1]), 30000.0);
  }
}

TEST_F(Estimate, ColumnsWhoseArithmeticOverflowsGetZeros) {
  // At 1e300 K, ln gamma(inf) = 1e100 makes D L overflow; the column is treated as an
  // unusable one, so the next column still starts from its own default.
  const Col over{1e300, 1e300, 1e100, 1e100};
  const Col slow = nrtl_col(300, 300, 0.3, 293.7, -210.3);
  const std::vector<double> ref = nrtl({slow}, 0.3);
  const std::vector<double> b = nrtl({over, slow}, 0.3);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[1], 0.0);
  EXPECT_EQ(b[2], ref[0]);
  EXPECT_EQ(b[3], ref[1]);
}

}  // namespace
