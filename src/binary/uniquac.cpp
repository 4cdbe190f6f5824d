// UNIQUAC model.
//
// With r, q, q' per component, l (LTERM) and a constant term c (CTERM), sums over the
// listed components SR = sum r x, SQ = sum q x, SQ1 = sum q' x, SL = sum l x, and
//   S_k = sum_j q'_j x_j tau_jk,    t_i = sum_k tau_ik q'_k x_k / S_k,
//   ln gamma_i = q'_i (ln SQ1 - t_i - ln S_i) + c_i - ln SR + 5 q_i (ln SR - ln SQ)
//                - r_i SL / SR,
//   ln tau(c1, c2) = U1 + U2/T + U3 ln T + U4 T + U7/T^2,   U(k) = UNIQ(k, c1, c2).
// With c_i = q'_i + ln r_i + 5 q_i ln(q_i/r_i) + l_i and l_i = 5 (r_i - q_i) - (r_i - 1)
// this is the Abrams-Prausnitz equation with coordination number 10.
//
// Composition derivatives, from the same sums, S and tau (tau does not depend on
// composition, a capped or replaced one neither): the mole fractions taken as independent,
//   d ln gamma_i/d x_j = q'_i q'_j [1/SQ1 - tau_ij/S_j - tau_ji/S_i
//                                   + sum_k x_k q'_k (tau_ik/S_k)(tau_jk/S_k)]
//                        - r_j/SR + 5 q_i (r_j/SR - q_j/SQ) - r_i (l_j - r_j SL/SR)/SR,
// turned into d ln gamma_i/d n_j by the frame. The residual bracket is symmetric; the
// combinatorial part gives a symmetric matrix in the mole numbers where l is the textbook
// l_i = 5 (r_i - q_i) - (r_i - 1).
//
// The pure-component parameters are checked once per component (CHKFLG); missing or zero
// values are replaced by defaults written back into the caller's arrays and reported.
#include <cmath>
#include <string_view>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"

namespace corvane::binary {
namespace {

// Exactly 1, 2 and 3 select; every other code selects nothing (the checks still run).
constexpr frame::CalcRule kRule{
    {frame::kNone, frame::kValues, frame::kDerivs, frame::kBoth}, frame::kNone, frame::kNone};

constexpr char kTag[] = "GM06            ";

// Defaults for missing or zero pure-component parameters.
constexpr double kDefaultR = 4.4998;
constexpr double kDefaultQ = 3.856;
constexpr double kDefaultQ1 = 3.856;
constexpr double kDefaultL = -0.2808000147342682;  // single-precision -0.2808, widened
static_assert(kDefaultL == static_cast<double>(-0.2808f));
constexpr double kDefaultC = 2.93555;
constexpr double kChecked = 1.0;

constexpr double kExpLimit = 700.0;                 // largest exponent of tau
constexpr double kTauCap = 1.0142320547350045e304;  // tau at or beyond the limit
constexpr double kHalfZ = 5.0;                      // half the coordination number

// Messages 1..5 (long form: a header naming the model, then the short form) in the order
// the check reports them, with their gate numbers, and message 6, of one form.
constexpr msg::Message kMessages[] = {
    // 1: GMUQR missing
    {1, 1,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING ','PARAMETERS:',/,"
      "6X,'GMUQR (DATA SET ',I3,') MISSING FOR COMPONENT ',2A4)",
      "IWW"},
     {"(6X,'GMUQR (DATA SET ',I3,') MISSING FOR COMPONENT ',2A4)", "IWW"}},
    // 2: GMUQR zero
    {1, 4,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE ','INPUT "
      "PARAMETERS:',/,6X,'GMUQR (DATA SET ',I3,') FOR COMPONENT ',A1,2A4,A1,"
      "'EQUALS 0D0',/,6X,'ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUME',"
      "'PARAMETER')",
      "IDWWD"},
     {"(6X,'GMUQR (DATA SET ',I3,') FOR COMPONENT ',A1,2A4,A1,'EQUALS 0D0',/,"
      "6X,'ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUME','PARAMETER')",
      "IDWWD"}},
    // 3: GMUQQ missing
    {1, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING ','PARAMETERS:',/,"
      "6X,'GMUQQ (DATA SET ',I3,') MISSING FOR COMPONENT ',2A4)",
      "IWW"},
     {"(6X,'GMUQQ (DATA SET ',I3,') MISSING FOR COMPONENT ',2A4)", "IWW"}},
    // 4: GMUQQ zero
    {1, 5,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE ','INPUT "
      "PARAMETERS:',/,6X,'GMUQQ (DATA SET ',I3,') FOR COMPONENT ',A1,2A4,A1,"
      "'EQUALS 0D0',/,6X,'ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR SURFACE',"
      "'AREA PARAMETER')",
      "IDWWD"},
     {"(6X,'GMUQQ (DATA SET ',I3,') FOR COMPONENT ',A1,2A4,A1,'EQUALS 0D0',/,"
      "6X,'ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR SURFACE','AREA PARAMETER')",
      "IDWWD"}},
    // 5: GMUQQ1 missing
    {1, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS MISSING ','PARAMETERS:',/,"
      "6X,'GMUQQ1 AND ITS DEFAULT GMUQQ (DATA SET ',I3,') ','MISSING FOR "
      "COMPONENT ',2A4)",
      "IWW"},
     {"(6X,'GMUQQ1 AND ITS DEFAULT GMUQQ (DATA SET ',I3,') ','MISSING FOR "
      "COMPONENT ',2A4)",
      "IWW"}},
    // 6: tau equal to zero (one form)
    {2, 6,
     {"(6X,'TAUIJ IN ACTIVITY COEFFICIENT MODEL GMUQUAC IS ','EQUAL TO ZERO',/,"
      "6X,'FOR (DATA SET ',I3,') COMPONENTS ',A1,2A4,A1,' AND ',A1,2A4,A1,' AT ',/,"
      "6X,'TEMPERTURE = ',F8.2,' K.  PLEASE CHECK YOUR UNIQ ','PARAMETERS.')",
      "IDWWDDWWDF"}},
};

struct Args {
  const frame::Frame& f;
  int64_t nset;
  double* r;               // GMUQR
  double* q;               // GMUQQ
  double* q1;              // GMUQQ1
  double* l;               // LTERM
  double* c;               // CTERM
  frame::PairView<> uniq;  // UNIQ(7, NCC, NCC)
  double* chk;             // CHKFLG
  const int64_t* ids;      // IDS(2, NCC)
  double* wqx;
  double* ws;
  double* wds;
  double* wt;
  frame::ComponentView<double> wtau;  // WTAU(N, N)
  const double* tauone;
  frame::ComponentView<> pairsw;  // PAIRSW(NCC, NCC)

  // The two 8-byte words of a component's identifier, as 8-character items.
  [[nodiscard]] std::string_view id_word(int64_t comp, int w) const {
    return {reinterpret_cast<const char*>(&ids[2 * (comp - 1) + w]), 8};
  }
};

// Messages 1..5 for component c: NSET and the identifier; the zero-value messages 2 and 4
// put the delimiter around the identifier.
void report(msg::Messenger& m, const Args& a, int number, int64_t c) {
  const std::string_view d = host::delimiter();
  const bool delimited = number == 2 || number == 4;
  const msg::Item plain[] = {a.nset, a.id_word(c, 0), a.id_word(c, 1)};
  const msg::Item framed[] = {a.nset, d, a.id_word(c, 0), a.id_word(c, 1), d};
  const std::span<const msg::Item> items =
      delimited ? std::span<const msg::Item>(framed) : std::span<const msg::Item>(plain);
  m.send(kMessages[number - 1], items);
}

struct Sums {
  double sq1 = 0.0, sr = 0.0, sq = 0.0, sl = 0.0;
};

// Step 1: the once-per-component check, WQX and the mole-fraction sums.
Sums check_and_sum(const Args& a, msg::Messenger& m) {
  const frame::Frame& f = a.f;
  const double missing = host::missing_marker();
  Sums s;
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t c = f.global(i);
    const auto k = static_cast<std::size_t>(c - 1);
    if (a.chk[k] != kChecked) {
      a.chk[k] = kChecked;
      if (a.r[k] == missing) {
        report(m, a, 1, c);
        a.r[k] = kDefaultR;
      } else if (a.r[k] == 0.0) {
        report(m, a, 2, c);
        a.r[k] = kDefaultR;
      }
      if (a.q[k] == missing) {
        report(m, a, 3, c);
        a.q[k] = kDefaultQ;
      } else if (a.q[k] == 0.0) {
        report(m, a, 4, c);
        a.q[k] = kDefaultQ;
      }
      if (a.q1[k] == missing) {
        report(m, a, 5, c);
        a.q1[k] = kDefaultQ1;
      }
      if (a.l[k] == missing) a.l[k] = kDefaultL;
      if (a.c[k] == missing) a.c[k] = kDefaultC;
    }
    const double x = f.xi(i);
    a.wqx[i - 1] = a.q1[k] * x;
    a.wt[i - 1] = 0.0;
    s.sq1 += a.q1[k] * x;
    s.sr += a.r[k] * x;
    s.sq += a.q[k] * x;
    s.sl += a.l[k] * x;
  }
  return s;
}

// Message 6 for the pair (cj, ck) whose tau underflowed: NSET, the column component ck,
// the row component cj (each between delimiters) and T.
void report_zero_tau(msg::Messenger& m, const Args& a, int64_t cj, int64_t ck) {
  const std::string_view d = host::delimiter();
  const msg::Item items[] = {a.nset, d, a.id_word(ck, 0), a.id_word(ck, 1), d,
                             d,      a.id_word(cj, 0), a.id_word(cj, 1), d, a.f.t};
  m.send(kMessages[5], items);
}

// Step 2: tau of every listed pair (column by column), S and the sum t. `lntau` receives ln
// of each stored tau (for the pair matrices, which so need no logarithm per pair). When `g`
// is given it receives -T^2 d(ln tau)/dT of each stored tau, 0 wherever tau is a constant:
// switched pairs, TAUONE columns, the cap, the replacement of an underflow.
//
// Three passes: the exponents (parameters contiguous over the first component of a pair),
// then the exponentials alone (so that nothing is saved and restored around each call),
// then per column the underflow check (message 6 in the order of the pairs) and the sums.
void taus(const Args& a, msg::Messenger& m, double* lntau, double* g, int64_t* active) {
  static const double ln_cap = std::log(kTauCap);
  const frame::Frame& f = a.f;
  const int64_t n = f.n;
  const int64_t* const idx = f.idx;
  const double* const tauone = a.tauone;
  double* const wtau = &a.wtau(1, 1);  // WTAU(j, k) at (j - 1) + N (k - 1)
  const double t = f.t, u = 1.0 / t, u2 = u * u, lnt = std::log(t);
  int64_t na = 0;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t ck = idx[k];
    const bool column_one = tauone[ck - 1] == 1.0;
    const double* const ucol = &a.uniq(1, 1, ck);  // UNIQ(m, cj, ck) at ucol[(m - 1) + 7 (cj - 1)]
    const double* const swcol = &a.pairsw(1, ck);  // PAIRSW(cj, ck) at swcol[cj - 1]
    for (int64_t j = 0; j < n; ++j) {
      const int64_t p = j + n * k;
      const int64_t cj = idx[j];
      double tau = 1.0, slope = 0.0, ln = 0.0;
      if (!column_one && j != k && swcol[cj - 1] != 0.0) {
        const double* const c = ucol + 7 * (cj - 1);
        const double e = c[0] + c[1] * u + c[2] * lnt + c[3] * t + c[6] * u2;
        if (e < kExpLimit) {
          ln = e;
          slope = c[1] - (c[3] * t + c[2]) * t + 2.0 * c[6] * u;
          active[na++] = p;
        } else {
          tau = kTauCap;
          ln = ln_cap;
        }
      }
      wtau[p] = tau;
      lntau[p] = ln;
      if (g != nullptr) g[p] = slope;
    }
  }
  for (int64_t q = 0; q < na; ++q) {
    const int64_t p = active[q];
    wtau[p] = std::exp(lntau[p]);
  }
  const double* const wqx = a.wqx;
  double* const ws = a.ws;
  double* const wt = a.wt;
  for (int64_t k = 0; k < n; ++k) {
    double* const col = wtau + n * k;
    for (int64_t j = 0; j < n; ++j) {
      if (col[j] != 0.0) continue;  // only an exponential can underflow
      const int64_t p = j + n * k;
      report_zero_tau(m, a, idx[j], idx[k]);
      col[j] = host::underflow_replacement();
      lntau[p] = std::log(col[j]);
      if (g != nullptr) g[p] = 0.0;
    }
    double sk = 0.0;
    for (int64_t j = 0; j < n; ++j) sk += wqx[j] * col[j];
    ws[k] = sk;
    const double fk = wqx[k] / sk;
    for (int64_t j = 0; j < n; ++j) wt[j] += col[j] * fk;
  }
}

// The composition derivatives into dn (see the top of the file), after taus() has formed
// WTAU and WS and the sums s are known. tau_ik/S_k sits at k + N i, and x_k q'_k times it
// beside, so that each sum over k runs down contiguous columns; the sum of element (i, j)
// is formed once for both (i, j) and (j, i), in two interleaved partial sums. Scratch:
// 2 N^2 + 4 N words.
void composition_derivatives(const Args& a, const Sums& s,
                             const frame::CompositionDerivatives& dn) {
  const frame::Frame& f = a.f;
  const int64_t n = f.n;
  const auto nn = static_cast<std::size_t>(n * n);
  thread_local std::vector<double> scratch;
  scratch.resize(2 * nn + static_cast<std::size_t>(4 * n));
  double* const ts = scratch.data();  // tau_ik/S_k at k + N i
  double* const xts = ts + nn;        // x_k q'_k tau_ik/S_k, the same layout
  double* const inv = xts + nn;       // 1/S_k
  double* const q1 = inv + n;         // q'_i
  double* const comb_i = q1 + n;      // 5 q_i - 1, the coefficient of r_j/SR in row i
  double* const comb_j = comb_i + n;  // the part of column j that is the same in every row
  const double* const x = f.x;
  const double* const tau = &a.wtau(1, 1);  // tau_jk at j + N k
  const double isr = 1.0 / s.sr, isq = 1.0 / s.sq, isq1 = 1.0 / s.sq1, dl = s.sl / s.sr;
  for (int64_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(f.global(k + 1) - 1);
    inv[k] = 1.0 / a.ws[k];
    q1[k] = a.q1[c];
    comb_i[k] = kHalfZ * a.q[c] - 1.0;
  }
  for (int64_t i = 0; i < n; ++i)
    for (int64_t k = 0; k < n; ++k) {
      const int64_t ki = k + n * i;
      ts[ki] = tau[i + n * k] * inv[k];
      xts[ki] = x[k] * q1[k] * ts[ki];
    }
  double* const m = dn.data();
  // Row i, column j: comb_i[i] r_j/SR - 5 q_i q_j/SQ - r_i (l_j - r_j SL/SR)/SR; the l_j and
  // r_j factors of column j are taken once.
  for (int64_t j = 0; j < n; ++j) {
    const auto cj = static_cast<std::size_t>(f.global(j + 1) - 1);
    comb_j[j] = (a.l[cj] - a.r[cj] * dl) * isr;
  }
  for (int64_t j = 0; j < n; ++j) {
    const double* const tsj = ts + n * j;
    const auto cj = static_cast<std::size_t>(f.global(j + 1) - 1);
    const double rj = a.r[cj] * isr, qj = kHalfZ * a.q[cj] * isq;
    for (int64_t i = 0; i <= j; ++i) {
      const double res = q1[i] * q1[j] * (isq1 - tau[i + n * j] * inv[j] - tau[j + n * i] * inv[i] +
                                          frame::dot(xts + n * i, tsj, n));
      const auto ci = static_cast<std::size_t>(f.global(i + 1) - 1);
      const double ri = a.r[ci] * isr, qi = kHalfZ * a.q[ci] * isq;
      m[i + n * j] = res + comb_i[i] * rj - a.q[ci] * qj - a.r[ci] * comb_j[j];
      m[j + n * i] = res + comb_i[j] * ri - a.q[cj] * qi - a.r[cj] * comb_j[i];
    }
  }
  frame::to_mole_numbers(n, x, m);
}

// The row component's logarithms of a pair-matrix row.
struct PairRow {
  double lq1, lr, comb, lr_term;
};

}  // namespace
}  // namespace corvane::binary

namespace corvane::msg::catalog {
const Table binary_uniquac{"binary/uniquac.cpp", binary::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM06(CRVN_FRAME_ARGS, const int64_t* KCAL, const int64_t* NSET,
                                      const int64_t* IPRINT, double* GMUQR, double* GMUQQ,
                                      double* GMUQQ1, double* LTERM, double* CTERM,
                                      const double* UNIQ, double* CHKFLG, const int64_t* IDS,
                                      double* WQX, double* WS, double* WDS, double* WT,
                                      double* WTAU, const double* TAUONE, const double* PAIRSW,
                                      double* GAMA, double* GPAIR, double* DGAMA, double* DGPAIR) {
  corvane::frame::pre::Entry("CRVN_GM06")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    const frame::Selection sel = binary::kRule.decode(*KCAL);
    const int64_t ncc = host::ncc();
    const int64_t n = f.n;
    const binary::Args a{f,
                         *NSET,
                         GMUQR,
                         GMUQQ,
                         GMUQQ1,
                         LTERM,
                         CTERM,
                         frame::PairView<>(UNIQ, 7, ncc),
                         CHKFLG,
                         IDS,
                         WQX,
                         WS,
                         WDS,
                         WT,
                         frame::ComponentView<double>(WTAU, n),
                         TAUONE,
                         frame::ComponentView<>(PAIRSW, ncc)};

    // Messages 1-5 share the counter and clear the error-state word around the gate.
    msg::GateSetup checks;
    checks.tag = binary::kTag;
    checks.print_level = IPRINT;
    checks.word = host::model_gate_word();
    checks.state = host::error_state_word();
    checks.clear_state_before = true;
    checks.clear_state_after = true;
    msg::Messenger messenger(checks);
    const binary::Sums s = binary::check_and_sum(a, messenger);

    // -T^2 d(ln tau)/dT per listed pair, kept only when derivatives are asked for.
    thread_local std::vector<double> slopes, lntau;
    thread_local std::vector<int64_t> active;
    lntau.resize(static_cast<std::size_t>(n * n));
    active.resize(static_cast<std::size_t>(n * n));
    if (sel.derivatives) slopes.resize(static_cast<std::size_t>(n * n));
    // Message 6 stands outside the counter and leaves the error-state word alone.
    msg::GateSetup zero_tau = checks;
    zero_tau.clear_state_before = false;
    zero_tau.clear_state_after = false;
    msg::Messenger zero_tau_messenger(zero_tau);
    binary::taus(a, zero_tau_messenger, lntau.data(), sel.derivatives ? slopes.data() : nullptr,
                 active.data());

    const double u = 1.0 / f.t, u2 = u * u;
    const double* const tau = WTAU;  // tau(j, k) at (j - 1) + N (k - 1), as are the slopes
    const double* const sl = slopes.data();

    if (sel.values) {
      const double la = std::log(s.sr), lb = std::log(s.sq1);
      const double lc = binary::kHalfZ * (std::log(s.sr) - std::log(s.sq));
      const double ld = s.sl / s.sr;
      for (int64_t i = 1; i <= n; ++i) {
        const auto c = static_cast<std::size_t>(f.global(i) - 1);
        GAMA[i - 1] = GMUQQ1[c] * (lb - WT[i - 1] - std::log(WS[i - 1])) +
                      (CTERM[c] - la + GMUQQ[c] * lc - GMUQR[c] * ld);
      }
      if (dn.active()) {
        binary::composition_derivatives(a, s, dn);
        dn.done();
      }
    }

    if (sel.derivatives) {
      // dS_k/dT, then the derivative of -t_i collected in WT.
      for (int64_t j = 0; j < n; ++j) WT[j] = 0.0;
      for (int64_t k = 0; k < n; ++k) {
        const double* const tk = tau + n * k;
        const double* const gk = sl + n * k;
        double sum = 0.0;
        for (int64_t j = 0; j < n; ++j) sum += gk[j] * WQX[j] * tk[j];
        const double ds = -u2 * sum;
        WDS[k] = ds;
        const double fk = WQX[k] / WS[k];
        const double rel = ds / WS[k];
        for (int64_t j = 0; j < n; ++j) WT[j] += tk[j] * fk * (rel + gk[j] * u2);
      }
      for (int64_t i = 1; i <= n; ++i)
        DGAMA[i - 1] = (WT[i - 1] - WDS[i - 1] / WS[i - 1]) * GMUQQ1[f.global(i) - 1];
    }

    if (!f.wants_pairs() || !(sel.values || sel.derivatives)) return;
    // Column component c infinitely dilute in the row component r; the logarithms of the
    // row component are taken once per row, ln(tau q'_r) as ln tau + ln q'_r. Columns outer,
    // so that each column of GPAIR and DGPAIR is written in order.
    const int64_t nrow = f.nrow;
    const int64_t* const irow = f.irow;
    thread_local std::vector<binary::PairRow> rows;
    if (sel.values) {
      rows.resize(static_cast<std::size_t>(nrow));
      for (int64_t l = 0; l < nrow; ++l) {
        const auto r = static_cast<std::size_t>(f.global(irow[l]) - 1);
        binary::PairRow& w = rows[static_cast<std::size_t>(l)];
        w.lq1 = std::log(GMUQQ1[r]);
        w.lr = std::log(GMUQR[r]);
        w.comb = binary::kHalfZ * (w.lr - std::log(GMUQQ[r]));
        w.lr_term = LTERM[r] / GMUQR[r];
      }
    }
    const binary::PairRow* const rw = rows.data();
    const double* const ltau = lntau.data();
    for (int64_t h = 0; h < f.ncol; ++h) {
      const int64_t pc = f.icol[h] - 1;
      const auto c = static_cast<std::size_t>(f.global(pc + 1) - 1);
      const std::size_t col = f.pair_index(1, h + 1);
      const double q1c = GMUQQ1[c], qc = GMUQQ[c], rc = GMUQR[c], cc = CTERM[c];
      if (sel.values) {
        double* const out = GPAIR + col;
        for (int64_t l = 0; l < nrow; ++l) {
          const int64_t pr = irow[l] - 1;
          const binary::PairRow& w = rw[l];
          const double ln_rc = ltau[pr + n * pc];
          out[l] = q1c * (w.lq1 - (tau[pc + n * pr] + (ln_rc + w.lq1))) +
                   (qc * w.comb - w.lr - rc * w.lr_term + cc);
        }
      }
      if (sel.derivatives) {
        double* const out = DGPAIR + col;
        const double scale = q1c * u2;
        for (int64_t l = 0; l < nrow; ++l) {
          const int64_t pr = irow[l] - 1;
          const int64_t p_rc = pr + n * pc, p_cr = pc + n * pr;
          out[l] = scale * (sl[p_rc] + sl[p_cr] * tau[p_cr]);
        }
      }
    }
  });
}
