// A small UNIFAC data set laid out by the reference host for the argument-array forms
// (CRVN_GM14G, CRVN_GM12PS, CRVN_GM14L), with call wrappers that hand each routine the
// host's derived arrays and scratch vectors of its own.
//
// Subgroups CH3, CH2, OH, H2O, ACH, ACCH3 with the modified UNIFAC (Dortmund) R, Q and
// a, b, c of the DDBST published parameter list (main groups CH2, OH, H2O, ACH, ACCH2).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/host_records.hpp"

namespace unifac_variants {

inline constexpr double kSentinel = -777.0;

inline const char* const kGroupNames[] = {"CH3", "CH2", "OH", "H2O", "ACH", "ACCH3"};
inline const int64_t kMain[] = {1, 1, 2, 3, 4, 5};
inline const double kR[] = {0.6325, 0.6325, 1.2302, 1.7334, 0.3763, 0.91};
inline const double kQ[] = {1.0608, 0.7081, 0.8927, 2.4561, 0.4321, 0.949};
// a (K), b, c (1/K) of main groups CH2, OH, H2O, ACH, ACCH2; column-major, n the row.
inline const double kA[] = {
    0.0,    1606.0, -17.253, 16.07, 47.2,     // m = CH2
    2777.0, 0.0,    1460.0,  3972.0, 3989.0,  // m = OH
    1391.3, -801.9, 0.0,     792.0, 1050.2,   // m = H2O
    114.2,  3049.0, 332.3,   0.0,   -45.33,   // m = ACH
    7.339,  2673.0, 24.144,  139.2, 0.0,      // m = ACCH2
};
inline const double kB[] = {
    0.0,     -4.746, 0.8389,  -0.2998, 0.3575,   //
    -4.674,  0.0,    -8.673,  -13.16,  -14.09,   //
    -3.6156, 3.824,  0.0,     -1.726,  -1.9939,  //
    0.0933,  -12.77, 1.158,   0.0,     0.4223,   //
    -0.4538, -5.765, 1.6504,  -0.65,   0.0,      //
};
inline const double kC[] = {
    0.0,      0.0009181, 0.0009021, 0.0, 0.0,     //
    0.001551, 0.0,       0.01641,   0.01208, 0.0153,  //
    0.001144, -0.007514, 0.0,       0.0, 0.0,     //
    0.0,      0.01435,   0.0,       0.0, 0.0,     //
    0.0,      -0.000332, 0.0,       0.0, 0.0,     //
};

inline const std::vector<double> kEthanol = {1, 1, 1, 0, 0, 0};
inline const std::vector<double> kWater = {0, 0, 0, 1, 0, 0};
inline const std::vector<double> kToluene = {0, 0, 0, 0, 5, 1};

enum class Form { dortmund, psrk, lyngby };

struct Outputs {
  std::vector<double> gama, dgama, gpair, dgpair;
};

struct Variants {
  int64_t ncc;
  std::vector<double> counts, a, b, c, r, q;
  corvane_unifac_arrays ar{};
  int64_t ng = 6;
  int64_t kstat = 0;
  int64_t iprint = 4;
  int64_t kmodel = 1;
  std::vector<double> xq, pq, sm, sp, tm, tp, lgm, dpsi, psi, dsm, dsp, dtm, dtp;
  Outputs out;

  explicit Variants(std::vector<std::vector<double>> comps)
      : ncc(static_cast<int64_t>(comps.size())),
        a(std::begin(kA), std::end(kA)),
        b(std::begin(kB), std::end(kB)),
        c(std::begin(kC), std::end(kC)),
        r(std::begin(kR), std::end(kR)),
        q(std::begin(kQ), std::end(kQ)) {
    for (const auto& v : comps) counts.insert(counts.end(), v.begin(), v.end());
    corvane_host_reset(ncc);
    corvane_host_set_print_echo(0);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    corvane_host_set_word('S', 20, 5);  // the error-state word as the host keeps it
  }
  // Lays out the data with r' = r^p (p = 0: r' = r).
  bool layout(double p) {
    static const char* const comp_names[] = {"ETHANOL", "WATER", "TOLUENE", "COMP4"};
    corvane_unifac_set s{};
    s.ng = 6;
    s.main_group = kMain;
    s.R = r.data();
    s.Q = q.data();
    s.nmain = 5;
    s.a = a.data();
    s.b = b.data();
    s.c = c.data();
    s.counts = counts.data();
    s.r_exponent = p;
    if (corvane_host_unifac_setup(1, &s, kGroupNames, comp_names) != 1) return false;
    return corvane_host_unifac_arrays(1, &ar) == 1;
  }
  // Gives list position 2's component (no groups of its own) one group's structure: r, q,
  // r' = r^p (p = 0: r' = r), their logarithms, and the standard form's l and C.
  void give_structure(double rv, double qv, double p) {
    const double rp = p > 0.0 ? std::pow(rv, p) : rv;
    ar.n[1] = 1.0;
    ar.r[1] = rv;
    ar.q[1] = qv;
    ar.rp[1] = rp;
    ar.lnr[1] = std::log(rv);
    ar.lnrp[1] = std::log(rp);
    ar.lnq[1] = std::log(qv);
    ar.l[1] = 5.0 * (rv - qv) - (rv - 1.0);
    ar.c[1] = std::log(rv) + 5.0 * qv * std::log(qv / rv) + ar.l[1];
  }
  void scratch() {
    const auto g = static_cast<std::size_t>(ng > 0 ? ng : 1);
    for (auto* v : {&xq, &pq, &sm, &sp, &tm, &tp, &lgm, &dsm, &dsp, &dtm, &dtp}) v->assign(g, 0.0);
    dpsi.assign(g * g, 0.0);
    psi.assign(g * g, 0.0);
  }
  // One call of the form through its call builder (tests/support/calls.hpp): sentinels in the
  // outputs, the scratch vectors at 0; NG, KSTAT and the scratch vectors come back here.
  void eval(Form form, double t, std::vector<double> x, std::vector<int64_t> idx, int64_t kcal,
            std::vector<int64_t> irow = {}, std::vector<int64_t> icol = {}, int64_t nset = 1) {
    const auto run = [&](auto call) {
      call.set(t, std::move(x), std::move(idx), kcal);
      call.pairs(std::move(irow), std::move(icol));
      if (call.irow.empty()) call.irow = {1};
      if (call.icol.empty()) call.icol = {1};
      call.ar = ar, call.ng = ng, call.nset = nset, call.iprint = iprint, call.kstat = kstat;
      call.scratch();
      call.gama.assign(call.x.size(), kSentinel);
      call.dgama.assign(call.x.size(), kSentinel);
      call.gpair.assign(16, kSentinel);
      call.dgpair.assign(16, kSentinel);
      call.call();
      out.gama = std::move(call.gama), out.dgama = std::move(call.dgama);
      out.gpair = std::move(call.gpair), out.dgpair = std::move(call.dgpair);
      ng = call.ng, kstat = call.kstat;
      xq = std::move(call.xq), pq = std::move(call.pq), sm = std::move(call.sm);
      sp = std::move(call.sp), tm = std::move(call.tm), tp = std::move(call.tp);
      lgm = std::move(call.lgm), dpsi = std::move(call.dpsi), psi = std::move(call.psi);
      dsm = std::move(call.dsm), dsp = std::move(call.dsp), dtm = std::move(call.dtm);
      dtp = std::move(call.dtp);
    };
    switch (form) {
      case Form::dortmund:
        run(corvane_test::Gm14g{});
        break;
      case Form::psrk: {
        corvane_test::Gm12ps call;
        call.kmodel = kmodel;
        run(std::move(call));
        break;
      }
      case Form::lyngby:
        run(corvane_test::Gm14l{});
        break;
    }
  }
  [[nodiscard]] bool untouched() const {
    for (const auto* v : {&out.gama, &out.dgama, &out.gpair, &out.dgpair})
      for (double e : *v)
        if (e != kSentinel) return false;
    return true;
  }
};


// DGAMA and DGPAIR against a central difference of the routine's own values (three
// components, pair matrices over all positions).
void expect_exact_derivatives(Variants& v, Form form, double t, const std::vector<double>& x,
                              const std::vector<int64_t>& idx) {
  const std::vector<int64_t> pos = {1, 2, 3};
  const double h = 1e-4 * t;
  v.eval(form, t + h, x, idx, 1, pos, pos);
  const Outputs up = v.out;
  v.eval(form, t - h, x, idx, 1, pos, pos);
  const Outputs dn = v.out;
  v.eval(form, t, x, idx, 2, pos, pos);
  for (std::size_t i = 0; i < x.size(); ++i)
    EXPECT_NEAR(v.out.dgama[i], (up.gama[i] - dn.gama[i]) / (2 * h),
                1e-6 * std::abs(v.out.dgama[i]) + 1e-11)
        << i;
  for (std::size_t e = 0; e < 9; ++e)
    EXPECT_NEAR(v.out.dgpair[e], (up.gpair[e] - dn.gpair[e]) / (2 * h),
                1e-6 * std::abs(v.out.dgpair[e]) + 1e-11)
        << e;
}

}  // namespace unifac_variants
