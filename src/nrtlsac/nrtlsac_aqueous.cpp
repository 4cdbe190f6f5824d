// Aqueous electrolyte NRTL-SAC (CRVN_GM05E1, CRVN_GM05E2).
//
// The electrolyte NRTL-SAC model with its long-range term written out in the library: a
// Pitzer-Debye-Hueckel term on the segment ionic strength, plus a Born term for ions
// referred to infinite dilution in water, from solvent properties (molar volume, dielectric
// constant) that the host supplies. Components flagged in ISOLUTE are referred to infinite
// dilution: no pure-component term and no long-range term. Temperature derivatives are
// central differences of the evaluation at T (1 -/+ 1e-4).
//
// The two exports share one evaluation and differ in three details, kept as data: the
// tau(Z,E), tau(E,Z) pair of the segment table, whether options 4 and 5 are read, and the
// offset of the combinatorial switch.
//
// Only the long-range part depends on T (through the solvent properties and the
// Debye-Hueckel and Born factors); the local-composition and combinatorial parts and the
// pair values are formed once per call and reused at the three temperatures. Ions at zero
// mole fraction get the limit of their values at small mole fractions: the ions-only
// composition and the long-range values are taken in that limit.
//
// Composition derivatives (mole numbers, total amount 1), at T: LC and COMB as for
// CRVN_GM05EN (the segment routines' derivatives; the reference composition moves with the
// solvents' or the ions' mole numbers, not for water or the ions-alone limit), and LR
// analytically: the PDH values move with the segment ionic strength I of XALL and with A
// through V and EPS (dP/dV = -P/2V, dP/dEPS = -3P/2EPS), the Born value with EPS and EPSW.
// V and EPS from the segment properties are segment averages over XALL, differentiated as
// such; from the host's solvent information (a service without a derivative) they are
// differenced in each solvent's mole number, n_j moved alone by h_j = 1e-4 max(x_j, 1e-4),
// centrally where x_j > h_j and one-sided (second order) otherwise, WORK restored
// afterwards. At I = 0 (no ion segment in the liquid) the ions' PDH values have an
// unbounded slope in I (-3A sqrt(I) near 0): d ln gamma_i / d n_j is then -infinity for an
// ion i with an E segment and an ion j whose E segment raises I (+infinity for the ions'
// own reference term), the derivative of the values returned there. XYZE is taken as given
// (the parameter check's weighting of salt parameters is not differentiated).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "frame/composition.hpp"
#include "frame/preconditions.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "nrtlsac/long_range.hpp"
#include "nrtlsac/segment.hpp"

namespace corvane::nrtlsac {
namespace {

constexpr char kTag[] = "GM05    E1      ";  // both exports
constexpr double kRelativeStep = 0.0001;     // of the central difference in T
// The step of the host solvent data's difference in mole number j: kMoleStep max(x_j,
// kMoleFloor).
constexpr double kMoleStep = 1e-4;
constexpr double kMoleFloor = 1e-4;

// Message: no water for the infinite-dilution reference.
constexpr msg::Message kMessages[] = {
    {0, 1,
     {"(6X,'WATER MUST BE PRESENT FOR USING INFINITE DILUTION',/,6X,"
      "'AQUEOUS SOLUTION IN NRTL-SAC')",
      ""}},
};

// The segment table of a variant: the electrolyte table with its own Z-E pair.
Table table_with_ze(double tau_ze, double tau_ez) {
  Matrix tau = kTau;
  tau[kZ][kE] = tau_ze;
  tau[kE][kZ] = tau_ez;
  return make_table(tau, kAlpha);
}

const Table& e1_table() {
  static const Table t = table_with_ze(8.8861, -4.5491);
  return t;
}
const Table& e2_table() {
  static const Table t = table_with_ze(10.09, -5.2121);
  return t;
}

// What tells the two exports apart.
struct Variant {
  const Table& (*table)();  // tau(Z,E) and tau(E,Z): 8.8861, -4.5491 or 10.09, -5.2121
  bool reads_options_4_5;   // otherwise 0 is used for IOPT(4) and IOPT(5)
  int64_t switch_offset;    // the combinatorial switch is IOPT(2) - offset
};

constexpr Variant kE1{e1_table, true, 10};
constexpr Variant kE2{e2_table, false, 0};

// IOPT(2) - offset (offset >= 0), held at the smallest integer where the difference would
// fall below it. Only the value 1 switches the term off, and no held value is 1.
constexpr int64_t combinatorial_switch(int64_t iopt2, int64_t offset) {
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  return iopt2 < lowest + offset ? lowest : iopt2 - offset;
}

// ln gamma (and GPAIR) for 1 and 3, the derivatives for 2, 3 and above, nothing for 0 and
// below.
constexpr frame::CalcRule kRule = frame::kCommonRule;

// Blocks of WORK, M reals each.
enum Block : int64_t {
  kXsolv = 0,
  kXall = 1,
  kXwat = 2,
  kXion = 3,
  kLc = 4,
  kLr = 5,
  kComb = 6,
  kRefComb = 7,
  kVolume = 8,
  kHostWork = 9,
};

// Arguments handed through to the host services, by the routine's own positions.
struct PassThrough {
  const void *a2, *a30, *a31, *a32, *a33, *a34, *a35, *a36, *a37, *a38, *a39, *a40, *a41, *a43;
};

struct Call {
  const frame::Frame& f;
  const Variant& variant;
  frame::ComponentView<> xyze;
  const double* charge;
  const int64_t* isolute;
  int64_t ielec;
  const int64_t* iprint;
  double* work;
  int64_t m;
  double* rtot;
  const PassThrough& pass;
  std::array<int64_t, 5> opt{};
  int64_t c2 = 0;  // the combinatorial switch: 1 turns the term off
  int64_t water = 0;

  [[nodiscard]] double* block(int64_t k) const {
    return work + static_cast<std::size_t>(k) * static_cast<std::size_t>(m);
  }
  [[nodiscard]] double z(int64_t i) const { return charge[f.global(i) - 1]; }
  [[nodiscard]] bool solute(int64_t i) const { return isolute[f.global(i) - 1] == 1; }
  [[nodiscard]] bool ions() const { return ielec > 0; }
  [[nodiscard]] bool aqueous() const { return opt[0] != 1 && opt[0] != 2; }
  [[nodiscard]] bool combinatorial() const { return c2 != 1; }
};

// The value of an ion's E segment: the cation species for a positive charge, the anion
// species for a negative one, nothing for an uncharged component.
double e_value(const Species& v, double z) {
  return z > 0.0 ? v[kCation] : z < 0.0 ? v[kAnion] : 0.0;
}

// sum_{m<=4} XYZE(m,c) v(m) + XYZE(5,c) v(5 or 6 by the sign of the charge).
double weighted(const Call& c, int64_t i, const Species& v) {
  const int64_t g = c.f.global(i);
  double s = 0.0;
  for (std::size_t m = 0; m < kMolecular; ++m) s += c.xyze(static_cast<int64_t>(m) + 1, g) * v[m];
  const double z = c.z(i);
  if (z != 0.0) s += c.xyze(5, g) * e_value(v, z);
  return s;
}

// XSOLV, XALL and XION of the mole fractions x (n values each, overwritten).
void compositions(const Call& c, const double* x, double* xsolv, double* xall, double* xion) {
  split_compositions(c.f.n, x, c.f.idx, c.charge, [&](int64_t i) { return c.solute(i); }, xsolv,
                     xall, xion);
}

// The services' scratch cells (library scratch).
thread_local double volume_cell = 0.0, solvent_cell = 0.0;

// V, EPS and EPSW at tc from the host's molar volumes and solvent information on the
// solvent composition xsolv (the volume and host work blocks of WORK are the host's).
void host_solvent(const Call& c, double tc, const double* xsolv, double& v, double& eps,
                  double& epsw) {
  const frame::Frame& f = c.f;
  const PassThrough& p = c.pass;
  HOST_MOLAR_VOLUME(&tc, p.a2, &f.n, f.idx, c.iprint, &volume_cell, p.a43, p.a33, c.charge, p.a34,
                    p.a35, p.a32, p.a36, p.a37, p.a38, p.a39, p.a31, p.a40, p.a41, &c.water, xsolv,
                    c.block(kVolume), &c.opt[3], &c.opt[4], &solvent_cell);
  HOST_SOLVENT_INFO(&tc, &c.water, &f.n, &c.m, f.idx, xsolv, c.charge, p.a31, p.a30,
                    c.block(kVolume), c.block(kHostWork), &v, &eps, &epsw, p.a2, c.iprint,
                    &c.opt[3], &c.opt[4], &solvent_cell);
}

int64_t first_position(const frame::Frame& f, int64_t c) {
  for (int64_t i = 1; i <= f.n; ++i)
    if (f.global(i) == c) return i;
  return 1;
}

// What does not depend on T: the segment fractions of XALL and of the ions' reference
// composition, and the pair values (NROW x NCOL, leading dimension NROW; empty without
// pair matrices). The vectors are per-thread scratch, reused from call to call.
struct Fixed {
  Species sf_all{}, sf_ref{};
  std::vector<double>& pairs;
};

// The segment ln Gamma of listed component i on its own (mole fraction 1), formed once per
// call on first use.
class AloneStates {
 public:
  explicit AloneStates(const Call& c) : c_(c) {
    thread_local std::vector<Species> states;
    thread_local std::vector<char> done;
    states.assign(static_cast<std::size_t>(c.f.n), Species{});
    done.assign(static_cast<std::size_t>(c.f.n), 0);
    states_ = &states;
    done_ = &done;
  }
  const Species& operator()(int64_t i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if ((*done_)[k] == 0) {
      const double one = 1.0;
      const Species s = segment_fractions(&one, 1, &c_.f.idx[k], c_.xyze, c_.charge, c_.ions());
      (*states_)[k] = electrolyte_segment_gamma(s, c_.variant.table(), c_.ions());
      (*done_)[k] = 1;
    }
    return (*states_)[k];
  }

 private:
  const Call& c_;
  std::vector<Species>* states_;
  std::vector<char>* done_;
};

// Compositions, local-composition and combinatorial parts, pair values.
Fixed prepare(Call& c) {
  const frame::Frame& f = c.f;
  const std::size_t words = 10 * static_cast<std::size_t>(c.m);
  std::fill(c.work, c.work + words, 0.0);
  double *xsolv = c.block(kXsolv), *xall = c.block(kXall), *xwat = c.block(kXwat),
         *xion = c.block(kXion);
  compositions(c, f.x, xsolv, xall, xion);
  if (c.aqueous())
    for (int64_t i = 1; i <= f.n; ++i) xwat[i - 1] = f.global(i) == c.water ? 1.0 : 0.0;

  const Table& table = c.variant.table();
  thread_local std::vector<double> pairs;
  pairs.clear();
  Fixed fx{{}, {}, pairs};
  double* lc = c.block(kLc);
  const Species mix = electrolyte_segment_gamma(
      segment_fractions(f.x, f.n, f.idx, c.xyze, c.charge, c.ions()), table, c.ions());
  for (int64_t i = 1; i <= f.n; ++i) lc[i - 1] = weighted(c, i, mix);
  if (c.ions()) fx.sf_all = segment_fractions(xall, f.n, f.idx, c.xyze, c.charge, true);

  double* comb = c.block(kComb);
  if (c.combinatorial()) {
    for (int64_t i = 1; i <= f.n; ++i) {
      const int64_t g = f.global(i);
      c.rtot[i - 1] = c.xyze(1, g) + c.xyze(2, g) + c.xyze(3, g) + c.xyze(4, g) + c.xyze(5, g);
    }
    flory_huggins(f.x, c.rtot, f.n, comb);
  }

  // Pure-component references of the uncharged non-solutes.
  AloneStates alone(c);
  for (int64_t i = 1; i <= f.n; ++i) {
    if (c.solute(i) || c.z(i) != 0.0) continue;
    const int64_t g = f.global(i);
    const Species& p = alone(i);
    double s = 0.0;
    for (std::size_t m = 0; m < kMolecular; ++m) s += c.xyze(static_cast<int64_t>(m) + 1, g) * p[m];
    lc[i - 1] = lc[i - 1] - s;
  }

  // The ions' reference composition.
  if (c.ions()) {
    const double* ref = c.opt[0] == 1 ? xsolv : c.opt[0] == 2 ? xion : xwat;
    fx.sf_ref = segment_fractions(ref, f.n, f.idx, c.xyze, c.charge, true);
    const Species lref = electrolyte_segment_gamma(fx.sf_ref, table, true);
    for (int64_t i = 1; i <= f.n; ++i)
      if (c.z(i) != 0.0) lc[i - 1] = lc[i - 1] - weighted(c, i, lref);
    if (c.combinatorial()) {
      double* refcomb = c.block(kRefComb);
      flory_huggins(ref, c.rtot, f.n, refcomb);
      for (int64_t i = 1; i <= f.n; ++i)
        if (c.z(i) != 0.0) comb[i - 1] = comb[i - 1] - refcomb[i - 1];
    }
  }

  // Pair values: the column component infinitely dilute in the pure row component; its own
  // pure-component segment terms are not subtracted and no long-range term enters.
  if (f.wants_pairs() && f.ncol >= 1) {
    fx.pairs.assign(static_cast<std::size_t>(f.nrow) * static_cast<std::size_t>(f.ncol), 0.0);
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t col = f.global(f.icol[h - 1]);
      const int64_t pc = first_position(f, col);
      for (int64_t l = 1; l <= f.nrow; ++l) {
        const int64_t pr = first_position(f, f.global(f.irow[l - 1]));
        const Species& p = alone(pr);
        double v = 0.0;
        for (std::size_t m = 0; m < kMolecular; ++m)
          v += c.xyze(static_cast<int64_t>(m) + 1, col) * p[m];
        if (c.combinatorial() && c.rtot[pc - 1] != 0.0 && c.rtot[pr - 1] != 0.0) {
          const double rho = c.rtot[pc - 1] / c.rtot[pr - 1];
          v += 1.0 + std::log(rho) - rho;
        }
        fx.pairs[f.pair_index(l, h)] = v;
      }
    }
  }
  return fx;
}

// The mixture's long-range values where no ion segment is present (I = 0, every ion at
// infinite dilution) are those of the limit I -> 0, which an ion keeps at any small mole
// fraction. The PDH values there: 0, except for the ion species with the ions-only
// reference (I0 = 1/2), -A (2/rho) ln(1 / (1 + rho sqrt(I0))).
Species mixture_pdh(double tc, double v, double eps, const Species& s, bool ion_reference) {
  if (!ion_reference || 0.5 * (s[kCation] + s[kAnion]) != 0.0)
    return pdh_segment_term(tc, v, eps, s, ion_reference);
  Species p{};
  p[kCation] = p[kAnion] =
      -pdh_a(tc, v, eps) * (0.1342281879194631 * std::log(1.0 / (1.0 + kPdhRho * std::sqrt(0.5))));
  return p;
}
// The Born values of the ion species depend on the solvent alone: they are formed on this
// composition with ions, so that they also hold where no ion segment is present.
constexpr Species kWithIons{0.0, 0.0, 0.0, 0.0, 0.5, 0.5};

// The solvent data of an evaluation, kept for the composition derivatives: whether the
// long-range part was formed, V, EPS, EPSW and, from the segment properties, their
// per-segment vectors.
struct SolventState {
  bool on = false, segments = false;
  double v = 0.0, eps = 0.0, epsw = 0.0;
  double w[4] = {}, vs[4] = {}, e[4] = {};
};

// The evaluation at tc: the long-range part from the host's solvent data, then ln gamma
// into out and the pair values into q; the solvent data into st when it is given.
void at_temperature(const Call& c, const Fixed& fx, double tc, double* out, double* q,
                    SolventState* st = nullptr) {
  const frame::Frame& f = c.f;
  const PassThrough& p = c.pass;
  double* lr = c.block(kLr);
  std::fill(lr, lr + f.n, 0.0);
  // Solvent molar volume (cm3/mol), dielectric constant and that of the reference solvent.
  double v = 0.0, eps = 0.0, epsw = 0.0;
  const bool long_range = c.opt[2] != 1 && c.ielec >= 1;
  if (long_range) {
    if (c.opt[2] == 2) {
      const int64_t nseg = static_cast<int64_t>(kMolecular);
      double w[4] = {}, vs[4] = {}, e[4] = {};
      HOST_SEGMENT_PROPERTIES(&tc, p.a2, c.iprint, &nseg, w, vs, e);
      const SolventData d = segment_solvent_average(fx.sf_all, w, vs, e);
      v = d.v;
      eps = d.eps;
      epsw = e[3];
      if (st != nullptr) {
        st->segments = true;
        std::copy(w, w + 4, st->w);
        std::copy(vs, vs + 4, st->vs);
        std::copy(e, e + 4, st->e);
      }
    } else {
      host_solvent(c, tc, c.block(kXsolv), v, eps, epsw);
    }
    if (st != nullptr) {
      st->on = v != 0.0 && eps != 0.0;
      st->v = v;
      st->eps = eps;
      st->epsw = epsw;
    }
    if (v != 0.0 && eps != 0.0) {
      Species pdh = mixture_pdh(tc, v, eps, fx.sf_all, c.opt[0] == 2);
      if (c.aqueous()) {
        const Species born = born_segment_term(tc, eps, epsw, kWithIons);
        pdh[kCation] += born[kCation];
        pdh[kAnion] += born[kAnion];
      }
      for (int64_t i = 1; i <= f.n; ++i) lr[i - 1] = weighted(c, i, pdh);
      // The ions-only reference carries a long-range term of its own.
      if (c.opt[0] == 2) {
        const Species ref = pdh_segment_term(tc, v, eps, fx.sf_ref, true);
        for (int64_t i = 1; i <= f.n; ++i)
          if (c.z(i) != 0.0) lr[i - 1] = lr[i - 1] - weighted(c, i, ref);
      }
    }
  }
  const double *lc = c.block(kLc), *comb = c.block(kComb);
  for (int64_t i = 1; i <= f.n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    out[k] = c.solute(i) ? lc[k] + comb[k] : lc[k] + lr[k] + comb[k];
  }
  if (!fx.pairs.empty())
    for (std::size_t k = 0; k < fx.pairs.size(); ++k) q[k] = fx.pairs[k];
}

// Membership of the parts of the list the compositions are normalised over.
enum class Part { kAll, kSolvents, kIons };
bool member(const Call& c, int64_t i, Part part) {
  switch (part) {
    case Part::kAll: return c.z(i) != 0.0 || !c.solute(i);
    case Part::kSolvents: return c.z(i) == 0.0 && !c.solute(i);
    case Part::kIons: return c.z(i) != 0.0;
  }
  return false;
}

// Flags the part in `flags` and returns its sum of mole fractions; 0 when the composition
// normalised over it does not move (the ions-alone limit, every ion at mole fraction 0).
double part_sum(const Call& c, Part part, std::vector<char>& flags) {
  const frame::Frame& f = c.f;
  flags.assign(static_cast<std::size_t>(f.n), 0);
  double sum = 0.0;
  bool present = false;
  for (int64_t i = 1; i <= f.n; ++i) {
    if (!member(c, i, part)) continue;
    flags[static_cast<std::size_t>(i - 1)] = 1;
    sum += f.xi(i);
    present = present || f.xi(i) != 0.0;
  }
  return part == Part::kIons && !present ? 0.0 : sum;
}

// The derivatives of V, EPS and EPSW from the host's solvent information in the solvents'
// mole numbers (see the top of the file), into dv, deps, depsw (n each; 0 for the other
// components). WORK and the services' cells are restored afterwards.
void host_solvent_derivatives(const Call& c, const SolventState& st, double* dv, double* deps,
                              double* depsw) {
  const frame::Frame& f = c.f;
  const auto un = static_cast<std::size_t>(f.n);
  const std::size_t words = 10 * static_cast<std::size_t>(c.m);
  thread_local std::vector<double> saved, moved, comps;
  saved.assign(c.work, c.work + words);
  const double cells[2] = {volume_cell, solvent_cell};
  moved.resize(un);
  comps.resize(3 * un);
  struct Data {
    double v, eps, epsw;
  };
  auto at = [&](int64_t j, double step) {
    for (std::size_t k = 0; k < un; ++k) moved[k] = f.x[k];
    moved[static_cast<std::size_t>(j)] += step;
    for (double& m : moved) m /= 1.0 + step;
    double *xsolv = comps.data(), *xall = xsolv + un, *xion = xall + un;
    compositions(c, moved.data(), xsolv, xall, xion);
    Data d{0.0, 0.0, 0.0};
    host_solvent(c, f.t, xsolv, d.v, d.eps, d.epsw);
    return d;
  };
  for (int64_t j = 0; j < f.n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    dv[k] = deps[k] = depsw[k] = 0.0;
    if (!member(c, j + 1, Part::kSolvents)) continue;
    const double xj = f.x[j];
    const double h = kMoleStep * std::max(xj, kMoleFloor);
    if (xj > h) {
      const Data up = at(j, h), down = at(j, -h);
      dv[k] = (up.v - down.v) / (2.0 * h);
      deps[k] = (up.eps - down.eps) / (2.0 * h);
      depsw[k] = (up.epsw - down.epsw) / (2.0 * h);
    } else {
      const Data one = at(j, h), two = at(j, 2.0 * h);
      dv[k] = (4.0 * one.v - 3.0 * st.v - two.v) / (2.0 * h);
      deps[k] = (4.0 * one.eps - 3.0 * st.eps - two.eps) / (2.0 * h);
      depsw[k] = (4.0 * one.epsw - 3.0 * st.epsw - two.epsw) / (2.0 * h);
    }
  }
  std::copy(saved.begin(), saved.end(), c.work);
  volume_cell = cells[0];
  solvent_cell = cells[1];
}

// The composition derivatives (see the top of the file) into dn, after the evaluation at T
// (st its solvent data).
void composition_derivatives(const Call& c, const Fixed& fx, const SolventState& st,
                             const frame::CompositionDerivatives& dn) {
  const frame::Frame& f = c.f;
  const int64_t n = f.n;
  const auto un = static_cast<std::size_t>(n);
  const Table& table = c.variant.table();
  thread_local std::vector<double> scratch;
  thread_local std::vector<char> flags, all;
  scratch.resize(2 * kSpecies * un + 3 * un);
  double* const d = scratch.data();     // d s_p / d n_j
  double* const k = d + kSpecies * un;  // d ln Gamma_p / d n_j
  double* const dv = k + kSpecies * un;
  double* const deps = dv + un;
  double* const depsw = deps + un;
  double* const out = dn.data();
  std::fill(out, out + un * un, 0.0);
  auto numbers = [&](int64_t i) { return species_numbers(c.xyze, f.global(i), c.charge, true); };
  // sum_p rho(p,i) k(p,j) with `sign` into row i.
  auto add_rows = [&](int64_t i, double sign) {
    const Species r = numbers(i);
    for (std::size_t j = 0; j < un; ++j) {
      const double* kj = k + kSpecies * j;
      double v = 0.0;
      for (std::size_t p = 0; p < kSpecies; ++p) v += r[p] * kj[p];
      out[static_cast<std::size_t>(i - 1) + un * j] += sign * v;
    }
  };

  // LC of the mixture, for every component; the pure references do not move.
  const Species sf = segment_fractions(f.x, n, f.idx, c.xyze, c.charge, c.ions());
  segment_fraction_derivatives(f.x, n, f.idx, c.xyze, c.charge, c.ions(), sf, nullptr, 1.0, d);
  chain_segment_derivatives(electrolyte_segment_gamma_jacobian(sf, table, c.ions()), d, n, k);
  for (int64_t i = 1; i <= n; ++i) add_rows(i, 1.0);

  // The ions' reference: LC, then its combinatorial term. Its part's fractions and their
  // derivatives stay in d for the ions-only reference's long-range term.
  const double* ref = c.opt[0] == 1 ? c.block(kXsolv) : c.block(kXion);
  double ref_sum = 0.0;
  if (c.ions() && !c.aqueous())
    ref_sum = part_sum(c, c.opt[0] == 1 ? Part::kSolvents : Part::kIons, flags);
  if (ref_sum != 0.0) {
    segment_fraction_derivatives(ref, n, f.idx, c.xyze, c.charge, true, fx.sf_ref, flags.data(),
                                 ref_sum, d);
    chain_segment_derivatives(electrolyte_segment_gamma_jacobian(fx.sf_ref, table, true), d, n, k);
    for (int64_t i = 1; i <= n; ++i)
      if (c.z(i) != 0.0) add_rows(i, -1.0);
  }
  if (c.combinatorial()) {
    double r = 0.0;
    for (int64_t j = 0; j < n; ++j) r += f.x[j] * c.rtot[j];
    if (r != 0.0)
      for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
          if (c.rtot[i] != 0.0) out[i + un * j] += (c.rtot[i] / r - 1.0) * (c.rtot[j] / r - 1.0);
    if (ref_sum != 0.0) {
      double rref = 0.0;
      for (int64_t j = 0; j < n; ++j) rref += ref[j] * c.rtot[j];
      if (rref != 0.0)
        for (std::size_t j = 0; j < un; ++j) {
          if (flags[j] == 0) continue;
          for (std::size_t i = 0; i < un; ++i)
            if (c.rtot[i] != 0.0 && c.z(static_cast<int64_t>(i) + 1) != 0.0)
              out[i + un * j] -= (c.rtot[i] / rref - 1.0) * (c.rtot[j] / rref - 1.0) / ref_sum;
        }
    }
  }
  if (!st.on) return;

  // LR. dI_j of the ions-only reference (its d still holds the reference's fractions).
  thread_local std::vector<double> di, di_ref;
  di_ref.assign(un, 0.0);
  const bool ion_reference = c.opt[0] == 2;
  if (ion_reference && ref_sum != 0.0)
    for (std::size_t j = 0; j < un; ++j)
      di_ref[j] = 0.5 * (d[kCation + kSpecies * j] + d[kAnion + kSpecies * j]);
  // The mixture's segment fractions of XALL, dI_j and the solvent data's derivatives.
  const double all_sum = part_sum(c, Part::kAll, all);
  segment_fraction_derivatives(c.block(kXall), n, f.idx, c.xyze, c.charge, true, fx.sf_all,
                               all.data(), all_sum, d);
  di.resize(un);
  for (std::size_t j = 0; j < un; ++j)
    di[j] = 0.5 * (d[kCation + kSpecies * j] + d[kAnion + kSpecies * j]);
  if (st.segments) {
    const SolventSlopes sl = segment_solvent_slopes(fx.sf_all, st.w, st.vs, st.e);
    for (std::size_t j = 0; j < un; ++j) {
      double a = 0.0, b = 0.0;
      for (std::size_t m = 0; m < kMolecular; ++m) {
        a += sl.v[m] * d[m + kSpecies * j];
        b += sl.eps[m] * d[m + kSpecies * j];
      }
      dv[j] = a;
      deps[j] = b;
      depsw[j] = 0.0;  // water's segment value, not the liquid's
    }
  } else {
    host_solvent_derivatives(c, st, dv, deps, depsw);
  }

  const double t = f.t, v = st.v, eps = st.eps;
  const Species p = mixture_pdh(t, v, eps, fx.sf_all, ion_reference);
  const Species slope = pdh_segment_slope(t, v, eps, fx.sf_all);
  const BornSlopes born = c.aqueous() ? born_slopes(t, eps, st.epsw) : BornSlopes{};
  Species pref{}, slope_ref{};
  if (ion_reference) {
    pref = pdh_segment_term(t, v, eps, fx.sf_ref, true);
    slope_ref = pdh_segment_slope(t, v, eps, fx.sf_ref);
  }
  // Per column j: dP_m/dn_j = slope_m dI_j - P_m (dV_j/2V + 3 dEPS_j/2EPS) plus the Born
  // value's on the ion species, for the mixture (k) and the ions-only reference (d); an
  // unbounded slope (I = 0) is kept apart as sqrt(dI_j): near I = 0 a PDH ion value is
  // P(0) - 3A sqrt(I), with I = dI_j h along n_j.
  thread_local std::vector<double> root, root_ref;
  root.assign(un, 0.0);
  root_ref.assign(un, 0.0);
  const bool unbounded = std::isinf(slope[kCation]), unbounded_ref = std::isinf(slope_ref[kCation]);
  for (std::size_t j = 0; j < un; ++j) {
    const double da = -(dv[j] / (2.0 * v) + 1.5 * deps[j] / eps);
    const double dborn = born.eps * deps[j] + born.epsw * depsw[j];
    double* const kj = k + kSpecies * j;
    double* const dj = d + kSpecies * j;
    for (std::size_t m = 0; m < kSpecies; ++m) {
      const bool ion_species = m >= kCation;
      kj[m] = p[m] * da + (ion_species ? dborn : 0.0) +
              (ion_species && unbounded ? 0.0 : slope[m] * di[j]);
      dj[m] = pref[m] * da + (ion_species && unbounded_ref ? 0.0 : slope_ref[m] * di_ref[j]);
    }
    if (unbounded && di[j] > 0.0) root[j] = std::sqrt(di[j]);
    if (unbounded_ref && di_ref[j] > 0.0) root_ref[j] = std::sqrt(di_ref[j]);
  }
  for (int64_t i = 1; i <= n; ++i) {
    if (c.solute(i)) continue;
    const Species r = numbers(i);
    const bool reference = c.z(i) != 0.0 && ion_reference;
    const double e_ion = r[kCation] + r[kAnion];  // the E of an ion, 0 for a molecule
    const auto row = static_cast<std::size_t>(i - 1);
    for (std::size_t j = 0; j < un; ++j) {
      const double* const kj = k + kSpecies * j;
      const double* const dj = d + kSpecies * j;
      double value = 0.0;
      for (std::size_t m = 0; m < kSpecies; ++m)
        value += r[m] * (reference ? kj[m] - dj[m] : kj[m]);
      const double w = e_ion * (root[j] - (reference ? root_ref[j] : 0.0));
      double& e = out[row + un * j];
      e = w != 0.0 ? -std::copysign(std::numeric_limits<double>::infinity(), w) : e + value;
    }
  }
}

void run(const Variant& variant, const double* T, const double* X, const int64_t* N,
         const int64_t* NROW, const int64_t* NCOL, const int64_t* IDX, const int64_t* IROW,
         const int64_t* ICOL, const int64_t* KCAL, const int64_t* IPRINT, double* GAMA,
         double* GPAIR, double* DGAMA, double* DGPAIR, const int64_t* IOPT, const double* XYZE,
         double* WORK, const int64_t* MWORK, double* RTOT, const double* CHARGE,
         const int64_t* IELEC, const int64_t* ISOLUTE, double* GAMAP, double* GAMAM, double* GPAIRP,
         double* GPAIRM, const PassThrough& pass, const frame::CompositionDerivatives& dn) {
  const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
  const frame::Selection sel = kRule.decode(*KCAL);
  // A code that selects nothing writes nothing: no output, no work array, no host call.
  if (!sel.any() || f.n <= 0) return;
  if (f.n == 1) {
    if (sel.values) GAMA[0] = 0.0;
    if (sel.derivatives) DGAMA[0] = 0.0;
    if (sel.values && dn.active()) {
      dn(1, 1) = 0.0;
      dn.done();
    }
    return;
  }
  // WORK holds N values per block: a shorter block is refused before anything is written
  // or asked of the host.
  if (*MWORK < f.n) return;
  Call c{f,      variant, frame::ComponentView<>(XYZE, static_cast<int64_t>(kRows)),
         CHARGE, ISOLUTE, *IELEC,
         IPRINT, WORK,    *MWORK,
         RTOT,   pass};
  c.opt = {IOPT[0], IOPT[1], IOPT[2], variant.reads_options_4_5 ? IOPT[3] : 0,
           variant.reads_options_4_5 ? IOPT[4] : 0};
  c.c2 = combinatorial_switch(c.opt[1], variant.switch_offset);
  c.water = 0;
  HOST_WATER_INDEX(N, IDX, &c.water, &c.c2);
  if (c.ielec != 0 && c.water == 0 && c.aqueous()) {
    // The error-state word is left as the gate set it.
    msg::Messenger m(msg::GateSetup{kTag, IPRINT, host::model_gate_word(), host::error_state_word(),
                                    false, false, false});
    m.send(kMessages[0]);
    return;
  }
  const Fixed fx = prepare(c);
  SolventState st;
  if (sel.values) at_temperature(c, fx, f.t, GAMA, GPAIR, &st);
  if (sel.derivatives) {
    const double d = kRelativeStep * f.t;
    at_temperature(c, fx, f.t - d, GAMAM, GPAIRM);
    at_temperature(c, fx, f.t + d, GAMAP, GPAIRP);
    for (int64_t i = 0; i < f.n; ++i) DGAMA[i] = (GAMAP[i] - GAMAM[i]) / (2.0 * d);
    if (f.ncol >= 1 && f.nrow >= 1)
      for (int64_t h = 1; h <= f.ncol; ++h)
        for (int64_t l = 1; l <= f.nrow; ++l) {
          const std::size_t k = f.pair_index(l, h);
          DGPAIR[k] = (GPAIRP[k] - GPAIRM[k]) / (2.0 * d);
        }
  }
  if (sel.values && dn.active()) {
    composition_derivatives(c, fx, st, dn);
    dn.done();
  }
}

}  // namespace
}  // namespace corvane::nrtlsac

namespace corvane::msg::catalog {
const Table nrtlsac_aqueous{"nrtlsac/nrtlsac_aqueous.cpp", nrtlsac::kMessages};
}  // namespace corvane::msg::catalog

#define CRVN_GM05E_BODY(variant, name)                                                        \
  corvane::frame::pre::Entry(name).frame_or_empty(N, NROW, NCOL, IDX, IROW, ICOL,             \
                                                  corvane::host::ncc());                      \
  (void)UNUSED11;                                                                             \
  (void)UNUSED20;                                                                             \
  (void)UNUSED42;                                                                             \
  const corvane::frame::CompositionDerivatives dn =                                           \
      corvane::frame::CompositionDerivatives::take(*N);                                       \
  corvane::frame::guarded([&] {                                                               \
    const corvane::nrtlsac::PassThrough pass{A2,  A30, A31, A32, A33, A34, A35,               \
                                             A36, A37, A38, A39, A40, A41, A43};              \
    corvane::nrtlsac::run(variant, T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, IPRINT, GAMA,  \
                          GPAIR, DGAMA, DGPAIR, IOPT, XYZE, WORK, MWORK, RTOT, CHARGE, IELEC, \
                          ISOLUTE, GAMAP, GAMAM, GPAIRP, GPAIRM, pass, dn);                   \
  })

extern "C" CORVANE_API void CRVN_GM05E1(CRVN_GM05E_ARGS) { CRVN_GM05E_BODY(corvane::nrtlsac::kE1, "CRVN_GM05E1"); }
extern "C" CORVANE_API void CRVN_GM05E2(CRVN_GM05E_ARGS) { CRVN_GM05E_BODY(corvane::nrtlsac::kE2, "CRVN_GM05E2"); }
