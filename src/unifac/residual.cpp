#include "unifac/residual.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "frame/fastmath.hpp"

namespace corvane::unifac {
namespace {

// The groups g (0-based) where a weight vector is non-zero, in ascending order: the loops
// over a component's or a solvent's groups visit only these. Kept on the stack for up to
// kInline groups (molecules rarely have more than a few), else in per-call storage.
class Active {
 public:
  Active(const double* v, int64_t ng) {
    if (ng > kInline) {
      heap_.resize(static_cast<std::size_t>(ng));
      p_ = heap_.data();
    }
    for (int64_t g = 0; g < ng; ++g)
      if (v[g] != 0.0) p_[n_++] = g;
  }
  [[nodiscard]] const int64_t* begin() const { return p_; }
  [[nodiscard]] const int64_t* end() const { return p_ + n_; }
  [[nodiscard]] int64_t size() const { return n_; }

 private:
  static constexpr int64_t kInline = 64;
  int64_t inline_[kInline];
  std::vector<int64_t> heap_;
  int64_t* p_ = inline_;
  int64_t n_ = 0;
};

// Whether the residual logarithm ln(s / tot) is taken (else it is replaced by 0).
bool log_taken(double s, double tot) { return tot != 0.0 && s / tot > 0.0; }

// The argument of the guarded residual logarithm: s / tot where the logarithm is taken,
// else 1, whose logarithm is the 0 that replaces it (the derivative of a replaced logarithm
// is 0, as the value is constant there).
double log_argument(double s, double tot) { return log_taken(s, tot) ? s / tot : 1.0; }

// ln(s(g) / tot), guarded, for the groups g of `own` in turn: one pass of the vectorised
// logarithm. Kept on the stack for up to kInline groups, else in per-call storage.
class OwnLogs {
 public:
  OwnLogs(const double* s, double tot, const Active& own) {
    const auto n = static_cast<std::size_t>(own.size());
    if (n > kInline) {
      heap_.resize(n);
      p_ = heap_.data();
    }
    std::size_t e = 0;
    for (const int64_t g : own) p_[e++] = log_argument(s[g], tot);
    fastmath::log(p_, n);
  }
  [[nodiscard]] double operator[](std::size_t e) const { return p_[e]; }

 private:
  static constexpr std::size_t kInline = 64;
  double inline_[kInline];
  std::vector<double> heap_;
  double* p_ = inline_;
};

}  // namespace

double solvent_weights(const Interactions& in, const Scratch& s, ComponentGroups cg, double n) {
  double stot = 0.0;
  for (int64_t g = 0; g < in.ng; ++g) {
    s.xq[g] = cg.w[g] > 0.0 ? cg.nu[g] / n * in.q[g] : 0.0;
    stot += s.xq[g];
  }
  return stot;
}

void mixture(const Interactions& in, const Scratch& s, double stot, bool deriv) {
  const int64_t ng = in.ng;
  // Only groups with XQ(n) != 0 contribute to the sums (the others add exact zeros), so
  // a pure solvent of a pair-matrix row costs NG times its own group count.
  const Active nz(s.xq, ng);
  // SM(m) and d ln SM(m)/dT, column by column of psi (contiguous).
  for (int64_t m = 0; m < ng; ++m) {
    const double* pc = in.psi + m * ng;
    const double* dc = in.d + m * ng;
    double sum = 0.0, dsum = 0.0;
    for (const int64_t n : nz) {
      const double t = s.xq[n] * pc[n];
      sum += t;
      if (deriv) dsum += t * dc[n];
    }
    s.sm[m] = sum;
    s.xs[m] = s.xq[m] / sum;
    if (deriv) s.dsm[m] = dsum * in.d_scale / sum;
  }
  // TM(n) = sum_m psi(n,m) XQ(m)/SM(m), m ascending for every n; DTM(n) likewise with the
  // factor d ln(psi(n,m)/SM(m))/dT. Visited are the columns whose factor XQ(m)/SM(m) is not
  // an exact zero: the mixture's groups, and every column with SM(m) = 0. The latter occur
  // when no group has a weight (a pure solvent without groups): the surface fractions are
  // 0/0 there, and the NaN must reach ln Gamma as the formulas give it, not a finite value.
  for (int64_t n = 0; n < ng; ++n) {
    s.tm[n] = 0.0;
    if (deriv) s.dtm[n] = 0.0;
  }
  const Active cols(s.xs, ng);
  for (const int64_t m : cols) {
    const double* pc = in.psi + m * ng;
    const double* dc = in.d + m * ng;
    const double xs = s.xs[m];
    if (deriv) {
      const double dsm = s.dsm[m];
      for (int64_t n = 0; n < ng; ++n) {
        const double h = pc[n] * xs;
        s.tm[n] += h;
        s.dtm[n] += h * (dc[n] * in.d_scale - dsm);
      }
    } else {
      for (int64_t n = 0; n < ng; ++n) s.tm[n] += pc[n] * xs;
    }
  }
  // ln Gamma, the logarithms in one vectorised pass through LGM.
  for (int64_t g = 0; g < ng; ++g) s.lgm[g] = log_argument(s.sm[g], stot);
  fastmath::log(s.lgm, static_cast<std::size_t>(ng));
  for (int64_t g = 0; g < ng; ++g) s.lgm[g] = (1.0 - s.tm[g] - s.lgm[g]) * in.q[g];
}

namespace {

// The pure-component sums of one component at its own groups: PQ, SP, d ln SP/dT, TP and
// d TP/dT into the scratch vectors. Returns PTOT, the sum of PQ.
double pure_sums(const Interactions& in, const Scratch& s, const Active& own,
                 ComponentGroups cg, bool deriv) {
  const int64_t ng = in.ng;
  double ptot = 0.0;
  for (const int64_t g : own) {
    s.pq[g] = cg.w[g] * in.q[g];
    ptot += s.pq[g];
  }
  // SP(m) and d ln SP(m)/dT, needed only at the component's own groups m.
  for (const int64_t m : own) {
    const double* pc = in.psi + m * ng;
    const double* dc = in.d + m * ng;
    double sum = 0.0, dsum = 0.0;
    for (const int64_t n : own) {
      const double t = s.pq[n] * pc[n];
      sum += t;
      dsum += t * dc[n];
    }
    s.sp[m] = sum;
    if (deriv) s.dsp[m] = sum != 0.0 ? dsum * in.d_scale / sum : dsum * in.d_scale;
  }
  // TP(n) and its derivative at the component's own groups n.
  for (const int64_t n : own) {
    double tp = 0.0, dtp = 0.0;
    for (const int64_t m : own) {
      if (s.sp[m] == 0.0) continue;
      const double h = s.pq[m] * in.psi[m * ng + n] / s.sp[m];
      tp += h;
      if (deriv) dtp += h * (in.d[m * ng + n] * in.d_scale - s.dsp[m]);
    }
    s.tp[n] = tp;
    if (deriv) s.dtp[n] = dtp;
  }
  return ptot;
}

}  // namespace

Residual component(const Interactions& in, const Scratch& s, double stot, ComponentGroups cg,
                   bool value, bool deriv) {
  const Active own(cg.w, in.ng);
  const double ptot = pure_sums(in, s, own, cg, deriv);
  const OwnLogs logs(s.sp, value ? ptot : 0.0, own);
  Residual r;
  std::size_t e = 0;
  for (const int64_t g : own) {
    if (value) r.value += (s.lgm[g] - (1.0 - s.tp[g] - logs[e++]) * in.q[g]) * cg.nu[g];
    if (deriv) {
      // d ln Gamma(g)/dT = -Q (DSM + DTM); d ln Gamma_i(g)/dT = -Q (DSP + DTP). A
      // logarithm replaced by 0 contributes nothing.
      const double dsm = log_taken(s.sm[g], stot) ? s.dsm[g] : 0.0;
      const double dsp = log_taken(s.sp[g], ptot) ? s.dsp[g] : 0.0;
      r.deriv += (-dsm - s.dtm[g] + dsp + s.dtp[g]) * cg.nu[g] * in.q[g];
    }
  }
  return r;
}

namespace {

// Per-thread storage of the composition derivatives, reused from call to call. Reached
// through a call, so that the loops do not look the thread's storage up again and again.
// Groups are numbered compactly over the groups of the listed components.
struct DnStore {
  std::vector<int64_t> groups;        // the groups of any listed component, ascending
  std::vector<int64_t> at;            // compact number of group g, -1 if none
  std::vector<int64_t> ent_g;         // per listed component in turn: compact group,
  std::vector<double> ent_nq, ent_p;  //   NQ(k,i) = nu Q and P(g,j) = nu Q / SN (0 if w < 0)
  std::vector<std::size_t> start;     // component j: entries [start[j], start[j+1])
  std::vector<double> inv_sm, xs2, taken, psi, psi_t, y, z, u, ut, qt, pj;
};
[[gnu::noinline]] DnStore& dn_store() {
  thread_local DnStore store;
  return store;
}

// b(k) += f0 c0(k) + f1 c1(k) + f2 c2(k) + f3 c3(k), k < n: four columns per pass over b,
// four elements at a time so that the compiler's straight-line vectoriser packs them.
[[gnu::always_inline]] inline void add_columns4(double* __restrict b, const double* __restrict c0,
                                                const double* __restrict c1,
                                                const double* __restrict c2,
                                                const double* __restrict c3, double f0, double f1,
                                                double f2, double f3, int64_t n) {
  int64_t k = 0;
  for (; k + 4 <= n; k += 4) {
    double v0 = b[k], v1 = b[k + 1], v2 = b[k + 2], v3 = b[k + 3];
    v0 += f0 * c0[k] + f1 * c1[k] + f2 * c2[k] + f3 * c3[k];
    v1 += f0 * c0[k + 1] + f1 * c1[k + 1] + f2 * c2[k + 1] + f3 * c3[k + 1];
    v2 += f0 * c0[k + 2] + f1 * c1[k + 2] + f2 * c2[k + 2] + f3 * c3[k + 2];
    v3 += f0 * c0[k + 3] + f1 * c1[k + 3] + f2 * c2[k + 3] + f3 * c3[k + 3];
    b[k] = v0;
    b[k + 1] = v1;
    b[k + 2] = v2;
    b[k + 3] = v3;
  }
  for (; k < n; ++k) b[k] += f0 * c0[k] + f1 * c1[k] + f2 * c2[k] + f3 * c3[k];
}

// b(k) += f c(k), k < n.
[[gnu::always_inline]] inline void add_column(double* __restrict b, const double* __restrict c,
                                              double f, int64_t n) {
  int64_t k = 0;
  for (; k + 4 <= n; k += 4) {
    b[k] += f * c[k];
    b[k + 1] += f * c[k + 1];
    b[k + 2] += f * c[k + 2];
    b[k + 3] += f * c[k + 3];
  }
  for (; k < n; ++k) b[k] += f * c[k];
}

// b += sum over e < count of f(e) times column col(e) (column e where col is null) of a
// matrix with leading dimension ld, four columns at a time.
inline void add_columns(double* b, const double* a, int64_t ld, const int64_t* col, const double* f,
                        int64_t count, int64_t n) {
  const auto at = [&](int64_t e) { return a + (col != nullptr ? col[e] : e) * ld; };
  int64_t e = 0;
  for (; e + 4 <= count; e += 4)
    add_columns4(b, at(e), at(e + 1), at(e + 2), at(e + 3), f[e], f[e + 1], f[e + 2], f[e + 3], n);
  for (; e < count; ++e) add_column(b, at(e), f[e], n);
}

}  // namespace

void add_composition_derivatives(const Interactions& in, const Scratch& s, double stot, double sn,
                                 const ComponentGroups* listed, int64_t n, double* m) {
  const int64_t ng = in.ng;
  DnStore& w = dn_store();
  // Each component's entries: the rows visit the groups of weight not 0, XQ counts those of
  // positive weight. Their groups are all that XQ, P and the rows can reach; they are
  // numbered compactly, ascending, and the entries renumbered.
  w.at.assign(static_cast<std::size_t>(ng), -1);
  w.ent_g.clear();
  w.ent_nq.clear();
  w.ent_p.clear();
  w.start.assign(1, 0);
  const double inv_sn = 1.0 / sn;
  for (int64_t j = 0; j < n; ++j) {
    const ComponentGroups cg = listed[j];
    for (int64_t g = 0; g < ng; ++g) {
      if (cg.w[g] == 0.0) continue;
      const double nq = cg.nu[g] * in.q[g];
      w.ent_g.push_back(g);
      w.ent_nq.push_back(nq);
      w.ent_p.push_back(cg.w[g] > 0.0 ? nq * inv_sn : 0.0);
      w.at[static_cast<std::size_t>(g)] = 0;
    }
    w.start.push_back(w.ent_g.size());
  }
  w.groups.clear();
  for (int64_t g = 0; g < ng; ++g)
    if (w.at[static_cast<std::size_t>(g)] == 0) {
      w.at[static_cast<std::size_t>(g)] = static_cast<int64_t>(w.groups.size());
      w.groups.push_back(g);
    }
  for (int64_t& g : w.ent_g) g = w.at[static_cast<std::size_t>(g)];
  const auto nl = static_cast<int64_t>(w.groups.size());
  const auto unl = static_cast<std::size_t>(nl), un = static_cast<std::size_t>(n);
  const int64_t* const gs = w.groups.data();
  // Per compact group: 1/SM, XQ/SM^2, whether the logarithm is taken; psi over the groups
  // (psi(a,b) at a + L b) and its transpose.
  w.inv_sm.resize(unl);
  w.xs2.resize(unl);
  w.taken.resize(unl);
  w.psi.resize(unl * unl);
  w.psi_t.resize(unl * unl);
  for (int64_t a = 0; a < nl; ++a) {
    const int64_t g = gs[a];
    const double inv = 1.0 / s.sm[g];
    w.inv_sm[static_cast<std::size_t>(a)] = inv;
    w.xs2[static_cast<std::size_t>(a)] = s.xq[g] * inv * inv;
    w.taken[static_cast<std::size_t>(a)] = log_taken(s.sm[g], stot) ? 1.0 : 0.0;
    for (int64_t b = 0; b < nl; ++b) {
      const double v = in.psi[g * ng + gs[b]];  // psi(gs[b], g)
      w.psi[static_cast<std::size_t>(b + nl * a)] = v;
      w.psi_t[static_cast<std::size_t>(a + nl * b)] = v;
    }
  }
  const double* const psi = w.psi.data();
  const double* const psi_t = w.psi_t.data();
  const double* const inv_sm = w.inv_sm.data();
  const double* const xs2 = w.xs2.data();
  const double* const taken = w.taken.data();
  const int64_t* const eg = w.ent_g.data();
  const double* const enq = w.ent_nq.data();
  const double* const ep = w.ent_p.data();
  // Columns i (L each) of Y, Z and U.
  w.y.assign(unl * un, 0.0);
  w.z.resize(unl * un);
  w.u.assign(unl * un, 0.0);
  w.ut.resize(un * unl);
  w.qt.resize(un);
  w.pj.resize(un);
  for (int64_t i = 0; i < n; ++i) {
    const auto e0 = static_cast<int64_t>(w.start[static_cast<std::size_t>(i)]);
    const auto ne = static_cast<int64_t>(w.start[static_cast<std::size_t>(i) + 1]) - e0;
    double* const y = w.y.data() + nl * i;
    double* const z = w.z.data() + nl * i;
    double* const u = w.u.data() + nl * i;
    if (ne == 0) {
      // No group: no residual part, whatever the mixture (its row stays finite where the
      // mixture's surface fractions are 0/0).
      for (int64_t a = 0; a < nl; ++a) w.ut[static_cast<std::size_t>(i + n * a)] = 0.0;
      w.qt[static_cast<std::size_t>(i)] = 0.0;
      w.pj[static_cast<std::size_t>(i)] = 0.0;
      continue;
    }
    // Y(b,i) = sum_k NQ(k,i) psi(k,b): rows k of psi are the columns of its transpose.
    add_columns(y, psi_t, nl, eg + e0, enq + e0, ne, nl);
    for (int64_t a = 0; a < nl; ++a) z[a] = y[a] * xs2[a];
    double qt = 0.0, pj = 0.0;
    for (int64_t e = e0; e < e0 + ne; ++e) {
      z[eg[e]] -= taken[eg[e]] * enq[e] * inv_sm[eg[e]];
      qt += taken[eg[e]] * enq[e];
      pj += ep[e];
    }
    w.qt[static_cast<std::size_t>(i)] = qt / stot;
    w.pj[static_cast<std::size_t>(i)] = pj;
    // U(., i) = psi Z(., i) - Y(., i)/SM.
    add_columns(u, psi, nl, nullptr, z, nl, nl);
    for (int64_t a = 0; a < nl; ++a) {
      u[a] -= y[a] * inv_sm[a];
      w.ut[static_cast<std::size_t>(i + n * a)] = u[a];
    }
  }
  // Column j: sum over the groups g of j of U(g, .) P(g, j), plus qt(.) p(j)/STOT.
  const double* const ut = w.ut.data();
  const double* const qt = w.qt.data();
  for (int64_t j = 0; j < n; ++j) {
    const auto e0 = static_cast<int64_t>(w.start[static_cast<std::size_t>(j)]);
    const auto ne = static_cast<int64_t>(w.start[static_cast<std::size_t>(j) + 1]) - e0;
    double* const col = m + n * j;
    add_columns(col, ut, n, eg + e0, ep + e0, ne, n);
    add_column(col, qt, w.pj[static_cast<std::size_t>(j)], n);
  }
}

// Per-thread storage of the pure parts, reused (and grown as needed) from call to call.
PureParts::Store& PureParts::thread_store() {
  thread_local Store store;
  return store;
}

PureParts::PureParts(Store& store)
    : entries_(store.entries), start_(store.start), logs_(store.logs) {
  entries_.clear();
  start_.assign(1, 0);
  logs_.clear();
}

void PureParts::add(const Interactions& in, const Scratch& s, ComponentGroups cg, bool value,
                    bool deriv) {
  const Active own(cg.w, in.ng);
  const double ptot = pure_sums(in, s, own, cg, deriv);
  for (const int64_t g : own) {
    // 1 - TP for the value, the logarithm's argument aside: finish() completes the pure
    // term. The entry is written whole, from values in registers.
    const double pure = value ? 1.0 - s.tp[g] : 0.0;
    if (value) logs_.push_back(log_argument(s.sp[g], ptot));
    const double dsp = deriv && log_taken(s.sp[g], ptot) ? s.dsp[g] : 0.0;
    const double dtp = deriv ? s.dtp[g] : 0.0;
    entries_.push_back(Entry{g, cg.nu[g], in.q[g], pure, dsp, dtp});
  }
  start_.push_back(entries_.size());
}

void PureParts::finish() {
  fastmath::log(logs_.data(), logs_.size());
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    Entry& e = entries_[k];
    e.pure = (e.pure - logs_[k]) * e.q;  // (1 - TP - ln(SP/PTOT)) Q, as component() forms it
  }
}

Residual PureParts::against(const Scratch& s, double stot, int64_t h, bool value,
                            bool deriv) const {
  const auto h0 = static_cast<std::size_t>(h - 1);
  const Entry* b = entries_.data() + start_[h0];
  const Entry* e = entries_.data() + start_[h0 + 1];
  Residual r;
  for (const Entry* p = b; p != e; ++p) {
    const int64_t g = p->g;
    if (value) r.value += (s.lgm[g] - p->pure) * p->nu;
    if (deriv) {
      const double dsm = log_taken(s.sm[g], stot) ? s.dsm[g] : 0.0;
      r.deriv += (-dsm - s.dtm[g] + p->dsp + p->dtp) * p->nu * p->q;
    }
  }
  return r;
}

}  // namespace corvane::unifac
