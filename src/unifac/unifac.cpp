// UNIFAC, standard form (CRVN_GM12R4).
//
// Every UNIFAC quantity is read from the host's work array, behind the base offsets B(e) of
// offset table 1, for the data set NSET; the host has derived them from each component's
// group structure (UFGRP) and the group parameters (GMUFR, GMUFQ):
//   n = sum nu, r = sum nu R, q = sum nu Q, l = 5 (r - q) - (r - 1),
//   C = ln r + 5 q ln(q/r) + l, psi(n,m) = exp(-a(n,m)/T).
// The routine checks each component once per data set (checked flag F), writes defaults
// back into the work array, reports missing values through the message gate and uses a
// scratch region of the work array reserved by the host.
//
// ln gamma(i) = ln gamma_C(i) + ln gamma_R(i) with the combinatorial part (z/2 = 5)
//   ln gamma_C(i) = C(i) - ln SR + 5 ln(SR/SQ) q(i) - (SL/SR) r(i),
// SR, SQ, SL the mole-fraction sums of r, q, l, and the residual part of unifac/residual.
//
// Composition derivatives: those of the residual part from the core (unifac/residual), and,
// the mole fractions taken as independent, of the combinatorial part
//   d ln gamma_C(i)/d x(j) = ((5 q(i) - 1) r(j) - r(i) l(j) + r(i) r(j) SL/SR) / SR
//                            - 5 q(i) q(j) / SQ,
// turned into derivatives in the mole numbers by the frame.
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/fastmath.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "frame/value_cache.hpp"
#include "unifac/residual.hpp"
#include "unifac/variant.hpp"

namespace corvane::unifac {
namespace {

constexpr char kTag[] = "GM12    R4      ";

// Defaults written back for missing values (consistent: r = q = 1.43 gives l = -0.43 and
// C = ln 1.43 - 0.43 = -0.0723256).
constexpr double kDefaultN = 1.0;
constexpr double kDefaultRQ = 1.43;       // component r, q and group R, Q
constexpr double kDefaultL = -0.43;
constexpr double kDefaultC = -0.0723256;
constexpr double kChecked = 1.0;          // value of a set checked flag

// Offset-table elements of the arrays (B(e)).
enum Base : int64_t {
  kC = 217, kL = 219, kQGroup = 220, kQ = 221, kRGroup = 222, kR = 223, kN = 224, kW = 225,
  kNu = 233, kA = 579, kFlag = 631,
};

// Work-array location of the group identifiers, refreshed whenever HOST_LOCATE is asked.
thread_local int64_t group_ids = 0;

// ---- Messages ------------------------------------------------------------------------------
// M1 (no group at all), M2 (a component without groups), M3 and M4 (a group's Q or R
// missing; the default is used).
enum : std::size_t { kM1, kM2, kM3, kM4 };
constexpr msg::Message kMessages[] = {
    {0, 1,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC GROUP "
      "STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,'),',/,6X,'MISSING FOR ALL "
      "COMPONENTS; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT FOUND IN DATA "
      "BANK')",
      "I"}},
    {0, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC GROUP "
      "STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "COMPONENT ',A1,2A4,A1,'; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT "
      "FOUND IN DATA BANK')",
      "IDWWD"},
     {"(6X,'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,');',/,6X,"
      "'MISSING FOR COMPONENT ',A1,2A4,A1,'; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,"
      "'DEFAULTS NOT FOUND IN DATA BANK')",
      "IDWWD"}},
    {1, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING ','PARAMETERS:',/,6X,'GMUFQ (DATA "
      "SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFQ (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
    {1, 4,
     {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFAC HAS MISSING ','PARAMETERS:',/,6X,'GMUFR (DATA "
      "SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFR (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
};

// ---- The work-array data of one data set ---------------------------------------------------
struct Data {
  int64_t ncc, ng, set;
  double marker;
  // Per column c = (set - 1) NCC + k, 1-based element c.
  double *n, *r, *q, *l, *cc, *flag;
  double *nu, *w;  // NG x columns
  double *rg, *qg;  // this data set's R(g), Q(g), element g
  double* a;        // this data set's a(n,m), NG x NG

  Data(int64_t set_no) : ncc(host::ncc_component_block()), ng(host::unifac_group_count()), set(set_no) {
    marker = host::global_real_marker();
    auto at = [](int64_t e) { return host::work_reals(host::unifac_base(e) + 1) - 1; };
    n = at(kN);
    r = at(kR);
    q = at(kQ);
    l = at(kL);
    cc = at(kC);
    flag = at(kFlag);
    nu = host::work_reals(host::unifac_base(kNu) + 1);
    w = host::work_reals(host::unifac_base(kW) + 1);
    rg = host::work_reals(host::unifac_base(kRGroup) + 1 + (set - 1) * ng) - 1;
    qg = host::work_reals(host::unifac_base(kQGroup) + 1 + (set - 1) * ng) - 1;
    a = host::work_reals(host::unifac_base(kA) + 1 + (set - 1) * ng * ng);
  }
  [[nodiscard]] int64_t column(int64_t k) const { return (set - 1) * ncc + k; }
  [[nodiscard]] ComponentGroups groups(int64_t c) const {
    return {nu + ng * (c - 1), w + ng * (c - 1)};
  }
};

enum class Check { ok, failed, probe };

// Step 4: the check pass over the listed components. Returns probe when KSTAT asked for a
// probe return and a missing value was met, failed when M2 was written.
Check check_pass(const frame::Frame& f, const Data& d, msg::Messenger& mess, int64_t nset,
                 int64_t* kstat) {
  const variant::GroupMessages msgs{&kMessages[kM3], &kMessages[kM4]};
  bool failed = false;
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t k = f.global(i);
    const int64_t c = d.column(k);
    if (d.flag[c] == kChecked) continue;
    d.flag[c] = kChecked;
    if (d.n[c] == 0.0) {
      if (variant::probe_return(kstat)) return Check::probe;
      d.n[c] = kDefaultN;
      const int64_t e = host::component_id_base();
      const variant::Word w1(host::work_int(e + 2 * k - 1)), w2(host::work_int(e + 2 * k));
      const std::string_view delim = host::delimiter();
      const msg::Item items[] = {nset, delim, w1.view(), w2.view(), delim};
      if (mess.send(kMessages[kM2], items)) failed = true;
    }
    if (d.r[c] == 0.0) d.r[c] = kDefaultRQ;
    if (d.q[c] == 0.0) d.q[c] = kDefaultRQ;
    if (d.l[c] == d.marker) d.l[c] = kDefaultL;
    if (d.cc[c] == d.marker) d.cc[c] = kDefaultC;
    if (host::group_record_key() == 0) continue;
    if (!variant::check_groups(d.ng, d.groups(c).nu, d.qg + 1, d.rg + 1, d.marker, kDefaultRQ,
                               group_ids, msgs, nset, mess, kstat))
      return Check::probe;
  }
  return failed ? Check::failed : Check::ok;
}

// Pointers into the scratch region after WORK(t): the vectors of the residual core, psi.
struct Region {
  Scratch s;
  double* psi;
  explicit Region(int64_t t, int64_t ng) {
    double* b = host::work_reals(t + 1);
    s.xq = b;
    s.pq = b + ng;
    s.sm = b + 2 * ng;
    s.sp = b + 3 * ng;
    s.tm = b + 4 * ng;
    s.tp = b + 5 * ng;
    s.lgm = b + 6 * ng;
    s.xs = b + 7 * ng;
    psi = b + 8 * ng;
    s.dsm = b + ng * ng + 8 * ng;
    s.dsp = b + ng * ng + 9 * ng;
    s.dtm = b + ng * ng + 10 * ng;
    s.dtp = b + ng * ng + 11 * ng;
  }
};

// psi(n,m) = exp(-a(n,m) (1/T)) into psi, NG * NG values. They depend on a and T alone and
// are kept per thread (frame/value_cache.hpp): a later call at the same T with the same a
// copies them.
void form_psi(const double* a, int64_t ng, double t, double u, double* psi) {
  struct Kept {
    frame::ValueCache cache;
    std::vector<double> psi;
  };
  thread_local Kept kept;
  const auto nn = static_cast<std::size_t>(ng * ng);
  const frame::ValueCache::Part key[] = {{&t, 1}, {a, nn}};
  if (kept.cache.matches(key)) {
    std::memcpy(psi, kept.psi.data(), nn * sizeof(double));
    return;
  }
  kept.cache.forget();
  for (std::size_t p = 0; p < nn; ++p) psi[p] = -a[p] * u;
  fastmath::exp(psi, nn);
  if (!kept.cache.repeated(t)) return;
  kept.psi.assign(psi, psi + nn);
  kept.cache.remember(key);
}

// The pure-component parts of the listed components (unifac/residual.hpp): they depend on
// T, a, Q and the components' group counts and weights, not on the composition, and are
// kept per thread (frame/value_cache.hpp), with the parts a call asked for (values,
// derivatives); a later call asking for no more reuses them (each part is the same whatever
// else is formed).
PureParts listed_pure_parts(const frame::Frame& f, const Data& d, const Interactions& in,
                            const Scratch& s, frame::Selection sel) {
  struct Kept {
    frame::ValueCache cache;
    PureParts::Store store;
    std::vector<frame::ValueCache::Part> key;
    bool values = false, derivatives = false;
  };
  thread_local Kept kept;
  const auto ng = static_cast<std::size_t>(d.ng);
  const double sizes[] = {static_cast<double>(d.ng), static_cast<double>(f.n), f.t};
  kept.key.clear();
  kept.key.push_back({sizes, 3});
  kept.key.push_back({d.a, ng * ng});
  kept.key.push_back({in.q, ng});
  for (int64_t i = 1; i <= f.n; ++i) {
    const ComponentGroups cg = d.groups(d.column(f.global(i)));
    kept.key.push_back({cg.nu, ng});
    kept.key.push_back({cg.w, ng});
  }
  const bool covered =
      (kept.values || !sel.values) && (kept.derivatives || !sel.derivatives);
  if (!covered || !kept.cache.matches(kept.key)) {
    kept.cache.forget();
    const PureParts formed(kept.store, in, s, f.n, sel.values, sel.derivatives,
                           [&](int64_t i) { return d.groups(d.column(f.global(i))); });
    kept.values = sel.values;
    kept.derivatives = sel.derivatives;
    if (kept.cache.repeated(f.t)) kept.cache.remember(kept.key);
  }
  return PureParts::kept(kept.store);
}

void evaluate(const frame::Frame& f, const Data& d, const frame::Selection sel, int64_t kwork,
              const frame::CompositionDerivatives& dn, double* gama, double* gpair, double* dgama,
              double* dgpair) {
  // Step 6: combinatorial sums.
  double sr = 0.0, sq = 0.0, sl = 0.0, sn = 0.0;
  for (int64_t j = 1; j <= f.n; ++j) {
    const int64_t c = d.column(f.global(j));
    const double xj = f.xi(j);
    sr += xj * d.r[c];
    sq += xj * d.q[c];
    sl += xj * d.l[c];
    sn += xj * d.n[c];
  }
  const double ca = 5.0 * fastmath::log(sr / sq), cb = sl / sr, cc = fastmath::log(sr);
  // Step 7.
  for (int64_t i = 0; i < f.n; ++i) {
    if (sel.values) gama[i] = 0.0;
    if (sel.derivatives) dgama[i] = 0.0;
  }
  const int64_t ng = d.ng;
  const bool residual = ng >= 1;
  const double u = 1.0 / f.t;
  Region reg(host::property_work_base() + kwork, residual ? ng : 0);
  Interactions in{ng, d.qg + 1, reg.psi, d.a, u * u};
  // psi once per call: NG * NG exponentials, shared by the mixture and every pair row.
  if (residual) form_psi(d.a, ng, f.t, u, reg.psi);
  // The composition derivatives, d/d x(j) first: the residual part while the scratch
  // holds the mixture (step 9 overwrites it), then the combinatorial part.
  const bool with_dn = sel.values && dn.active();
  double* const m = dn.data();
  if (with_dn)
    for (int64_t e = 0; e < f.n * f.n; ++e) m[e] = 0.0;
  // Step 8: mixture quantities once, then each listed component.
  if (residual && f.n >= 1) {
    const double stot = mixture_weights(in, reg.s, f.n, sn, [&](int64_t j) {
      return std::pair{f.xi(j), d.groups(d.column(f.global(j)))};
    });
    mixture(in, reg.s, stot, sel.derivatives);
    const PureParts pure = listed_pure_parts(f, d, in, reg.s, sel);
    for (int64_t i = 1; i <= f.n; ++i) {
      const Residual res = pure.against(reg.s, stot, i, sel.values, sel.derivatives);
      if (sel.values) gama[i - 1] += res.value;
      if (sel.derivatives) dgama[i - 1] += res.deriv;
    }
    if (with_dn)
      add_composition_derivatives(
          in, reg.s, stot, sn, f.n, [&](int64_t j) { return d.groups(d.column(f.global(j))); }, m);
  }
  // Step 8.7.
  if (sel.values) {
    for (int64_t i = 1; i <= f.n; ++i) {
      const int64_t c = d.column(f.global(i));
      gama[i - 1] += -cc + d.cc[c] + ca * d.q[c] - cb * d.r[c];
    }
  }
  if (with_dn) {
    const double isr = 1.0 / sr, isq = 1.0 / sq;
    for (int64_t j = 1; j <= f.n; ++j) {
      const int64_t cj = d.column(f.global(j));
      const double rj = d.r[cj] * isr, qj = 5.0 * d.q[cj] * isq, lj = d.l[cj] * isr;
      for (int64_t i = 1; i <= f.n; ++i) {
        const int64_t ci = d.column(f.global(i));
        const double ri = d.r[ci], qi = d.q[ci];
        m[(i - 1) + f.n * (j - 1)] += (5.0 * qi - 1.0) * rj - ri * lj + ri * rj * cb - qi * qj;
      }
    }
    frame::to_mole_numbers(f.n, f.x, m);
    dn.done();
  }
  // Step 9: infinite dilution of each column component in each pure row component.
  if (f.ncol <= 0) return;
  for (int64_t h = 1; h <= f.ncol; ++h)
    for (int64_t l = 1; l <= f.nrow; ++l) {
      if (sel.values) gpair[f.pair_index(l, h)] = 0.0;
      if (sel.derivatives) dgpair[f.pair_index(l, h)] = 0.0;
    }
  if (f.nrow < 1) return;
  // The solutes' pure-component parts do not depend on the row: formed once per call.
  const auto solute = [&](int64_t h) { return d.column(f.global(f.icol[h - 1])); };
  const PureParts pure(in, reg.s, residual ? f.ncol : 0, sel.values, sel.derivatives,
                       [&](int64_t h) { return d.groups(solute(h)); });
  for (int64_t l = 1; l <= f.nrow; ++l) {
    const int64_t cp = d.column(f.global(f.irow[l - 1]));
    const double cap = 5.0 * fastmath::log(d.r[cp] / d.q[cp]), cbp = d.l[cp] / d.r[cp],
                 ccp = fastmath::log(d.r[cp]);
    double stot = 0.0;
    if (residual) {
      stot = solvent_weights(in, reg.s, d.groups(cp), d.n[cp]);
      mixture(in, reg.s, stot, sel.derivatives);
    }
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t cj = solute(h);
      const std::size_t e = f.pair_index(l, h);
      if (residual) {
        const Residual res = pure.against(reg.s, stot, h, sel.values, sel.derivatives);
        if (sel.values) gpair[e] += res.value;
        if (sel.derivatives) dgpair[e] += res.deriv;
      }
      if (sel.values) gpair[e] += d.cc[cj] - ccp + cap * d.q[cj] - cbp * d.r[cj];
    }
  }
}

// KCAL: 1 values, 2 derivatives, 3 both, anything else neither.
constexpr frame::CalcRule kRule{{frame::kNone, frame::kValues, frame::kDerivs, frame::kBoth},
                                frame::kNone, frame::kNone};

}  // namespace
}  // namespace corvane::unifac

namespace corvane::msg::catalog {
const Table unifac_unifac{"unifac/unifac.cpp", unifac::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM12R4(CRVN_FRAME_ARGS, const int64_t* KWORK,
                                        const int64_t* KCAL, const int64_t* NSET,
                                        const int64_t* IPRINT, double* GAMA, double* GPAIR,
                                        double* DGAMA, double* DGPAIR, int64_t* KSTAT) {
  corvane::frame::pre::Entry("CRVN_GM12R4")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc_component_block())
      .scalar("NSET", NSET, 1, corvane::frame::pre::kMaxCount, "1..2^30");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    const frame::Selection sel = unifac::kRule.decode(*KCAL);
    msg::GateSetup gs;
    gs.tag = unifac::kTag;
    gs.print_level = IPRINT;
    gs.word = host::check_gate_word();
    gs.state = host::error_state_word();
    gs.clear_state_before = true;
    msg::Messenger mess(gs);
    bool failed = false;
    // Step 2: no group at all.
    if (host::unifac_group_count() == 0) {
      host::set_unifac_group_count(1);
      const msg::Item items[] = {*NSET};
      if (mess.send(unifac::kMessages[unifac::kM1], items)) failed = true;
    }
    // Step 3: where the group identifiers are.
    if (host::group_record_key() >= 1 && host::unifac_group_count() >= 1)
      unifac::group_ids = HOST_LOCATE(host::group_record_key_address());
    const unifac::Data d(*NSET);
    switch (unifac::check_pass(f, d, mess, *NSET, KSTAT)) {
      case unifac::Check::probe: return;
      case unifac::Check::failed: failed = true; break;
      case unifac::Check::ok: break;
    }
    // Step 5.
    if (host::group_record_key() == 0 || failed) return;
    unifac::evaluate(f, d, sel, *KWORK, dn, GAMA, GPAIR, DGAMA, DGPAIR);
  });
}
