// What the UNIFAC forms share beyond the residual core: the probe switch, identifier words
// for messages and the check of the group parameters Q and R (all four forms); for the forms
// that receive their arrays as arguments (Dortmund, PSRK/VTPR, Lyngby) also the view of
// their per-component and per-group arrays and the residual parts of the listed components
// and of the pair matrices from a psi and D = d ln psi / dT matrix that the form has filled.
// Each form's own file holds its temperature dependence, combinatorial part, the order of
// its component checks, what stops its calculation, and its message texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "frame/composition.hpp"
#include "frame/fastmath.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/messages.hpp"
#include "frame/value_cache.hpp"
#include "unifac/residual.hpp"

namespace corvane::unifac::variant {

// psi(n,m) and D(n,m) of every group pair into PSI and DPSI. form(psi, dpsi) leaves the
// exponents ln psi in PSI and D in DPSI; one vectorised pass turns the exponents into psi.
// Both depend on T and the parameters a, b, c (3 NG NG values) alone and are kept per
// thread, in `kept` (one per form): a call at the same T with the same parameters copies
// them, the same bits as forming them anew (frame/value_cache.hpp: kept from the second
// call at a temperature on).
struct KeptInteractions {
  frame::ValueCache cache;
  std::vector<double> psi, dpsi;
};
template <class Form>
void interactions(KeptInteractions& kept, double t, int64_t ng, const double* abc, double* psi,
                  double* dpsi, Form&& form) {
  const auto nn = static_cast<std::size_t>(ng * ng);
  const frame::ValueCache::Part key[] = {{&t, 1}, {abc, 3 * nn}};
  if (kept.cache.matches(key)) {
    std::memcpy(psi, kept.psi.data(), nn * sizeof(double));
    std::memcpy(dpsi, kept.dpsi.data(), nn * sizeof(double));
    return;
  }
  kept.cache.forget();
  form(psi, dpsi);
  fastmath::exp(psi, nn);
  if (!kept.cache.repeated(t)) return;
  kept.psi.assign(psi, psi + nn);
  kept.dpsi.assign(dpsi, dpsi + nn);
  kept.cache.remember(key);
}

// The probe switch KSTAT: when it holds kProbe and a missing value is met, it becomes
// kProbeHit and the routine returns at once, without message or default.
inline constexpr int64_t kProbe = 1000;
inline constexpr int64_t kProbeHit = -1;

// True (and KSTAT set to kProbeHit) when KSTAT asks for a probe return.
inline bool probe_return(int64_t* kstat) {
  if (*kstat != kProbe) return false;
  *kstat = kProbeHit;
  return true;
}

// The 8 characters of an identifier word as a message item.
struct Word {
  std::array<char, 8> c;
  explicit Word(int64_t w) : c(host::chars_of(w)) {}
  [[nodiscard]] std::string_view view() const { return {c.data(), c.size()}; }
};

// Identifier words of group g, from the work-array location loc that HOST_LOCATE gave
// (blanks while no group record has been located).
inline std::array<Word, 2> group_words(int64_t loc, int64_t g) {
  static constexpr int64_t kBlanks = 0x2020202020202020;
  if (loc < 1) return {Word(kBlanks), Word(kBlanks)};
  return {Word(host::work_int(loc + 2 * g - 2)), Word(host::work_int(loc + 2 * g - 1))};
}

// Identifier words CNAME(1..2, k) of global component k.
inline std::array<Word, 2> component_words(const int64_t* cname, int64_t k) {
  return {Word(cname[2 * (k - 1)]), Word(cname[2 * (k - 1) + 1])};
}

// Messages M3 (Q missing) and M4 (R missing) of one form (level 1, numbers 3 and 4), and
// the model name the long forms take as their first item when named (the short forms
// never name it). Fields: I3 NSET, 2A4 the group's identifier words.
struct GroupMessages {
  const msg::Message *m3, *m4;
  bool named = false;
  std::string_view name{};
};

// The group part of a component's check, for the groups g = 1..NG with nu[g-1] not 0: first
// a missing Q(g), then a missing R(g), each giving a probe return or the default stored and
// its message (M3, M4; neither stops the calculation, and as the default stays each group
// is reported once). q and r hold group g at element g - 1; ids is the work-array location
// of the group identifiers. Returns false after a probe return.
bool check_groups(int64_t ng, const double* nu, double* q, double* r, double marker,
                  double deflt, int64_t ids, const GroupMessages& m, int64_t nset,
                  msg::Messenger& mess, int64_t* kstat);

// The group arrays of one call: NG groups, Q(g), and per global component k its counts
// nu(g,k), weights w(g,k) (NG x NCC, column k) and total count n(k).
struct Groups {
  int64_t ng;
  const double* q;   // Q(g) at q[g - 1]
  const double* nu;  // nu(g,k) at nu[(k - 1) NG + g - 1]
  const double* w;
  const double* n;   // n(k) at n[k - 1]
  [[nodiscard]] ComponentGroups of(int64_t k) const {
    return {nu + ng * (k - 1), w + ng * (k - 1)};
  }
};

// The caller's scratch vectors (each NG reals) in the order of the argument lists, plus
// the column factors XQ(m)/SM(m) the core needs, kept in per-thread storage.
struct ArgScratch {
  double *xq, *pq, *sm, *sp, *tm, *tp, *lgm, *dsm, *dsp, *dtm, *dtp;
  [[nodiscard]] Scratch core(int64_t ng) const {
    thread_local std::vector<double> xs;
    xs.resize(static_cast<std::size_t>(ng > 0 ? ng : 1));
    return Scratch{xq, pq, sm, sp, tm, tp, lgm, xs.data(), dsm, dsp, dtm, dtp};
  }
};

// Residual parts of step 8: for each listed component i, adds its residual ln gamma to
// gama[i-1] (when values) and its derivative to dgama[i-1] (when derivatives). psi and d
// (NG x NG, n the row) are the interactions of this call; sn = sum_j x(j) n(k(j)). Returns
// STOT; the scratch is left holding the mixture.
double add_listed_residuals(const frame::Frame& f, const Groups& g, const Scratch& s,
                            const double* psi, const double* d, double sn, frame::Selection sel,
                            double* gama, double* dgama);

// Step 9: when NCOL is not 0 and NROW at least 1, every element (l, h) of the NROW x NCOL
// block is set to the residual ln gamma (and its derivative) of column component j at
// infinite dilution in pure row component p, plus comb(p, j) for the value, p and j global
// numbers. Nothing else of GPAIR and DGPAIR is touched.
template <class Comb>
void fill_pairs(const frame::Frame& f, const Groups& g, const Scratch& s, const double* psi,
                const double* d, frame::Selection sel, double* gpair, double* dgpair,
                Comb&& comb) {
  if (!f.wants_pairs()) return;
  const Interactions in{g.ng, g.q, psi, d, 1.0};
  // The solutes' pure-component parts do not depend on the row: formed once per call.
  const auto solute = [&](int64_t h) { return f.global(f.icol[h - 1]); };
  const PureParts pure(in, s, f.ncol, sel.values, sel.derivatives,
                       [&](int64_t h) { return g.of(solute(h)); });
  for (int64_t l = 1; l <= f.nrow; ++l) {
    const int64_t p = f.global(f.irow[l - 1]);
    const double stot = solvent_weights(in, s, g.of(p), g.n[p - 1]);
    mixture(in, s, stot, sel.derivatives);
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t j = solute(h);
      const std::size_t e = f.pair_index(l, h);
      const Residual res = pure.against(s, stot, h, sel.values, sel.derivatives);
      if (sel.values) gpair[e] = res.value + comb(p, j);
      if (sel.derivatives) dgpair[e] = res.deriv;
    }
  }
}

// Steps 7 to 9 of a form that has filled psi and d for this call: clears the selected
// GAMA and DGAMA, adds the residual parts of the listed components, then, when with_comb
// and values are asked, listed(k) for each listed component of global number k, and fills
// the pair matrices with the residual part plus pair(p, j). When values are asked and dn is
// active it also writes the composition derivatives: the residual part's from the core,
// plus, when with_comb, listed_dn(ki, kj) = d listed(ki)/d x(j) (the mole fractions taken
// as independent) for the listed components of global numbers ki and kj.
template <class Listed, class ListedDn, class Pair>
void combine(const frame::Frame& f, const Groups& g, const ArgScratch& as, const double* psi,
             const double* d, double sn, frame::Selection sel, bool with_comb,
             const frame::CompositionDerivatives& dn, double* gama, double* gpair, double* dgama,
             double* dgpair, Listed&& listed, ListedDn&& listed_dn, Pair&& pair) {
  for (int64_t i = 0; i < f.n; ++i) {
    if (sel.values) gama[i] = 0.0;
    if (sel.derivatives) dgama[i] = 0.0;
  }
  const Scratch s = as.core(g.ng);
  const double stot = add_listed_residuals(f, g, s, psi, d, sn, sel, gama, dgama);
  if (sel.values && with_comb) {
    for (int64_t i = 1; i <= f.n; ++i) gama[i - 1] += listed(f.global(i));
  }
  if (sel.values && dn.active()) {
    // While the scratch still holds the mixture (the pair step overwrites it).
    double* const m = dn.data();
    for (int64_t e = 0; e < f.n * f.n; ++e) m[e] = 0.0;
    if (f.n >= 1)
      add_composition_derivatives(
          Interactions{g.ng, g.q, psi, d, 1.0}, s, stot, sn, f.n,
          [&](int64_t j) { return g.of(f.global(j)); }, m);
    if (with_comb)
      for (int64_t j = 1; j <= f.n; ++j)
        for (int64_t i = 1; i <= f.n; ++i)
          m[(i - 1) + f.n * (j - 1)] += listed_dn(f.global(i), f.global(j));
    frame::to_mole_numbers(f.n, f.x, m);
    dn.done();
  }
  fill_pairs(f, g, s, psi, d, sel, gpair, dgpair, pair);
}

}  // namespace corvane::unifac::variant
