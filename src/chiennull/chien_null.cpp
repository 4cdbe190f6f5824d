// Chien-Null generalized multicomponent equation (Chien and Null, AIChE J. 18 (1972) 1177).
//
// Every pair of listed components carries four pair quantities in both directions (A, R, S,
// Q), produced by one of six pair sub-models chosen per pair by the flag matrix ICHNUL:
//   1, 2  regular solution (solubility parameters, molar volumes, one binary value each way)
//   3     Margules form (S = Q = 1; ln gamma at infinite dilution of p in q is a below)
//   4     van Laar form (S = Q = |R|; ln gamma at infinite dilution of p in q is A(p,q))
//   5     NRTL (R = S = 1, Q = G)
//   6     the general form: A both ways, R their ratio, S = Q given both ways
// With SA_i = sum_j x_j A_ji, SR_i = sum_j x_j R_ji, SS_i, SQ_i alike (R_ii = S_ii = Q_ii = 1,
// A_ii = 0), the excess Gibbs energy is
//   G^E / RT = 1/2 sum_i x_i SA_i SR_i / (SS_i SQ_i)
// and 2 ln gamma_i is its derivative with respect to n_i, accumulated pair by pair below.
// No temperature derivative is provided.
//
// Composition derivatives, from the sums and pair records of the call, whatever sub-model
// gave each pair (the pair quantities do not depend on composition). Taken homogeneous in x
// (SX_k = sum_j x_j X_jk), 2 ln gamma_i is the x_i-derivative of sum_k x_k SA_k SR_k /
// (SS_k SQ_k), a function of degree 1, so the partials of 2 ln gamma_i in the x's are the
// symmetric matrix 2 d ln gamma_i/d n_l itself. With ss, sq the guarded SS, SQ,
// g_k = SR_k/(ss_k sq_k) and h_k = SA_k g_k the routine forms 2 ln gamma_i = h_i +
// sum_k B_ik, B_ik = A_ik alpha_k + R_ik beta_k - S_ik sigma_k - Q_ik t_k with
//   alpha_k = x_k g_k, beta_k = x_k SA_k/(ss_k sq_k), sigma_k = x_k h_k/ss_k, t_k = x_k h_k/sq_k,
// so that
//   2 d ln gamma_i/d n_l = (dB_il/dx_l at fixed sums) + sum_k sum_X W_X(i,k) X_lk,
// W_X(i,k) the partial of B_ik (and at k = i of h_i) in SX_k. Writing X_lk = (X_lk - 1) + 1
// for R, S and Q leaves four dot products over k of mostly sparse rows (R and S left out
// where they are 1 for every pair) and a constant per row; the upper triangle is formed and
// mirrored. A guarded SS or SQ stands for sum_j x_j; a ln gamma at its limit has a zero row.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"

namespace corvane::chiennull {
namespace {

constexpr char kTag[] = "GM24    B       ";
constexpr double kLnGammaCap = 46.0517018;   // about ln(1e20)
constexpr double kLnGammaFloor = -250.0;
constexpr double kZeroAGuard = 1e-14;        // stands in for an A of exactly 0 (sub-model 4)
constexpr double kCodeRounding = 0.01;       // a stored 2.999 reads as code 3
constexpr int64_t kNrtlCode = 5;

// GPAIR is filled for KCAL 1 and 3 only; GAMA is computed for every KCAL.
constexpr frame::CalcRule kPairRule{
    {frame::kNone, frame::kValues, frame::kNone, frame::kValues}, frame::kNone, frame::kNone};

// The parameter arrays of one call, by global component number.
struct Params {
  frame::PairView<double> ichnul;
  frame::PairView<> cnrs, cnpar3, cnpar4, nrtlpar, cnpar6;
  const double* delta;  // by list position
  const double* vmol;   // by list position
  const int64_t* ids;   // two identifier words per global component
  double gas_constant;
};

// The eight pair values u1..u8 and the sub-model code of one pair.
struct PairValues {
  std::array<double, 8> u{};
  int64_t code = 0;
};

// Pair quantities of the listed positions p > q, in the order of the pair record.
struct PairTerms {
  double a_pq = 0.0, a_qp = 0.0;
  double q_pq = 1.0, q_qp = 1.0;
  double r_pq = 1.0, r_qp = 1.0;
  double s_pq = 1.0, s_qp = 1.0;
};
constexpr int64_t kRecordReals = 8;

// A stored code: the integer part of the value plus 0.01. A value whose integer part is
// not representable (NaN, huge) reads as 0, an invalid code.
int64_t read_code(double stored) {
  const double t = std::trunc(stored + kCodeRounding);
  if (!(std::abs(t) < 1e9)) return 0;
  return static_cast<int64_t>(t);
}

std::string_view id_word(const int64_t* ids, int64_t c, int64_t w) {
  return std::string_view(reinterpret_cast<const char*>(&ids[2 * (c - 1) + w]), 8);
}

// Messages: a sub-model flag that differs between the two orders of a pair, and NRTL
// parameters the NRTL sub-model does not read.
enum : std::size_t { kNotSymmetric, kNrtlExtra };
constexpr msg::Message kMessages[] = {
    {3, 1,
     {"(6X,'CHIEN-NULL SUB-MODEL SELECTION FLAG (ICHNUL) FOR ','COMPONENTS ',/,6X,A1,2A4,"
      "A1,'-',A1,2A4,A1,' IS NOT SYMMETRIC; ','VALUE USED = ',I5)",
      "DWWDDWWDI"}},
    {1, 2,
     {"(6X,'NRTL PARAMETERS FOR COMPONENTS',1X,A1,2A4,A1,'-',A1,2A4,A1,/,6X,'HAVE NON-ZERO "
      "FIFTH AND SIXTH ELEMENTS.',' THE CHIEN-NULL NRTL SUB-MODEL',/,6X,'CAN ONLY ACCEPT',' "
      "NON-ZERO VALUES FOR THE FIRST FOUR VECTOR ELEMENTS.')",
      "DWWDDWWD"}},
};

void symmetry_message(msg::Messenger& m, const Params& p, int64_t ci, int64_t cj,
                      int64_t code) {
  const std::string_view d = host::delimiter();
  const msg::Item items[] = {d, id_word(p.ids, ci, 0), id_word(p.ids, ci, 1), d,
                             d, id_word(p.ids, cj, 0), id_word(p.ids, cj, 1), d, code};
  m.send(kMessages[kNotSymmetric], items);
}

void nrtl_message(msg::Messenger& m, const Params& p, int64_t ci, int64_t cj) {
  const std::string_view d = host::delimiter();
  const msg::Item items[] = {d, id_word(p.ids, ci, 0), id_word(p.ids, ci, 1), d,
                             d, id_word(p.ids, cj, 0), id_word(p.ids, cj, 1), d};
  m.send(kMessages[kNrtlExtra], items);
}

// Sub-model code of the pair (ci, cj) = (IDX(p), IDX(q)), p > q, and its eight values.
// Inconsistent codes are repaired in ICHNUL(cj, ci) and reported.
PairValues pair_values(msg::Messenger& m, const Params& p, int64_t ci, int64_t cj) {
  const int64_t c1 = read_code(p.ichnul(1, ci, cj));
  const int64_t c2 = read_code(p.ichnul(1, cj, ci));
  PairValues v;
  if (c1 == c2) {
    v.code = c1;
  } else if (c1 == kNrtlCode) {
    v.code = c2;
  } else if (c2 == kNrtlCode) {
    v.code = c1;
  } else {
    v.code = c1;
    p.ichnul(1, cj, ci) = static_cast<double>(c1);
    symmetry_message(m, p, ci, cj, c1);
  }
  auto take = [&](const frame::PairView<>& a, int count) {
    for (int k = 0; k < count; ++k) {
      v.u[static_cast<std::size_t>(2 * k)] = a(k + 1, ci, cj);
      v.u[static_cast<std::size_t>(2 * k + 1)] = a(k + 1, cj, ci);
    }
  };
  switch (v.code) {
    case 1:
    case 2: take(p.cnrs, 1); break;
    case 3: take(p.cnpar3, 3); break;
    case 4: take(p.cnpar4, 3); break;
    case 5:
      take(p.nrtlpar, 4);
      if (std::abs(p.nrtlpar(5, ci, cj)) + std::abs(p.nrtlpar(5, cj, ci)) +
              std::abs(p.nrtlpar(6, ci, cj)) + std::abs(p.nrtlpar(6, cj, ci)) >
          0.0) {
        nrtl_message(m, p, ci, cj);
        v.u.fill(0.0);  // the pair becomes ideal, whatever the gate answered
      }
      break;
    case 6: take(p.cnpar6, 3); break;
    default: break;  // not a sub-model: the pair has no interaction (all values 0)
  }
  return v;
}

// Pair quantities of the list positions p > q from their values.
PairTerms pair_terms(const PairValues& v, double t, const Params& par, int64_t p, int64_t q) {
  const auto& u = v.u;
  bool all_zero = true;
  for (double e : u) all_zero = all_zero && e == 0.0;
  const int64_t code = all_zero ? kNrtlCode : v.code;
  const double w = u[0] + u[2] / t;
  const double vv = u[1] + u[3] / t;
  PairTerms r;
  switch (code) {
    case 6:
      r.a_pq = w;
      r.a_qp = vv;
      r.r_pq = w / vv;
      r.r_qp = vv / w;
      r.q_pq = r.s_pq = u[4];
      r.q_qp = r.s_qp = u[5];
      return r;
    case 3: {
      const double a = u[0] + u[2] / t + u[4] * t;
      const double b = u[1] + u[3] / t + u[5] * t;
      const double ratio = (a / b) * (a / b);
      r.a_pq = 2.0 * a / (1.0 + ratio);
      r.a_qp = 2.0 * b * ratio / (1.0 + ratio);
      r.r_pq = r.a_pq / r.a_qp;
      r.r_qp = 1.0 / r.r_pq;
      return r;
    }
    case 1:
    case 2:
    case 4: {
      if (code == 4) {
        r.a_pq = w + u[4] * t;
        r.a_qp = vv + u[5] * t;
        if (r.a_pq == 0.0) r.a_pq = kZeroAGuard;
        if (r.a_qp == 0.0) r.a_qp = kZeroAGuard;
      } else {
        // Regular solution: A(p,q) = [(dp - dq)^2 + 2 l_pq dp dq] V_p / (R T), dimensionless
        // for delta in (energy/volume)^0.5, V in volume/mol and R in energy/(mol K).
        const double dp = par.delta[p - 1], dq = par.delta[q - 1];
        const double dd = (dp - dq) * (dp - dq);
        const double rt = par.gas_constant * t;
        r.a_pq = (dd + 2.0 * u[0] * dp * dq) * par.vmol[p - 1] / rt;
        r.a_qp = (dd + 2.0 * u[1] * dp * dq) * par.vmol[q - 1] / rt;
      }
      r.r_pq = r.a_pq / r.a_qp;
      r.r_qp = 1.0 / r.r_pq;
      r.s_pq = r.q_pq = std::abs(r.r_pq);
      r.s_qp = r.q_qp = 1.0 / std::abs(r.r_pq);
      return r;
    }
    default: {
      // NRTL, also for a pair without parameters. The non-randomness is u5 + u7 (the
      // fourth NRTL element is added as it stands, without a temperature factor).
      const double gij = std::exp(-(u[4] + u[6]) * w);
      const double gji = std::exp(-(u[5] + u[7]) * vv);
      r.a_pq = 2.0 * w * gij;
      r.a_qp = 2.0 * vv * gji;
      r.q_pq = gij;
      r.q_qp = gji;
      return r;
    }
  }
}

// The caller's work array: six vectors of N reals, then one record per pair p > q.
struct Work {
  double* base;
  int64_t n;
  double& sa(int64_t i) const { return base[i - 1]; }
  double& sr(int64_t i) const { return base[n + i - 1]; }
  double& ss(int64_t i) const { return base[2 * n + i - 1]; }
  double& sq(int64_t i) const { return base[3 * n + i - 1]; }
  double& g(int64_t i) const { return base[4 * n + i - 1]; }
  double& h(int64_t i) const { return base[5 * n + i - 1]; }
  double* record(int64_t p, int64_t q) const {
    const int64_t number = (p - 1) * (p - 2) / 2 + q;  // 1-based
    return base + 6 * n + kRecordReals * (number - 1);
  }
  void store(int64_t p, int64_t q, const PairTerms& t) const {
    double* r = record(p, q);
    r[0] = t.a_pq;
    r[1] = t.a_qp;
    r[2] = t.q_pq;
    r[3] = t.q_qp;
    r[4] = t.r_pq;
    r[5] = t.r_qp;
    r[6] = t.s_pq;
    r[7] = t.s_qp;
  }
  [[nodiscard]] PairTerms load(int64_t p, int64_t q) const {
    const double* r = record(p, q);
    return PairTerms{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
  }
};

double one_if_zero(double v) { return v == 0.0 ? 1.0 : v; }

double clamp_ln_gamma(double v) {
  if (v > kLnGammaCap) return kLnGammaCap;
  if (v < kLnGammaFloor) return kLnGammaFloor;
  return v;
}

void evaluate(const frame::Frame& f, const Params& par, const Work& wk, double* gama) {
  msg::Messenger messenger(msg::GateSetup{kTag, host::diagnostic_level_address(),
                                          host::check_gate_word(), msg::constant_two_state(),
                                          false, false, false});
  const int64_t n = f.n;
  for (int64_t i = 1; i <= n; ++i) {
    wk.sa(i) = 0.0;
    wk.sr(i) = wk.ss(i) = wk.sq(i) = 1.0;
  }
  for (int64_t p = 2; p <= n; ++p) {
    for (int64_t q = 1; q < p; ++q) {
      const PairValues v = pair_values(messenger, par, f.global(p), f.global(q));
      const PairTerms t = pair_terms(v, f.t, par, p, q);
      wk.store(p, q, t);
      const double xp = f.xi(p), xq = f.xi(q);
      wk.sa(p) += xq * t.a_qp;
      wk.sa(q) += xp * t.a_pq;
      wk.sr(p) += (t.r_qp - 1.0) * xq;
      wk.sr(q) += (t.r_pq - 1.0) * xp;
      wk.ss(p) += (t.s_qp - 1.0) * xq;
      wk.ss(q) += (t.s_pq - 1.0) * xp;
      wk.sq(p) += (t.q_qp - 1.0) * xq;
      wk.sq(q) += (t.q_pq - 1.0) * xp;
    }
  }
  // a(i) accumulates in GAMA; r, s, t of a component follow from its sums.
  auto ss = [&](int64_t i) { return one_if_zero(wk.ss(i)); };
  auto sq = [&](int64_t i) { return one_if_zero(wk.sq(i)); };
  auto r_of = [&](int64_t i) { return f.xi(i) / wk.sr(i); };
  auto s_of = [&](int64_t i) { return f.xi(i) / ss(i); };
  auto t_of = [&](int64_t i) { return f.xi(i) / sq(i); };
  for (int64_t i = 1; i <= n; ++i) {
    wk.g(i) = wk.sr(i) / (ss(i) * sq(i));
    wk.h(i) = wk.sa(i) * wk.g(i);
    gama[i - 1] = wk.h(i) * (1.0 + r_of(i) - s_of(i) - t_of(i));
  }
  for (int64_t p = 2; p <= n; ++p) {
    for (int64_t q = 1; q < p; ++q) {
      const PairTerms t = wk.load(p, q);
      gama[q - 1] += f.xi(p) * wk.g(p) * t.a_qp +
                     (t.r_qp * r_of(p) - t.s_qp * s_of(p) - t.q_qp * t_of(p)) * wk.h(p);
      gama[p - 1] += (t.r_pq * r_of(q) - t.s_pq * s_of(q) - t.q_pq * t_of(q)) * wk.h(q) +
                     f.xi(q) * wk.g(q) * t.a_pq;
    }
  }
  for (int64_t i = 1; i <= n; ++i) gama[i - 1] = clamp_ln_gamma(gama[i - 1] / 2.0);
}

// Per component k, from its sums: the factors of the partials of its bracket (see the top
// of the file).
struct BracketFactors {
  double g, b0, hs, hq;          // explicit x_k partial: A g + R b0 - S hs - Q hq
  double xs, xq;                 // x_k/ss, x_k/sq
  double e, ers, erq, eas, eaq;  // x_k/(ss sq), times SR/ss, SR/sq, SA/ss, SA/sq
};

BracketFactors bracket_factors(const Work& wk, int64_t k, double xk) {
  const double ss = one_if_zero(wk.ss(k)), sq = one_if_zero(wk.sq(k));
  const double sa = wk.sa(k), sr = wk.sr(k), h = wk.h(k);
  const double e = xk / (ss * sq);
  BracketFactors b{};
  b.g = wk.g(k);
  b.b0 = sa / (ss * sq);
  b.hs = h / ss;
  b.hq = h / sq;
  b.xs = xk / ss;
  b.xq = xk / sq;
  b.e = e;
  b.ers = e * sr / ss;
  b.erq = e * sr / sq;
  b.eas = e * sa / ss;
  b.eaq = e * sa / sq;
  return b;
}

// The partials of the sums and the bracket quantities of the pairs: X(l, k) of l acting on
// k at x[X][k + N l], less 1 for R, S and Q (so 0 on the diagonal and for an ideal pair).
// Row l holds the partials of the sums of every k in x_l, row i the pair quantities of
// ln gamma_i's brackets.
struct Partials {
  const double* x[4];  // A, R, S, Q
  double* w[4];        // W_X(i, k) of the current row i, over k
  double* expl;        // the explicit partials of row i
};

// Rows i of the matrix, times 1/2, on and above the diagonal, mirrored below it: A and Q
// always, R and S where some pair has them other than 1.
template <bool kR, bool kS>
void hessian_rows(std::size_t n, const Partials& p, const BracketFactors* factors, double* m) {
  double* const wa = p.w[0];
  double* const wr = p.w[1];
  double* const ws = p.w[2];
  double* const wq = p.w[3];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t row = n * i;
    const BracketFactors& fi = factors[i];
    double c = 0.0;  // the partials' part 1 of R, S and Q, for every l alike
    for (std::size_t k = 0; k < n; ++k) {
      const BracketFactors& b = factors[k];
      const double a = p.x[0][row + k], r = p.x[1][row + k] + 1.0;
      const double s = p.x[2][row + k] + 1.0, q = p.x[3][row + k] + 1.0;
      const double ex = a * b.g + r * b.b0 - s * b.hs - q * b.hq;
      double va = b.e * r - b.ers * s - b.erq * q;
      double vr = b.e * a - b.eas * s - b.eaq * q;
      double vs = b.xs * (s * b.hs - ex);
      double vq = b.xq * (q * b.hq - ex);
      if (k == i) {  // h_i through the sums of i
        va += fi.g;
        vr += fi.b0;
        vs -= fi.hs;
        vq -= fi.hq;
      }
      wa[k] = va;
      wr[k] = vr;
      ws[k] = vs;
      wq[k] = vq;
      c += vr + vs + vq;
      p.expl[k] = ex;
    }
    for (std::size_t l = i; l < n; ++l) {
      const double* const xa = p.x[0] + n * l;
      const double* const xr = p.x[1] + n * l;
      const double* const xs = p.x[2] + n * l;
      const double* const xq = p.x[3] + n * l;
      double da = 0.0, dr = 0.0, ds = 0.0, dq = 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        da += wa[k] * xa[k];
        if constexpr (kR) dr += wr[k] * xr[k];
        if constexpr (kS) ds += ws[k] * xs[k];
        dq += wq[k] * xq[k];
      }
      const double v = 0.5 * (p.expl[l] + c + (da + dr + ds + dq));
      m[i + n * l] = v;
      m[l + n * i] = v;
    }
  }
}

// The composition derivatives (see the top of the file) into m, N x N column-major, from
// the sums and pair records evaluate() left in CNWORK and its clamped GAMA.
void composition_derivatives(const frame::Frame& f, const Work& wk, const double* gama, double* m) {
  const int64_t n = f.n;
  const auto un = static_cast<std::size_t>(n);
  const std::size_t nn = un * un;
  thread_local std::vector<double> buf;
  thread_local std::vector<BracketFactors> factors;
  buf.resize(4 * nn + 5 * un);
  factors.resize(un);
  double* const x[4] = {buf.data(), buf.data() + nn, buf.data() + 2 * nn, buf.data() + 3 * nn};
  double* const expl = buf.data() + 4 * nn;
  const Partials p{
      {x[0], x[1], x[2], x[3]}, {expl + un, expl + 2 * un, expl + 3 * un, expl + 4 * un}, expl};
  bool has_r = false, has_s = false;
  for (std::size_t k = 0; k < un; ++k)
    for (double* v : x) v[k + un * k] = 0.0;
  for (int64_t pp = 2; pp <= n; ++pp)
    for (int64_t q = 1; q < pp; ++q) {
      const PairTerms t = wk.load(pp, q);
      const auto pq = static_cast<std::size_t>((q - 1) + n * (pp - 1));  // pp acting on q
      const auto qp = static_cast<std::size_t>((pp - 1) + n * (q - 1));
      x[0][pq] = t.a_pq;
      x[0][qp] = t.a_qp;
      x[1][pq] = t.r_pq - 1.0;
      x[1][qp] = t.r_qp - 1.0;
      x[2][pq] = t.s_pq - 1.0;
      x[2][qp] = t.s_qp - 1.0;
      x[3][pq] = t.q_pq - 1.0;
      x[3][qp] = t.q_qp - 1.0;
      has_r = has_r || x[1][pq] != 0.0 || x[1][qp] != 0.0;
      has_s = has_s || x[2][pq] != 0.0 || x[2][qp] != 0.0;
    }
  for (std::size_t k = 0; k < un; ++k) {
    const auto c = static_cast<int64_t>(k) + 1;
    factors[k] = bracket_factors(wk, c, f.x[k]);
    // A guarded SS or SQ (0 read as 1) stands for sum_j x_j, 1 in every x_l: no part in
    // the partials less 1.
    if (wk.ss(c) == 0.0)
      for (std::size_t l = 0; l < un; ++l) x[2][k + un * l] = 0.0;
    if (wk.sq(c) == 0.0)
      for (std::size_t l = 0; l < un; ++l) x[3][k + un * l] = 0.0;
  }
  // With the sums homogeneous in x (sum_j x_j X_jk, the diagonal 1 for R, S, Q), 2 ln gamma_i
  // is the x_i-derivative of a function of degree 1, so these partials are the symmetric
  // matrix in the mole numbers.
  if (has_r && has_s)
    hessian_rows<true, true>(un, p, factors.data(), m);
  else if (has_r)
    hessian_rows<true, false>(un, p, factors.data(), m);
  else if (has_s)
    hessian_rows<false, true>(un, p, factors.data(), m);
  else
    hessian_rows<false, false>(un, p, factors.data(), m);
  for (int64_t i = 1; i <= n; ++i) {
    const double v = gama[i - 1];
    if (v == kLnGammaCap || v == kLnGammaFloor) frame::clear_row(n, i, m);
  }
}

// ln gamma of the column component c infinitely dilute in the row component r, from the
// pair record of this call. A row and column at the same position have no record: 0.
double pair_matrix_value(const Work& wk, int64_t r, int64_t c) {
  if (r == c) return 0.0;
  const PairTerms t = wk.load(std::max(r, c), std::min(r, c));
  // Quantities oriented (c, r) and (r, c): the record holds (p, q) first with p > q.
  const bool c_first = c > r;
  const double a_cr = c_first ? t.a_pq : t.a_qp;
  const double a_rc = c_first ? t.a_qp : t.a_pq;
  const double r_rc = c_first ? t.r_qp : t.r_pq;
  const double s_rc = one_if_zero(c_first ? t.s_qp : t.s_pq);
  const double q_rc = one_if_zero(c_first ? t.q_qp : t.q_pq);
  return clamp_ln_gamma((a_cr + a_rc * r_rc / s_rc / q_rc) / 2.0);
}

}  // namespace
}  // namespace corvane::chiennull

namespace corvane::msg::catalog {
const Table chiennull_chien_null{"chiennull/chien_null.cpp", chiennull::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM24(
    CRVN_FRAME_ARGS, double* CNWORK, const int64_t* KCAL, const void* /*UNUSED11*/,
    const void* /*UNUSED12*/, double* GAMA, void* /*UNUSED14*/, double* GPAIR,
    void* /*UNUSED16*/, const int64_t* IDS, double* ICHNUL, const double* CNPAR6,
    const double* NRTLPAR, const double* CNRS, const double* CNPAR3, const double* CNPAR4,
    const double* DELTA, const void* /*UNUSED25*/, const double* VMOL) {
  corvane::frame::pre::Entry("CRVN_GM24")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc_component_block());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    if (f.n <= 0) return;
    const int64_t ncc = host::ncc_component_block();
    const chiennull::Params par{
        frame::PairView<double>(ICHNUL, 1, ncc), frame::PairView<>(CNRS, 1, ncc),
        frame::PairView<>(CNPAR3, 3, ncc),       frame::PairView<>(CNPAR4, 5, ncc),
        frame::PairView<>(NRTLPAR, 8, ncc),      frame::PairView<>(CNPAR6, 6, ncc),
        DELTA, VMOL, IDS, host::property_global_3()};
    const chiennull::Work wk{CNWORK, f.n};
    chiennull::evaluate(f, par, wk, GAMA);
    if (dn.active()) {
      chiennull::composition_derivatives(f, wk, GAMA, dn.data());
      dn.done();
    }
    if (!chiennull::kPairRule.decode(*KCAL).values || f.ncol < 1) return;
    frame::for_each_pair(f, [&](const frame::PairCell& cell) {
      GPAIR[cell.index] = chiennull::pair_matrix_value(wk, cell.row_pos, cell.col_pos);
    });
  });
}
