// Call builders of the routines of corvane.h, shared by the tests, the benchmarks and the
// fuzz drivers: one struct per routine owns its argument arrays, laid out as the routine
// reads them, and call() passes them in the routine's order. A caller sets what it needs
// (the frame, the parameters, sentinels in outputs or work arrays); call() first grows any
// output or work array that is shorter than the routine writes (filling with 0) and never
// shrinks one, so a caller's own larger or pre-filled arrays reach the routine as they are.
// Each builder is named as its routine without the prefix (Gm05 for CRVN_GM05), the name by
// which tests/check_routine_places.cmake finds the tests that call a routine.
// The builders of the binary-interaction routines derive from Frame (T, x, the list, the
// pair-matrix positions, KCAL and the outputs).
// The COSMO-SAC builders are in calls_cosmosac.hpp, those of the NRTL-SAC check, the
// electrolyte NRTL-SAC routines and the option check in calls_nrtlsac.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane_test {

inline std::size_t count(int64_t v) { return v > 0 ? static_cast<std::size_t>(v) : 0; }

// Grows v to at least `size` elements (at least one), the new ones `fill`.
inline void at_least(std::vector<double>& v, std::size_t size, double fill = 0.0) {
  size = std::max<std::size_t>(size, 1);
  if (v.size() < size) v.resize(size, fill);
}

// The model frame of the binary-interaction routines (CRVN_FRAME_ARGS: T, X, N, NROW, NCOL,
// IDX, IROW, ICOL), KCAL, and the outputs GAMA, DGAMA (N) and GPAIR, DGPAIR (NROW x NCOL).
struct Frame {
  double t = 300.0;
  int64_t n = 0, nrow = 0, ncol = 0, kcal = 3;
  std::vector<double> x;
  std::vector<int64_t> idx, irow, icol;
  std::vector<double> gama, gpair, dgama, dgpair;

  // T, x and the list (global component numbers); the pair matrix over the whole list
  // (IROW = ICOL = 1..N) and the outputs emptied (call() sizes them).
  void set(double t_, std::vector<double> x_, std::vector<int64_t> idx_, int64_t kcal_ = 3) {
    t = t_;
    x = std::move(x_);
    idx = std::move(idx_);
    kcal = kcal_;
    n = static_cast<int64_t>(x.size());
    irow.clear();
    for (int64_t i = 1; i <= n; ++i) irow.push_back(i);
    icol = irow;
    nrow = ncol = n;
    gama.clear(), gpair.clear(), dgama.clear(), dgpair.clear();
  }
  // The pair matrix's rows and columns (positions in the list).
  void pairs(std::vector<int64_t> rows, std::vector<int64_t> cols) {
    irow = std::move(rows);
    icol = std::move(cols);
    nrow = static_cast<int64_t>(irow.size());
    ncol = static_cast<int64_t>(icol.size());
  }
  // The outputs sized for the frame and set to `fill`.
  void size_outputs(double fill = 0.0) {
    gama.assign(std::max<std::size_t>(count(n), 1), fill);
    dgama = gama;
    gpair.assign(std::max<std::size_t>(count(nrow) * count(ncol), 1), fill);
    dgpair = gpair;
  }
  [[nodiscard]] std::size_t un() const { return count(n); }
  // Called by each call(): outputs at least as long as the routine writes.
  void grow_outputs() {
    at_least(gama, count(n));
    at_least(dgama, count(n));
    at_least(gpair, count(nrow) * count(ncol));
    at_least(dgpair, count(nrow) * count(ncol));
  }
};

#define CORVANE_TEST_FRAME(f)                                                          \
  &(f).t, (f).x.data(), &(f).n, &(f).nrow, &(f).ncol, (f).idx.data(), (f).irow.data(), \
      (f).icol.data()
#define CORVANE_TEST_OUTPUTS(f) \
  (f).gama.data(), (f).gpair.data(), (f).dgama.data(), (f).dgpair.data()

// Parameters indexed (k, j, i) with leading dimension `rows`, NCC components: element k of
// the pair j acting on i, all 1-based, as the routines' P(k, j, i).
inline std::size_t pair_at(int64_t rows, int64_t ncc, int64_t k, int64_t j, int64_t i) {
  return static_cast<std::size_t>((k - 1) + rows * (j - 1) + rows * ncc * (i - 1));
}

// CRVN_GM04, van Laar: VLPAR(6, NCC, NCC).
struct Gm04 : Frame {
  int64_t ncc;
  std::vector<double> par;
  explicit Gm04(int64_t ncc_) : ncc(ncc_), par(6 * count(ncc_) * count(ncc_), 0.0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(6, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    CRVN_GM04(CORVANE_TEST_FRAME(*this), par.data(), &kcal, nullptr, CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM03, Wilson: WILPAR(7, NCC, NCC), WILNT(NCC, NCC), WILSW(NCC); work WS, WU, WT (N),
// WLNL, WLAM, WDL (N, N).
struct Gm03 : Frame {
  int64_t ncc;
  std::vector<double> par, nt, sw;
  std::vector<double> ws, wu, wt, wlnl, wlam, wdl;
  explicit Gm03(int64_t ncc_)
      : ncc(ncc_), par(7 * count(ncc_) * count(ncc_), 0.0),
        nt(count(ncc_) * count(ncc_), 0.0), sw(count(ncc_), 0.0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(7, ncc, k, j, i)]; }
  void size_work(double fill = 0.0) {
    const std::size_t m = std::max<std::size_t>(un(), 1);
    ws.assign(m, fill), wu = ws, wt = ws;
    wlnl.assign(m * m, fill), wlam = wlnl, wdl = wlnl;
  }
  void call() {
    grow_outputs();
    const std::size_t m = un();
    for (auto* w : {&ws, &wu, &wt}) at_least(*w, m);
    for (auto* w : {&wlnl, &wlam, &wdl}) at_least(*w, m * m);
    CRVN_GM03(CORVANE_TEST_FRAME(*this), &kcal, nullptr, par.data(), nt.data(), sw.data(), ws.data(),
              wu.data(), wt.data(), wlnl.data(), wlam.data(), wdl.data(), CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM05, NRTL: NRTLPAR(8, NCC, NCC), NRTLSW(NCC) (0 by default), NRTLPSW(NCC, NCC) (1 by
// default: every pair on); work WS, WC, WDS, WDC, WW (N), WG, WTAU (N, N).
struct Gm05 : Frame {
  int64_t ncc;
  std::vector<double> par, sw, psw;
  std::vector<double> ws, wc, wds, wdc, wg, wtau, ww;
  explicit Gm05(int64_t ncc_)
      : ncc(ncc_), par(8 * count(ncc_) * count(ncc_), 0.0), sw(count(ncc_), 0.0),
        psw(count(ncc_) * count(ncc_), 1.0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(8, ncc, k, j, i)]; }
  double& pair_switch(int64_t j, int64_t i) { return psw[pair_at(1, ncc, 1, j, i)]; }
  void size_work(double fill = 0.0) {
    const std::size_t m = std::max<std::size_t>(un(), 1);
    ws.assign(m, fill), wc = ws, wds = ws, wdc = ws, ww = ws;
    wg.assign(m * m, fill), wtau = wg;
  }
  void call() {
    grow_outputs();
    const std::size_t m = un();
    for (auto* w : {&ws, &wc, &wds, &wdc, &ww}) at_least(*w, m);
    for (auto* w : {&wg, &wtau}) at_least(*w, m * m);
    CRVN_GM05(CORVANE_TEST_FRAME(*this), &kcal, nullptr, par.data(), ws.data(), wc.data(), wds.data(),
              wdc.data(), wg.data(), wtau.data(), ww.data(), sw.data(), psw.data(),
              CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM06, UNIQUAC: GMUQR, GMUQQ, GMUQQ1, LTERM, CTERM, CHKFLG, TAUONE (NCC), UNIQ(7, NCC,
// NCC), PAIRSW(NCC, NCC) (1 by default), IDS (two words per component); NSET, IPRINT; work
// WQX, WS, WDS, WT (N), WTAU (N, N).
struct Gm06 : Frame {
  int64_t ncc;
  int64_t nset = 1, iprint = 0;
  std::vector<double> r, q, q1, lterm, cterm, chkflg, uniq, tauone, pairsw;
  std::vector<int64_t> ids;
  std::vector<double> wqx, ws, wds, wt, wtau;
  explicit Gm06(int64_t ncc_)
      : ncc(ncc_), r(count(ncc_), 0.0), q(r), q1(r), lterm(r), cterm(r), chkflg(r),
        uniq(7 * count(ncc_) * count(ncc_), 0.0), tauone(r),
        pairsw(count(ncc_) * count(ncc_), 1.0), ids(2 * count(ncc_), 0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return uniq[pair_at(7, ncc, k, j, i)]; }
  void size_work(double fill = 0.0) {
    const std::size_t m = std::max<std::size_t>(un(), 1);
    wqx.assign(m, fill), ws = wqx, wds = wqx, wt = wqx;
    wtau.assign(m * m, fill);
  }
  void call() {
    grow_outputs();
    const std::size_t m = un();
    for (auto* w : {&wqx, &ws, &wds, &wt}) at_least(*w, m);
    at_least(wtau, m * m);
    CRVN_GM06(CORVANE_TEST_FRAME(*this), &kcal, &nset, &iprint, r.data(), q.data(), q1.data(),
              lterm.data(), cterm.data(), uniq.data(), chkflg.data(), ids.data(), wqx.data(),
              ws.data(), wds.data(), wt.data(), wtau.data(), tauone.data(), pairsw.data(),
              CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM21, Margules: GAMFIX(NCC), MARGPAR(3, NCC, NCC).
struct Gm21 : Frame {
  int64_t ncc;
  std::vector<double> gamfix, par;
  explicit Gm21(int64_t ncc_)
      : ncc(ncc_), gamfix(count(ncc_), 0.0), par(3 * count(ncc_) * count(ncc_), 0.0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(3, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    CRVN_GM21(CORVANE_TEST_FRAME(*this), nullptr, &kcal, nullptr, nullptr, nullptr, gamfix.data(),
              par.data(), CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM22, the polynomial in the own mole fraction: GAMFIX(NCC), POLYPAR(15, NCC).
struct Gm22 : Frame {
  int64_t ncc;
  std::vector<double> gamfix, par;
  explicit Gm22(int64_t ncc_) : ncc(ncc_), gamfix(count(ncc_), 0.0), par(15 * count(ncc_), 0.0) {}
  // POLYPAR(k, i), 1-based.
  double& p(int64_t k, int64_t i) { return par[static_cast<std::size_t>((k - 1) + 15 * (i - 1))]; }
  void call() {
    grow_outputs();
    CRVN_GM22(CORVANE_TEST_FRAME(*this), nullptr, &kcal, nullptr, nullptr, nullptr, gamfix.data(),
              par.data(), CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GM19, fixed activity coefficients: GAMVAL(NCC).
struct Gm19 : Frame {
  std::vector<double> gamval;
  explicit Gm19(int64_t ncc) : gamval(count(ncc), 0.0) {}
  void call() {
    grow_outputs();
    CRVN_GM19(CORVANE_TEST_FRAME(*this), &kcal, nullptr, nullptr, CORVANE_TEST_OUTPUTS(*this),
              gamval.data());
  }
};

// CRVN_GM12R4, UNIFAC on the host's data set NSET: KWORK, the host's work offset, is read
// from the reference host at each call unless `host_kwork` is off (then `kwork` as set);
// KSTAT as the caller leaves it.
struct Gm12r4 : Frame {
  int64_t kwork = 0, nset = 1, iprint = 0, kstat = 0;
  bool host_kwork = true;
  void call() {
    grow_outputs();
    if (host_kwork) kwork = corvane_host_unifac_kwork();
    CRVN_GM12R4(CORVANE_TEST_FRAME(*this), &kwork, &kcal, &nset, &iprint,
                CORVANE_TEST_OUTPUTS(*this), &kstat);
  }
};

// CRVN_GM20, Redlich-Kister: RKPAR(10, NCC, NCC), GAMFIX(NCC) (the large threshold: none); work
// RKWORK(NCC, NCC, 5).
struct Gm20 : Frame {
  int64_t ncc;
  std::vector<double> par, gamfix, work;
  explicit Gm20(int64_t ncc_)
      : ncc(ncc_), par(10 * count(ncc_) * count(ncc_), 0.0),
        gamfix(count(ncc_), CORVANE_HOST_DEFAULT_LARGE) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(10, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    at_least(work, 5 * count(ncc) * count(ncc));
    CRVN_GM20(CORVANE_TEST_FRAME(*this), work.data(), &kcal, nullptr, nullptr,
              CORVANE_TEST_OUTPUTS(*this), par.data(), gamfix.data());
  }
};

// CRVN_GM23, Wagner interaction parameters: WIPEPS(3, NCC, NCC), WIPINF(3, NCC), GMWIPS(NCC),
// GAMFIX(NCC) (the marker: none), IDS(2, N) by list position, IPRINT.
struct Gm23 : Frame {
  int64_t ncc;
  int64_t iprint = 0;
  std::vector<double> eps, inf, solvent, gamfix;
  std::vector<int64_t> ids;
  explicit Gm23(int64_t ncc_)
      : ncc(ncc_), eps(3 * count(ncc_) * count(ncc_), 0.0), inf(3 * count(ncc_), 0.0),
        solvent(count(ncc_), 0.0), gamfix(count(ncc_), CORVANE_HOST_DEFAULT_MISSING) {}
  double& p(int64_t k, int64_t j, int64_t i) { return eps[pair_at(3, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    const std::size_t words = 2 * std::max<std::size_t>(un(), 1);
    if (ids.size() < words) ids.resize(words, 0);
    CRVN_GM23(CORVANE_TEST_FRAME(*this), nullptr, &kcal, nullptr, &iprint, nullptr, eps.data(),
              inf.data(), solvent.data(), gamfix.data(), ids.data(), CORVANE_TEST_OUTPUTS(*this));
  }
};

// CRVN_GMSHLL, NRTL with energy parameters: SHPAR(8, NCC, NCC), SHE, SHF, SHH (NCC, NCC);
// work SHWORK(4N).
struct Gmshll : Frame {
  int64_t ncc;
  std::vector<double> par, e, f, h, work;
  explicit Gmshll(int64_t ncc_)
      : ncc(ncc_), par(8 * count(ncc_) * count(ncc_), 0.0), e(count(ncc_) * count(ncc_), 0.0),
        f(e), h(e) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(8, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    at_least(work, 4 * un());
    CRVN_GMSHLL(CORVANE_TEST_FRAME(*this), work.data(), &kcal, nullptr, nullptr,
                CORVANE_TEST_OUTPUTS(*this), par.data(), e.data(), f.data(), h.data());
  }
};

// CRVN_GM03VL, Wilson with liquid molar volumes: WVPAR(7, NCC, NCC); VL, DVL (N) out; work
// WDVR, WLAM (N, N), WS, WU (N). The VOLn arguments the host's volume service receives are
// null.
struct Gm03vl : Frame {
  int64_t ncc;
  std::vector<double> par, vl, dvl, wdvr, wlam, ws, wu;
  explicit Gm03vl(int64_t ncc_) : ncc(ncc_), par(7 * count(ncc_) * count(ncc_), 0.0) {}
  double& p(int64_t k, int64_t j, int64_t i) { return par[pair_at(7, ncc, k, j, i)]; }
  void call() {
    grow_outputs();
    const std::size_t m = un();
    for (auto* w : {&vl, &dvl, &ws, &wu}) at_least(*w, m);
    for (auto* w : {&wdvr, &wlam}) at_least(*w, m * m);
    CRVN_GM03VL(CORVANE_TEST_FRAME(*this), &kcal, nullptr, nullptr, par.data(), nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, vl.data(), dvl.data(),
                wdvr.data(), wlam.data(), ws.data(), wu.data(), CORVANE_TEST_OUTPUTS(*this),
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

// CRVN_GM24, Chien-Null: ICHNUL, CNRS (NCC, NCC), CNPAR6(6, NCC, NCC), NRTLPAR(8, NCC, NCC),
// CNPAR3(3, NCC, NCC), CNPAR4(5, NCC, NCC), IDS (2 words per component); DELTA, VMOL by list
// position (N); work CNWORK(6N + 4N(N - 1)). Arguments 14 and 16 are `slot14`, `slot16`
// (null unless set: the routine must not write them). It gives no DGAMA or DGPAIR.
struct Gm24 : Frame {
  int64_t ncc;
  std::vector<double> ichnul, cnpar6, nrtlpar, cnrs, cnpar3, cnpar4, delta, vmol, work;
  std::vector<int64_t> ids;
  double* slot14 = nullptr;
  double* slot16 = nullptr;
  explicit Gm24(int64_t ncc_)
      : ncc(ncc_), ichnul(count(ncc_) * count(ncc_), 0.0), cnpar6(6 * ichnul.size(), 0.0),
        nrtlpar(8 * ichnul.size(), 0.0), cnrs(ichnul.size(), 0.0),
        cnpar3(3 * ichnul.size(), 0.0), cnpar4(5 * ichnul.size(), 0.0),
        ids(2 * count(ncc_), 0) {}
  void call() {
    at_least(gama, un());
    at_least(gpair, count(nrow) * count(ncol));
    const std::size_t m = un();
    at_least(delta, m);
    at_least(vmol, m);
    at_least(work, 6 * m + 4 * m * (m > 0 ? m - 1 : 0));
    CRVN_GM24(CORVANE_TEST_FRAME(*this), work.data(), &kcal, nullptr, nullptr, gama.data(), slot14,
              gpair.data(), slot16, ids.data(), ichnul.data(), cnpar6.data(), nrtlpar.data(),
              cnrs.data(), cnpar3.data(), cnpar4.data(), delta.data(), nullptr, vmol.data());
  }
};

// The modified UNIFAC forms (CRVN_GM14G, CRVN_GM12PS, CRVN_GM14L): the host's arrays of the
// data set in use (`ar`, from corvane_host_unifac_arrays), NG, and the scratch vectors XQ..DTP
// (NG each, PSI and DPSI NG x NG; grown by call(), at least one element).
struct UnifacForm : Frame {
  corvane_unifac_arrays ar{};
  int64_t ng = 0, nset = 1, iprint = 0, kstat = 0;
  std::vector<double> xq, pq, sm, sp, tm, tp, lgm, dpsi, psi, dsm, dsp, dtm, dtp;
  // The scratch vectors sized for NG and set to 0.
  void scratch() {
    const std::size_t g = std::max<std::size_t>(count(ng), 1);
    for (auto* v : {&xq, &pq, &sm, &sp, &tm, &tp, &lgm, &dsm, &dsp, &dtm, &dtp}) v->assign(g, 0.0);
    dpsi.assign(g * g, 0.0);
    psi.assign(g * g, 0.0);
  }
  void grow_scratch() {
    const std::size_t g = count(ng);
    for (auto* v : {&xq, &pq, &sm, &sp, &tm, &tp, &lgm, &dsm, &dsp, &dtm, &dtp}) at_least(*v, g);
    at_least(dpsi, g * g);
    at_least(psi, g * g);
  }
};

// CRVN_GM14G, Dortmund modified UNIFAC.
struct Gm14g : UnifacForm {
  void call() {
    grow_outputs();
    grow_scratch();
    CRVN_GM14G(CORVANE_TEST_FRAME(*this), &kcal, &nset, &iprint, ar.R, ar.Q, ar.r, ar.rp, ar.q,
               ar.w, ar.n, ar.nu, ar.lnr, ar.lnrp, ar.lnq, ar.abc, ar.checked, ar.component_ids,
               xq.data(), pq.data(), sm.data(), sp.data(), tm.data(), tp.data(), lgm.data(),
               dpsi.data(), psi.data(), dsm.data(), dsp.data(), dtm.data(), dtp.data(), &ng,
               CORVANE_TEST_OUTPUTS(*this), &kstat);
  }
};

// CRVN_GM12PS, UNIFAC for the PSRK (KMODEL 1) and VTPR (KMODEL 2) mixing rules.
struct Gm12ps : UnifacForm {
  int64_t kmodel = 1;
  void call() {
    grow_outputs();
    grow_scratch();
    CRVN_GM12PS(CORVANE_TEST_FRAME(*this), ar.R, ar.Q, ar.r, ar.q, ar.w, ar.n, ar.nu, ar.l, ar.c,
                ar.abc, ar.checked, &ng, ar.component_ids, xq.data(), pq.data(), sm.data(),
                sp.data(), tm.data(), tp.data(), lgm.data(), dpsi.data(), psi.data(), dsm.data(),
                dsp.data(), dtm.data(), dtp.data(), &kcal, &nset, &iprint, &kmodel,
                CORVANE_TEST_OUTPUTS(*this), &kstat);
  }
};

// CRVN_GM14L, Lyngby modified UNIFAC.
struct Gm14l : UnifacForm {
  void call() {
    grow_outputs();
    grow_scratch();
    CRVN_GM14L(CORVANE_TEST_FRAME(*this), &kcal, ar.R, ar.Q, ar.rp, ar.w, ar.n, ar.nu, ar.lnrp,
               ar.abc, ar.checked, ar.component_ids, xq.data(), pq.data(), sm.data(), sp.data(),
               tm.data(), tp.data(), lgm.data(), dpsi.data(), psi.data(), dsm.data(), dsp.data(),
               dtm.data(), dtp.data(), &nset, &iprint, &ng, CORVANE_TEST_OUTPUTS(*this), &kstat);
  }
};

// CRVN_GM05N, NRTL-SAC: XYZE(5, NCC) segment numbers, IOPT(2); work RTOT (N), LNGPURE (4, N).
struct Gm05n : Frame {
  int64_t ncc;
  std::vector<double> xyze;
  std::array<int64_t, 2> iopt{0, 0};
  std::vector<double> rtot, lngpure;
  explicit Gm05n(int64_t ncc_) : ncc(ncc_), xyze(5 * count(ncc_), 0.0) {}
  void call() {
    grow_outputs();
    at_least(rtot, un());
    at_least(lngpure, 4 * un());
    CRVN_GM05N(CORVANE_TEST_FRAME(*this), &kcal, nullptr, nullptr, CORVANE_TEST_OUTPUTS(*this),
               iopt.data(), xyze.data(), nullptr, nullptr, nullptr, rtot.data(), lngpure.data());
  }
};

// The estimators' columns: TINF, LNGINF (2 x NPAIR: component 1 dilute, then 2) and BPAIR
// (2 x NPAIR, grown by call() when shorter).
struct Columns {
  int64_t npair = 0;
  std::vector<double> tinf, lnginf, bpair;
  // The columns from T and ln gamma-infinity in pairs; NPAIR their count.
  void columns(std::vector<double> t, std::vector<double> lng) {
    tinf = std::move(t);
    lnginf = std::move(lng);
    npair = static_cast<int64_t>(tinf.size() / 2);
  }
  void grow_bpair() { at_least(bpair, 2 * count(npair)); }
};

// CRVN_PCRENB, NRTL from infinite dilution: C12 in (alpha), C21 out.
struct Pcrenb : Columns {
  double c12 = 0.3, c21 = 0.0;
  void call() {
    grow_bpair();
    CRVN_PCRENB(tinf.data(), lnginf.data(), &npair, bpair.data(), &c12, &c21);
  }
};

// CRVN_PCWSNB, Wilson from infinite dilution.
struct Pcwsnb : Columns {
  void call() {
    grow_bpair();
    CRVN_PCWSNB(tinf.data(), lnginf.data(), &npair, bpair.data());
  }
};

// CRVN_PCUNQB, UNIQUAC from infinite dilution: IDPAIR the pair's global numbers, UQR, UQQ,
// UQRALT, UQQALT by global component, IERR out.
struct Pcunqb : Columns {
  int64_t idpair[2] = {1, 2};
  std::vector<double> r, q, ralt, qalt;
  int64_t ierr = 0;
  void call() {
    grow_bpair();
    CRVN_PCUNQB(tinf.data(), lnginf.data(), &npair, idpair, r.data(), q.data(), ralt.data(),
                qalt.data(), bpair.data(), &ierr);
  }
};

}  // namespace corvane_test
