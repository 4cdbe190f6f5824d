// Electrolyte COSMO-SAC: CRVN_ECOSMO (short-range COSMO-SAC on the doubled segment grid
// plus the host's long-range ion term), CRVN_ECOSM2 (the long-range term alone, for the
// aqueous reference state), and the helpers CRVN_CHKIONS and CRVN_CGMPDH.
//
// Short-range term. Every listed component carries a profile on two halves of segment
// kinds, each half a grid of charge densities sigma = s/1000 e/Å² (s = -40..40 at most):
//   - a neutral component: its first profile set on half 1, its second set on half 2;
//   - an ion: its share of the cation-anion pair profiles, first pair set on half 1,
//     second on half 2. A pair profile holds the segment areas of one charge equivalent
//     of the salt (1/z+ cation and 1/|z-| anion; for a 1:1 salt one ion pair). An ion of
//     charge z takes |z|/2 times the average of the pair profiles it forms with its listed
//     counter-ions, weighted by |counter-ion charge| x counter-ion mole fraction (by the
//     charges alone when every counter-ion has X = 0). An ion without a listed counter-ion
//     has no surface.
// The halves are normalised together: the area A of a component is the sum over both, and
// the mixture profile is sum_i x_i prof_i / sum_i x_i A_i with the total fractions x. Then
//   ln gamma_i = (A_i/a_eff) sum_m p_i(m) [ln Gamma_S(m) - ln Gamma_i(m)] + combinatorial,
// exactly as in the molecular model, the segment equations solved on the doubled grid with
// CRVN_CSACEX within half 1, CRVN_CSACEX2 within half 2 and CRVN_CSACEX1 across them.
//
// Placement on the solver's grid. A solve takes only the charge densities where its
// profile has area: the mixture's every point where some listed profile has area (a
// component at X = 0 needs the mixture's values on its own points), a component's its own
// points. A point without area carries no segment and does not enter the equations of the
// others, so leaving it out changes no value that is used. The first half's points are
// placed so that they end at point 51 of the 102-point grid, the second half's from point
// 52 on; a half may thus hold up to 51 charge densities anywhere in -0.040..+0.040 e/Å².
// When one half has more (profiles of 61 to 81 points) the 162-point grid with halves of 81
// is used, the same equations with the boundary at 81|82. No profile area is dropped.
//
// Without ions and without second sets the short-range term is the molecular model's on
// the same profiles (to the solver tolerance).
//
// Composition derivatives (CRVN_XDGDN, both entries). ln gamma depends on the mole fractions
// X only through normalised fractions and counter-ion weights, so its partials in X taken as
// independent are the derivatives in the mole numbers; they are formed in X and handed to
// the frame's conversion. Short range, exactly, from the quantities of the values:
//   - the mixture profile moves by d p_S/d X_j = [tot_j (prof_j - p_S A_j) + sum_k x_k
//     (dprof_k - p_S dA_k)/d X_j] / sum_k x_k A_k, tot_j = 1/sum of the X in the total
//     fractions (0 for a switched component); d ln Gamma_S/d X_j for all j from the segment
//     solver's implicit derivative at the returned solution (profile_derivatives);
//   - an ion sharing its pair profiles among two or more counter-ions by fraction has
//     d prof_i/d X_j = (|z_j|/W)(|z_i|/2 P_ij - prof_i), W the sum of the weights, which
//     moves its area and its pure liquid as well; the pure liquid's own change drops out
//     (sum_m p_i d ln Gamma_i = 0 for a normalised profile), its ln Gamma_i is needed on the
//     points the profile moves onto, and where those carry no area the liquid is solved
//     again with them (also the mixture, for an ion and a counter-ion both at X = 0);
//   - the combinatorial term analytically, in the total fractions and the areas.
// A component at X = 0 keeps its points in the changes: its column is the derivative for
// n_j growing from 0. Weights by charge alone (every counter-ion at X = 0) are held. A
// failed mixture solve lends no derivative (its share is 0, as in DGAMA). Long
// range: the host's term has no composition derivative; it is a difference of CRVN_CGMPDH
// in each X_j, central with h = 1e-4 times the total X of the component's kind (the ions
// for an ion, the neutral components of the molecular fractions for a neutral one), one-
// sided of second order (X_j, X_j + h, X_j + 2h) where X_j < h: 2 host calls per component,
// truncation error of order h^2 (some 1e-8 relative for the reference host's term), with
// scratch of its own so that WORK is as without the request. Where the term is not added
// (no ion with X != 0, IOPT = 1, IERR = 2) the matrix is the short range's, as ln gamma is;
// a row held at -170 or 80.5905 is 0. CRVN_ECOSM2's matrix is its long-range difference.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "cosmosac/segment_solver.hpp"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"

namespace corvane::cosmosac {
namespace {

constexpr frame::CalcRule kRule = frame::kCommonRule;

constexpr double kR0 = 66.69000244140625;  // normalising volume, Å³ (66.69 at single precision)
constexpr double kQ0 = 79.53;              // normalising area, Å²
constexpr double kSegmentTol = 1e-8;
constexpr int64_t kSegmentMaxit = 500;
constexpr double kLowest = -170.0;      // bounds of the ln gamma returned by CRVN_ECOSMO
constexpr double kHighest = 80.5905;    // about ln 1e35
constexpr double kStepFraction = 1e-4;  // central-difference step of the long-range term, h/T
constexpr double kDnStep = 1e-4;        // its step in a mole fraction, relative to its kind's total

// Charge densities s/1000 with s = -kMaxHalf..kMaxHalf: the widest half (81 points).
constexpr int kMaxHalf = 40;
constexpr int kHalfSlots = 2 * kMaxHalf + 1;
constexpr int64_t kMinPoints = 51;
constexpr int64_t kMaxPoints = 81;

struct Constants {
  double aeff;
  double z;
};
Constants constants_of(int64_t icsac) {
  return icsac == 2 ? Constants{6.15, 7.2} : Constants{7.5, 10.0};
}

// The profile arrays of the call.
struct Profiles {
  int64_t ngrid;      // points per half of the neutral sets
  const double* sga;  // first set, (ldsg, NCC)
  const double* sgb;  // second set
  int64_t ldsg;
  const double* sgpa;  // first pair set, (ldsgp, NCC, NCC), column (cation, anion)
  const double* sgpb;
  int64_t ldsgp;
  int64_t npair;  // points of the pair arrays
};

// A point count of a set of arrays: odd, 51..81, and within the leading dimension.
bool valid_points(int64_t points, int64_t ld) {
  return points >= kMinPoints && points <= kMaxPoints && points % 2 == 1 && ld >= points;
}

// Work array of CRVN_ECOSMO and CRVN_ECOSM2, 12 N reals, as blocks of N.
struct Work {
  double* base;
  int64_t n;
  [[nodiscard]] double* block(int k) const { return base + static_cast<std::ptrdiff_t>(k) * n; }
  [[nodiscard]] double* xion() const { return block(0); }
  [[nodiscard]] double* xmol() const { return block(1); }
  [[nodiscard]] double* xall() const { return block(2); }
  [[nodiscard]] double* lr() const { return block(3); }
  [[nodiscard]] double* dlr() const { return block(4); }
  [[nodiscard]] double* lr_up() const { return block(5); }
  [[nodiscard]] double* lr_down() const { return block(6); }
  [[nodiscard]] double* molar_volume() const { return block(7); }
  [[nodiscard]] double* area() const { return block(8); }
  [[nodiscard]] double* volume() const { return block(9); }
};

// Ion, molecular and total fractions: an ion counts in the ion and total vectors, a
// neutral component in the molecular and total ones unless its switch is 1.0; each vector
// is divided by its sum when that is not 0.
void fractions(int64_t n, const int64_t* idx, const double* x, const double* charge,
               const double* sw, double* xion, double* xmol, double* xall) {
  double si = 0.0, sm = 0.0, st = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t c = idx[i];
    const bool ion = charge[c - 1] != 0.0;
    const bool out = !ion && sw[c - 1] == 1.0;
    xion[i] = ion ? x[i] : 0.0;
    xmol[i] = ion || out ? 0.0 : x[i];
    xall[i] = out ? 0.0 : x[i];
    si += xion[i];
    sm += xmol[i];
    st += xall[i];
  }
  for (int64_t i = 0; i < n; ++i) {
    if (si != 0.0) xion[i] /= si;
    if (sm != 0.0) xmol[i] /= sm;
    if (st != 0.0) xall[i] /= st;
  }
}
void fractions(int64_t n, const int64_t* idx, const double* x, const double* charge,
               const double* sw, const Work& w) {
  fractions(n, idx, x, charge, sw, w.xion(), w.xmol(), w.xall());
}

// ---- Short-range term -----------------------------------------------------------------

// A set of points of the two halves (positions h * 81 + s + 40, ascending) and their slots
// on the solver's grid: the first half's points end at the boundary B of the halves, the
// second half's start right after it.
struct Layout {
  std::array<int, 2 * kHalfSlots> points{};
  int count[2] = {0, 0};
  [[nodiscard]] int total() const { return count[0] + count[1]; }
  [[nodiscard]] bool fits(int half) const { return count[0] <= half && count[1] <= half; }
};

struct Scratch {
  // Component profiles by charge density: [component][h * 81 + s + 40].
  std::vector<double> prof;
  std::array<double, 2 * kHalfSlots> plain{};
  // Segment solutions by charge density: the mixture's and the current component's.
  std::array<double, 2 * kHalfSlots> ln_mix{}, dln_mix{}, ln_pure{}, dln_pure{}, p_mix{};
  // On the solver's grid (up to 162 points).
  std::array<double, 162> sigma{}, psig{}, ln{}, dln{};
};
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

double present_value(double v, double rmiss) { return std::abs(v) >= rmiss ? 0.0 : v; }

// Adds weight x column col of a set of arrays (points rows, leading dimension ld) into a
// half of a component profile.
void add_column(double* half, const double* base, int64_t ld, int64_t points, int64_t col,
                double weight, double rmiss) {
  const int64_t centre = (points + 1) / 2;
  const double* p = base + ld * col;
  for (int64_t k = 1; k <= points; ++k)
    half[k - centre + kMaxHalf] += weight * present_value(p[k - 1], rmiss);
}

// The counter-ions of an ion of charge z are the listed components of the opposite sign,
// weighted by |z_j| X_j, or by |z_j| alone when those weights are all 0.
bool counter_of(double z, double zb) { return z > 0.0 ? zb < 0.0 : zb > 0.0; }

struct CounterIons {
  bool by_fraction = true;
  double sum = 0.0;   // of the weights; 0 when no counter-ion is listed
  int64_t count = 0;  // listed counter-ions
  [[nodiscard]] double weight(double zb, double xb) const {
    return std::abs(zb) * (by_fraction ? xb : 1.0);
  }
};

CounterIons counter_ions(int64_t n, const int64_t* idx, const double* x, const double* charge,
                         double z) {
  CounterIons ci;
  for (int64_t j = 0; j < n; ++j)
    if (counter_of(z, charge[idx[j] - 1])) {
      ci.sum += std::abs(charge[idx[j] - 1]) * x[j];
      ++ci.count;
    }
  if (ci.sum == 0.0) {
    ci.by_fraction = false;
    for (int64_t j = 0; j < n; ++j)
      if (counter_of(z, charge[idx[j] - 1])) ci.sum += std::abs(charge[idx[j] - 1]);
  }
  return ci;
}

// Column of the pair arrays of ion c (charge z) with counter-ion b: (cation, anion).
int64_t pair_column(double z, int64_t c, int64_t b, int64_t ncc) {
  return z > 0.0 ? (c - 1) + ncc * (b - 1) : (b - 1) + ncc * (c - 1);
}

// Adds weight x the pair profile of ion c with counter-ion b into both halves of h.
void add_pair(double* h, const Profiles& pr, double z, int64_t c, int64_t b, int64_t ncc,
              double weight, double rmiss) {
  const int64_t col = pair_column(z, c, b, ncc);
  add_column(h, pr.sgpa, pr.ldsgp, pr.npair, col, weight, rmiss);
  add_column(h + kHalfSlots, pr.sgpb, pr.ldsgp, pr.npair, col, weight, rmiss);
}

// Builds the profiles of the listed components (see the header comment).
void build_profiles(int64_t n, const int64_t* idx, const double* x, const double* charge,
                    const Profiles& pr, Scratch& s) {
  const int64_t ncc = host::ncc();
  const double rmiss = host::large_threshold();
  s.prof.assign(static_cast<std::size_t>(n) * 2 * kHalfSlots, 0.0);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t c = idx[i];
    double* h1 = s.prof.data() + static_cast<std::ptrdiff_t>(i) * 2 * kHalfSlots;
    double* h2 = h1 + kHalfSlots;
    const double z = charge[c - 1];
    if (z == 0.0) {
      add_column(h1, pr.sga, pr.ldsg, pr.ngrid, c - 1, 1.0, rmiss);
      add_column(h2, pr.sgb, pr.ldsg, pr.ngrid, c - 1, 1.0, rmiss);
      continue;
    }
    // Each weight is taken relative to the sum before it scales a column: a sum of tiny
    // (subnormal) fractions has no finite reciprocal.
    const CounterIons ci = counter_ions(n, idx, x, charge, z);
    if (ci.sum == 0.0) continue;  // no counter-ion listed: no surface
    const double share = 0.5 * std::abs(z);
    for (int64_t j = 0; j < n; ++j) {
      const double zb = charge[idx[j] - 1];
      if (!counter_of(z, zb)) continue;
      const double w = ci.weight(zb, x[j]);
      if (w == 0.0) continue;
      add_pair(h1, pr, z, c, idx[j], ncc, share * (w / ci.sum), rmiss);
    }
  }
}

// The points of a profile (2 x 81 values by position) with positive area.
Layout layout_of(const double* profile) {
  Layout l;
  int k = 0;
  for (int h = 0; h < 2; ++h)
    for (int j = 0; j < kHalfSlots; ++j)
      if (profile[h * kHalfSlots + j] > 0.0) {
        l.points[static_cast<std::size_t>(k++)] = h * kHalfSlots + j;
        ++l.count[h];
      }
  return l;
}

// Solves the segment equations of the profile psig (by position) on the points of a
// layout, into ln and dln (by position; points outside the layout are not written). keep:
// the liquid is a pure component, whose solution is kept and found again at an unchanged
// T (SegmentSolver::solve_kept).
template <int Grid>
void solve_on(const SolverForm& form, const Layout& l, const double* psig, double t, int64_t icsac,
              bool deriv, bool keep, Scratch& s, double* ln, double* dln) {
  constexpr int kHalf = Grid / 2;
  const int64_t istart = kHalf - l.count[0] + 1, iend = kHalf + l.count[1];
  for (int k = 0; k < l.total(); ++k) {
    const int pos = l.points[static_cast<std::size_t>(k)];
    const auto slot = static_cast<std::size_t>(istart - 1 + k);
    s.sigma[slot] = static_cast<double>(pos % kHalfSlots - kMaxHalf) / 1000.0;
    s.psig[slot] = psig[pos];
  }
  using Solver = SegmentSolver<Grid>;
  if (deriv) s.dln.fill(0.0);
  if (keep) {
    Solver::solve_kept(form, istart, iend, t, s.sigma.data(), s.psig.data(), deriv, s.ln.data(),
                       s.dln.data(), kSegmentTol, kSegmentMaxit, icsac);
  } else {
    Solver::build_exchange(form, istart, iend, t, s.sigma.data(), icsac);
    Solver::solve(form, s.psig.data(), deriv, s.ln.data(), s.dln.data(), kSegmentTol,
                  kSegmentMaxit);
  }
  for (int k = 0; k < l.total(); ++k) {
    const int pos = l.points[static_cast<std::size_t>(k)];
    const auto slot = static_cast<std::size_t>(istart - 1 + k);
    ln[pos] = s.ln[slot];
    dln[pos] = deriv ? s.dln[slot] : 0.0;
  }
}

// The doubled grid of 102 points when each half has at most 51 points to solve, else the
// one of 162.
void solve_layout(const Layout& l, const double* psig, double t, int64_t icsac, bool deriv,
                  Scratch& s, double* ln, double* dln, bool keep = false) {
  if (l.total() == 0) return;
  if (l.fits(51))
    solve_on<102>(kIonForm, l, psig, t, icsac, deriv, keep, s, ln, dln);
  else
    solve_on<162>(kWideIonForm, l, psig, t, icsac, deriv, keep, s, ln, dln);
}

// ---- Composition derivatives of the short-range term ----------------------------------
//
// Formal partials in the mole fractions X taken as independent, m(i, j) = d f_i/d X_j, at
// i + N j of m (see the header comment).

constexpr int kSlots = 2 * kHalfSlots;

// How an ion's profile moves with the mole fraction of one of its counter-ions (weights by
// fraction, two or more counter-ions listed): d prof_i/d X_j = (|z_j|/W)(|z_i|/2 P_ij -
// prof_i), W the sum of the weights, and the area with it.
struct Move {
  int64_t i = 0, j = 0;
  double darea = 0.0;
  std::array<double, kSlots> dprof{};
};

struct DnScratch {
  std::vector<Move> moves;  // ion by ion, in list order
  std::vector<double> tot;  // d(total fraction scale)/d X_j: 1/St, 0 for a switched component
  std::vector<double> dp;   // columns of profile changes for the solver, then its results
  std::vector<double> dls;  // d ln Gamma_S(pos)/d X_j at kSlots j + pos
  std::array<double, kSlots> ls{}, li{}, pure{}, unused{};
  // Long range: the moved mole fractions, their fraction vectors, volumes and terms.
  std::vector<double> xp, xion, xmol, xall, vol, lr1, lr2;
};
DnScratch& dn_scratch() {
  thread_local DnScratch d;
  return d;
}

// The moves of the listed ions' profiles.
void profile_moves(int64_t n, const int64_t* idx, const double* x, const double* charge,
                   const Profiles& pr, const Scratch& s, DnScratch& d) {
  const int64_t ncc = host::ncc();
  const double rmiss = host::large_threshold();
  d.moves.clear();
  for (int64_t i = 0; i < n; ++i) {
    const double z = charge[idx[i] - 1];
    if (z == 0.0) continue;
    const CounterIons ci = counter_ions(n, idx, x, charge, z);
    // Weights by charge alone are held while every counter-ion has X = 0; a single
    // counter-ion gives the whole pair profile whatever its fraction.
    if (!ci.by_fraction || ci.count < 2) continue;
    const double* prof = s.prof.data() + static_cast<std::ptrdiff_t>(i) * kSlots;
    for (int64_t j = 0; j < n; ++j) {
      const double zb = charge[idx[j] - 1];
      if (!counter_of(z, zb)) continue;
      Move& mv = d.moves.emplace_back();
      mv.i = i;
      mv.j = j;
      add_pair(mv.dprof.data(), pr, z, idx[i], idx[j], ncc, 0.5 * std::abs(z), rmiss);
      const double r = std::abs(zb) / ci.sum;
      for (int k = 0; k < kSlots; ++k) {
        double& v = mv.dprof[static_cast<std::size_t>(k)];
        v = r * (v - prof[k]);
        mv.darea += v;
      }
    }
  }
}

// The points of a mask, as layout_of.
Layout layout_where(const std::array<bool, kSlots>& need) {
  Layout l;
  int k = 0;
  for (int pos = 0; pos < kSlots; ++pos)
    if (need[static_cast<std::size_t>(pos)]) {
      l.points[static_cast<std::size_t>(k++)] = pos;
      ++l.count[pos / kHalfSlots];
    }
  return l;
}

// d ln Gamma along ncol changes of the profile (columns of l.total() values, by layout
// point) at the solution of the last solve on the layout's grid; results in place.
void derive_layout(const Layout& l, const Scratch& s, double* dp, int64_t ncol) {
  if (l.fits(51))
    SegmentSolver<102>::profile_derivatives(s.psig.data(), s.ln.data(), dp, ncol, l.total(), dp);
  else
    SegmentSolver<162>::profile_derivatives(s.psig.data(), s.ln.data(), dp, ncol, l.total(), dp);
}

// Right after the mixture's solve on `all`: d ln Gamma_S/d X_j by position into d.dls, and
// ln Gamma_S where the derivatives read it into d.ls. The profile moves by
//   d p_S/d X_j = [tot_j (prof_j - p_S A_j) + sum over moves (k, j) of x_k (dprof_kj -
//                  p_S dA_kj)] / sum_k x_k A_k
// (x the total fractions). Where a moving ion's profile reaches points on which no listed
// profile has area (an ion and its counter-ion both at X = 0), the mixture is solved once
// more on those points as well.
void mixture_dn(int64_t n, const double* xall, double xa, const Layout& all, double t,
                int64_t icsac, Scratch& s, const double* area, DnScratch& d) {
  const auto un = static_cast<std::size_t>(n);
  d.dls.assign(un * kSlots, 0.0);
  std::array<bool, kSlots> need{};
  for (int k = 0; k < all.total(); ++k)
    need[static_cast<std::size_t>(all.points[static_cast<std::size_t>(k)])] = true;
  bool more = false;
  for (const Move& mv : d.moves)
    for (std::size_t pos = 0; pos < kSlots; ++pos)
      if (mv.dprof[pos] != 0.0 && !need[pos]) more = need[pos] = true;
  const Layout wide = more ? layout_where(need) : all;
  if (more)
    solve_layout(wide, s.p_mix.data(), t, icsac, false, s, d.ls.data(), d.unused.data());
  else
    d.ls = s.ln_mix;
  const int kk = wide.total();
  if (kk == 0) return;
  const auto uk = static_cast<std::size_t>(kk);
  d.dp.assign(uk * un, 0.0);
  for (std::size_t j = 0; j < un; ++j) {
    const double* prof = s.prof.data() + j * kSlots;
    double* col = d.dp.data() + uk * j;
    for (std::size_t k = 0; k < uk; ++k) {
      const auto pos = static_cast<std::size_t>(wide.points[k]);
      col[k] = d.tot[j] * (prof[pos] - s.p_mix[pos] * area[j]);
    }
  }
  for (const Move& mv : d.moves) {
    const double xk = xall[mv.i];
    if (xk == 0.0) continue;
    double* col = d.dp.data() + uk * static_cast<std::size_t>(mv.j);
    for (std::size_t k = 0; k < uk; ++k) {
      const auto pos = static_cast<std::size_t>(wide.points[k]);
      col[k] += xk * (mv.dprof[pos] - s.p_mix[pos] * mv.darea);
    }
  }
  for (double& v : d.dp) v /= xa;
  derive_layout(wide, s, d.dp.data(), n);
  for (std::size_t j = 0; j < un; ++j)
    for (std::size_t k = 0; k < uk; ++k)
      d.dls[kSlots * j + static_cast<std::size_t>(wide.points[k])] = d.dp[uk * j + k];
}

// The residual term's partials, after the values: row i is
//   (1/a_eff) [ sum_m prof_i(m) d ln Gamma_S(m) + sum_m dprof_i(m) (ln Gamma_S(m) -
//               ln Gamma_i(m)) ].
// The pure liquid's own change drops out: sum_m p_i(m) d ln Gamma_i(m) = 0 for any change
// of a normalised profile (the segment equations' Gibbs-Duhem relation). A moving ion's pure
// liquid is solved again on its own points and those its profile moves onto, for
// ln Gamma_i there.
void residual_dn(int64_t n, int64_t icsac, double t, Scratch& s, const double* area, DnScratch& d,
                 double* m) {
  const auto un = static_cast<std::size_t>(n);
  const double aeff = constants_of(icsac).aeff;
  std::size_t first = 0;  // the current ion's first move
  for (std::size_t i = 0; i < un; ++i) {
    std::size_t last = first;
    while (last < d.moves.size() && d.moves[last].i == static_cast<int64_t>(i)) ++last;
    const std::size_t begin = first;
    first = last;
    const double a = area[i];
    if (a == 0.0) continue;
    const double* prof = s.prof.data() + i * kSlots;
    std::array<bool, kSlots> need{};
    for (std::size_t pos = 0; pos < kSlots; ++pos) {
      d.pure[pos] = prof[pos] / a;
      need[pos] = d.pure[pos] > 0.0;
    }
    for (std::size_t j = 0; j < un; ++j) {
      const double* dls = d.dls.data() + kSlots * j;
      double sum = 0.0;
      for (std::size_t pos = 0; pos < kSlots; ++pos)
        if (need[pos]) sum += prof[pos] * dls[pos];
      m[i + un * j] = sum / aeff;
    }
    if (last == begin) continue;
    for (std::size_t v = begin; v < last; ++v)
      for (std::size_t pos = 0; pos < kSlots; ++pos)
        if (d.moves[v].dprof[pos] != 0.0) need[pos] = true;
    const Layout l = layout_where(need);
    solve_layout(l, d.pure.data(), t, icsac, false, s, d.li.data(), d.unused.data(), true);
    for (std::size_t v = begin; v < last; ++v) {
      const Move& mv = d.moves[v];
      double sum = 0.0;
      for (int k = 0; k < l.total(); ++k) {
        const auto pos = static_cast<std::size_t>(l.points[static_cast<std::size_t>(k)]);
        sum += mv.dprof[pos] * (d.ls[pos] - d.li[pos]);
      }
      m[i + un * static_cast<std::size_t>(mv.j)] += sum / aeff;
    }
  }
}

// The residual term into res and dres (dres only when deriv) from the profiles of the
// scratch; xall are the total fractions, area the components' areas; its partials into m
// when m is not null.
void segment_terms(int64_t n, const double* xall, int64_t icsac, double t, bool deriv, Scratch& s,
                   const double* area, double* res, double* dres, double* m) {
  const auto row = [&](int64_t i) {
    return s.prof.data() + static_cast<std::ptrdiff_t>(i) * 2 * kHalfSlots;
  };
  for (int64_t i = 0; i < n; ++i) {
    res[i] = 0.0;
    dres[i] = 0.0;
  }
  // The mixture is solved on every point where some listed profile has area (a component
  // at X = 0 needs the mixture's values on its own points); each component on its own
  // points: a point without area carries no segment and does not enter the others'
  // equations.
  double xa = 0.0;
  s.p_mix.fill(0.0);
  for (int64_t i = 0; i < n; ++i) {
    xa += xall[i] * area[i];
    const double* p = row(i);
    for (int k = 0; k < 2 * kHalfSlots; ++k) s.p_mix[static_cast<std::size_t>(k)] += xall[i] * p[k];
  }
  if (xa == 0.0) return;
  for (double& v : s.p_mix) v /= xa;
  const Layout all = layout_of(s.plain.data());
  solve_layout(all, s.p_mix.data(), t, icsac, deriv, s, s.ln_mix.data(), s.dln_mix.data());
  if (m != nullptr) mixture_dn(n, xall, xa, all, t, icsac, s, area, dn_scratch());

  const Constants cst = constants_of(icsac);
  std::array<double, 2 * kHalfSlots> pure{};
  for (int64_t i = 0; i < n; ++i) {
    const double a = area[i];
    if (a == 0.0) continue;
    // A component with the profile of an earlier one (the two ions of a 1:1 salt) has its
    // residual term: the pure solve is not repeated.
    int64_t same = -1;
    for (int64_t j = 0; j < i && same < 0; ++j)
      if (area[j] == a && std::equal(row(i), row(i) + 2 * kHalfSlots, row(j))) same = j;
    if (same >= 0) {
      res[i] = res[same];
      dres[i] = dres[same];
      continue;
    }
    for (int k = 0; k < 2 * kHalfSlots; ++k) pure[static_cast<std::size_t>(k)] = row(i)[k] / a;
    const Layout own = layout_of(pure.data());
    solve_layout(own, pure.data(), t, icsac, deriv, s, s.ln_pure.data(), s.dln_pure.data(), true);
    double r = 0.0, dr = 0.0;
    for (int k = 0; k < own.total(); ++k) {
      const auto pos = static_cast<std::size_t>(own.points[static_cast<std::size_t>(k)]);
      r += pure[pos] * (s.ln_mix[pos] - s.ln_pure[pos]);
      if (deriv) dr += pure[pos] * (s.dln_mix[pos] - s.dln_pure[pos]);
    }
    res[i] = r * a / cst.aeff;
    dres[i] = dr * a / cst.aeff;
  }
  if (m != nullptr) residual_dn(n, icsac, t, s, area, dn_scratch(), m);
}

// The short-range term: residual into res and dres (dres only when deriv), combinatorial
// added to res; the work array receives the areas and cavity volumes. Its partials into m
// when m is not null (dn_scratch().tot set by the caller).
void short_range(int64_t n, const int64_t* idx, const double* xall, const double* charge,
                 const double* x, int64_t icsac, const double* csacvl, const Profiles& pr, double t,
                 bool deriv, double* res, double* dres, const Work& w, double* m) {
  Scratch& s = scratch();
  build_profiles(n, idx, x, charge, pr, s);
  if (m != nullptr) profile_moves(n, idx, x, charge, pr, s, dn_scratch());
  // Areas, cavity volumes, and the plain sum of the listed profiles (X not applied).
  s.plain.fill(0.0);
  for (int64_t i = 0; i < n; ++i) {
    const double* p = s.prof.data() + static_cast<std::ptrdiff_t>(i) * 2 * kHalfSlots;
    double a = 0.0;
    for (int k = 0; k < 2 * kHalfSlots; ++k) {
      a += p[k];
      s.plain[static_cast<std::size_t>(k)] += p[k];
    }
    w.area()[i] = a;
    w.volume()[i] = csacvl[idx[i] - 1];
  }
  segment_terms(n, xall, icsac, t, deriv, s, w.area(), res, dres, m);

  // Staverman-Guggenheim combinatorial term over the total fractions (independent of T).
  const Constants cst = constants_of(icsac);
  const double* area = w.area();
  const double* vol = w.volume();
  auto ell = [&](int64_t i) {
    const double r = vol[i] / kR0, q = area[i] / kQ0;
    return 0.5 * cst.z * (r - q) - (r - 1.0);
  };
  double sv = 0.0, sa = 0.0, sl = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    sv += xall[i] * vol[i];
    sa += xall[i] * area[i];
    sl += xall[i] * ell(i);
  }
  for (int64_t i = 0; i < n; ++i) {
    const double v = vol[i], a = area[i];
    const double phi = v / sv;
    double comb = std::log(phi) + ell(i) - phi * sl;
    if (a != 0.0) comb += 0.5 * cst.z * (a / kQ0) * std::log((a / v) * sv / sa);
    res[i] += comb;
  }
  if (m == nullptr) return;
  // Its partials: in the total fractions x_k (moving with X_j by tot_j (delta_kj - x_k)),
  //   c(i, k) = -V_k/SV - V_i (l_k/SV - SL V_k/SV^2) + (z/2) q_i (V_k/SV - A_k/SA),
  // and in the areas of the moving ions,
  //   d/d A_k = delta_ik (z/2)/q0 ln((A_i/V_i) SV/SA) + x_k (z/2)/q0 V_i/SV - (z/2) q_i x_k/SA.
  const DnScratch& d = dn_scratch();
  const double hz = 0.5 * cst.z / kQ0;
  for (int64_t i = 0; i < n; ++i) {
    const double vi = vol[i], a = area[i];
    const double hq = a != 0.0 ? hz * a : 0.0;
    const auto c = [&](int64_t k) {
      const double vk = vol[k] / sv;
      double e = -vk - vi * (ell(k) - sl * vk) / sv;
      if (a != 0.0) e += hq * (vk - area[k] / sa);
      return e;
    };
    double cbar = 0.0;
    for (int64_t k = 0; k < n; ++k) cbar += xall[k] * c(k);
    for (int64_t j = 0; j < n; ++j)
      m[i + n * j] += d.tot[static_cast<std::size_t>(j)] * (c(j) - cbar);
    for (const Move& mv : d.moves) {
      const int64_t k = mv.i;
      double e = xall[k] * (hz * vi / sv - hq / sa);
      if (k == i) e += a != 0.0 ? hz * std::log((a / vi) * sv / sa) : -hz;
      m[i + n * mv.j] += e * mv.darea;
    }
  }
}

// ---- Long-range term ------------------------------------------------------------------

// The host arguments of the entries, handed through to the host's electrolyte services.
struct HostArgs {
  std::array<const void*, 16> h{};
};

struct LongRangeCall {
  int64_t n;
  const int64_t* idx;
  const double* charge;
  int64_t iwater;  // list position of water, 0 when absent
  const Work* w;
  const int64_t* iopt;
  const HostArgs* host;
  int64_t* handle;
};

// CRVN_CGMPDH at temperature t for the fraction vectors xion, xmol, xall into lr, the molar
// volumes into volume.
void long_range(const LongRangeCall& c, const double* t, const double* xion, const double* xmol,
                const double* xall, double* volume, double* lr) {
  const HostArgs& a = *c.host;
  CRVN_CGMPDH(t, &c.n, c.idx, c.charge, &c.iwater, xion, xmol, xall, c.iopt, a.h[0], a.h[1], a.h[2],
              a.h[3], a.h[4], a.h[5], a.h[6], a.h[7], a.h[8], a.h[9], a.h[10], a.h[11], a.h[12],
              a.h[13], a.h[14], a.h[15], volume, lr, c.handle, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr);
}
void long_range(const LongRangeCall& c, const double* t, double* lr) {
  long_range(c, t, c.w->xion(), c.w->xmol(), c.w->xall(), c.w->molar_volume(), lr);
}

// Per-call library storage: the storage handle the host's services fill, and the shifted
// temperatures of the central difference.
struct CallState {
  int64_t handle = 0;
  double t = 0.0, t_up = 0.0, t_down = 0.0;
};
CallState& call_state() {
  thread_local CallState s;
  return s;
}

void release_handle(CallState& cs) {
  if (cs.handle != 0) HOST_RELEASE(&cs.handle);
}

// List position (1-based) of water, from the host's global number; 0 when absent.
int64_t water_position(int64_t n, const int64_t* idx, const int64_t* iopt) {
  int64_t water = 0;
  HOST_WATER_INDEX(&n, idx, &water, iopt);
  if (water == 0) return 0;
  for (int64_t i = 0; i < n; ++i)
    if (idx[i] == water) return i + 1;
  return 0;
}

int64_t ions_present(int64_t n, const int64_t* idx, const double* x, const double* charge) {
  int64_t lion = 0;
  CRVN_CHKIONS(&n, idx, x, nullptr, charge, &lion);
  return lion;
}

// The long-range term of an entry into the LR block at t (when `values`) and its central
// difference into the DLR block (when `deriv`, from the blocks of LR at t + h and t - h).
// False when the host's service left a value that is not finite (it had no solvent
// properties to form the term from): LR and DLR are then set back to 0.
bool long_range_term(const LongRangeCall& call, double t, bool values, bool deriv, CallState& cs) {
  const Work& w = *call.w;
  const int64_t n = call.n;
  bool finite = true;
  const auto check = [&](const double* v) {
    for (int64_t i = 0; i < n; ++i) finite = finite && std::isfinite(v[i]);
  };
  if (values) {
    cs.t = t;
    long_range(call, &cs.t, w.lr());
    check(w.lr());
  }
  if (deriv) {
    const double h = kStepFraction * t;
    cs.t_up = t + h;
    cs.t_down = t - h;
    long_range(call, &cs.t_up, w.lr_up());
    long_range(call, &cs.t_down, w.lr_down());
    for (int64_t i = 0; i < n; ++i) w.dlr()[i] = (w.lr_up()[i] - w.lr_down()[i]) / (2.0 * h);
    check(w.dlr());
  }
  if (!finite)
    for (int64_t i = 0; i < n; ++i) w.lr()[i] = w.dlr()[i] = 0.0;
  return finite;
}

// The long-range term's partials d LR_i/d X_j, added into m: differences of the host's
// term (which has none of its own) at X_j +- h, the fraction vectors formed from the moved
// X as for the value; one-sided of second order, at X_j, X_j + h, X_j + 2h, where X_j < h.
// h is kDnStep times the total mole fraction of the component's kind (the ions for an ion,
// the neutral components in the molecular fractions for a neutral one), so that the step
// stays small against the ionic strength however dilute the ions are. A switched component
// moves none of the fractions: its column is 0. A moved composition at which the host
// cannot form the term lends its column nothing. LR at X is the LR block.
void long_range_dn(const LongRangeCall& call, const double* x, const double* sw, CallState& cs,
                   double* m) {
  const int64_t n = call.n;
  const auto un = static_cast<std::size_t>(n);
  DnScratch& d = dn_scratch();
  for (std::vector<double>* v : {&d.xion, &d.xmol, &d.xall, &d.vol, &d.lr1, &d.lr2}) v->resize(un);
  d.xp.assign(x, x + n);
  double ions = 0.0, mols = 0.0;
  const auto ion = [&](int64_t j) { return call.charge[call.idx[j] - 1] != 0.0; };
  const auto out = [&](int64_t j) { return !ion(j) && sw[call.idx[j] - 1] == 1.0; };
  for (int64_t j = 0; j < n; ++j) {
    if (ion(j))
      ions += x[j];
    else if (!out(j))
      mols += x[j];
  }
  const auto at = [&](int64_t j, double xj, std::vector<double>& lr) {
    d.xp[static_cast<std::size_t>(j)] = xj;
    fractions(n, call.idx, d.xp.data(), call.charge, sw, d.xion.data(), d.xmol.data(),
              d.xall.data());
    long_range(call, &cs.t, d.xion.data(), d.xmol.data(), d.xall.data(), d.vol.data(), lr.data());
    d.xp[static_cast<std::size_t>(j)] = x[j];
    bool finite = true;
    for (const double v : lr) finite = finite && std::isfinite(v);
    return finite;
  };
  const double* lr0 = call.w->lr();
  for (int64_t j = 0; j < n; ++j) {
    if (out(j)) continue;
    const double h = kDnStep * (ion(j) ? ions : mols);
    if (!(h > 0.0)) continue;
    double* col = m + n * j;
    if (x[j] >= h) {
      const double up = x[j] + h, down = x[j] - h;
      if (!at(j, up, d.lr1) || !at(j, down, d.lr2)) continue;
      for (std::size_t i = 0; i < un; ++i) col[i] += (d.lr1[i] - d.lr2[i]) / (up - down);
    } else {
      const double one = x[j] + h, step = one - x[j];
      if (!at(j, one, d.lr1) || !at(j, x[j] + 2.0 * step, d.lr2)) continue;
      for (std::size_t i = 0; i < un; ++i)
        col[i] += (4.0 * d.lr1[i] - 3.0 * lr0[i] - d.lr2[i]) / (2.0 * step);
    }
  }
}

// Before the model's partials: m = 0, and the scale of the total fractions' change.
void start_dn(int64_t n, const int64_t* idx, const double* x, const double* charge,
              const double* sw, double* m) {
  for (int64_t e = 0; e < n * n; ++e) m[e] = 0.0;
  DnScratch& d = dn_scratch();
  d.tot.assign(static_cast<std::size_t>(n), 0.0);
  double st = 0.0;
  for (int64_t i = 0; i < n; ++i)
    if (charge[idx[i] - 1] != 0.0 || sw[idx[i] - 1] != 1.0) st += x[i];
  if (st == 0.0) return;
  for (int64_t i = 0; i < n; ++i)
    if (charge[idx[i] - 1] != 0.0 || sw[idx[i] - 1] != 1.0)
      d.tot[static_cast<std::size_t>(i)] = 1.0 / st;
}

// ---- CRVN_ECOSMO ----------------------------------------------------------------------

struct EcosmoArgs {
  double t;
  const double* x;
  int64_t n;
  const int64_t* idx;
  int64_t kcal;
  int64_t icsac;
  const double* csacvl;
  Profiles profiles;
  double* work;
  const int64_t* iopt;
  HostArgs host;
  const double* charge;
  double* gama;
  double* dgama;
  int64_t* ierr;
  const double* sw;
};

// N = 1: zeros as asked, and a zero composition derivative.
void single(const frame::Selection& sel, double* gama, double* dgama,
            const frame::CompositionDerivatives& dn) {
  if (sel.values) gama[0] = 0.0;
  if (sel.derivatives) dgama[0] = 0.0;
  if (sel.values && dn.active()) {
    dn(1, 1) = 0.0;
    dn.done();
  }
}

void ecosmo(const EcosmoArgs& a, const frame::CompositionDerivatives& dn) {
  *a.ierr = 0;
  const frame::Selection sel = kRule.decode(a.kcal);
  const int64_t n = a.n;
  if (n == 1) {
    single(sel, a.gama, a.dgama, dn);
    return;
  }
  if (n < 1) return;
  const Profiles& pr = a.profiles;
  if (!valid_points(pr.ngrid, pr.ldsg) || !valid_points(pr.npair, pr.ldsgp)) {
    *a.ierr = 1;
    return;
  }
  CallState& cs = call_state();
  cs.handle = 0;
  const int64_t iwater = water_position(n, a.idx, a.iopt);
  const int64_t lion = ions_present(n, a.idx, a.x, a.charge);
  const Work w{a.work, n};
  fractions(n, a.idx, a.x, a.charge, a.sw, w);

  // The value is formed also when only the derivative is asked for: a value held at one of
  // the bounds has derivative 0.
  const bool deriv = sel.derivatives;
  const bool values = sel.any();
  double* lr = w.lr();
  double* dlr = w.dlr();
  for (int64_t i = 0; i < n; ++i) {
    lr[i] = 0.0;
    dlr[i] = 0.0;
    if (sel.values) a.gama[i] = 0.0;
    if (deriv) a.dgama[i] = 0.0;
  }
  // The composition derivatives' partials in X, in place of the matrix.
  double* const m = sel.values && dn.active() ? dn.data() : nullptr;
  if (m != nullptr) start_dn(n, a.idx, a.x, a.charge, a.sw, m);
  std::vector<double> value(static_cast<std::size_t>(n)), dvalue(static_cast<std::size_t>(n));
  HOST_CHECK_FP();
  if (values)
    short_range(n, a.idx, w.xall(), a.charge, a.x, a.icsac, a.csacvl, pr, a.t, deriv, value.data(),
                dvalue.data(), w, m);
  HOST_CHECK_FP();
  HOST_CHECK_FP();

  if (*a.iopt != 1 && lion > 0) {
    const LongRangeCall call{n, a.idx, a.charge, iwater, &w, a.iopt, &a.host, &cs.handle};
    if (long_range_term(call, a.t, values, deriv, cs)) {
      for (int64_t i = 0; i < n; ++i) {
        value[static_cast<std::size_t>(i)] += lr[i];
        dvalue[static_cast<std::size_t>(i)] += dlr[i];
      }
      if (m != nullptr) long_range_dn(call, a.x, a.sw, cs, m);
    } else {
      // The host could not form the term (no solvent properties): reported, and left out.
      *a.ierr = 2;
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const bool held = value[k] < kLowest || value[k] > kHighest;
    if (sel.values) a.gama[i] = std::clamp(value[k], kLowest, kHighest);
    if (deriv) a.dgama[i] = held ? 0.0 : dvalue[k];
  }
  if (m != nullptr) {
    frame::to_mole_numbers(n, a.x, m);
    for (int64_t i = 0; i < n; ++i) {
      const double v = value[static_cast<std::size_t>(i)];
      if (v < kLowest || v > kHighest) frame::clear_row(n, i + 1, m);
    }
    dn.done();
  }
  release_handle(cs);
}

// ---- CRVN_ECOSM2 ----------------------------------------------------------------------

constexpr char kTagM2[] = "ESOS    M2      ";

// Messages of CRVN_ECOSM2: no water for the infinite-dilution reference, and no solvent
// properties for the long-range term.
enum : std::size_t { kWaterMissing, kNoSolvent };
constexpr msg::Message kMessages[] = {
    {0, 1,
     {"(6X,'WATER MUST BE PRESENT FOR USING INFINITE DILUTION',/,6X,'AQUEOUS SOLUTION IN "
      "COSMOSAC')",
      ""}},
    {0, 2,
     {"(6X,'LONG-RANGE ION TERM NOT AVAILABLE: THE HOST GAVE NO',/,6X,'SOLVENT PROPERTIES FOR "
      "IT IN COSMOSAC')",
      ""}},
};

// The entry's messages: the state word cleared before the gate and after a message.
msg::Messenger messenger(const int64_t* iprint) {
  return msg::Messenger(msg::GateSetup{kTagM2, iprint, host::model_gate_word(),
                                       host::error_state_word(), false, true, true});
}

struct Ecosm2Args {
  double t;
  const double* x;
  int64_t n;
  const int64_t* idx;
  int64_t kcal;
  const int64_t* iopt;
  const double* charge;
  const double* sw;
  double* work;
  int64_t water_switch;
  HostArgs host;
  const int64_t* iprint;
  double* gama;
  double* dgama;
};

void ecosm2(const Ecosm2Args& a, const frame::CompositionDerivatives& dn) {
  const frame::Selection sel = kRule.decode(a.kcal);
  const int64_t n = a.n;
  if (n == 1) {
    single(sel, a.gama, a.dgama, dn);
    return;
  }
  if (n < 1) return;
  CallState& cs = call_state();
  cs.handle = 0;
  const int64_t iwater = water_position(n, a.idx, a.iopt);
  if (a.water_switch != 0 && iwater == 0 && *a.iopt != 1 && *a.iopt != 2) {
    messenger(a.iprint).send(kMessages[kWaterMissing]);
    return;
  }
  const Work w{a.work, n};
  fractions(n, a.idx, a.x, a.charge, a.sw, w);
  // The evaluation of this entry: no short-range part, the long-range term when it applies,
  // formed in the LR and DLR blocks as by CRVN_ECOSMO and copied out once it is whole.
  for (int64_t i = 0; i < n; ++i) w.lr()[i] = w.dlr()[i] = 0.0;
  double* const m = sel.values && dn.active() ? dn.data() : nullptr;
  const bool lr_on = *a.iopt != 1 && ions_present(n, a.idx, a.x, a.charge) > 0;
  if (lr_on) {
    const LongRangeCall call{n, a.idx, a.charge, iwater, &w, a.iopt, &a.host, &cs.handle};
    if (!long_range_term(call, a.t, sel.values, sel.derivatives, cs)) {
      messenger(a.iprint).send(kMessages[kNoSolvent]);
      release_handle(cs);
      return;
    }
    if (m != nullptr) {
      start_dn(n, a.idx, a.x, a.charge, a.sw, m);
      long_range_dn(call, a.x, a.sw, cs, m);
    }
  } else if (m != nullptr) {
    for (int64_t e = 0; e < n * n; ++e) m[e] = 0.0;
  }
  for (int64_t i = 0; i < n; ++i) {
    if (sel.values) a.gama[i] = w.lr()[i];
    if (sel.derivatives) a.dgama[i] = w.dlr()[i];
  }
  if (m != nullptr) {
    frame::to_mole_numbers(n, a.x, m);
    dn.done();
  }
  release_handle(cs);
}

}  // namespace
}  // namespace corvane::cosmosac

namespace corvane::msg::catalog {
const Table cosmosac_electrolyte{"cosmosac/electrolyte.cpp", cosmosac::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_CHKIONS(const int64_t* N, const int64_t* IDX, const double* X,
                                         const void* /*UNUSED4*/, const double* CHARGE,
                                         int64_t* LION) {
  // CHARGE is the caller's, by global number: the host's NCC is not read.
  corvane::frame::pre::Entry("CRVN_CHKIONS")
      .scalar("N", N, 0, corvane::frame::pre::kMaxCount, "0..2^30")
      .each("IDX", IDX, *N, 1, corvane::frame::pre::kMaxCount, "1..2^30");
  corvane::frame::guarded([&] {
    *LION = 0;
    for (int64_t i = 0; i < *N; ++i)
      if (X[i] != 0.0 && CHARGE[IDX[i] - 1] != 0.0) *LION = 1;
  });
}

extern "C" CORVANE_API void CRVN_CGMPDH(
    const double* T, const int64_t* N, const int64_t* IDX, const double* CHARGE,
    const int64_t* IWATER, const double* XION, const double* XMOL, const double* XALL,
    const int64_t* IOPT, const void* H1, const void* H2, const void* H3, const void* H4,
    const void* H5, const void* H6, const void* H7, const void* H8, const void* H9, const void* H10,
    const void* H11, const void* H12, const void* H13, const void* H14, const void* H15,
    const void* H16, double* VOLUME, double* LR, int64_t* HANDLE, const void* /*UNUSED29*/,
    const void* /*UNUSED30*/, const void* /*UNUSED31*/, const void* /*UNUSED32*/,
    const void* /*UNUSED33*/, const void* /*UNUSED34*/, const void* /*UNUSED35*/) {
  corvane::frame::pre::Entry("CRVN_CGMPDH").list(N, IDX, corvane::host::ncc());
  corvane::frame::guarded([&] {
    // The molar-volume service takes the global number of water; the long-range service
    // the list position.
    const int64_t water = *IWATER >= 1 && *IWATER <= *N ? IDX[*IWATER - 1] : 0;
    thread_local double cell = 0.0;  // the molar-volume service's scratch cell
    HOST_MOLAR_VOLUME(T, H1, N, IDX, H2, H3, H4, H5, CHARGE, H6, H7, H8, H9, H10, H11, H12, H13,
                      H14, H15, &water, XALL, VOLUME, IOPT, H16, &cell);
    HOST_ELEC_RN(T, N, IDX, CHARGE, IWATER, XION, XMOL, XALL, VOLUME, IOPT, H1, H2, H3, H4, H5, H6,
                 H7, H8, H9, H10, H11, H12, H13, H14, H15, H16, LR, HANDLE);
  });
}

extern "C" CORVANE_API void CRVN_ECOSMO(
    const double* T, const int64_t* ICSAC, const double* X, const int64_t* N, const int64_t* NGRID,
    const int64_t* IDX, const int64_t* KCAL, const double* CSACVL, const double* SGA,
    const double* SGB, const int64_t* LDSG, const double* SGPA, const double* SGPB, double* WORK,
    const int64_t* LDSGP, const int64_t* NPAIR, const int64_t* IOPT, const void* H1, const void* H2,
    const void* H3, const void* H4, const void* H5, const void* H6, const void* H7, const void* H8,
    const void* H9, const void* H10, const void* H11, const void* H12, const void* H13,
    const void* H14, const double* CHARGE, double* GAMA, double* DGAMA, int64_t* IERR,
    const double* SWITCH, const void* H15, const void* H16) {
  corvane::frame::pre::Entry("CRVN_ECOSMO").list(N, IDX, corvane::host::ncc());
  using namespace corvane::cosmosac;
  const corvane::frame::CompositionDerivatives dn =
      corvane::frame::CompositionDerivatives::take(*N);
  corvane::frame::guarded([&] {
    const EcosmoArgs a{
        *T,
        X,
        *N,
        IDX,
        *KCAL,
        *ICSAC,
        CSACVL,
        Profiles{*NGRID, SGA, SGB, *LDSG, SGPA, SGPB, *LDSGP, *NPAIR},
        WORK,
        IOPT,
        HostArgs{{H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, H12, H13, H14, H15, H16}},
        CHARGE,
        GAMA,
        DGAMA,
        IERR,
        SWITCH};
    ecosmo(a, dn);
  });
}

extern "C" CORVANE_API void CRVN_ECOSM2(
    const double* T, const void* /*UNUSED2*/, const double* X, const int64_t* N,
    const void* /*UNUSED5*/, const int64_t* IDX, const int64_t* KCAL, const void* /*UNUSED8*/,
    const int64_t* IOPT, const double* CHARGE, const double* SWITCH, double* WORK,
    const void* /*UNUSED13*/, const void* /*UNUSED14*/, const void* /*UNUSED15*/,
    const void* /*UNUSED16*/, const void* /*UNUSED17*/, const void* /*UNUSED18*/,
    const int64_t* IWSW, const void* H1, const void* H2, const void* H3, const void* H4,
    const void* H5, const void* H6, const void* H7, const void* H8, const void* H9, const void* H10,
    const void* H11, const void* H12, const void* H13, const void* H14, const void* H15,
    const void* H16, const void* /*UNUSED36*/, const int64_t* IPRINT, const void* /*UNUSED38*/,
    const void* /*UNUSED39*/, const void* /*UNUSED40*/, const void* /*UNUSED41*/,
    const void* /*UNUSED42*/, const void* /*UNUSED43*/, const void* /*UNUSED44*/,
    const void* /*UNUSED45*/, const void* /*UNUSED46*/, const void* /*UNUSED47*/,
    const void* /*UNUSED48*/, const void* /*UNUSED49*/, const void* /*UNUSED50*/,
    const void* /*UNUSED51*/, const void* /*UNUSED52*/, const void* /*UNUSED53*/,
    const void* /*UNUSED54*/, const void* /*UNUSED55*/, double* GAMA, double* DGAMA) {
  corvane::frame::pre::Entry("CRVN_ECOSM2").list(N, IDX, corvane::host::ncc());
  using namespace corvane::cosmosac;
  const corvane::frame::CompositionDerivatives dn =
      corvane::frame::CompositionDerivatives::take(*N);
  corvane::frame::guarded([&] {
    const Ecosm2Args a{
        *T,
        X,
        *N,
        IDX,
        *KCAL,
        IOPT,
        CHARGE,
        SWITCH,
        WORK,
        *IWSW,
        HostArgs{{H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, H12, H13, H14, H15, H16}},
        IPRINT,
        GAMA,
        DGAMA};
    ecosm2(a, dn);
  });
}
