// NRTL-SAC for molecular liquids (CRVN_GM05N).
//
// Each component carries segment numbers X, Y-, Y+, Z (rows 1-4 of XYZE; row 5, the
// electrolyte segment, is ignored here). With r(m,i) those numbers and Gamma_m the segment
// activity coefficients of the segment routine:
//   ln gamma_i = sum_m r(m,i) [ln Gamma_m(mixture) - ln Gamma_m(pure i)]
//                + 1 + ln(phi_i) - phi_i,   phi_i = r_i / sum_j x_j r_j,
// the last line (Flory-Huggins on the total segment number r_i) unless IOPT(2) = 1. The
// segment parameters do not depend on temperature, so every temperature derivative is 0.
//
// Composition derivatives, written directly in the mole numbers: the pure states do not
// depend on composition, the mixture's segment fractions X_p = sum_i n_i r(p,i) /
// sum_i n_i r_i have d X_p/d n_j = (r(p,j) - X_p r_j)/TT, and with J = d ln Gamma/d X of the
// segment routine (segment.hpp)
//   d ln gamma_i/d n_j = sum_m r(m,i) sum_p J(m,p) (r(p,j) - X_p r_j)/TT
//                        + (phi_i - 1)(phi_j - 1)      (the combinatorial part).
// XYZE is taken as given (the parameter check's salt weighting is not differentiated). A
// clamped ln gamma has a zero row.
#include <cmath>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/preconditions.hpp"
#include "nrtlsac/segment.hpp"

namespace corvane::nrtlsac {
namespace {

// ln gamma and GPAIR are computed whatever KCAL says; KCAL >= 2 zeroes the derivatives.
constexpr frame::CalcRule kRule{
    {frame::kValues, frame::kValues, frame::kBoth, frame::kBoth}, frame::kValues, frame::kBoth};

struct Work {
  double* rtot;     // RTOT(N)
  double* lngpure;  // LNGPURE(4, N)
  [[nodiscard]] double& pure(int64_t m, int64_t i) const {  // m = 0..3, i = 1..N
    return lngpure[static_cast<std::size_t>(m) + kMolecular * static_cast<std::size_t>(i - 1)];
  }
  [[nodiscard]] double& r(int64_t i) const { return rtot[i - 1]; }
};

// First list position holding global component c (c is one of IDX by construction).
int64_t first_position(const frame::Frame& f, int64_t c) {
  for (int64_t i = 1; i <= f.n; ++i)
    if (f.global(i) == c) return i;
  return 1;
}

// 1 + ln(phi) - phi, added to v in that order.
double add_flory_huggins(double v, double phi) { return v + 1.0 + std::log(phi) - phi; }

// The mixture's segment fractions and their total TT (s is 0 when TT = 0).
struct Mixture {
  Molecular s{};
  double tt = 0.0;
};

void evaluate(const frame::Frame& f, const frame::ComponentView<>& xyze, bool combinatorial,
              double* gama, double* gpair, const Work& w, Mixture& mixture) {
  const Table& table = standard_table();
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t c = f.global(i);
    for (int64_t m = 0; m < 4; ++m) w.pure(m, i) = 0.0;
    w.r(i) = xyze(1, c) + xyze(2, c) + xyze(3, c) + xyze(4, c);
  }

  // Mixture state.
  Molecular t{};
  for (int64_t i = 1; i <= f.n; ++i)
    for (std::size_t m = 0; m < kMolecular; ++m)
      t[m] += f.xi(i) * xyze(static_cast<int64_t>(m) + 1, f.global(i));
  const double tt = t[0] + t[1] + t[2] + t[3];
  Molecular mix{};
  mixture.tt = tt;
  if (tt != 0.0) {
    Molecular s{};
    for (std::size_t m = 0; m < kMolecular; ++m) s[m] = t[m] / tt;
    mix = segment_gamma(s, table);
    mixture.s = s;
  }

  // Pure states.
  for (int64_t i = 1; i <= f.n; ++i) {
    if (w.r(i) == 0.0) continue;
    const int64_t c = f.global(i);
    Molecular s{};
    for (std::size_t m = 0; m < kMolecular; ++m)
      s[m] = xyze(static_cast<int64_t>(m) + 1, c) / w.r(i);
    const Molecular pure = segment_gamma(s, table);
    for (std::size_t m = 0; m < kMolecular; ++m) w.pure(static_cast<int64_t>(m), i) = pure[m];
  }

  // Residual part, then the combinatorial part.
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t c = f.global(i);
    double g = 0.0;
    for (std::size_t m = 0; m < kMolecular; ++m) {
      const auto mm = static_cast<int64_t>(m);
      g += xyze(mm + 1, c) * (mix[m] - w.pure(mm, i));
    }
    gama[i - 1] = g;
  }
  if (combinatorial) {
    double r = 0.0;
    for (int64_t j = 1; j <= f.n; ++j) r += f.xi(j) * w.r(j);
    if (r != 0.0) {
      for (int64_t i = 1; i <= f.n; ++i)
        if (w.r(i) != 0.0) gama[i - 1] = add_flory_huggins(gama[i - 1], w.r(i) / r);
    }
  }

  // Pair matrix: the column component infinitely dilute in the pure row component, whose
  // segment state is its pure state. Without rows (NROW < 1) there is no element to fill
  // and ICOL is not read.
  if (f.ncol >= 1 && f.nrow >= 1) {
    for (int64_t h = 1; h <= f.ncol; ++h)
      for (int64_t l = 1; l <= f.nrow; ++l) gpair[f.pair_index(l, h)] = 0.0;
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t c = f.global(f.icol[h - 1]);
      const int64_t pc = first_position(f, c);
      for (int64_t l = 1; l <= f.nrow; ++l) {
        const int64_t pr = first_position(f, f.global(f.irow[l - 1]));
        double v = 0.0;
        for (int64_t m = 0; m < 4; ++m) v += xyze(m + 1, c) * (w.pure(m, pr) - w.pure(m, pc));
        if (combinatorial && w.r(pc) != 0.0 && w.r(pr) != 0.0)
          v = add_flory_huggins(v, w.r(pc) / w.r(pr));
        gpair[f.pair_index(l, h)] = v;
      }
    }
  }

  for (int64_t i = 1; i <= f.n; ++i) gama[i - 1] = clamp_ln_gamma(gama[i - 1]);
  for (int64_t h = 1; h <= f.ncol; ++h)
    for (int64_t l = 1; l <= f.nrow; ++l) {
      double& v = gpair[f.pair_index(l, h)];
      v = clamp_ln_gamma(v);
    }
}

// The composition derivatives into dn (see the top of the file), after evaluate(). The
// segment numbers are gathered a segment at a time, so that element (i, j) is formed down
// the column j from four contiguous rows and the combinatorial factors. Scratch: 9 N words.
void composition_derivatives(const frame::Frame& f, const frame::ComponentView<>& xyze,
                             bool combinatorial, const double* gama, const Work& w,
                             const Mixture& mixture, const frame::CompositionDerivatives& dn) {
  const int64_t n = f.n;
  const auto un = static_cast<std::size_t>(n);
  thread_local std::vector<double> scratch;
  scratch.resize(9 * un);
  double* const r = scratch.data();  // r(m, i) at i + N m
  double* const k = r + 4 * un;      // K(m, j) = sum_p J(m,p) (r(p,j) - X_p r_j)/TT at m + 4 j
  double* const u = k + 4 * un;      // phi_i - 1 where ln gamma_i has the combinatorial term
  for (int64_t i = 0; i < n; ++i) {
    const int64_t c = f.global(i + 1);
    for (int64_t m = 0; m < 4; ++m) r[static_cast<std::size_t>(i + n * m)] = xyze(m + 1, c);
  }
  if (mixture.tt != 0.0) {
    const MolecularJacobian jac = segment_gamma_jacobian(mixture.s, standard_table());
    const double inv = 1.0 / mixture.tt;
    for (int64_t j = 0; j < n; ++j) {
      double d[4];
      for (int64_t p = 0; p < 4; ++p)
        d[p] = (r[static_cast<std::size_t>(j + n * p)] -
                mixture.s[static_cast<std::size_t>(p)] * w.r(j + 1)) *
               inv;
      for (std::size_t m = 0; m < 4; ++m)
        k[m + 4 * static_cast<std::size_t>(j)] =
            jac[m][0] * d[0] + jac[m][1] * d[1] + jac[m][2] * d[2] + jac[m][3] * d[3];
    }
  } else {
    for (std::size_t q = 0; q < 4 * un; ++q) k[q] = 0.0;
  }
  // The combinatorial term of i depends on R = sum_j x_j r_j: d/dn_j = (phi_i - 1)(phi_j - 1).
  double rsum = 0.0;
  if (combinatorial)
    for (int64_t j = 1; j <= f.n; ++j) rsum += f.xi(j) * w.r(j);
  const bool fh = combinatorial && rsum != 0.0;
  for (int64_t i = 0; i < n; ++i)
    u[i] = fh && w.r(i + 1) != 0.0 ? w.r(i + 1) / rsum - 1.0 : 0.0;
  const double* const r0 = r;
  const double* const r1 = r + un;
  const double* const r2 = r + 2 * un;
  const double* const r3 = r + 3 * un;
  double* const out = dn.data();
  for (int64_t j = 0; j < n; ++j) {
    const double* kj = k + 4 * static_cast<std::size_t>(j);
    const double k0 = kj[0], k1 = kj[1], k2 = kj[2], k3 = kj[3];
    const double vj = fh ? w.r(j + 1) / rsum - 1.0 : 0.0;
    double* const col = out + un * static_cast<std::size_t>(j);
    for (int64_t i = 0; i < n; ++i)
      col[i] = r0[i] * k0 + r1[i] * k1 + r2[i] * k2 + r3[i] * k3 + u[i] * vj;
  }
  for (int64_t i = 0; i < n; ++i)
    if (gama[i] == kLnGammaMax || gama[i] == kLnGammaMin) frame::clear_row(n, i + 1, out);
}

}  // namespace
}  // namespace corvane::nrtlsac

extern "C" CORVANE_API void CRVN_GM05N(CRVN_FRAME_ARGS, const int64_t* KCAL,
                                       const void* /*UNUSED10*/, const void* /*UNUSED11*/,
                                       double* GAMA, double* GPAIR, double* DGAMA,
                                       double* DGPAIR, const int64_t* IOPT, const double* XYZE,
                                       const void* /*UNUSED18*/, const void* /*UNUSED19*/,
                                       const void* /*UNUSED20*/, double* RTOT, double* LNGPURE) {
  corvane::frame::pre::Entry("CRVN_GM05N")
      .frame_or_empty(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    for (int64_t i = 1; i <= f.n; ++i) GAMA[i - 1] = 0.0;
    // One component is its own pure state (its ln gamma 0 does not move); no list at all
    // leaves nothing to compute.
    if (f.n <= 1) {
      if (f.n == 1 && dn.active()) {
        dn(1, 1) = 0.0;
        dn.done();
      }
      return;
    }
    const frame::Selection sel = nrtlsac::kRule.decode(*KCAL);
    const frame::ComponentView<> xyze(XYZE, static_cast<int64_t>(nrtlsac::kRows));
    const bool combinatorial = IOPT[1] != 1;
    const nrtlsac::Work w{RTOT, LNGPURE};
    nrtlsac::Mixture mixture;
    nrtlsac::evaluate(f, xyze, combinatorial, GAMA, GPAIR, w, mixture);
    // ln gamma is computed for every KCAL.
    if (dn.active()) {
      nrtlsac::composition_derivatives(f, xyze, combinatorial, GAMA, w, mixture, dn);
      dn.done();
    }
    if (sel.derivatives) {
      for (int64_t i = 1; i <= f.n; ++i) DGAMA[i - 1] = 0.0;
      for (int64_t h = 1; h <= f.ncol; ++h)
        for (int64_t l = 1; l <= f.nrow; ++l) DGPAIR[f.pair_index(l, h)] = 0.0;
    }
  });
}
