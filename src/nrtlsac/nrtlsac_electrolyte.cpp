// Electrolyte NRTL-SAC (CRVN_GM05EN).
//
// Six segment species: X, Y-, Y+, Z and the electrolyte segment E of cations and of anions.
// With r(m,i) the segment numbers of component i (rows of XYZE) and Gamma_m the segment
// activity coefficients of the electrolyte segment routine,
//   ln gamma_i = LC_i + COMB_i + LR_i,
//   LC_i = sum_m r(m,i) [ln Gamma_m(mixture) - ln Gamma_m(reference of i)],
// the reference being the pure component for molecules and a composition chosen by IOPT(1)
// for ions (the solvent mixture, the ions alone or water). COMB is Flory-Huggins on the
// total segment number (corrected to the same reference for the components IONREF marks),
// and LR the long-range term of the host's electrolyte services.
//
// Temperature derivatives: the segment tables do not depend on T, so LC and COMB have zero
// derivatives; LR is the host's and is differentiated by a central difference with
// h = 1e-4 T (two more service evaluations). A clamped ln gamma has zero derivative.
//
// Composition derivatives (mole numbers, total amount 1): LC and COMB analytically, from
// the segment routines' derivatives (segment.hpp). The mixture's segment fractions depend
// on every mole number; those of the ions' reference composition on the solvents' (the
// solvent mixture) or the ions' (the ions alone) mole numbers, and not at all for water or
// for the ions-alone limit at zero ion mole fractions, which is held; the combinatorial
// term gives (phi_i - 1)(phi_j - 1), its reference correction (phi'_i - 1)(phi'_j - 1) / P
// for the reference part's mole numbers (P their sum of mole fractions). LR comes from the
// host without a derivative: it is differenced in each mole number, n_j moved alone by
// h_j = 1e-4 max(x_j, 1e-4) and the composition normalised, centrally where x_j > h_j and
// one-sided (second order) otherwise; every input of the host's term (XALL, XION, the
// segment fractions and segment ln Gamma, the volumes) follows the moved composition. With
// the reference host's Debye-Hueckel term that is accurate to about 1e-9 relative down to
// ion mole fractions of 1e-4 (1e-6 at 1e-6); at zero ionic strength the term is not
// differentiable in the ions' mole numbers, and those columns are one-sided differences
// (within about 1e-4 for molecules, finite for ions, whose slope is unbounded there). WORK
// is restored afterwards, so that it holds what it holds without the request. XYZE is
// taken as given (the parameter check's weighting of salt parameters is not
// differentiated). A clamped ln gamma has a zero row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "frame/composition.hpp"
#include "frame/preconditions.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "nrtlsac/long_range.hpp"
#include "nrtlsac/segment.hpp"

namespace corvane::nrtlsac {
namespace {

// ln gamma and GPAIR are computed whatever KCAL says; KCAL >= 2 asks for the derivatives.
constexpr frame::CalcRule kRule{
    {frame::kValues, frame::kValues, frame::kBoth, frame::kBoth}, frame::kValues, frame::kBoth};

// Relative step of the central difference of the long-range term.
constexpr double kRelativeStep = 1e-4;
// The step of the long-range term's difference in mole number j: kMoleStep max(x_j,
// kMoleFloor).
constexpr double kMoleStep = 1e-4;
constexpr double kMoleFloor = 1e-4;

// Blocks of WORK, M reals each (block k from element k M + 1).
enum Block : int64_t {
  kXsolv = 0,
  kXall = 1,
  kXwat = 2,
  kXion = 3,
  kVolume = 4,
  kHost5 = 5,
  kHost6 = 6,
  kHost7 = 7,
  kLc = 8,
  kComb = 9,
  kLr = 10,
  kHost11 = 11,
};

// The host arguments CRVN_GM05EN only hands through, by its own positions.
struct PassThrough {
  const void *a10, *a11, *a25, *a26, *a27, *a28, *a29, *a30, *a31, *a32, *a33, *a34, *a35, *a36,
      *a37, *a38, *a40, *a41, *a43;
};

struct Call {
  const frame::Frame& f;
  const double* xyze_array;  // XYZE(5, NCC) as passed
  frame::ComponentView<> xyze;
  const double* charge;
  const int64_t* iopt;  // the five option values
  int64_t ielec;
  double* work;
  int64_t m;
  const int64_t* ionref;
  const PassThrough& pass;
  int64_t water = 0;

  [[nodiscard]] double* block(int64_t k) const {
    return work + static_cast<std::size_t>(k) * static_cast<std::size_t>(m);
  }
  [[nodiscard]] double* area(int64_t k) const {  // the two M x M host areas, k = 0, 1
    return work + static_cast<std::size_t>(12 * m) +
           static_cast<std::size_t>(k) * static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
  }
  [[nodiscard]] double z(int64_t i) const { return charge[f.global(i) - 1]; }
  [[nodiscard]] bool ions() const { return ielec > 0; }
};

int64_t first_position(const frame::Frame& f, int64_t c) {
  for (int64_t i = 1; i <= f.n; ++i)
    if (f.global(i) == c) return i;
  return 1;
}

// The E term of an ion: its cation value for a positive charge, the anion value otherwise.
double ion_value(const Species& v, double z) { return z > 0.0 ? v[kCation] : v[kAnion]; }

// The molar-volume service's scratch cell (library scratch).
thread_local double volume_cell = 0.0;

// LR at temperature tc into the LR block: the molar volumes, then the long-range service
// of the reference composition. `sf` and `lngmix` are the mixture's segment fractions and
// segment ln Gamma, `xall` and `xion` its compositions (the WORK blocks, or those of a
// moved composition).
void long_range(const Call& c, double tc, const Species& sf, const Species& lngmix,
                const double* xall, const double* xion) {
  const frame::Frame& f = c.f;
  const PassThrough& p = c.pass;
  double* lr = c.block(kLr);
  std::fill(lr, lr + f.n, 0.0);
  HOST_MOLAR_VOLUME(&tc, p.a43, &f.n, f.idx, p.a11, p.a10, p.a28, p.a29, c.charge, p.a30, p.a31,
                    p.a27, p.a32, p.a33, p.a34, p.a35, p.a26, p.a36, p.a37, &c.water, xall,
                    c.block(kVolume), &c.iopt[3], &c.iopt[4], &volume_cell);
  if (c.iopt[0] == 2) {
    HOST_ELEC_TERM_IONREF(&tc, &c.water, &f.n, &c.m, f.idx, xall, c.charge, p.a26, p.a25,
                          c.block(kVolume), c.block(kHost5), c.block(kHost6), c.block(kHost7), lr,
                          xion, c.block(kHost11), p.a38, &c.iopt[0], c.ionref, p.a40, p.a41,
                          c.area(0), c.area(1));
  } else {
    const int64_t nmol = static_cast<int64_t>(kMolecular),
                  nspecies = static_cast<int64_t>(kSpecies);
    HOST_ELEC_TERM_SOLVREF(&tc, &c.water, &f.n, &c.m, f.idx, xall, c.charge, p.a26, p.a25,
                           c.block(kVolume), c.block(kHost5), lr, p.a38, &c.iopt[0], c.xyze_array,
                           &nmol, &nspecies, sf.data(), lngmix.data());
  }
}
void long_range(const Call& c, double tc, const Species& sf, const Species& lngmix) {
  long_range(c, tc, sf, lngmix, c.block(kXall), c.block(kXion));
}

// Whether listed component i (1-based) is a solute: uncharged and named by a pair-matrix
// column; the columns are read only when there are pair matrices (NCOL and NROW at least 1).
bool is_solute(const Call& c, int64_t i) {
  const frame::Frame& f = c.f;
  if (c.z(i) != 0.0 || f.ncol < 1 || f.nrow < 1) return false;
  const int64_t g = f.global(i);
  for (int64_t h = 1; h <= f.ncol; ++h)
    if (f.global(f.icol[h - 1]) == g) return true;
  return false;
}

// XSOLV, XALL and XION of the mole fractions x (n values each, overwritten).
void compositions(const Call& c, const double* x, double* xsolv, double* xall, double* xion) {
  split_compositions(c.f.n, x, c.f.idx, c.charge, [&](int64_t i) { return is_solute(c, i); },
                     xsolv, xall, xion);
}

// What the composition derivatives take from the evaluation.
struct Evaluated {
  Species sf{}, mix{};          // the mixture's segment fractions and segment ln Gamma
  const double* ref = nullptr;  // the ions' reference composition (a WORK block)
  bool combinatorial = false, lr_on = false;
};

// The part of the list that the reference composition is normalised over (solvents for
// IOPT(1) = 1, ions for 2), flagged in `part`; returns the part's sum of mole fractions,
// 0 when the reference does not move with the composition (water, or the ions-alone limit
// where every ion has mole fraction 0).
double reference_part(const Call& c, std::vector<char>& part) {
  const frame::Frame& f = c.f;
  part.assign(static_cast<std::size_t>(f.n), 0);
  if (c.iopt[0] != 1 && c.iopt[0] != 2) return 0.0;
  double sum = 0.0;
  bool present = false;
  for (int64_t i = 1; i <= f.n; ++i) {
    const bool member = c.iopt[0] == 1 ? c.z(i) == 0.0 && !is_solute(c, i) : c.z(i) != 0.0;
    if (!member) continue;
    part[static_cast<std::size_t>(i - 1)] = 1;
    sum += f.xi(i);
    present = present || f.xi(i) != 0.0;
  }
  return c.iopt[0] == 2 && !present ? 0.0 : sum;
}

// LR's derivatives in the mole numbers, added into out (n x n, column-major): n_j moved
// alone by h_j = kMoleStep max(x_j, kMoleFloor), the composition normalised and every input
// of the host's term formed from it; central where x_j > h_j, one-sided (second order)
// otherwise. WORK and the volume service's cell are restored afterwards.
void long_range_derivatives(const Call& c, const Table& table, double* out) {
  const frame::Frame& f = c.f;
  const auto un = static_cast<std::size_t>(f.n);
  const std::size_t words = static_cast<std::size_t>(2 * c.m + 12) * static_cast<std::size_t>(c.m);
  thread_local std::vector<double> saved, moved, comps, values;
  saved.assign(c.work, c.work + words);
  const double saved_cell = volume_cell;
  moved.resize(un);
  comps.resize(3 * un);
  values.resize(3 * un);
  double* const base = values.data();
  double* const one = base + un;
  double* const two = one + un;
  const double* lr = c.block(kLr);
  std::copy(lr, lr + f.n, base);
  // LR at n_j moved by `step` into v.
  auto at = [&](int64_t j, double step, double* v) {
    for (int64_t k = 0; k < f.n; ++k) moved[static_cast<std::size_t>(k)] = f.x[k];
    moved[static_cast<std::size_t>(j)] += step;
    for (double& m : moved) m /= 1.0 + step;
    double *xsolv = comps.data(), *xall = xsolv + un, *xion = xall + un;
    compositions(c, moved.data(), xsolv, xall, xion);
    const Species sf = segment_fractions(moved.data(), f.n, f.idx, c.xyze, c.charge, c.ions());
    const Species mix = electrolyte_segment_gamma(sf, table, c.ions());
    long_range(c, f.t, sf, mix, xall, xion);
    std::copy(lr, lr + f.n, v);
  };
  for (int64_t j = 0; j < f.n; ++j) {
    const double xj = f.x[j];
    const double h = kMoleStep * std::max(xj, kMoleFloor);
    double* const col = out + un * static_cast<std::size_t>(j);
    if (xj > h) {
      at(j, h, one);
      at(j, -h, two);
      for (std::size_t i = 0; i < un; ++i) col[i] += (one[i] - two[i]) / (2.0 * h);
    } else {
      at(j, h, one);
      at(j, 2.0 * h, two);
      for (std::size_t i = 0; i < un; ++i)
        col[i] += (4.0 * one[i] - 3.0 * base[i] - two[i]) / (2.0 * h);
    }
  }
  std::copy(saved.begin(), saved.end(), c.work);
  volume_cell = saved_cell;
}

// The composition derivatives (see the top of the file) into dn, after evaluate().
void composition_derivatives(const Call& c, const Evaluated& e, const double* rtot,
                             const double* gama, const frame::CompositionDerivatives& dn) {
  const frame::Frame& f = c.f;
  const int64_t n = f.n;
  const auto un = static_cast<std::size_t>(n);
  const Table& table = standard_table();
  thread_local std::vector<double> scratch;
  thread_local std::vector<char> part;
  scratch.resize(2 * kSpecies * un);
  double* const d = scratch.data();     // d s_p / d n_j
  double* const k = d + kSpecies * un;  // d ln Gamma_p / d n_j
  double* const out = dn.data();
  std::fill(out, out + un * un, 0.0);
  // sum_p rho(p,i) k(p,j) with `sign` into row i.
  auto add_rows = [&](int64_t i, double sign) {
    const Species r = species_numbers(c.xyze, f.global(i), c.charge, c.ions());
    for (std::size_t j = 0; j < un; ++j) {
      const double* kj = k + kSpecies * j;
      double v = 0.0;
      for (std::size_t p = 0; p < kSpecies; ++p) v += r[p] * kj[p];
      out[static_cast<std::size_t>(i - 1) + un * j] += sign * v;
    }
  };

  // LC: the mixture, then the ions' reference.
  segment_fraction_derivatives(f.x, n, f.idx, c.xyze, c.charge, c.ions(), e.sf, nullptr, 1.0, d);
  chain_segment_derivatives(electrolyte_segment_gamma_jacobian(e.sf, table, c.ions()), d, n, k);
  for (int64_t i = 1; i <= n; ++i) {
    if (c.z(i) == 0.0 ? rtot[i - 1] == 0.0 : !c.ions()) continue;
    add_rows(i, 1.0);
  }
  const double part_sum = reference_part(c, part);
  if (c.ions() && part_sum != 0.0) {
    const Species sref = segment_fractions(e.ref, n, f.idx, c.xyze, c.charge, true);
    segment_fraction_derivatives(e.ref, n, f.idx, c.xyze, c.charge, true, sref, part.data(),
                                 part_sum, d);
    chain_segment_derivatives(electrolyte_segment_gamma_jacobian(sref, table, true), d, n, k);
    for (int64_t i = 1; i <= n; ++i)
      if (c.z(i) != 0.0) add_rows(i, -1.0);
  }

  // COMB: phi = r_i / R moves with R = sum_j x_j r_j, phi' = r_i / R' with the reference's.
  if (e.combinatorial) {
    double r = 0.0;
    for (int64_t j = 1; j <= n; ++j) r += f.xi(j) * rtot[j - 1];
    if (r != 0.0)
      for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
          if (rtot[i] != 0.0) out[i + un * j] += (rtot[i] / r - 1.0) * (rtot[j] / r - 1.0);
    if (c.ielec >= 1 && part_sum != 0.0) {
      double rref = 0.0;
      for (int64_t j = 1; j <= n; ++j) rref += e.ref[j - 1] * rtot[j - 1];
      if (rref != 0.0)
        for (std::size_t j = 0; j < un; ++j) {
          if (part[j] == 0) continue;
          for (std::size_t i = 0; i < un; ++i)
            if (rtot[i] != 0.0 && c.ionref[f.global(static_cast<int64_t>(i) + 1) - 1] != 0)
              out[i + un * j] -= (rtot[i] / rref - 1.0) * (rtot[j] / rref - 1.0) / part_sum;
        }
    }
  }

  if (e.lr_on) long_range_derivatives(c, table, out);
  for (int64_t i = 0; i < n; ++i)
    if (gama[i] == kLnGammaMax || gama[i] == kLnGammaMin) frame::clear_row(n, i + 1, out);
}

// Steps after the water lookup; returns with GAMA, GPAIR (and, for `derivatives`, DGAMA and
// DGPAIR) written, and with the composition derivatives when dn is active.
void evaluate(Call& c, double* gama, double* gpair, double* dgama, double* dgpair, double* rtot,
              double* lngpure, bool derivatives, const frame::CompositionDerivatives& dn) {
  const frame::Frame& f = c.f;
  const auto& x = c.xyze;
  const std::size_t words = static_cast<std::size_t>(2 * c.m + 12) * static_cast<std::size_t>(c.m);
  std::fill(c.work, c.work + words, 0.0);

  // Compositions. A solute is an uncharged component named by a pair-matrix column.
  const bool pairs = f.ncol >= 1 && f.nrow >= 1;
  double *xsolv = c.block(kXsolv), *xwat = c.block(kXwat);
  compositions(c, f.x, xsolv, c.block(kXall), c.block(kXion));
  const bool aqueous = c.iopt[0] != 1 && c.iopt[0] != 2;
  if (aqueous)
    for (int64_t i = 1; i <= f.n; ++i) xwat[i - 1] = f.global(i) == c.water ? 1.0 : 0.0;

  const Table& table = standard_table();
  auto pure = [&](int64_t m, int64_t i) -> double& {  // LNGPURE(m, i), m = 1..5
    return lngpure[static_cast<std::size_t>(m - 1) + kRows * static_cast<std::size_t>(i - 1)];
  };
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t g = f.global(i);
    for (int64_t m = 1; m <= 5; ++m) pure(m, i) = 0.0;
    rtot[i - 1] = x(1, g) + x(2, g) + x(3, g) + x(4, g) + x(5, g);
  }

  // Local composition: mixture, then the pure molecules, then the ions' reference.
  double* lc = c.block(kLc);
  const Species sf = segment_fractions(f.x, f.n, f.idx, x, c.charge, c.ions());
  const Species mix = electrolyte_segment_gamma(sf, table, c.ions());
  for (int64_t i = 1; i <= f.n; ++i) {
    if (c.z(i) != 0.0 || rtot[i - 1] == 0.0) continue;
    const int64_t g = f.global(i);
    Species s{};
    for (std::size_t m = 0; m < kMolecular; ++m)
      s[m] = x(static_cast<int64_t>(m) + 1, g) / rtot[i - 1];
    const Species lp = electrolyte_segment_gamma(s, table, c.ions());
    double v = 0.0;
    for (std::size_t m = 0; m < kMolecular; ++m) {
      v += x(static_cast<int64_t>(m) + 1, g) * (mix[m] - lp[m]);
      pure(static_cast<int64_t>(m) + 1, i) = lp[m];
    }
    lc[i - 1] = v;
  }
  const double* ref = c.iopt[0] == 1 ? xsolv : c.iopt[0] == 2 ? c.block(kXion) : xwat;
  if (c.ions()) {
    const Species sref = segment_fractions(ref, f.n, f.idx, x, c.charge, true);
    const Species lref = electrolyte_segment_gamma(sref, table, true);
    for (int64_t i = 1; i <= f.n; ++i) {
      const double z = c.z(i);
      if (z == 0.0) continue;
      const int64_t g = f.global(i);
      double v = 0.0;
      for (std::size_t m = 0; m < kMolecular; ++m)
        v += x(static_cast<int64_t>(m) + 1, g) * (mix[m] - lref[m]);
      v += x(5, g) * (ion_value(mix, z) - ion_value(lref, z));
      lc[i - 1] = v;
    }
  }

  // Pair matrices: the column component infinitely dilute in the pure row component.
  const bool combinatorial = c.iopt[1] != 1;
  if (pairs) {
    for (int64_t h = 1; h <= f.ncol; ++h)
      for (int64_t l = 1; l <= f.nrow; ++l) gpair[f.pair_index(l, h)] = 0.0;
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t col = f.global(f.icol[h - 1]);
      const int64_t pc = first_position(f, col);
      for (int64_t l = 1; l <= f.nrow; ++l) {
        const int64_t pr = first_position(f, f.global(f.irow[l - 1]));
        double v = 0.0;
        for (int64_t m = 1; m <= 5; ++m) v += x(m, col) * (pure(m, pr) - pure(m, pc));
        if (combinatorial && rtot[pc - 1] != 0.0 && rtot[pr - 1] != 0.0)
          v += flory_huggins_value(rtot[pc - 1] / rtot[pr - 1]);
        gpair[f.pair_index(l, h)] = clamp_ln_gamma(v);
      }
    }
  }

  // Combinatorial part, corrected to the reference composition for the IONREF components.
  double* comb = c.block(kComb);
  if (combinatorial) {
    double r = 0.0;
    for (int64_t j = 1; j <= f.n; ++j) r += f.xi(j) * rtot[j - 1];
    if (r != 0.0)
      for (int64_t i = 1; i <= f.n; ++i)
        if (rtot[i - 1] != 0.0) comb[i - 1] = flory_huggins_value(rtot[i - 1] / r);
    if (c.ielec >= 1) {
      double rref = 0.0;
      for (int64_t j = 1; j <= f.n; ++j) rref += ref[j - 1] * rtot[j - 1];
      if (rref != 0.0)
        for (int64_t i = 1; i <= f.n; ++i)
          if (rtot[i - 1] != 0.0 && c.ionref[f.global(i) - 1] != 0)
            comb[i - 1] -= flory_huggins_value(rtot[i - 1] / rref);
    }
  }

  // Long-range part. Its derivative first (central difference into DGAMA), so that the
  // volume and LR blocks hold the values at T on return.
  const bool lr_on = c.iopt[2] != 1 && c.ielec != 0;
  const double* lr = c.block(kLr);
  if (derivatives && lr_on) {
    const double h = kRelativeStep * f.t;
    long_range(c, f.t + h, sf, mix);
    for (int64_t i = 0; i < f.n; ++i) dgama[i] = lr[i];
    long_range(c, f.t - h, sf, mix);
    for (int64_t i = 0; i < f.n; ++i) dgama[i] = (dgama[i] - lr[i]) / (2.0 * h);
  }
  if (lr_on) long_range(c, f.t, sf, mix);
  for (int64_t i = 0; i < f.n; ++i) {
    const double v = lr_on ? lc[i] + comb[i] + lr[i] : lc[i] + comb[i];
    gama[i] = clamp_ln_gamma(v);
    if (derivatives) {
      // LC and COMB do not depend on T; a clamped value does not either.
      if (!lr_on || gama[i] != v) dgama[i] = 0.0;
    }
  }
  if (derivatives)
    for (int64_t h = 1; h <= f.ncol; ++h)
      for (int64_t l = 1; l <= f.nrow; ++l) dgpair[f.pair_index(l, h)] = 0.0;
  if (dn.active()) {
    composition_derivatives(c, Evaluated{sf, mix, ref, combinatorial, lr_on}, rtot, gama, dn);
    dn.done();
  }
}

}  // namespace
}  // namespace corvane::nrtlsac

extern "C" CORVANE_API void CRVN_GM05EN(
    CRVN_FRAME_ARGS, const int64_t* KCAL, const void* PASS10, const void* PASS11, double* GAMA,
    double* GPAIR, double* DGAMA, double* DGPAIR, const int64_t* IOPT, const double* XYZE,
    double* WORK, const void* /*UNUSED19*/, const int64_t* MWORK, double* RTOT, double* LNGPURE,
    const double* CHARGE, const void* /*UNUSED24*/, const void* PASS25, const void* PASS26,
    const void* PASS27, const void* PASS28, const void* PASS29, const void* PASS30,
    const void* PASS31, const void* PASS32, const void* PASS33, const void* PASS34,
    const void* PASS35, const void* PASS36, const void* PASS37, const void* PASS38,
    const int64_t* IONREF, const void* PASS40, const void* PASS41, const int64_t* IELEC,
    const void* PASS43) {
  corvane::frame::pre::Entry("CRVN_GM05EN")
      .frame_or_empty(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    for (int64_t i = 1; i <= f.n; ++i) GAMA[i - 1] = 0.0;
    // ln gamma held at 0 (one component, or no water for the aqueous reference) does not
    // move with the composition.
    auto zero_derivatives = [&] {
      if (!dn.active() || f.n < 1) return;
      std::fill(dn.data(), dn.data() + f.n * f.n, 0.0);
      dn.done();
    };
    if (f.n <= 1) {
      zero_derivatives();
      return;
    }
    // WORK holds N values per block: a shorter block is refused before anything is written
    // into WORK or asked of the host.
    if (*MWORK < f.n) return;
    const frame::Selection sel = nrtlsac::kRule.decode(*KCAL);
    const int64_t iopt[5] = {IOPT[0], IOPT[1], IOPT[2], IOPT[3], IOPT[4]};
    const nrtlsac::PassThrough pass{PASS10, PASS11, PASS25, PASS26, PASS27, PASS28, PASS29,
                                    PASS30, PASS31, PASS32, PASS33, PASS34, PASS35, PASS36,
                                    PASS37, PASS38, PASS40, PASS41, PASS43};
    nrtlsac::Call c{
        f,      XYZE,   frame::ComponentView<>(XYZE, static_cast<int64_t>(nrtlsac::kRows)),
        CHARGE, iopt,   *IELEC,
        WORK,   *MWORK, IONREF,
        pass};
    if (c.ielec != 0) {
      c.water = 0;
      HOST_WATER_INDEX(N, IDX, &c.water, IELEC);
      // The aqueous reference without water: every ln gamma stays 0, nothing else is written.
      if (c.water == 0 && iopt[0] != 1 && iopt[0] != 2) {
        zero_derivatives();
        return;
      }
    }
    nrtlsac::evaluate(c, GAMA, GPAIR, DGAMA, DGPAIR, RTOT, LNGPURE, sel.derivatives, dn);
  });
}
