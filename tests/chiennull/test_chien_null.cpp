// Chien-Null (CRVN_GM24): sub-model values against independent equations, the reading of
// the flag matrix and its symmetry repair, the pair records in the caller's work array,
// all-zero pairs, clamps, calculation codes, pair matrices and the two messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/host_records.hpp"

namespace {

constexpr double kSentinel = -777.0;
constexpr double kCap = 46.0517018;
constexpr double kFloor = -250.0;

// Global components 1..ncc with every parameter array of the routine, zero-filled.
// CRVN_GM24's call; arguments 14 and 16 a sentinel-filled slot that must stay untouched.
struct ChienNull : corvane_test::Gm24 {
  std::vector<double> dgama_slot;

  explicit ChienNull(int64_t ncc_, std::vector<std::string> names = {}) : Gm24(ncc_) {
    delta.assign(sz(ncc_), 0.0);
    vmol.assign(sz(ncc_), 0.0);
    corvane_host_reset(ncc_);
    corvane_host_set_print_echo(0);
    for (int64_t c = 1; c <= ncc_; ++c) {
      const std::string name =
          c <= static_cast<int64_t>(names.size()) ? names[sz(c - 1)] : "COMP" + std::to_string(c);
      corvane_host_pack_id(name.c_str(), &ids[sz(2 * (c - 1))]);
    }
  }
  static std::size_t sz(int64_t v) { return static_cast<std::size_t>(v); }
  std::size_t at(int64_t k, int64_t kk, int64_t i, int64_t j) const {
    return sz((k - 1) + kk * (i - 1) + kk * ncc * (j - 1));
  }
  double& flag(int64_t i, int64_t j) { return ichnul[at(1, 1, i, j)]; }
  // Sets the code of both ordered pairs.
  void code(int64_t i, int64_t j, double c) { flag(i, j) = flag(j, i) = c; }
  // Element k of the arrays of the ordered pair (i, j).
  void p3(int64_t i, int64_t j, std::array<double, 3> v) {
    for (int64_t k = 1; k <= 3; ++k) cnpar3[at(k, 3, i, j)] = v[sz(k - 1)];
  }
  void p4(int64_t i, int64_t j, std::array<double, 3> v) {
    for (int64_t k = 1; k <= 3; ++k) cnpar4[at(k, 5, i, j)] = v[sz(k - 1)];
  }
  void p6(int64_t i, int64_t j, std::array<double, 3> v) {
    for (int64_t k = 1; k <= 3; ++k) cnpar6[at(k, 6, i, j)] = v[sz(k - 1)];
  }
  void nrtl(int64_t i, int64_t j, std::array<double, 6> v) {
    for (int64_t k = 1; k <= 6; ++k) nrtlpar[at(k, 8, i, j)] = v[sz(k - 1)];
  }
  void rs(int64_t i, int64_t j, double v) { cnrs[at(1, 1, i, j)] = v; }

  // Evaluates the listed components idx (delta and vmol by list position) with pair
  // matrices over the given list positions.
  void eval(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_ = 1,
            std::vector<int64_t> irow_ = {}, std::vector<int64_t> icol_ = {}) {
    Frame::set(t_, std::move(x_), std::move(idx_), kcal_);
    pairs(std::move(irow_), std::move(icol_));
    if (irow.empty()) irow = {1};
    if (icol.empty()) icol = {1};
    gama.assign(x.size(), kSentinel);
    dgama_slot.assign(16, kSentinel);
    gpair.assign(16, kSentinel);
    // Exactly 6N + 4N(N - 1) reals, then a guard band that must stay untouched.
    work.assign(sz(6 * n + 4 * n * (n - 1) + 8), kSentinel);
    delta.resize(std::max(delta.size(), x.size()));
    vmol.resize(std::max(vmol.size(), x.size()));
    slot14 = slot16 = dgama_slot.data();
    call();
    for (std::size_t k = work.size() - 8; k < work.size(); ++k)
      EXPECT_EQ(work[k], kSentinel) << "work array overrun";
    for (double v : dgama_slot) EXPECT_EQ(v, kSentinel) << "derivative slot written";
  }
  // Pair record of list positions p > q: A(p,q), A(q,p), Q(p,q), Q(q,p), R.., S...
  std::array<double, 8> record(int64_t count, int64_t p, int64_t q) const {
    const int64_t number = (p - 1) * (p - 2) / 2 + q;
    std::array<double, 8> r{};
    for (std::size_t k = 0; k < 8; ++k) r[k] = work[sz(6 * count + 8 * (number - 1)) + k];
    return r;
  }
};

// Textbook multicomponent NRTL: ln g_i = sum_j x_j tau_ji G_ji / sum_k x_k G_ki
//   + sum_j x_j G_ij / sum_k x_k G_kj (tau_ij - sum_m x_m tau_mj G_mj / sum_k x_k G_kj).
std::vector<double> nrtl_reference(const std::vector<std::vector<double>>& tau,
                                   const std::vector<std::vector<double>>& alpha,
                                   const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<std::vector<double>> g(n, std::vector<double>(n, 1.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) g[i][j] = std::exp(-alpha[i][j] * tau[i][j]);
  std::vector<double> den(n, 0.0), num(n, 0.0), out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) {
      den[i] += x[k] * g[k][i];
      num[i] += x[k] * tau[k][i] * g[k][i];
    }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = num[i] / den[i];
    for (std::size_t j = 0; j < n; ++j)
      out[i] += x[j] * g[i][j] / den[j] * (tau[i][j] - num[j] / den[j]);
  }
  return out;
}

TEST(ChienNullValues, NrtlSubModelIsMulticomponentNrtl) {
  // Sub-model 5: tau = (1) + (2)/T, alpha = (3) + (4), the fourth element taken as it is.
  ChienNull m(3);
  m.code(1, 2, 5);
  m.code(1, 3, 5);
  m.code(2, 3, 5);
  const double e[3][3][4] = {{{0, 0, 0, 0}, {0.3, 150.0, 0.3, 0.0}, {-0.2, 420.0, 0.2, 0.1}},
                             {{1.1, -80.0, 0.3, 0.0}, {0, 0, 0, 0}, {0.0, 210.0, 0.47, 0.0}},
                             {{0.4, 95.0, 0.2, 0.1}, {-0.5, 300.0, 0.47, 0.0}, {0, 0, 0, 0}}};
  const double t = 333.0;
  std::vector<std::vector<double>> tau(3, std::vector<double>(3, 0.0)), alpha = tau;
  for (int64_t i = 1; i <= 3; ++i)
    for (int64_t j = 1; j <= 3; ++j) {
      const auto& v = e[i - 1][j - 1];
      m.nrtl(i, j, {v[0], v[1], v[2], v[3], 0.0, 0.0});
      tau[ChienNull::sz(i - 1)][ChienNull::sz(j - 1)] = v[0] + v[1] / t;
      alpha[ChienNull::sz(i - 1)][ChienNull::sz(j - 1)] = v[2] + v[3];
    }
  const std::vector<double> x = {0.25, 0.45, 0.30};
  m.eval(t, x, {1, 2, 3});
  const std::vector<double> ref = nrtl_reference(tau, alpha, x);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.gama[i], ref[i], 1e-13) << i;
  EXPECT_EQ(corvane_host_gate_count(), 0);
}

TEST(ChienNullValues, RegularSolutionIsScatchardHildebrand) {
  // Sub-models 1 and 2 with l = 0: ln g_1 = V_1 (d_1 - d_2)^2 phi_2^2 / (R T), phi the
  // volume fractions; with l12 = l21 = l the term (d1 - d2)^2 gains 2 l d1 d2 both ways.
  // n-hexane + benzene: delta 7.3 and 9.2 (cal/cm3)^0.5, V 131.6 and 89.4 cm3/mol.
  for (double code : {1.0, 2.0}) {
    for (double l : {0.0, 0.011}) {
      ChienNull m(2);
      m.code(1, 2, code);
      m.rs(1, 2, l);
      m.rs(2, 1, l);
      // Both CNRS values 0 would make the pair ideal (all-zero rule): a negligible l21.
      if (l == 0.0) m.rs(2, 1, 1e-300);
      m.delta = {7.3, 9.2};
      m.vmol = {131.6, 89.4};
      const double t = 298.15, r = CORVANE_HOST_DEFAULT_GAS_CONSTANT;
      const double x1 = 0.4, x2 = 0.6;
      m.eval(t, {x1, x2}, {1, 2});
      const double w = (7.3 - 9.2) * (7.3 - 9.2) + 2.0 * l * 7.3 * 9.2;
      const double phi1 = x1 * 131.6 / (x1 * 131.6 + x2 * 89.4), phi2 = 1.0 - phi1;
      EXPECT_NEAR(m.gama[0], 131.6 * w * phi2 * phi2 / (r * t), 1e-14) << code << " " << l;
      EXPECT_NEAR(m.gama[1], 89.4 * w * phi1 * phi1 / (r * t), 1e-14) << code << " " << l;
    }
  }
}

TEST(ChienNullValues, MargulesAndVanLaarSubModelsHaveTheirDiluteLimits) {
  // Sub-model 3: ln g of the later-listed p at infinite dilution in q is
  // a = u1 + u3/T + u5 T, of q in p b = u2 + u4/T + u6 T. Sub-model 4 is the van Laar
  // equation with A12 = u1 + u3/T + u5 T and A21 alike.
  const double t = 320.0;
  ChienNull m(2);
  m.code(1, 2, 3);
  m.p3(2, 1, {0.4, 120.0, 0.001});
  m.p3(1, 2, {0.9, -60.0, 0.0005});
  const double a = 0.4 + 120.0 / t + 0.001 * t, b = 0.9 - 60.0 / t + 0.0005 * t;
  m.eval(t, {0.0, 1.0}, {2, 1});  // list position 2 is global 1: p = global 1
  EXPECT_NEAR(m.gama[0], a, 1e-14);
  m.eval(t, {1.0, 0.0}, {2, 1});
  EXPECT_NEAR(m.gama[1], b, 1e-14);
  m.eval(t, {0.3, 0.7}, {2, 1}, 1, {1, 2}, {1, 2});
  EXPECT_NEAR(m.gpair[1], a, 1e-14);  // global 2 (position 1) in global 1 (position 2)
  EXPECT_NEAR(m.gpair[2], b, 1e-14);

  ChienNull v(2);
  v.code(1, 2, 4);
  v.p4(1, 2, {0.5, 200.0, 0.002});
  v.p4(2, 1, {0.2, 150.0, 0.0});
  const double a12 = 0.5 + 200.0 / t + 0.002 * t, a21 = 0.2 + 150.0 / t;
  const double x1 = 0.35, x2 = 0.65, d = a12 * x1 + a21 * x2;
  v.eval(t, {x1, x2}, {1, 2});
  EXPECT_NEAR(v.gama[0], a12 * std::pow(a21 * x2 / d, 2), 1e-14);
  EXPECT_NEAR(v.gama[1], a21 * std::pow(a12 * x1 / d, 2), 1e-14);
}

TEST(ChienNullValues, GeneralSubModelIsTheDerivativeOfItsExcessGibbsEnergy) {
  // Sub-model 6 in a ternary with a van Laar pair: ln g_i = d(n G^E/RT)/dn_i with
  // G^E/RT = 1/2 sum_i x_i (sum_j x_j A_ji)(sum_j x_j R_ji) / ((sum S_ji x_j)(sum Q_ji x_j)),
  // A_ii = 0, R_ii = S_ii = Q_ii = 1, differentiated numerically.
  const double t = 310.0;
  ChienNull m(3);
  m.code(1, 2, 6);
  m.code(1, 3, 6);
  m.code(2, 3, 4);
  m.p6(2, 1, {0.8, 50.0, 1.3});
  m.p6(1, 2, {0.4, 90.0, 0.7});
  m.p6(3, 1, {1.2, -30.0, 0.9});
  m.p6(1, 3, {0.3, 40.0, 1.1});
  m.p4(3, 2, {0.6, 0.0, 0.0});
  m.p4(2, 3, {0.9, 0.0, 0.0});
  // Pair quantities as matrices M[j][i] acting on i (0-based globals).
  double A[3][3] = {}, R[3][3], S[3][3], Q[3][3];
  for (auto* mat : {&R, &S, &Q})
    for (auto& row : *mat)
      for (double& e : row) e = 1.0;
  auto six = [&](int i, int j, double u1, double u3, double u5, double u2, double u4,
                 double u6) {  // (i, j) = (I, J) of the record
    const double w = u1 + u3 / t, vv = u2 + u4 / t;
    A[i][j] = w, A[j][i] = vv, R[i][j] = w / vv, R[j][i] = vv / w;
    S[i][j] = Q[i][j] = u5, S[j][i] = Q[j][i] = u6;
  };
  six(1, 0, 0.8, 50.0, 1.3, 0.4, 90.0, 0.7);
  six(2, 0, 1.2, -30.0, 0.9, 0.3, 40.0, 1.1);
  A[2][1] = 0.6, A[1][2] = 0.9, R[2][1] = 0.6 / 0.9, R[1][2] = 0.9 / 0.6;
  S[2][1] = Q[2][1] = 0.6 / 0.9, S[1][2] = Q[1][2] = 0.9 / 0.6;
  auto nge = [&](const std::array<double, 3>& nn) {
    const double tot = nn[0] + nn[1] + nn[2];
    double g = 0.0;
    for (int i = 0; i < 3; ++i) {
      double sa = 0, sr = 0, ss = 0, sq = 0;
      for (int j = 0; j < 3; ++j) {
        const double xj = nn[static_cast<std::size_t>(j)] / tot;
        sa += xj * A[j][i], sr += xj * R[j][i], ss += xj * S[j][i], sq += xj * Q[j][i];
      }
      g += 0.5 * nn[static_cast<std::size_t>(i)] * sa * sr / (ss * sq);
    }
    return g;
  };
  const std::array<double, 3> x = {0.2, 0.5, 0.3};
  m.eval(t, {x[0], x[1], x[2]}, {1, 2, 3});
  for (std::size_t i = 0; i < 3; ++i) {
    const double h = 1e-5;
    std::array<double, 3> up = x, dn = x;
    up[i] += h;
    dn[i] -= h;
    EXPECT_NEAR(m.gama[i], (nge(up) - nge(dn)) / (2 * h), 1e-9) << i;
  }
}

TEST(ChienNullValues, PairRecordsAndSumsInTheWorkArray) {
  // Ternary of van Laar pairs listed as globals 3, 1, 2: records (2,1), (3,1), (3,2) hold
  // A(p,q), A(q,p), Q.., R.., S.. with Q = S = |R|, R(p,q) = A(p,q)/A(q,p).
  const double t = 300.0;
  ChienNull m(3);
  m.code(1, 2, 4);
  m.code(1, 3, 4);
  m.code(2, 3, 4);
  m.p4(1, 3, {0.5, 0, 0});
  m.p4(3, 1, {0.25, 0, 0});
  m.p4(2, 3, {0.8, 0, 0});
  m.p4(3, 2, {-0.4, 0, 0});
  m.p4(2, 1, {0.0, 0, 0});  // exactly 0: 1e-14 in its place
  m.p4(1, 2, {0.3, 0, 0});
  const std::vector<double> x = {0.2, 0.3, 0.5};
  m.eval(t, x, {3, 1, 2});
  auto expect_record = [&](int64_t p, int64_t q, double apq, double aqp) {
    const auto r = m.record(3, p, q);
    const double ratio = apq / aqp;
    const std::array<double, 8> want = {apq, aqp, std::abs(ratio), 1 / std::abs(ratio),
                                        ratio, 1 / ratio, std::abs(ratio), 1 / std::abs(ratio)};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(r[k], want[k]) << p << q << " " << k;
  };
  expect_record(2, 1, 0.5, 0.25);   // globals (1, 3)
  expect_record(3, 1, 0.8, -0.4);   // globals (2, 3)
  expect_record(3, 2, 1e-14, 0.3);  // globals (2, 1)
  // SA(i) = sum_j x_j A(j,i) over list positions, SR(i) = 1 + sum_j (R(j,i) - 1) x_j.
  EXPECT_DOUBLE_EQ(m.work[0], x[1] * 0.5 + x[2] * 0.8);
  EXPECT_DOUBLE_EQ(m.work[1], x[0] * 0.25 + x[2] * 1e-14);
  EXPECT_DOUBLE_EQ(m.work[3 + 0], 1 + (2.0 - 1) * x[1] + (-2.0 - 1) * x[2]);
}

TEST(ChienNullCodes, CodeReadingAndTheSymmetryRule) {
  // Globals 1, 2 listed in that order: p = 2, so I = 2, J = 1; the code is read from
  // ICHNUL(2,1) = ij and ICHNUL(1,2) = ji. Each sub-model has parameters; the result must
  // equal that of the expected code set on both entries.
  struct Row {
    double ij, ji;
    int64_t code;          // expected code (0: no interaction)
    bool message;          // symmetry message
    double ji_after;       // ICHNUL(1,2) after the call
  };
  const Row rows[] = {
      {2.995, 2.995, 3, false, 2.995}, {2.98, 2.98, 2, false, 2.98},
      {2.999, 3.0, 3, false, 3.0},     {1.0, 5.0, 1, false, 5.0},
      {5.0, 3.0, 3, false, 3.0},       {4.999, 6.0, 6, false, 6.0},
      {1.0, 3.0, 1, true, 1.0},        {2.999, 4.0, 3, true, 3.0},
      {6.0, 2.0, 6, true, 6.0},        {0.0, 3.0, 0, true, 0.0},
      {7.0, 7.0, 0, false, 7.0},       {-1.0, 5.0, 0, false, 5.0},
  };
  auto model = [](double ij, double ji) {
    ChienNull m(2, {"WATER", "ETHANOL"});
    m.flag(2, 1) = ij;
    m.flag(1, 2) = ji;
    m.rs(2, 1, 0.02);
    m.rs(1, 2, 0.01);
    m.delta = {23.4, 12.9};
    m.vmol = {18.0, 58.5};
    m.p3(2, 1, {0.6, 40.0, 0.0});
    m.p3(1, 2, {0.3, 90.0, 0.0});
    m.p4(2, 1, {0.7, 10.0, 0.0});
    m.p4(1, 2, {0.2, 120.0, 0.0});
    m.nrtl(2, 1, {-0.8, 250.0, 0.3, 0.0, 0.0, 0.0});
    m.nrtl(1, 2, {3.4, -600.0, 0.3, 0.0, 0.0, 0.0});
    m.p6(2, 1, {0.4, 60.0, 0.8});
    m.p6(1, 2, {0.5, 30.0, 1.2});
    return m;
  };
  const double t = 340.0;
  const std::vector<double> x = {0.3, 0.7};
  std::vector<std::vector<double>> by_code(7);
  for (int64_t c = 0; c <= 6; ++c) {
    ChienNull ref = model(static_cast<double>(c), static_cast<double>(c));
    corvane_host_set_gas_constant(8.314462618);  // delta in (J/cm3)^0.5, V in cm3/mol
    ref.eval(t, x, {1, 2});
    by_code[static_cast<std::size_t>(c)] = ref.gama;
  }
  EXPECT_EQ(by_code[0], std::vector<double>({0.0, 0.0}));
  for (int64_t c = 3; c <= 6; ++c) EXPECT_NE(by_code[static_cast<std::size_t>(c)], by_code[2]);
  EXPECT_EQ(by_code[1], by_code[2]);  // 1 and 2 are the same sub-model

  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "ICHNUL(I,J) = " << r.ij << ", ICHNUL(J,I) = " << r.ji);
    ChienNull m = model(r.ij, r.ji);
    corvane_host_set_gas_constant(8.314462618);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    m.eval(t, x, {1, 2});
    EXPECT_EQ(m.gama, by_code[static_cast<std::size_t>(r.code)]);
    EXPECT_EQ(m.flag(1, 2), r.ji_after);
    EXPECT_EQ(m.flag(2, 1), r.ij);
    EXPECT_EQ(corvane_host_gate_count(), r.message ? 1 : 0);
    if (r.message) {
      const std::string used = std::to_string(r.code);
      EXPECT_EQ(corvane::test::printed_lines(), std::vector<std::string>(
                               {"      CHIEN-NULL SUB-MODEL SELECTION FLAG (ICHNUL) FOR COMPONENTS",
                                "      \"ETHANOL \"-\"WATER   \" IS NOT SYMMETRIC; VALUE USED = " +
                                    std::string(5 - used.size(), ' ') + used}));
    }
  }
}

TEST(ChienNullCodes, SymmetryRepairPersistsToTheNextCall) {
  ChienNull m(3, {"ACETONE", "METHANOL", "WATER"});
  m.flag(3, 1) = 4.0;  // listed 1, 2, 3: pair (3, 1) reads ICHNUL(3,1) first
  m.flag(1, 3) = 3.0;
  m.code(1, 2, 5);
  m.code(2, 3, 5);
  m.p4(3, 1, {0.6, 0, 0});
  m.p4(1, 3, {0.9, 0, 0});
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  m.eval(330.0, {0.2, 0.3, 0.5}, {1, 2, 3});
  const std::vector<double> first = m.gama;
  ASSERT_EQ(corvane_host_gate_count(), 1);
  EXPECT_EQ(m.flag(1, 3), 4.0);
  corvane_host_clear_records();
  m.eval(330.0, {0.2, 0.3, 0.5}, {1, 2, 3});
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  EXPECT_EQ(m.gama, first);
  EXPECT_EQ(m.flag(1, 3), 4.0);
  EXPECT_EQ(m.flag(3, 1), 4.0);
}

TEST(ChienNullCodes, AllZeroPairsAndInvalidCodesHaveNoInteraction) {
  // Sub-model 1 with zero CNRS (whatever DELTA and VMOL), sub-model 6 with zero values (its
  // W/V would be 0/0) and an invalid code each leave A = 0, R = S = Q = 1: pure ideal.
  for (double code : {1.0, 6.0, 3.0, 9.0, 0.0}) {
    ChienNull m(2);
    m.code(1, 2, code);
    m.delta = {23.4, 12.9};
    m.vmol = {18.0, 58.5};
    m.eval(300.0, {0.4, 0.6}, {1, 2}, 1, {1, 2}, {1, 2});
    EXPECT_EQ(m.gama, std::vector<double>({0.0, 0.0})) << code;
    const std::array<double, 8> ideal = {0, 0, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(m.record(2, 2, 1), ideal) << code;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(m.gpair[k], 0.0) << code;
  }
  // An invalid code after a strongly interacting pair does not take over its values: the
  // ternary equals the same ternary with that pair ideal under sub-model 5.
  auto ternary = [](double code13) {
    ChienNull m(3);
    m.code(1, 2, 4);
    m.p4(1, 2, {2.0, 0, 0});
    m.p4(2, 1, {1.5, 0, 0});
    m.code(1, 3, code13);
    m.p4(1, 3, {0.7, 0, 0});  // present, but not the arrays of the invalid code
    m.p4(3, 1, {0.9, 0, 0});
    m.code(2, 3, 5);
    m.eval(300.0, {0.3, 0.3, 0.4}, {1, 2, 3});
    return m;
  };
  const ChienNull invalid = ternary(8.0), ideal = ternary(5.0);
  EXPECT_EQ(invalid.gama, ideal.gama);
  EXPECT_EQ(invalid.record(3, 3, 1), (std::array<double, 8>{0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_NE(invalid.gama[0], 0.0);
}

TEST(ChienNullLimits, ResultsAreClampedToTheirLimits) {
  // van Laar pairs with A of 100 and -300: at infinite dilution ln g = A, clamped.
  for (double a : {100.0, -300.0}) {
    ChienNull m(2);
    m.code(1, 2, 4);
    m.p4(1, 2, {a, 0, 0});
    m.p4(2, 1, {a, 0, 0});
    m.eval(300.0, {0.0, 1.0}, {1, 2}, 3, {1, 2}, {1, 2});
    const double want = a > 0 ? kCap : kFloor;
    EXPECT_EQ(m.gama[0], want);
    EXPECT_EQ(m.gama[1], 0.0);
    EXPECT_EQ(m.gpair[1], want);  // column 1 in row 2
    EXPECT_EQ(m.gpair[2], want);
    EXPECT_EQ(m.gpair[0], 0.0);  // same position: no pair
    EXPECT_EQ(m.gpair[3], 0.0);
  }
}

TEST(ChienNullLimits, OneComponentAndCalculationCodes) {
  ChienNull one(1);
  one.eval(300.0, {1.0}, {1}, 1, {1}, {1});
  EXPECT_EQ(one.gama[0], 0.0);
  EXPECT_EQ(one.gpair[0], 0.0);
  // GAMA for every KCAL; GPAIR (leading 2 x 1 block only) for 1 and 3.
  for (int64_t kcal : {-1, 0, 1, 2, 3, 4}) {
    ChienNull m(3);
    m.code(1, 2, 4);
    m.p4(1, 2, {0.5, 0, 0});
    m.p4(2, 1, {0.8, 0, 0});
    m.eval(300.0, {0.5, 0.5, 0.0}, {1, 2, 3}, kcal, {2, 1}, {1});
    EXPECT_NE(m.gama[0], kSentinel) << kcal;
    EXPECT_NE(m.gama[0], 0.0) << kcal;
    const bool pairs = kcal == 1 || kcal == 3;
    if (pairs) EXPECT_NEAR(m.gpair[0], 0.5, 1e-15) << kcal;  // A(1,2): van Laar limit
    else EXPECT_EQ(m.gpair[0], kSentinel) << kcal;
    EXPECT_EQ(m.gpair[1], pairs ? 0.0 : kSentinel) << kcal;
    for (std::size_t k = 2; k < 16; ++k) EXPECT_EQ(m.gpair[k], kSentinel) << kcal;
  }
  ChienNull m(2);
  m.eval(300.0, {0.5, 0.5}, {1, 2}, 3, {1, 2, 1, 2, 1}, {});
  for (double v : m.gpair) EXPECT_EQ(v, kSentinel);
}

TEST(ChienNullMessages, SymmetryMessageRecordAndGate) {
  ChienNull m(2, {"WATER", "ETHANOL"});
  m.flag(2, 1) = 1.0;
  m.flag(1, 2) = 3.0;
  corvane_host_set_diagnostic_level(5);
  corvane_host_set_gate_words(11, 22);
  corvane_host_set_word('S', 20, 99);  // the error-state word is neither passed nor cleared
  corvane_host_set_delimiter('\'');
  m.eval(300.0, {0.5, 0.5}, {2, 1});  // p = position 2 = global 1: I = 1, J = 2
  EXPECT_EQ(corvane::test::printed_lines(), std::vector<std::string>(
                           {"      CHIEN-NULL SUB-MODEL SELECTION FLAG (ICHNUL) FOR COMPONENTS",
                            "      'WATER   '-'ETHANOL ' IS NOT SYMMETRIC; VALUE USED =     3"}));
  EXPECT_EQ(m.flag(2, 1), 3.0);
  ASSERT_EQ(corvane_host_gate_count(), 1);
  corvane_gate_record g{};
  corvane_host_gate_record(0, &g);
  EXPECT_STREQ(g.tag, "GM24    B       ");
  EXPECT_EQ(g.level, 3);
  EXPECT_EQ(g.number, 1);
  EXPECT_EQ(g.print_level, 5);
  EXPECT_EQ(g.word, 22);
  EXPECT_EQ(g.state_is_word, 0);
  EXPECT_EQ(corvane_host_print_call_count(), 1);
  EXPECT_EQ(corvane_host_print_call_records(0), 2);
  EXPECT_EQ(corvane_host_word('S', 20), 99);
}

TEST(ChienNullMessages, NrtlFifthAndSixthElementsMakeThePairIdeal) {
  for (int64_t answer : {1, 0}) {
    ChienNull m(2, {"WATER", "ETHANOL"});
    m.code(1, 2, 5);
    m.nrtl(1, 2, {3.4, -600.0, 0.3, 0.0, 0.0, 0.0});
    m.nrtl(2, 1, {-0.8, 250.0, 0.3, 0.0, 0.0, -1e-3});
    corvane_host_set_gate_policy(answer ? CORVANE_GATE_ALWAYS : CORVANE_GATE_NEVER);
    corvane_host_set_word('S', 20, 99);
    m.eval(300.0, {0.5, 0.5}, {1, 2});
    EXPECT_EQ(m.gama, std::vector<double>({0.0, 0.0})) << answer;
    ASSERT_EQ(corvane_host_gate_count(), 1);
    corvane_gate_record g{};
    corvane_host_gate_record(0, &g);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.number, 2);
    EXPECT_EQ(g.state_is_word, 0);
    EXPECT_EQ(corvane_host_word('S', 20), 99);
    if (!answer) {
      EXPECT_EQ(corvane_host_printed_count(), 0);
      continue;
    }
    EXPECT_EQ(corvane::test::printed_lines(),
              std::vector<std::string>(
                  {"      NRTL PARAMETERS FOR COMPONENTS \"ETHANOL \"-\"WATER   \"",
                   "      HAVE NON-ZERO FIFTH AND SIXTH ELEMENTS. THE CHIEN-NULL NRTL SUB-MODEL",
                   "      CAN ONLY ACCEPT NON-ZERO VALUES FOR THE FIRST FOUR VECTOR ELEMENTS."}));
    EXPECT_EQ(corvane_host_print_call_records(0), 3);
  }
}

TEST(ChienNullMessages, BothMessagesForOnePairInOrder) {
  // Pair (2,1) has asymmetric codes, pair (3,1) NRTL with a fifth element: the messages
  // come in pair order, each printed in full.
  ChienNull m(3, {"A", "B", "C"});
  m.flag(2, 1) = 4.0;
  m.flag(1, 2) = 6.0;
  m.code(1, 3, 5);
  m.nrtl(3, 1, {0.1, 0, 0.3, 0.0, 0.2, 0.0});
  m.code(2, 3, 5);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  m.eval(300.0, {0.3, 0.3, 0.4}, {1, 2, 3});
  const auto lines = corvane::test::printed_lines();
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[1], "      \"B       \"-\"A       \" IS NOT SYMMETRIC; VALUE USED =     4");
  EXPECT_EQ(lines[2], "      NRTL PARAMETERS FOR COMPONENTS \"C       \"-\"A       \"");
}

}  // namespace
