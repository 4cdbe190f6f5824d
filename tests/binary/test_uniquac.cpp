// UNIQUAC (CRVN_GM06): the textbook equation through the tool's LTERM/CTERM, the parameter
// check with its six messages, checked flags and defaults, switches, caps, exact derivatives,
// calculation codes and pair matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "models/uniquac_terms.hpp"
#include "support/calls.hpp"
#include "support/derivatives.hpp"
#include "support/host_records.hpp"

namespace {

constexpr double kSentinel = -777.0;
constexpr double kMissing = CORVANE_HOST_DEFAULT_MISSING;

// CRVN_GM06's call: r, q, q', LTERM, CTERM 1 unless set, CHKFLG 0, NSET 7, IPRINT 4, the
// components named COMPn unless named; sentinels in the outputs and work arrays.
struct Uniquac : corvane_test::Gm06 {
  explicit Uniquac(int64_t ncc_, std::vector<std::string> names = {}) : Gm06(ncc_) {
    const auto c1 = static_cast<std::size_t>(ncc_);
    r.assign(c1, 1.0), q = r, q1 = r, lterm = r, cterm = r;
    nset = 7, iprint = 4;
    corvane_host_reset(ncc_);
    corvane_host_set_print_echo(0);
    for (int64_t i = 0; i < ncc_; ++i) {
      const std::string name = i < static_cast<int64_t>(names.size())
                                   ? names[static_cast<std::size_t>(i)]
                                   : "COMP" + std::to_string(i + 1);
      corvane_host_pack_id(name.c_str(), &ids[static_cast<std::size_t>(2 * i)]);
    }
  }
  // r, q, q' with the textbook LTERM and CTERM.
  void component(int64_t i, double ri, double qi, double q1i) {
    const auto k = static_cast<std::size_t>(i - 1);
    r[k] = ri, q[k] = qi, q1[k] = q1i;
    lterm[k] = corvane::model::uniquac_lterm(ri, qi);
    cterm[k] = corvane::model::uniquac_cterm(ri, qi, q1i);
  }
  double& u(int64_t k, int64_t c1, int64_t c2) { return p(k, c1, c2); }
  double& psw(int64_t c1, int64_t c2) {
    return pairsw[static_cast<std::size_t>((c1 - 1) + ncc * (c2 - 1))];
  }
  void eval(double t_, const std::vector<double>& x_, std::vector<int64_t> idx_, int64_t kcal_,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}) {
    Frame::set(t_, x_, std::move(idx_), kcal_);
    if (!irow_.empty() || !icol_.empty()) {
      pairs(std::move(irow_), std::move(icol_));
      if (icol.empty()) icol = {1};
    }
    const auto mm = static_cast<std::size_t>(n * n);
    wqx.assign(x.size(), kSentinel), ws = wqx, wds = wqx, wt = wqx;
    wtau.assign(mm, kSentinel);
    gama.assign(x.size(), kSentinel), dgama = gama;
    gpair.assign(std::max<std::size_t>(mm, 25), kSentinel), dgpair = gpair;
    call();
  }
};

// The textbook UNIQUAC equation with z = 10, q' in the residual part:
//   ln g_i = ln(Phi_i/x_i) + 5 q_i ln(theta_i/Phi_i) + l_i - (Phi_i/x_i) sum_j x_j l_j
//          + q'_i [1 - ln(sum_j theta'_j tau_ji) - sum_j theta'_j tau_ij / sum_k theta'_k tau_kj]
std::vector<double> uniquac_textbook(const std::vector<double>& r, const std::vector<double>& q,
                                     const std::vector<double>& q1,
                                     const std::vector<std::vector<double>>& tau,
                                     const std::vector<double>& x) {
  const std::size_t n = x.size();
  double sr = 0, sq = 0, sq1 = 0, sl = 0;
  std::vector<double> l(n);
  for (std::size_t i = 0; i < n; ++i) {
    l[i] = 5.0 * (r[i] - q[i]) - (r[i] - 1.0);
    sr += r[i] * x[i], sq += q[i] * x[i], sq1 += q1[i] * x[i], sl += x[i] * l[i];
  }
  std::vector<double> th1(n), out(n);
  for (std::size_t j = 0; j < n; ++j) th1[j] = q1[j] * x[j] / sq1;
  for (std::size_t i = 0; i < n; ++i) {
    const double phi_x = r[i] / sr;                      // Phi_i / x_i
    const double theta_phi = (q[i] / sq) / (r[i] / sr);  // theta_i / Phi_i
    double s = 0.0, cross = 0.0;
    for (std::size_t j = 0; j < n; ++j) s += th1[j] * tau[j][i];
    for (std::size_t j = 0; j < n; ++j) {
      double sk = 0.0;
      for (std::size_t k = 0; k < n; ++k) sk += th1[k] * tau[k][j];
      cross += th1[j] * tau[i][j] / sk;
    }
    out[i] = std::log(phi_x) + 5.0 * q[i] * std::log(theta_phi) + l[i] - phi_x * sl +
             q1[i] * (1.0 - std::log(s) - cross);
  }
  return out;
}

// Acetone (1), methanol (2), water (3): r, q of the molecules, q' of Anderson and Prausnitz
// for the alcohol and water.
Uniquac ternary() {
  Uniquac m(3, {"ACETONE", "METHANOL", "WATER"});
  m.component(1, 2.5735, 2.336, 2.336);
  m.component(2, 1.4311, 1.432, 0.96);
  m.component(3, 0.92, 1.40, 1.00);
  const double p[3][3][5] = {{{0}, {0.1, -80.0, 0, 0, 0}, {-0.3, -120.0, 0.01, 2e-4, 1e3}},
                             {{0.2, 40.0, 0, 0, 0}, {0}, {0.0, -60.0, 0, -1e-4, 0}},
                             {{0.5, -300.0, -0.02, 0, -2e3}, {0.1, 70.0, 0, 0, 0}, {0}}};
  const int64_t slot[5] = {1, 2, 3, 4, 7};
  for (int64_t a = 1; a <= 3; ++a)
    for (int64_t b = 1; b <= 3; ++b)
      for (int s = 0; s < 5; ++s) m.u(slot[s], a, b) = p[a - 1][b - 1][s];
  return m;
}

std::vector<std::vector<double>> ternary_taus(Uniquac& m, double t) {
  std::vector<std::vector<double>> tau(3, std::vector<double>(3, 1.0));
  for (int64_t a = 1; a <= 3; ++a)
    for (int64_t b = 1; b <= 3; ++b)
      if (a != b)
        tau[a - 1][b - 1] = std::exp(m.u(1, a, b) + m.u(2, a, b) / t + m.u(3, a, b) * std::log(t) +
                                     m.u(4, a, b) * t + m.u(7, a, b) / (t * t));
  return tau;
}

TEST(Uniquac, DerivedTermsGiveTheTextbookEquation) {
  Uniquac m = ternary();
  const double t = 335.0;
  const auto tau = ternary_taus(m, t);
  for (const std::vector<double>& x :
       {std::vector<double>{0.2, 0.5, 0.3}, {0.7, 0.1, 0.2}, {0.05, 0.05, 0.9}}) {
    m.eval(t, x, {1, 2, 3}, 1);
    const auto ref = uniquac_textbook(m.r, m.q, m.q1, tau, x);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-13) << i;
  }
  EXPECT_EQ(corvane_host_printed_count(), 0);
  // A pure component: ln gamma = 0.
  m.eval(t, {0.0, 1.0, 0.0}, {1, 2, 3}, 3);
  EXPECT_NEAR(m.gama[1], 0.0, 1e-14);
  EXPECT_NEAR(m.dgama[1], 0.0, 1e-17);
}

TEST(Uniquac, MessagesLongThenShortWithRecordCounts) {
  // Component 1: GMUQQ = 0; 2: GMUQR and GMUQQ1 missing; 3: GMUQR = 0, GMUQQ missing;
  // 4: GMUQQ = 0. Gate always yes.
  Uniquac m(4, {"ACETONE", "METHANOL", "WATER", "BENZENE"});
  for (int64_t i = 1; i <= 4; ++i) m.component(i, 2.0, 1.8, 1.8);
  m.q[0] = 0.0;
  m.r[1] = kMissing, m.q1[1] = kMissing;
  m.r[2] = 0.0, m.q[2] = kMissing;
  m.q[3] = 0.0;
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  m.eval(300.0, {0.25, 0.25, 0.25, 0.25}, {1, 2, 3, 4}, 3);
  const std::vector<std::string> expected = {
      corvane::test::pad80("      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE INPUT PARAMETERS:"),
      corvane::test::pad80("      GMUQQ (DATA SET   7) FOR COMPONENT \"ACETONE \"EQUALS 0D0"),
      corvane::test::pad80("      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR SURFACEAREA PARAMETER"),
      corvane::test::pad80("      GMUQR (DATA SET   7) MISSING FOR COMPONENT METHANOL"),
      corvane::test::pad80("      GMUQQ1 AND ITS DEFAULT GMUQQ (DATA SET   7) MISSING FOR COMPONENT METHANOL"),
      corvane::test::pad80("      GMUQR (DATA SET   7) FOR COMPONENT \"WATER   \"EQUALS 0D0"),
      corvane::test::pad80("      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUMEPARAMETER"),
      corvane::test::pad80("      GMUQQ (DATA SET   7) MISSING FOR COMPONENT WATER   "),
      corvane::test::pad80("      GMUQQ (DATA SET   7) FOR COMPONENT \"BENZENE \"EQUALS 0D0"),
      corvane::test::pad80("      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR SURFACEAREA PARAMETER"),
  };
  EXPECT_EQ(corvane::test::printed_records(), expected);
  EXPECT_EQ(corvane::test::print_calls(), (std::vector<int64_t>{3, 1, 1, 2, 1, 2}));
  // Gate arguments: tag, (level, number), IPRINT, the print block's gate word.
  const int64_t numbers[] = {5, 1, 3, 4, 2, 5};
  ASSERT_EQ(corvane_host_gate_count(), 6);
  for (int64_t k = 0; k < 6; ++k) {
    corvane_gate_record rec{};
    ASSERT_TRUE(corvane_host_gate_record(k, &rec));
    EXPECT_STREQ(rec.tag, "GM06            ");
    EXPECT_EQ(rec.level, 1);
    EXPECT_EQ(rec.number, numbers[k]);
    EXPECT_EQ(rec.print_level, 4);
    EXPECT_EQ(rec.word, CORVANE_HOST_DEFAULT_PRINT_LEVEL);
    EXPECT_EQ(rec.state_is_word, 1);
  }
}

TEST(Uniquac, EachMessageInItsLongForm) {
  struct Row {
    int which;  // 1..5
    std::vector<std::string> records;
  };
  const Row rows[] = {
      {1,
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING PARAMETERS:",
        "      GMUQR (DATA SET   7) MISSING FOR COMPONENT ETHANOL "}},
      {2,
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE INPUT PARAMETERS:",
        "      GMUQR (DATA SET   7) FOR COMPONENT \"ETHANOL \"EQUALS 0D0",
        "      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUMEPARAMETER"}},
      {3,
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING PARAMETERS:",
        "      GMUQQ (DATA SET   7) MISSING FOR COMPONENT ETHANOL "}},
      {4,
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE INPUT PARAMETERS:",
        "      GMUQQ (DATA SET   7) FOR COMPONENT \"ETHANOL \"EQUALS 0D0",
        "      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR SURFACEAREA PARAMETER"}},
      {5,
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING PARAMETERS:",
        "      GMUQQ1 AND ITS DEFAULT GMUQQ (DATA SET   7) MISSING FOR COMPONENT ETHANOL "}},
  };
  for (const Row& row : rows) {
    Uniquac m(2, {"WATER", "ETHANOL"});
    m.component(1, 0.92, 1.4, 1.4);
    m.component(2, 2.1055, 1.972, 1.972);
    double* field[] = {nullptr, &m.r[1], &m.r[1], &m.q[1], &m.q[1], &m.q1[1]};
    *field[row.which] = (row.which == 2 || row.which == 4) ? 0.0 : kMissing;
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    m.eval(300.0, {0.5, 0.5}, {1, 2}, 1);
    std::vector<std::string> expected;
    for (const auto& s : row.records) expected.push_back(corvane::test::pad80(s));
    EXPECT_EQ(corvane::test::printed_records(), expected) << "message " << row.which;
  }
}

TEST(Uniquac, CheckOnceAndWriteDefaultsBackWhateverTheGate) {
  Uniquac m(2);
  m.r = {kMissing, 0.0};
  m.q = {0.0, kMissing};
  m.q1 = {kMissing, 2.0};
  m.lterm = {kMissing, 0.5};
  m.cterm = {1.0, kMissing};
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  m.eval(310.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(m.r, (std::vector<double>{4.4998, 4.4998}));
  EXPECT_EQ(m.q, (std::vector<double>{3.856, 3.856}));
  EXPECT_EQ(m.q1, (std::vector<double>{3.856, 2.0}));
  EXPECT_EQ(m.lterm, (std::vector<double>{-0.2808000147342682, 0.5}));
  EXPECT_EQ(m.cterm, (std::vector<double>{1.0, 2.93555}));
  EXPECT_EQ(m.chkflg, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(corvane_host_gate_count(), 5);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  // Checked: a second call asks the gate nothing, even with a marker put back.
  corvane_host_clear_records();
  m.r[0] = kMissing;
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  m.eval(310.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(m.r[0], kMissing);
  // A flag other than exactly 1.0 means "not checked".
  m.chkflg[0] = 0.999;
  m.eval(310.0, {0.4, 0.6}, {1, 2}, 1);
  EXPECT_EQ(corvane_host_gate_count(), 1);
  EXPECT_EQ(m.r[0], 4.4998);
}

// The gate's view of the error-state word, per call.
std::vector<int64_t> g_state_at_gate;
int64_t record_state(const char*, int64_t, int64_t, int64_t, void*) {
  g_state_at_gate.push_back(HOST_ERROR_STATE[19]);
  return 1;
}

TEST(Uniquac, ZeroTauMessageStandsApartFromTheCheckMessages) {
  Uniquac m(2, {"WATER", "ETHANOL"});
  m.component(1, 0.92, 1.4, 1.4);
  m.component(2, 2.1055, 1.972, 1.972);
  m.u(1, 2, 1) = -800.0;  // tau(2, 1) underflows to 0
  corvane_host_set_real('P', 2, 1e-30);
  corvane_host_set_gate_callback(record_state, nullptr);
  corvane_host_set_gate_policy(CORVANE_GATE_CALLBACK);
  corvane_host_set_gate_state_value(5);
  g_state_at_gate.clear();
  HOST_ERROR_STATE[19] = 42;
  m.eval(300.0, {0.5, 0.5}, {1, 2}, 3);
  const std::vector<std::string> expected = {
      corvane::test::pad80("      TAUIJ IN ACTIVITY COEFFICIENT MODEL GMUQUAC IS EQUAL TO ZERO"),
      corvane::test::pad80("      FOR (DATA SET   7) COMPONENTS \"WATER   \" AND \"ETHANOL \" AT "),
      corvane::test::pad80("      TEMPERTURE =   300.00 K.  PLEASE CHECK YOUR UNIQ PARAMETERS.")};
  EXPECT_EQ(corvane::test::printed_records(), expected);
  EXPECT_EQ(corvane::test::print_calls(), (std::vector<int64_t>{3}));
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_EQ(rec.level, 2);
  EXPECT_EQ(rec.number, 6);
  // Not cleared before the gate, not cleared after printing.
  EXPECT_EQ(g_state_at_gate, (std::vector<int64_t>{42}));
  EXPECT_EQ(HOST_ERROR_STATE[19], 5);
  EXPECT_EQ(m.wtau[1], 1e-30);  // WTAU(2, 1)

  // Now with a check message first: it clears the word before its gate and after printing;
  // the zero-tau message that follows finds 0 and leaves the gate's 5.
  Uniquac b(2, {"WATER", "ETHANOL"});
  b.component(1, 0.92, 1.4, 1.4);
  b.component(2, 2.1055, 1.972, 1.972);
  b.r[1] = kMissing;
  b.u(1, 2, 1) = -800.0;
  corvane_host_set_real('P', 2, 1e-30);
  corvane_host_set_gate_callback(record_state, nullptr);
  corvane_host_set_gate_policy(CORVANE_GATE_CALLBACK);
  corvane_host_set_gate_state_value(5);
  g_state_at_gate.clear();
  HOST_ERROR_STATE[19] = 42;
  b.eval(300.0, {0.5, 0.5}, {1, 2}, 3);
  EXPECT_EQ(g_state_at_gate, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(HOST_ERROR_STATE[19], 5);
  EXPECT_EQ(corvane::test::print_calls(), (std::vector<int64_t>{2, 3}));
}

TEST(Uniquac, DerivativeIsExactWithSwitchesAndCaps) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 60; ++trial) {
    const int64_t n = 2 + trial % 4;
    Uniquac m(n);
    for (int64_t i = 1; i <= n; ++i) {
      m.component(i, 1.5 + u(rng), 1.4 + 0.8 * u(rng), 1.2 + 0.5 * u(rng));
      m.tauone[static_cast<std::size_t>(i - 1)] = (trial + i) % 5 == 0 ? 1.0 : 0.0;
      for (int64_t j = 1; j <= n; ++j) {
        m.u(1, i, j) = 0.5 * u(rng);
        m.u(2, i, j) = 300.0 * u(rng);
        m.u(3, i, j) = 0.05 * u(rng);
        m.u(4, i, j) = 1e-3 * u(rng);
        m.u(7, i, j) = 2e4 * u(rng);
        m.psw(i, j) = (trial + 2 * i + j) % 4 == 0 ? 0.0 : 1.0;
      }
    }
    if (trial % 6 == 1) m.u(1, 1, 2) = 720.0;   // tau at the cap
    if (trial % 6 == 3) m.u(1, 2, 1) = -900.0;  // tau underflows and is replaced
    corvane_host_set_real('P', 2, 1e-20);
    corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
    std::vector<double> x(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (double& v : x) sum += (v = 0.05 + (u(rng) + 1.0));
    for (double& v : x) v /= sum;
    std::vector<int64_t> idx(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = (i + trial) % n + 1;
    corvane::test::expect_derivatives_match(m, 290.0 + 60.0 * (u(rng) + 1.0), x, idx, "random",
                                            true);
  }
}

TEST(Uniquac, SwitchesAndCapsSetTau) {
  Uniquac m = ternary();
  m.psw(1, 2) = 0.0;     // tau(1, 2) = 1
  m.tauone[2] = 1.0;     // column of component 3: all 1
  m.u(1, 2, 1) = 700.0;  // exponent at the limit: the cap
  const double t = 320.0;
  m.eval(t, {0.3, 0.3, 0.4}, {1, 2, 3}, 3);
  EXPECT_EQ(m.wtau[3], 1.0);                                          // WTAU(1, 2)
  for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(m.wtau[6 + j], 1.0);  // column 3
  EXPECT_EQ(m.wtau[1], 1.0142320547350045e304);                       // WTAU(2, 1)
  EXPECT_EQ(m.wds[2], 0.0);  // no temperature dependence in column 3
  corvane::test::expect_derivatives_match(m, t, {0.3, 0.3, 0.4}, {1, 2, 3}, "switches", true);
}

TEST(Uniquac, CalculationCodeSelectsOutputsButChecksAlwaysRun) {
  struct Row {
    int64_t kcal;
    bool values, derivs;
  };
  const Row rows[] = {{0, false, false}, {1, true, false},  {2, false, true},
                      {3, true, true},   {4, false, false}, {-1, false, false}};
  for (const Row& r : rows) {
    Uniquac m = ternary();
    m.r[0] = kMissing;
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    m.eval(330.0, {0.2, 0.5, 0.3}, {1, 2, 3}, r.kcal);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(m.gama[k] != kSentinel, r.values) << "KCAL " << r.kcal;
      EXPECT_EQ(m.dgama[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
      EXPECT_NE(m.ws[k], kSentinel) << "KCAL " << r.kcal;
      EXPECT_EQ(m.wds[k] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    }
    EXPECT_EQ(m.gpair[1] != kSentinel, r.values) << "KCAL " << r.kcal;
    EXPECT_EQ(m.dgpair[1] != kSentinel, r.derivs) << "KCAL " << r.kcal;
    EXPECT_EQ(corvane_host_print_call_count(), 1) << "KCAL " << r.kcal;
    EXPECT_EQ(m.r[0], 4.4998);
  }
}

TEST(Uniquac, PairMatricesAreTheInfiniteDilutionLimit) {
  Uniquac m = ternary();
  m.psw(3, 1) = 0.0;
  m.tauone[1] = 1.0;
  const double t = 310.0;
  // Rows: positions 3, 1; columns 2, 3, 3 (global numbers 2, 3, 1 by position).
  const std::vector<int64_t> idx = {2, 3, 1};
  m.eval(t, {0.2, 0.3, 0.5}, idx, 3, {3, 1}, {2, 3, 3});
  const auto gpair = m.gpair, dgpair = m.dgpair;
  const int64_t rows[] = {3, 1}, cols[] = {2, 3, 3};
  for (int l = 0; l < 2; ++l)
    for (int h = 0; h < 3; ++h) {
      std::vector<double> x(3, 0.0);
      x[static_cast<std::size_t>(rows[l] - 1)] = 1.0;  // pure row component, column at x = 0
      m.eval(t, x, idx, 3);
      const auto col = static_cast<std::size_t>(cols[h] - 1);
      EXPECT_NEAR(gpair[static_cast<std::size_t>(l + 2 * h)],
                  rows[l] == cols[h] ? 0.0 : m.gama[col], 1e-12)
          << l << "," << h;
      EXPECT_NEAR(dgpair[static_cast<std::size_t>(l + 2 * h)],
                  rows[l] == cols[h] ? 0.0 : m.dgama[col], 1e-14)
          << l << "," << h;
    }
  for (std::size_t k = 6; k < gpair.size(); ++k) EXPECT_EQ(gpair[k], kSentinel);
}

}  // namespace
