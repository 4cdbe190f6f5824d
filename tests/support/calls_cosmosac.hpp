// Call builders of the COSMO-SAC routines of corvane.h, in the manner of calls.hpp: one
// struct per routine owns its arguments in the routine's layout, call() grows any output or
// work array shorter than the routine writes (never shrinking one) and passes them in order.
#pragma once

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
    fn(&istart, &iend, &t, sigma.data(), psig.data(), &lderiv, ln.data(), dln.data(), &tol,
       &maxit, &ierr, &icsac);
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

}  // namespace corvane_test
