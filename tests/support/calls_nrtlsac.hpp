// Call builders of the NRTL-SAC parameter check, the electrolyte NRTL-SAC routines and the
// option check of corvane.h, in the manner of calls.hpp: one struct per routine owns its
// arguments in the routine's layout, call() grows any output or work array shorter than the
// routine writes (never shrinking one) and passes them in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "support/calls.hpp"

namespace corvane_test {

// CRVN_GM05CK, the NRTL-SAC parameter check: N, IDX, X (the list), NCX, XYZE(5, NCX),
// CHARGE(NCC), LBXYZE and BXYZE(5, NCC, NCC) (passed null while empty) in; XYZEFF(5, NCX),
// IERR out.
struct Gm05ck {
  int64_t n = 0, ncx = 0, lbxyze = 0, ierr = 0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> xyze, charge, bxyze, xyzeff;
  // The list: mole fractions and global numbers; N their count.
  void list(std::vector<double> x_, std::vector<int64_t> idx_) {
    x = std::move(x_);
    idx = std::move(idx_);
    n = static_cast<int64_t>(x.size());
  }
  void call() {
    at_least(xyzeff, 5 * count(ncx));
    CRVN_GM05CK(nullptr, &n, idx.data(), &ncx, x.data(), xyze.data(), nullptr, nullptr,
                charge.data(), &ierr, xyzeff.data(), &lbxyze, nullptr,
                bxyze.empty() ? nullptr : bxyze.data());
  }
};

// CRVN_GM05EN, electrolyte NRTL-SAC: the frame, KCAL, IOPT(5), XYZE(5, NCC), CHARGE(NCC),
// IONREF(NCC), IELEC, MWORK (as set: the caller gives at least N); work WORK((2 MWORK + 12)
// MWORK), RTOT (N), LNGPURE (5N). `pass` holds the handed-through arguments by position (10,
// 11, 25 to 38, 40, 41, 43; null unless set). With `bare_positions` IROW and ICOL are passed
// null.
struct Gm05en : Frame {
  std::array<int64_t, 5> iopt{0, 0, 0, 0, 0};
  int64_t ielec = 1, mwork = 0;
  bool bare_positions = false;
  std::vector<double> xyze, charge, work, rtot, lngpure;
  std::vector<int64_t> ionref;
  std::array<const void*, 44> pass{};
  void call() {
    grow_outputs();
    const std::size_t m = count(mwork);
    at_least(work, (2 * m + 12) * m);
    at_least(rtot, un());
    at_least(lngpure, 5 * un());
    const int64_t* rows = bare_positions ? nullptr : irow.data();
    const int64_t* cols = bare_positions ? nullptr : icol.data();
    CRVN_GM05EN(&t, x.data(), &n, &nrow, &ncol, idx.data(), rows, cols, &kcal, pass[10], pass[11],
                CORVANE_TEST_OUTPUTS(*this), iopt.data(), xyze.data(), work.data(), nullptr, &mwork,
                rtot.data(), lngpure.data(), charge.data(), nullptr, pass[25], pass[26], pass[27],
                pass[28], pass[29], pass[30], pass[31], pass[32], pass[33], pass[34], pass[35],
                pass[36], pass[37], pass[38], ionref.data(), pass[40], pass[41], &ielec, pass[43]);
  }
};

// CRVN_GM05E1, or CRVN_GM05E2 through `fn`, aqueous electrolyte NRTL-SAC: the frame, KCAL,
// IPRINT, IOPT(5), XYZE(5, NCC), CHARGE(NCC), IELEC, ISOLUTE(NCC), MWORK (as set: at least
// N); work WORK(10 MWORK), RTOT (N), GAMAP, GAMAM (N), GPAIRP, GPAIRM (NROW x NCOL). `pass`
// holds the handed-through arguments by position (2, 30 to 41, 43; null unless set).
struct Gm05e : Frame {
  decltype(&CRVN_GM05E1) fn = &CRVN_GM05E1;
  std::array<int64_t, 5> iopt{0, 0, 0, 0, 0};
  int64_t ielec = 1, iprint = 0, mwork = 0;
  std::vector<double> xyze, charge, work, rtot, gamap, gamam, gpairp, gpairm;
  std::vector<int64_t> isolute;
  std::array<const void*, 44> pass{};
  void call() {
    grow_outputs();
    at_least(work, 10 * count(mwork));
    for (auto* v : {&rtot, &gamap, &gamam}) at_least(*v, un());
    for (auto* v : {&gpairp, &gpairm}) at_least(*v, count(nrow) * count(ncol));
    fn(&t, pass[2], x.data(), &n, &nrow, &ncol, idx.data(), irow.data(), icol.data(), &kcal,
       nullptr, &iprint, CORVANE_TEST_OUTPUTS(*this), iopt.data(), xyze.data(), work.data(),
       nullptr, &mwork, rtot.data(), charge.data(), &ielec, isolute.data(), gamap.data(),
       gamam.data(), gpairp.data(), gpairm.data(), pass[30], pass[31], pass[32], pass[33], pass[34],
       pass[35], pass[36], pass[37], pass[38], pass[39], pass[40], pass[41], nullptr, pass[43]);
  }
};

// CRVN_CHKOPT, the option check: IFORM and MODEL in, IERR out.
struct Chkopt {
  int64_t iform = 0, ierr = 0, model = 0;
  void call() { CRVN_CHKOPT(&iform, &ierr, &model, nullptr); }
};

}  // namespace corvane_test
