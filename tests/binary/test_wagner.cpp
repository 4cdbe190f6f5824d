// Wagner interaction parameter model (CRVN_GM23): values, infinite dilution, solvent
// messages (exact records, the 10-record buffer), override, pair matrices, trace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/host_records.hpp"

namespace {

constexpr double kSentinel = -777.0;
constexpr double kMarker = CORVANE_HOST_DEFAULT_MISSING;

const std::string kManyLine1 =
    "      THE WAGNER INTERACTION PARAMETER MODEL (GMWIP) ALLOWS ONLY ONE SOLVENT";
const std::string kManyLine2 = "      THESE COMPONENT(S) WERE SPECIFIED AS SOLVENT (GMWIPS=1)";

// CRVN_GM23's call, IPRINT 4, IDS (by list position) packed in eval from the names.
struct Wagner : corvane_test::Gm23 {
  std::vector<std::string> names;

  explicit Wagner(int64_t ncc_) : Gm23(ncc_) {
    iprint = 4;
    corvane_host_reset(ncc_);
    corvane_host_set_print_echo(0);
    for (int64_t c = 1; c <= ncc_; ++c) names.push_back("COMP" + std::to_string(c));
  }
  void set_eps(int64_t c1, int64_t c2, double p1, double p2, double p3 = 0.0) {
    const auto o = static_cast<std::size_t>(3 * (c1 - 1) + 3 * ncc * (c2 - 1));
    eps[o] = p1;
    eps[o + 1] = p2;
    eps[o + 2] = p3;
  }
  void set_inf(int64_t c, double p1, double p2, double p3 = 0.0) {
    const auto o = static_cast<std::size_t>(3 * (c - 1));
    inf[o] = p1;
    inf[o + 1] = p2;
    inf[o + 2] = p3;
  }
  double e(int64_t c1, int64_t c2, double temp) const {
    const auto o = static_cast<std::size_t>(3 * (c1 - 1) + 3 * ncc * (c2 - 1));
    return eps[o] / temp + eps[o + 1] + eps[o + 2] * std::log(temp);
  }
  double lninf(int64_t c, double temp) const {
    const auto o = static_cast<std::size_t>(3 * (c - 1));
    return inf[o] / temp + inf[o + 1] + inf[o + 2] * std::log(temp);
  }
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_,
            int64_t nrow_ = 0, int64_t ncol_ = 0) {
    Frame::set(t_, std::move(x_), std::move(idx_), kcal_);
    ids.assign(2 * x.size(), 0);
    for (std::size_t p = 0; p < x.size(); ++p)
      corvane_host_pack_id(names[static_cast<std::size_t>(idx[p] - 1)].c_str(), &ids[2 * p]);
    if (irow.empty()) irow = icol = {1};
    nrow = nrow_, ncol = ncol_;
    gama.assign(x.size(), kSentinel);
    dgama.assign(x.size(), kSentinel);
    gpair.assign(16, kSentinel);
    dgpair.assign(16, kSentinel);
    call();
  }
};

// Solvent 1 with solutes 2, 3; eps not symmetric so that the list-order rule shows.
Wagner ternary() {
  Wagner w(3);
  w.solvent[0] = 1.0;
  w.set_inf(2, -900.0, 1.2, 0.01);
  w.set_inf(3, 400.0, -0.5);
  w.set_eps(2, 2, 1500.0, 2.0);
  w.set_eps(3, 3, -200.0, 1.0, 0.05);
  w.set_eps(2, 3, 3000.0, -1.5);
  w.set_eps(3, 2, 100.0, 0.5);
  return w;
}

TEST(Wagner, ValuesOfSoluteAndSolvent) {
  Wagner w = ternary();
  const double t = 1200.0, x2 = 0.04, x3 = 0.07;
  // Solutes listed before and after the solvent: the solute pair is read in list order.
  w.eval(t, {x3, 1 - x2 - x3, x2}, {3, 1, 2}, 1);
  const double q =
      -0.5 * (x3 * x3 * w.e(3, 3, t) + x2 * x2 * w.e(2, 2, t) + 2 * x3 * x2 * w.e(3, 2, t));
  EXPECT_NEAR(w.gama[1], q, 1e-15);
  EXPECT_NEAR(w.gama[0], w.lninf(3, t) + q + w.e(3, 3, t) * x3 + w.e(3, 2, t) * x2, 1e-14);
  EXPECT_NEAR(w.gama[2], w.lninf(2, t) + q + w.e(2, 3, t) * x3 + w.e(2, 2, t) * x2, 1e-14);
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

TEST(Wagner, InfiniteDilutionAndSolventFlagValues) {
  for (const double flag : {1.0, 0.5}) {
    Wagner w = ternary();
    w.solvent[0] = flag;
    w.eval(1500.0, {1.0, 0.0, 0.0}, {1, 2, 3}, 1);
    EXPECT_EQ(w.gama[0], 0.0) << flag;
    EXPECT_NEAR(w.gama[1], w.lninf(2, 1500.0), 1e-15) << flag;
    EXPECT_NEAR(w.gama[2], w.lninf(3, 1500.0), 1e-15) << flag;
  }
}

TEST(Wagner, TwoSolventsAreListedAndTheLastActs) {
  Wagner w(4);
  w.set_inf(1, 0.0, 0.8);
  w.set_inf(3, 0.0, -0.4);
  w.set_eps(1, 3, 0.0, 2.0);
  w.set_eps(3, 1, 0.0, 2.0);
  w.solvent = {0.0, 1.0, 0.0, 1.0};
  w.names = {"FE", "MN", "CARBON", "SI"};
  const std::vector<double> x = {0.05, 0.1, 0.02, 0.83};
  w.eval(1873.0, x, {1, 2, 3, 4}, 1);
  const std::vector<std::string> expected = {corvane::test::pad80(kManyLine1), corvane::test::pad80(kManyLine2),
                                             corvane::test::pad80("          MN"), corvane::test::pad80("          SI")};
  EXPECT_EQ(corvane::test::printed_records(), expected);
  ASSERT_EQ(corvane_host_print_call_count(), 1);
  EXPECT_EQ(corvane_host_print_call_records(0), 4);
  corvane_gate_record g{};
  ASSERT_TRUE(corvane_host_gate_record(0, &g));
  EXPECT_STREQ(g.tag, "GM23            ");
  EXPECT_EQ(g.level, 2);
  EXPECT_EQ(g.number, 1);
  EXPECT_EQ(g.print_level, 4);
  EXPECT_EQ(g.word, CORVANE_HOST_DEFAULT_PRINT_LEVEL);
  EXPECT_EQ(g.state_is_word, 0);
  // Position 4 is the solvent; position 2 is treated as a solute.
  const std::vector<double> first = w.gama;
  w.solvent = {0.0, 0.0, 0.0, 1.0};
  w.eval(1873.0, x, {1, 2, 3, 4}, 1);
  EXPECT_EQ(w.gama, first);
}

TEST(Wagner, MoreThanEightSolventsFitTheBuffer) {
  Wagner w(10);
  w.solvent.assign(10, 1.0);
  w.eval(1600.0, std::vector<double>(10, 0.1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1);
  ASSERT_EQ(corvane_host_print_call_count(), 1);
  EXPECT_EQ(corvane_host_print_call_records(0), 10);
  const std::vector<std::string> p = corvane::test::printed_records();
  ASSERT_EQ(p.size(), 10u);
  EXPECT_EQ(p[0], corvane::test::pad80(kManyLine1));
  for (std::size_t k = 0; k < 8; ++k)
    EXPECT_EQ(p[k + 2], corvane::test::pad80("          COMP" + std::to_string(k + 1)));
}

TEST(Wagner, NoSolventIsReportedAndNothingIsExcluded) {
  Wagner w = ternary();
  w.solvent[0] = 0.0;
  corvane_host_set_word('S', 20, 5);
  const double t = 1300.0;
  const std::vector<double> x = {0.9, 0.04, 0.06};
  w.eval(t, x, {1, 2, 3}, 1);
  const std::vector<std::string> expected = {
      corvane::test::pad80("      THE WAGNER INTERACTION PARAMETER MODEL (GMWIP) REQUIRES ONE SOLVENT"),
      corvane::test::pad80("      SPECIFY THE SOLVENT COMPONENT BY SETTING GMWIPS=1")};
  EXPECT_EQ(corvane::test::printed_records(), expected);
  corvane_gate_record g{};
  ASSERT_TRUE(corvane_host_gate_record(0, &g));
  EXPECT_EQ(g.level, 3);
  EXPECT_EQ(g.number, 2);
  EXPECT_EQ(corvane_host_word('S', 20), 0) << "error-state word cleared after the message";
  // Every component is a solute: Q runs over all three.
  double sum = 0.0;
  for (int64_t j = 1; j <= 3; ++j) {
    sum += x[static_cast<std::size_t>(j - 1)] * x[static_cast<std::size_t>(j - 1)] * w.e(j, j, t);
    for (int64_t k = j + 1; k <= 3; ++k)
      sum += 2 * x[static_cast<std::size_t>(j - 1)] * x[static_cast<std::size_t>(k - 1)] *
             w.e(j, k, t);
  }
  double g1 = w.lninf(1, t) - 0.5 * sum;
  for (int64_t j = 1; j <= 3; ++j) g1 += w.e(1, j, t) * x[static_cast<std::size_t>(j - 1)];
  EXPECT_NEAR(w.gama[0], g1, 1e-14);
}

TEST(Wagner, GateWritesOnlyForAPositiveAnswer) {
  for (const int64_t answer : {-1, 0, 1}) {
    Wagner w = ternary();
    w.solvent = {1.0, 1.0, 0.0};
    corvane_host_set_gate_script(&answer, 1);
    w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 1);
    EXPECT_EQ(corvane_host_print_call_count(), answer > 0 ? 1 : 0) << answer;
  }
}

TEST(Wagner, OverrideCodesAndPairMatrices) {
  struct Row {
    double gamfix;
    bool overrides;
  };
  const Row rows[] = {{0.0, false}, {-2.0, false}, {kMarker, false}, {0.25, true}};
  for (const Row& r : rows) {
    Wagner w = ternary();
    w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 1);
    const double formula = w.gama[1];
    w.gamfix[1] = r.gamfix;
    w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 1);
    EXPECT_EQ(w.gama[1], r.overrides ? std::log(r.gamfix) : formula) << r.gamfix;
  }
  // KCAL = 2: no solvent check, no values; DGAMA and the 2 x 3 block of DGPAIR set.
  Wagner w = ternary();
  w.solvent[0] = 0.0;
  w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 2, 2, 3);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(w.gama[k], kSentinel);
    EXPECT_EQ(w.dgama[k], kMarker);
  }
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(w.gpair[k], kSentinel);
    EXPECT_EQ(w.dgpair[k], k < 6 ? 0.0 : kSentinel) << k;
  }
  w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 3, 1, 0);
  EXPECT_EQ(w.gpair[0], kSentinel) << "NCOL = 0";
}

TEST(Wagner, TraceOnThePrintBlockUnit) {
  Wagner w = ternary();
  corvane_host_set_units(51, 52);
  corvane_host_set_diagnostic_level(6);
  w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 1);
  EXPECT_EQ(corvane_host_unit_count(51), 0);
  corvane_host_set_diagnostic_level(-1);
  w.eval(1300.0, {0.8, 0.1, 0.1}, {1, 2, 3}, 1);
  ASSERT_EQ(corvane_host_unit_count(51), 6);
  EXPECT_EQ(corvane_host_unit_count(52), 0);
  EXPECT_STREQ(corvane_host_unit_record(51, 1), " GM23    ");
}

}  // namespace
