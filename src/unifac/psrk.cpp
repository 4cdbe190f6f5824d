// UNIFAC for the PSRK and VTPR equation-of-state mixing rules (CRVN_GM12PS).
//
// KMODEL = 1 (PSRK): UNIFAC with the combinatorial part of the standard form
//   ln gamma_C(i) = C(i) - ln SR + 5 ln(SR/SQ) q(i) - (SL/SR) r(i);
// any other KMODEL (2, VTPR): the residual part alone. In both forms the group
// interactions have the three-coefficient temperature dependence with a lower limit on the
// exponent:
//   E(n,m) = a/T + b + c T,  psi(n,m) = exp(-max(-3, E(n,m))),
// so psi never exceeds e^3. Below the limit d ln psi/dT = a/T^2 - c; where the limit holds
// psi is constant in T and its derivative is 0.
// Composition derivatives: the residual part's from the core (unifac/residual), the
// combinatorial part's as in the standard form (PSRK only); the limit on the exponent does
// not depend on composition.
// Check pass, defaults and messages follow the standard form; the message headers name
// the selected model.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "unifac/residual.hpp"
#include "unifac/variant.hpp"

namespace corvane::unifac::psrk {
namespace {

constexpr char kTag[] = "GM12            ";
// The model names, 8 characters each at position KMODEL.
constexpr std::string_view kModelNames = "GMUFPSRKGMUFVTPR";

// Defaults written back (r = q = 1.43 gives l = -0.43 and C = ln 1.43 - 0.43).
constexpr double kDefaultN = 1.0;
constexpr double kDefaultRQ = 1.43;  // component r, q and group R, Q
constexpr double kDefaultL = -0.43;
constexpr double kDefaultC = -0.0723256;
constexpr double kChecked = 1.0;
// Lower limit of the interaction exponent E(n,m).
constexpr double kExponentFloor = -3.0;

thread_local int64_t group_ids = 0;

// ---- Messages ------------------------------------------------------------------------------
// M1 (no group at all), M2 (a component without groups), M3 and M4 (a group's Q or R
// missing; the default is used).
enum : std::size_t { kM1, kM2, kM3, kM4 };
constexpr msg::Message kMessages[] = {
    {0, 1,
     {"(6X,'ACTIVITY COEFFICIENT MODEL ',A,' HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC GROUP "
      "STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,'),',/,6X,'MISSING FOR ALL "
      "COMPONENTS; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT FOUND IN DATA "
      "BANK')",
      "WI"}},
    {0, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL ',A,' HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC GROUP "
      "STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "COMPONENT ',A1,2A4,A1,'; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT "
      "FOUND IN DATA BANK')",
      "WIDWWD"},
     {"(6X,'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,');',/,6X,"
      "'MISSING FOR COMPONENT ',A1,2A4,A1,'; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,"
      "'DEFAULTS NOT FOUND IN DATA BANK')",
      "IDWWD"}},
    {1, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL ',A,' HAS MISSING ','PARAMETERS:',/,6X,'GMUFQ (DATA "
      "SET ',I3,') MISSING FOR GROUP ',2A4)",
      "WIWW"},
     {"(6X,'GMUFQ (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
    {1, 4,
     {"(6X,'ACTIVITY COEFFICIENT MODEL ',A,' HAS MISSING ','PARAMETERS:',/,6X,'GMUFR (DATA "
      "SET ',I3,') MISSING FOR GROUP ',2A4)",
      "WIWW"},
     {"(6X,'GMUFR (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
};

// The name a message header gives the model: PSRK for 1; every other selector computes
// the residual-only form and is named after it (reading the text at any other position
// would run past its end).
std::string_view model_name(int64_t kmodel) {
  return kModelNames.substr(kmodel == 1 ? 0 : 8, 8);
}

struct Args {
  double *gr, *gq;       // GMUFR, GMUFQ
  double *r, *q;         // UFR, UFQ
  const double* w;       // UFW
  double* n;             // UFN
  const double* nu;      // UFNU
  double *l, *c;         // UFL, UFC
  const double* abc;     // UFABC(3, NG, NG)
  double* flag;          // UFCHK
  const int64_t* cname;  // CNAME(2, NCC)
};

enum class Check { ok, failed, probe };

Check check_pass(const frame::Frame& f, const Args& a, int64_t ng, msg::Messenger& mess,
                 int64_t nset, std::string_view name, int64_t* kstat) {
  const double marker = host::missing_marker();
  const bool groups = host::group_record_key() != 0 && ng >= 1;
  const variant::GroupMessages msgs{&kMessages[kM3], &kMessages[kM4], true,
                                    name};
  bool failed = false;
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t k = f.global(i);
    if (a.flag[k - 1] == kChecked) continue;
    if (a.n[k - 1] == 0.0) {
      if (variant::probe_return(kstat)) {
        // Unlike the other forms the flag stays clear: a later call checks again.
        a.flag[k - 1] = 0.0;
        return Check::probe;
      }
      a.flag[k - 1] = kChecked;
      a.n[k - 1] = kDefaultN;
      const auto id = variant::component_words(a.cname, k);
      const std::string_view delim = host::delimiter();
      const msg::Item long_items[] = {name, nset, delim, id[0].view(), id[1].view(), delim};
      const msg::Item short_items[] = {nset, delim, id[0].view(), id[1].view(), delim};
      if (mess.send(kMessages[kM2], long_items, short_items)) failed = true;
    }
    a.flag[k - 1] = kChecked;
    if (a.r[k - 1] == 0.0) a.r[k - 1] = kDefaultRQ;
    if (a.q[k - 1] == 0.0) a.q[k - 1] = kDefaultRQ;
    if (a.l[k - 1] == marker) a.l[k - 1] = kDefaultL;
    if (a.c[k - 1] == marker) a.c[k - 1] = kDefaultC;
    if (!groups) continue;
    if (!variant::check_groups(ng, a.nu + ng * (k - 1), a.gq, a.gr, marker, kDefaultRQ,
                               group_ids, msgs, nset, mess, kstat))
      return Check::probe;
  }
  return failed ? Check::failed : Check::ok;
}

// psi(n,m) and d ln psi(n,m)/dT into PSI and DPSI. Where the exponent is held at its limit
// psi does not depend on T, so its derivative is 0.
void interactions(double t, int64_t ng, const double* abc, double* psi, double* dpsi) {
  thread_local variant::KeptInteractions kept;
  variant::interactions(kept, t, ng, abc, psi, dpsi, [&](double* ex, double* d) {
    const double u = 1.0 / t;
    for (int64_t p = 0; p < ng * ng; ++p) {
      const double a = abc[3 * p], b = abc[3 * p + 1], c = abc[3 * p + 2];
      const double e = a * u + b + c * t;
      const double el = std::max(kExponentFloor, e);
      ex[p] = -el;
      d[p] = e < kExponentFloor ? 0.0 : (el - b) * u - 2.0 * c;  // a/T^2 - c
    }
  });
}

void evaluate(const frame::Frame& f, const Args& a, int64_t ng, const variant::ArgScratch& as,
              double* psi, double* dpsi, frame::Selection sel, bool combinatorial,
              const frame::CompositionDerivatives& dn, double* gama, double* gpair, double* dgama,
              double* dgpair) {
  // Step 6: SN in both forms; the combinatorial sums for PSRK only.
  double sr = 0.0, sq = 0.0, sl = 0.0, sn = 0.0;
  for (int64_t j = 1; j <= f.n; ++j) {
    const int64_t k = f.global(j);
    const double xj = f.xi(j);
    sn += xj * a.n[k - 1];
    if (combinatorial) {
      sr += xj * a.r[k - 1];
      sq += xj * a.q[k - 1];
      sl += xj * a.l[k - 1];
    }
  }
  double ca = 0.0, cb = 0.0, cc = 0.0;
  if (combinatorial) {
    ca = 5.0 * fastmath::log(sr / sq);
    cb = sl / sr;
    cc = fastmath::log(sr);
  }
  interactions(f.t, ng, a.abc, psi, dpsi);
  const variant::Groups g{ng, a.gq, a.nu, a.w, a.n};
  // VTPR: no combinatorial term for the listed components; the pair matrices get 0 added.
  const auto listed = [&](int64_t k) {
    return -cc + a.c[k - 1] + ca * a.q[k - 1] - cb * a.r[k - 1];
  };
  // d listed(ki)/d x(j), the mole fractions taken as independent.
  const double isr = combinatorial ? 1.0 / sr : 0.0, isq = combinatorial ? 1.0 / sq : 0.0;
  const auto listed_dn = [&](int64_t ki, int64_t kj) {
    const double ri = a.r[ki - 1], qi = a.q[ki - 1];
    const double rj = a.r[kj - 1] * isr, qj = 5.0 * a.q[kj - 1] * isq, lj = a.l[kj - 1] * isr;
    return (5.0 * qi - 1.0) * rj - ri * lj + ri * rj * cb - qi * qj;
  };
  const auto pair = [&](int64_t p, int64_t j) {
    if (!combinatorial) return 0.0;
    const double cap = 5.0 * fastmath::log(a.r[p - 1] / a.q[p - 1]), cbp = a.l[p - 1] / a.r[p - 1],
                 ccp = fastmath::log(a.r[p - 1]);
    return a.c[j - 1] - ccp + cap * a.q[j - 1] - cbp * a.r[j - 1];
  };
  variant::combine(f, g, as, psi, dpsi, sn, sel, combinatorial, dn, gama, gpair, dgama, dgpair,
                   listed, listed_dn, pair);
}

constexpr frame::CalcRule kRule{{frame::kNone, frame::kValues, frame::kDerivs, frame::kBoth},
                                frame::kNone, frame::kNone};

}  // namespace
}  // namespace corvane::unifac::psrk

namespace corvane::msg::catalog {
const Table unifac_psrk{"unifac/psrk.cpp", unifac::psrk::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM12PS(
    CRVN_FRAME_ARGS, double* GMUFR, double* GMUFQ, double* UFR, double* UFQ, const double* UFW,
    double* UFN, const double* UFNU, double* UFL, double* UFC, const double* UFABC,
    double* UFCHK, int64_t* NG, const int64_t* CNAME, double* XQ, double* PQ, double* SM,
    double* SP, double* TM, double* TP, double* LGM, double* DPSI, double* PSI, double* DSM,
    double* DSP, double* DTM, double* DTP, const int64_t* KCAL, const int64_t* NSET,
    const int64_t* IPRINT, const int64_t* KMODEL, double* GAMA, double* GPAIR, double* DGAMA,
    double* DGPAIR, int64_t* KSTAT) {
  corvane::frame::pre::Entry("CRVN_GM12PS")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc())
      .scalar("NG", NG, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  namespace d = unifac::psrk;
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    const frame::Selection sel = d::kRule.decode(*KCAL);
    const std::string_view name = d::model_name(*KMODEL);
    msg::GateSetup gs;
    gs.tag = d::kTag;
    gs.print_level = IPRINT;
    gs.word = host::model_gate_word();
    gs.state = host::error_state_word();
    gs.clear_state_before = true;
    msg::Messenger mess(gs);
    bool failed = false;
    if (*NG == 0) {
      *NG = 1;
      const msg::Item items[] = {name, *NSET};
      if (mess.send(d::kMessages[d::kM1], items)) failed = true;
    }
    if (host::group_record_key() >= 1 && *NG >= 1)
      d::group_ids = HOST_LOCATE(host::group_record_key_address());
    const d::Args a{GMUFR, GMUFQ, UFR, UFQ, UFW, UFN, UFNU, UFL, UFC, UFABC, UFCHK, CNAME};
    switch (d::check_pass(f, a, *NG, mess, *NSET, name, KSTAT)) {
      case d::Check::probe: return;
      case d::Check::failed: failed = true; break;
      case d::Check::ok: break;
    }
    if (host::group_record_key() == 0 || failed) return;
    const unifac::variant::ArgScratch as{XQ, PQ, SM, SP, TM, TP, LGM, DSM, DSP, DTM, DTP};
    d::evaluate(f, a, *NG, as, PSI, DPSI, sel, *KMODEL == 1, dn, GAMA, GPAIR, DGAMA, DGPAIR);
  });
}
