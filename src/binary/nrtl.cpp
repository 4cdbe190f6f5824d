// NRTL (non-random two-liquid) equation.
//
// For the pair (cj, ci), component cj acting on component ci, with P(k) = NRTLPAR(k, cj, ci):
//   tau   = P1 + P2/T + P5 ln T + P6 T,
//   alpha = P3 + P4 (T - 273.15)          (linear in the Celsius temperature),
//   G     = exp(min(-alpha tau, 80)).
// With S_i = sum_j x_j G_ji and C_i = sum_j x_j G_ji tau_ji (G_ji of j acting on i):
//   ln gamma_i = C_i/S_i + sum_k x_k G_ik / S_k (tau_ik - C_k/S_k).
// Switched pairs (NRTLPSW = 0, a component with itself, every pair acting on a component
// with NRTLSW = 1) are ideal: tau = 0, G = 1.
//
// Composition derivatives, from the same G, tau, S and C: with D_k = C_k/S_k and, for i
// acting on k, q_ki = G_ik (tau_ik - D_k)/S_k and r_ki = G_ik/S_k, ln gamma_i = D_i +
// sum_k x_k q_ki and, the mole fractions taken as independent,
//   d ln gamma_i/d x_j = q_ij + q_ji - sum_k x_k (q_ki r_kj + r_ki q_kj)    (symmetric),
// turned into d ln gamma_i/d n_j by the frame (nrtl_composition.hpp, shared with NRTL with
// energy parameters). G and tau do not depend on composition (a capped G neither).
//
// Work arrays (list positions): WS = S, WC = C, WDS = T^2 dS/dT, WDC = T^2 dC/dT,
// WG(i, j) and WTAU(i, j) = G and tau of j acting on i, WW = the cross sum, later T^2 times
// its derivative.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "binary/nrtl_composition.hpp"
#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/fastmath.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/preconditions.hpp"
#include "frame/value_cache.hpp"

namespace corvane::binary {
namespace {

// KCAL 0 returns before anything is computed; a negative code still forms the sums.
constexpr frame::CalcRule kRule = frame::kCommonRule;

constexpr double kCelsiusZero = 273.15;  // K
constexpr double kExpCap = 80.0;         // largest exponent of G

constexpr int64_t kParCount = 8;  // NRTLPAR entries per pair

struct Args {
  const frame::Frame& f;
  frame::PairView<> par;       // NRTLPAR(8, NCC, NCC)
  const double* sw;            // NRTLSW(NCC)
  frame::ComponentView<> psw;  // NRTLPSW(NCC, NCC)
  double* ws;
  double* wc;
  double* wds;
  double* wdc;
  double* wg;    // WG(N, N): element (i, j) at (i - 1) + N (j - 1)
  double* wtau;  // WTAU(N, N), the same layout
  double* ww;
  double t, u, tc, t2;
};

// Scratch per listed pair, in the layout of WG: the exponent -alpha tau, T^2 dG/dT and T^2
// dtau/dT (0 for switched pairs), the positions of the pairs that carry an interaction; and
// the value cross sum when WW is to receive its derivative.
struct Scratch {
  double* ex;
  double* dg;
  double* dtau;
  int64_t* active;
  double* arg;  // the capped exponents of the active pairs, then their G
  double* cross;
};

// tau and G of every listed pair into WTAU and WG; with kDeriv also the exponent, T^2 dG/dT
// (before the factor G) and T^2 dtau/dT into the scratch.
//
// Two passes: the pair parameters (read through the row component's block, contiguous over
// the acting component), then the exponentials alone, vectorised.
template <bool kDeriv>
void pairs(const Args& a, const Scratch& w) {
  const int64_t n = a.f.n;
  const int64_t* const idx = a.f.idx;
  const double* const sw = a.sw;
  const double t = a.t, u = a.u, tc = a.tc, t2 = a.t2;
  const double lnt = fastmath::log(t);
  double* const wg = a.wg;
  double* const wtau = a.wtau;
  double* const ex = kDeriv ? w.ex : wg;  // without derivatives G is formed in place
  double* const dg = w.dg;
  double* const dtau = w.dtau;
  int64_t* const active = w.active;

  int64_t m = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t ci = idx[i];
    const bool row_off = sw[ci - 1] == 1.0;
    const double* const prow = &a.par(1, 1, ci);  // P(k, cj, ci) at prow[(k - 1) + 8 (cj - 1)]
    const double* const pswrow = &a.psw(1, ci);   // NRTLPSW(cj, ci) at pswrow[cj - 1]
    for (int64_t j = 0; j < n; ++j) {
      const int64_t k = i + n * j;
      const int64_t cj = idx[j];
      if (row_off || cj == ci || pswrow[cj - 1] == 0.0) {
        wtau[k] = 0.0;
        wg[k] = 1.0;
        if constexpr (kDeriv) ex[k] = dg[k] = dtau[k] = 0.0;
        continue;
      }
      const double* const p = prow + kParCount * (cj - 1);
      const double tau = p[0] + p[1] * u + p[4] * lnt + p[5] * t;
      const double alpha = p[2] + p[3] * tc;  // P3 + P4 (T - 273.15)
      wtau[k] = tau;
      ex[k] = -alpha * tau;
      active[m++] = k;
      if constexpr (kDeriv) {
        const double d = p[1] - p[4] * t - p[5] * t2;  // -T^2 dtau/dT
        // T^2 d(-alpha tau)/dT = -P4 T^2 tau + alpha D; times G in the row pass.
        dg[k] = alpha * d - p[3] * t2 * tau;
        dtau[k] = -d;
      }
    }
  }
  // The exponentials in one vectorised pass over the pairs that carry an interaction.
  double* const arg = w.arg;
  for (int64_t q = 0; q < m; ++q) arg[q] = std::min(ex[active[q]], kExpCap);
  fastmath::exp(arg, static_cast<std::size_t>(m));
  for (int64_t q = 0; q < m; ++q) wg[active[q]] = arg[q];
}

// The key of the pair values: T, and per listed component its number, its switch and, for
// every acting component, the pair switch and P1..P6 (all that tau and G depend on). With
// kStore written into key, else compared with it (true where equal bit for bit).
template <bool kStore>
bool pair_key(const Args& a, double* key) {
  const int64_t n = a.f.n;
  const int64_t* const idx = a.f.idx;
  std::size_t at = 0;
  std::uint64_t diff = 0;
  const auto put = [&](double v) {
    if constexpr (kStore)
      key[at++] = v;
    else
      diff |= std::bit_cast<std::uint64_t>(key[at++]) ^ std::bit_cast<std::uint64_t>(v);
  };
  put(a.t);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t ci = idx[i];
    put(static_cast<double>(ci));
    put(a.sw[ci - 1]);
    const double* const prow = &a.par(1, 1, ci);
    const double* const pswrow = &a.psw(1, ci);
    for (int64_t j = 0; j < n; ++j) {
      const int64_t cj = idx[j];
      put(pswrow[cj - 1]);
      const double* const p = prow + kParCount * (cj - 1);
      for (int k = 0; k < 6; ++k) put(p[k]);
    }
  }
  return diff == 0;
}
std::size_t pair_key_size(int64_t n) { return static_cast<std::size_t>(1 + n * (2 + 7 * n)); }

// tau and G (and with kDeriv the pair slopes) as pairs() forms them, kept per thread: a later
// call with the same key copies them, the same bits as forming them anew.
template <bool kDeriv>
void kept_pairs(const Args& a, const Scratch& w) {
  struct Kept {
    std::vector<double> key, tau, g, ex, dg, dtau;
    bool valid = false, slopes = false;
    frame::ValueCache last;  // only for repeated(): whether the call before was at this T
  };
  thread_local Kept kept;
  const int64_t n = a.f.n;
  const auto nn = static_cast<std::size_t>(n * n);
  const std::size_t ks = pair_key_size(n);
  const auto copy = [nn](const std::vector<double>& from, double* to) {
    if (nn != 0) std::memcpy(to, from.data(), nn * sizeof(double));
  };
  // T first (key element 0), so that a call at another T misses at once.
  if (kept.valid && (kept.slopes || !kDeriv) && kept.key.size() == ks &&
      std::bit_cast<std::uint64_t>(kept.key[0]) == std::bit_cast<std::uint64_t>(a.t) &&
      pair_key<false>(a, kept.key.data())) {
    copy(kept.tau, a.wtau);
    copy(kept.g, a.wg);
    if constexpr (kDeriv) {
      copy(kept.ex, w.ex);
      copy(kept.dg, w.dg);
      copy(kept.dtau, w.dtau);
    }
    return;
  }
  kept.valid = false;
  pairs<kDeriv>(a, w);
  // Kept from the second call at a temperature on (frame/value_cache.hpp).
  if (!kept.last.repeated(a.t)) return;
  kept.tau.assign(a.wtau, a.wtau + nn);
  kept.g.assign(a.wg, a.wg + nn);
  if constexpr (kDeriv) {
    kept.ex.assign(w.ex, w.ex + nn);
    kept.dg.assign(w.dg, w.dg + nn);
    kept.dtau.assign(w.dtau, w.dtau + nn);
  }
  kept.key.resize(ks);
  pair_key<true>(a, kept.key.data());
  kept.slopes = kDeriv;
  kept.valid = true;
}

// tau, G, S, C and the cross sum
//   cross(j) = sum_i x_i G_ji/S_i (tau_ji - C_i/S_i);
// with kDeriv also the slopes of every pair, T^2 dS/dT and T^2 dC/dT (WDS, WDC) and T^2 times
// the derivative of the cross sum in WW. A switched row is all constants (tau 0, G 1) and a
// row whose S is 0 has no ln gamma: neither adds to the derivatives. The pair values first
// (kept_pairs), then the row sums (so that no running sum is saved and restored around the
// exponentials).
template <bool kDeriv>
void rows(const Args& a, const Scratch& w) {
  kept_pairs<kDeriv>(a, w);
  const int64_t n = a.f.n;
  const double* const x = a.f.x;
  const int64_t* const idx = a.f.idx;
  const double* const sw = a.sw;
  const double* const wg = a.wg;
  const double* const wtau = a.wtau;
  const double* const ex = w.ex;
  double* const dg = w.dg;
  const double* const dtau = w.dtau;

  double* const cross = kDeriv ? w.cross : a.ww;
  double* const ws = a.ws;
  double* const wc = a.wc;
  double* const wds = a.wds;
  double* const wdc = a.wdc;
  double* const ww = a.ww;
  for (int64_t j = 0; j < n; ++j) cross[j] = 0.0;
  if constexpr (kDeriv)
    for (int64_t j = 0; j < n; ++j) ww[j] = wds[j] = wdc[j] = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    // A switched pair has G 1 and tau 0 (and slopes 0): it adds x_j to S and nothing else.
    double s = 0.0, c = 0.0, ds = 0.0, dc = 0.0;
    for (int64_t j = 0; j < n; ++j) {
      const int64_t k = i + n * j;
      const double xj = x[j], g = wg[k], tau = wtau[k];
      s += xj * g;
      c += xj * g * tau;
      if constexpr (kDeriv) {
        const double pdg = ex[k] <= kExpCap ? g * dg[k] : 0.0;  // G at the cap is a constant
        dg[k] = pdg;
        ds += xj * pdg;
        dc += xj * (pdg * tau + g * dtau[k]);
      }
    }
    ws[i] = s;
    wc[i] = c;
    const double si = s == 0.0 ? 0.0 : 1.0 / s;
    const double d = c * si;
    const double xi = x[i];
    if (!kDeriv || sw[idx[i] - 1] == 1.0 || s == 0.0) {
      for (int64_t j = 0; j < n; ++j) cross[j] += wg[i + n * j] * si * xi * (wtau[i + n * j] - d);
      continue;
    }
    wds[i] = ds;
    wdc[i] = dc;
    // d[x_i G_ji/S_i (tau_ji - C_i/S_i)]: the pair's own slopes, then d(1/S_i) and d(C_i/S_i).
    const double dq = dc * si - d * ds * si;
    for (int64_t j = 0; j < n; ++j) {
      const int64_t k = i + n * j;
      const double g = wg[k], tau = wtau[k];
      cross[j] += g * si * xi * (tau - d);
      ww[j] += xi * si * (dg[k] * (tau - d) + g * dtau[k]);
      ww[j] -= xi * g * si * ((tau - d) * ds * si + dq);
    }
  }
}

// Column component c infinitely dilute in the row component r:
//   ln gamma = tau(r on c) + G(c on r) tau(c on r),
// both with the switches that ln gamma applies. Columns outer, so that the pairs of c acting
// on the rows are read down one column of WG.
template <bool kValues, bool kDerivs>
void pair_matrices(const Args& a, const Scratch& w, double* gpair, double* dgpair) {
  const frame::Frame& f = a.f;
  const int64_t n = f.n, nrow = f.nrow;
  const int64_t* const irow = f.irow;
  const double t2 = a.t2;
  const double* const wg = a.wg;
  const double* const wtau = a.wtau;
  const double* const dtau = w.dtau;
  for (int64_t h = 0; h < f.ncol; ++h) {
    const int64_t pc = f.icol[h] - 1;
    const std::size_t col = f.pair_index(1, h + 1);
    // Pointers into the outputs and the derivative scratch are formed only for the parts
    // asked for: without derivatives the scratch pointers are null, and an offset on a null
    // pointer is undefined even when nothing is read through it.
    double* const out = kValues ? gpair + col : nullptr;
    double* const dout = kDerivs ? dgpair + col : nullptr;
    // Pair (i, j) of WG at i + N j (0-based): c acting on r at pr + N pc, r on c at pc + N pr.
    const double* const g_cr = wg + n * pc;
    const double* const tau_cr = wtau + n * pc;
    const double* const dg_cr = kDerivs ? w.dg + n * pc : nullptr;
    const double* const dtau_cr = kDerivs ? dtau + n * pc : nullptr;
    for (int64_t l = 0; l < nrow; ++l) {
      const int64_t pr = irow[l] - 1;
      const int64_t rc = pc + n * pr;
      if constexpr (kValues) out[l] = wtau[rc] + g_cr[pr] * tau_cr[pr];
      if constexpr (kDerivs)
        dout[l] = (dtau[rc] + dg_cr[pr] * tau_cr[pr] + g_cr[pr] * dtau_cr[pr]) / t2;
    }
  }
}

}  // namespace
}  // namespace corvane::binary

extern "C" CORVANE_API void CRVN_GM05(CRVN_FRAME_ARGS, const int64_t* KCAL,
                                      const void* /*UNUSED10*/, const double* NRTLPAR, double* WS,
                                      double* WC, double* WDS, double* WDC, double* WG,
                                      double* WTAU, double* WW, const double* NRTLSW,
                                      const double* NRTLPSW, double* GAMA, double* GPAIR,
                                      double* DGAMA, double* DGPAIR) {
  corvane::frame::pre::Entry("CRVN_GM05")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    if (*KCAL == 0) return;
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    const frame::Selection sel = binary::kRule.decode(*KCAL);
    const int64_t ncc = host::ncc();
    const double t = f.t;
    const binary::Args a{f,
                         frame::PairView<>(NRTLPAR, binary::kParCount, ncc),
                         NRTLSW,
                         frame::ComponentView<>(NRTLPSW, ncc),
                         WS,
                         WC,
                         WDS,
                         WDC,
                         WG,
                         WTAU,
                         WW,
                         t,
                         1.0 / t,
                         t - binary::kCelsiusZero,
                         t * t};
    const int64_t n = f.n;
    const auto nn = static_cast<std::size_t>(n * n);
    thread_local std::vector<double> scratch;
    thread_local std::vector<int64_t> active;
    thread_local std::vector<double> arg;
    active.resize(nn);
    arg.resize(nn);
    binary::Scratch w{nullptr, nullptr, nullptr, active.data(), arg.data(), WW};
    if (sel.derivatives) {
      scratch.resize(3 * nn + static_cast<std::size_t>(n));
      double* const b = scratch.data();
      w = binary::Scratch{b, b + nn, b + 2 * nn, active.data(), arg.data(), b + 3 * nn};
      binary::rows<true>(a, w);
    } else {
      binary::rows<false>(a, w);
    }
    if (sel.values)
      for (int64_t i = 0; i < n; ++i)
        if (WS[i] != 0.0) GAMA[i] = WC[i] / WS[i] + w.cross[i];
    if (sel.values && dn.active()) {
      thread_local std::vector<double> dn_scratch;
      const auto pair = [n, WG, WTAU](int64_t i, int64_t k) {
        const int64_t ki = k + n * i;  // WG(k, i): i acting on k
        return std::pair{WG[ki], WTAU[ki]};
      };
      binary::nrtl_composition_derivatives(n, f.x, WS, WC, pair, dn_scratch, dn.data());
      dn.done();
    }
    // A component whose S is 0 has no ln gamma (GAMA is left as it was), nor DGAMA.
    if (sel.derivatives)
      for (int64_t i = 0; i < n; ++i) {
        const double s = WS[i];
        if (s == 0.0) continue;
        DGAMA[i] = ((WDC[i] - WC[i] * WDS[i] / s) / s + WW[i]) / a.t2;
      }
    if (!f.wants_pairs()) return;
    if (sel.values && sel.derivatives)
      binary::pair_matrices<true, true>(a, w, GPAIR, DGPAIR);
    else if (sel.values)
      binary::pair_matrices<true, false>(a, w, GPAIR, DGPAIR);
    else if (sel.derivatives)
      binary::pair_matrices<false, true>(a, w, GPAIR, DGPAIR);
  });
}
