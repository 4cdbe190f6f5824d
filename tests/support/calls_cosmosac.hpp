// Call builders of the COSMO-SAC routines of corvane.h, in the manner of calls.hpp: one
// struct per routine owns its arguments in the routine's layout, call() grows any output or
// work array shorter than the routine writes (never shrinking one) and passes them in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "support/calls.hpp"

namespace corvane_test {

// CRVN_CSACEX, or a twin (CRVN_CSACEX1, CRVN_CSACEX2) through `fn`: W and dW/dT of the
// charge densities SM, SN at T in the variant ICSAC; ISTAT out.
struct Csacex {
  decltype(&CRVN_CSACEX) fn = &CRVN_CSACEX;
  double sm = 0.0, sn = 0.0, w = 0.0, dwdt = 0.0, t = 298.15;
  int64_t istat = 0, icsac = 0;
  void call() { fn(&sm, &sn, &w, &dwdt, &t, &istat, &icsac); }
  // W of the pair (sm_, sn_), T and the variant as set.
  double energy(double sm_, double sn_) {
    sm = sm_;
    sn = sn_;
    call();
    return w;
  }
};

// CRVN_SGAMMA, the segment solver on the 51-point grid: ISTART..IEND, T, SIGMA, PSIG, LDERIV
// (1: with the derivative), TOL, MAXIT, ICSAC in; LNGSEG, DLNGSEG, IERR out. SIGMA, PSIG and
// the outputs are grown to `points`.
struct Sgamma {
  decltype(&CRVN_SGAMMA) fn = &CRVN_SGAMMA;
  std::size_t points = 51;
  int64_t istart = 1, iend = 51, lderiv = 1, maxit = 500, ierr = 0, icsac = 0;
  double t = 298.15, tol = 1e-8;
  std::vector<double> sigma, psig, ln, dln;
  void call() {
    for (auto* v : {&sigma, &psig, &ln, &dln}) at_least(*v, points);
    fn(&istart, &iend, &t, sigma.data(), psig.data(), &lderiv, ln.data(), dln.data(), &tol, &maxit,
       &ierr, &icsac);
  }
};

// CRVN_SGAMM1, the segment solver of the doubled grid (102 points), arguments as CRVN_SGAMMA.
struct Sgamm1 : Sgamma {
  Sgamm1() {
    fn = &CRVN_SGAMM1;
    points = 102;
  }
};

// CRVN_GMCSAC, COSMO-SAC: T, X, N, IDX, KCAL, ICSAC, CSACVL(NCC), SGPRF(60, NCC) in; GAMA,
// DGAMA, IERR out; work AREA, VOL (N).
struct Gmcsac {
  double t = 298.15;
  int64_t n = 0, kcal = 3, icsac = 0, ierr = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> csacvl, sgprf, gama, dgama, area, vol;
  // T, x and the list; the outputs and work emptied (call() sizes them).
  void set(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_ = 3) {
    t = t_;
    x = std::move(x_);
    idx = std::move(idx_);
    kcal = kcal_;
    n = static_cast<int64_t>(x.size());
    gama.clear(), dgama.clear(), area.clear(), vol.clear();
  }
  void grow() {
    for (auto* v : {&gama, &dgama, &area, &vol}) at_least(*v, count(n));
  }
  void call() {
    grow();
    CRVN_GMCSAC(&t, x.data(), &n, idx.data(), &kcal, &icsac, csacvl.data(), sgprf.data(), nullptr,
                gama.data(), dgama.data(), &ierr, area.data(), vol.data());
  }
};

// CRVN_CSMOSG, the checked COSMO-SAC: as CRVN_GMCSAC with LDSG (SGPRF's leading dimension),
// NSG (the elements checked), NSET, IDS(2, NCC), IPRINT.
struct Csmosg : Gmcsac {
  int64_t ldsg = 60, nsg = 51, nset = 1, iprint = 0;
  std::vector<int64_t> ids;
  void call() {
    grow();
    CRVN_CSMOSG(&t, x.data(), &n, idx.data(), &kcal, &icsac, csacvl.data(), sgprf.data(), nullptr,
                &ldsg, &nsg, area.data(), vol.data(), &nset, ids.data(), &iprint, gama.data(),
                dgama.data(), &ierr);
  }
};

// CRVN_CHKIONS: N, IDX, X (the list), CHARGE(NCC) in; LION out.
struct Chkions {
  int64_t n = 0, lion = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> charge;
  void call() { CRVN_CHKIONS(&n, idx.data(), x.data(), nullptr, charge.data(), &lion); }
};

// CRVN_ECOSMO, electrolyte COSMO-SAC: T, ICSAC, X, N, NGRID, IDX, KCAL, CSACVL(NCC), the
// profile sets SGA, SGB (LDSG x NCC), the pair sets SGPA, SGPB (LDSGP x NCC^2), NPAIR, IOPT,
// CHARGE(NCC), SWITCH(NCC) in; GAMA, DGAMA (N), IERR out; work WORK(12N). The host
// arguments H1..H16 are null.
struct Ecosmo {
  double t = 298.15;
  int64_t icsac = 0, n = 0, ngrid = 51, kcal = 3, ldsg = 51, ldsgp = 51, npair = 51, iopt = 0,
          ierr = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> csacvl, sga, sgb, sgpa, sgpb, charge, sw, work, gama, dgama;
  void call() {
    for (auto* v : {&gama, &dgama}) at_least(*v, count(n));
    at_least(work, 12 * count(n));
    const void* z = nullptr;
    CRVN_ECOSMO(&t, &icsac, x.data(), &n, &ngrid, idx.data(), &kcal, csacvl.data(), sga.data(),
                sgb.data(), &ldsg, sgpa.data(), sgpb.data(), work.data(), &ldsgp, &npair, &iopt, z,
                z, z, z, z, z, z, z, z, z, z, z, z, z, charge.data(), gama.data(), dgama.data(),
                &ierr, sw.data(), z, z);
  }
};

// CRVN_ECOSM2, the long-range term alone: T, X, N, IDX, KCAL, IOPT, CHARGE(NCC),
// SWITCH(NCC), IWSW, IPRINT in; GAMA, DGAMA (N) out; work WORK(12N). Every other argument
// is null.
struct Ecosm2 {
  double t = 298.15;
  int64_t n = 0, kcal = 3, iopt = 0, iwsw = 1, iprint = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> charge, sw, work, gama, dgama;
  void call() {
    for (auto* v : {&gama, &dgama}) at_least(*v, count(n));
    at_least(work, 12 * count(n));
    const void* z = nullptr;
    CRVN_ECOSM2(&t, z, x.data(), &n, z, idx.data(), &kcal, z, &iopt, charge.data(), sw.data(),
                work.data(), z, z, z, z, z, z, &iwsw, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z,
                z, z, &iprint, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, gama.data(),
                dgama.data());
  }
};

// CRVN_SGPFCK, the single profile set: N, IDX, X (the list), CHARGE, CSACVL (NCC), the nine
// parameter rows SGPRF1..9 (12 x NCC each) in; SGNEL (NCC), SGWORK(102), SGOUT(102 x NCC),
// LION, IERR out. NCC sizes SGOUT only (the routine takes it from the host). SGWORK and
// SGOUT start `guard` cells into their vectors: a caller's guard band before them.
struct Sgpfck {
  int64_t n = 0, ncc = 0, lion = 0, ierr = 0;
  std::size_t guard = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> charge, csacvl, sgnel, sgwork, sgout;
  std::array<std::vector<double>, 9> rows;
  void call() {
    at_least(sgwork, guard + 102);
    at_least(sgout, guard + 102 * count(ncc));
    const auto& r = rows;
    CRVN_SGPFCK(&n, idx.data(), nullptr, x.data(), charge.data(), r[0].data(), r[1].data(),
                r[2].data(), r[3].data(), r[4].data(), r[5].data(), r[6].data(), r[7].data(),
                r[8].data(), csacvl.data(), sgnel.data(), sgwork.data() + guard,
                sgout.data() + guard, &lion, &ierr);
  }
};

// CRVN_SGB2CK, the two profile sets per component and per cation-anion pair: N, IDX, NCC, X,
// CHARGE, CSACVL (NCC), the rows SGA1..7, SGB1..7 (12 x NCC each) and SGPA1..7, SGPB1..7
// (12 x NCC^2 each), NGRIDP in; SGSTAT(3, NCC), SGPSTAT(3, NCC^2) in and out; SGWORK(81),
// SGOUTA, SGOUTB (NGRIDP x NCC), SGPOUTA, SGPOUTB (81 x NCC^2), LION, NGRID, IERR out. The
// work and output arrays start `guard` cells into their vectors (a caller's guard band).
// With `ngridp_is_ngrid` NGRID's cell is passed as NGRIDP as well.
struct Sgb2ck {
  int64_t n = 0, ncc = 0, ngridp = 0, lion = 0, ngrid = 0, ierr = 0;
  bool ngridp_is_ngrid = false;
  std::size_t guard = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> charge, csacvl, sgstat, sgpstat, sgwork, sgouta, sgoutb, sgpouta, sgpoutb;
  std::array<std::vector<double>, 7> sga, sgb, sgpa, sgpb;
  void call() {
    const std::size_t c = count(ncc);
    at_least(sgwork, guard + 81);
    const int64_t grid = ngridp_is_ngrid ? ngrid : ngridp;
    for (auto* v : {&sgouta, &sgoutb}) at_least(*v, guard + count(grid) * c);
    for (auto* v : {&sgpouta, &sgpoutb}) at_least(*v, guard + 81 * c * c);
    const auto &a = sga, &b = sgb, &pa = sgpa, &pb = sgpb;
    CRVN_SGB2CK(&n, idx.data(), &ncc, x.data(), charge.data(), a[0].data(), a[1].data(),
                a[2].data(), a[3].data(), a[4].data(), a[5].data(), a[6].data(), b[0].data(),
                b[1].data(), b[2].data(), b[3].data(), b[4].data(), b[5].data(), b[6].data(),
                csacvl.data(), sgstat.data(), ngridp_is_ngrid ? &ngrid : &ngridp,
                sgwork.data() + guard, sgouta.data() + guard, sgoutb.data() + guard, pa[0].data(),
                pa[1].data(), pa[2].data(), pa[3].data(), pa[4].data(), pa[5].data(), pa[6].data(),
                pb[0].data(), pb[1].data(), pb[2].data(), pb[3].data(), pb[4].data(), pb[5].data(),
                pb[6].data(), sgpstat.data(), sgpouta.data() + guard, sgpoutb.data() + guard, &lion,
                &ngrid, &ierr);
  }
};

}  // namespace corvane_test
