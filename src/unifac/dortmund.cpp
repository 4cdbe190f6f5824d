// Dortmund modified UNIFAC (CRVN_GM14G).
//
// Residual part: that of UNIFAC with three-coefficient group interactions
//   psi(n,m) = exp(-(a(n,m)/T + b(n,m) + c(n,m) T)),
//   D(n,m)   = d ln psi(n,m)/dT = a(n,m)/T^2 - c(n,m).
// Combinatorial part with the modified volume parameter r' (the published model has
// r' = r^(3/4)), V' = r'/sum x r', V = r/sum x r, F = q/sum x q:
//   ln gamma_C(i) = 1 - V'(i) + ln V'(i) - 5 q(i) (1 - V(i)/F(i) + ln(V(i)/F(i))).
// Composition derivatives: the residual part's from the core (unifac/residual); with SF,
// SG, SH the mole-fraction sums of r, r', q and the mole fractions taken as independent,
//   d ln gamma_C(i)/d x(j) = r'(j)/SG (r'(i)/SG - 1) + 5 (q(i) r(j) + r(i) q(j))/SF
//                            - 5 q(i) q(j)/SH - 5 r(i) r(j) SH/SF^2,
// turned into derivatives in the mole numbers by the frame.
// Every array arrives as an argument, resolved for the data set in use. The routine
// checks each listed component once (checked flag), writes defaults back, reports missing
// values through the message gate, and computes only while the host's error-state word is
// non-zero after the check pass: a written message clears it, so a call that reported
// something returns without results.
#include <cmath>
#include <limits>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "unifac/residual.hpp"
#include "unifac/variant.hpp"

namespace corvane::unifac::dortmund {
namespace {

constexpr char kTag[] = "GM14    G       ";

// Defaults written back (0.23845 is ln 1.26928 to five figures).
constexpr double kDefaultN = 1.0;
constexpr double kDefaultRQ = 1.26928;   // component r and q
constexpr double kDefaultLnR = 0.23845;  // ln r
constexpr double kDefaultGroupRQ = 1.43; // group R and Q
constexpr double kChecked = 1.0;

// Work-array location of the group identifiers, refreshed whenever HOST_LOCATE is asked.
thread_local int64_t group_ids = 0;

// ---- Messages ------------------------------------------------------------------------------
// M1 (no group at all), M2 (a component without groups), M3 and M4 (a group's Q or R
// missing; the default is used).
enum : std::size_t { kM1, kM2, kM3, kM4 };
constexpr msg::Message kMessages[] = {
    {1, 1,
     {"(6X,'DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS ','MISSING PARAMETERS:',/,6X,'UNIFAC "
      "GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPD(DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "ALL COMPONENTS; NO UFGRPD ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT FOUND IN "
      "DATA BANK')",
      "I"}},
    {1, 2,
     {"(6X,'DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS ','MISSING PARAMETERS:',/,6X,'UNIFAC "
      "GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPD(DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "COMPONENT ',A1,2A4,A1,'; NO UFGRPD ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT "
      "FOUND IN DATA BANK')",
      "IDWWD"},
     {"(6X,'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPD(DATA SET ',I3,');',/,6X,"
      "'MISSING FOR COMPONENT ',A1,2A4,A1,'; NO UFGRPD ','PARAMETERS SUPPLIED BY USER;',/,6X,"
      "'DEFAULTS NOT FOUND IN DATA BANK')",
      "IDWWD"}},
    {1, 3,
     {"(6X,'DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS ','MISSING PARAMETERS:',/,6X,'GMUFDQ "
      "(DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFDQ (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
    {1, 4,
     {"(6X,'DORTMUND MODIFIED UNIFAC MODEL: GMUFDMD HAS ','MISSING PARAMETERS:',/,6X,'GMUFDR "
      "(DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFDR (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
};

// The argument arrays of one call (1-based element k or g at [k - 1], [g - 1]).
struct Args {
  double *gr, *gq;              // GMUFDR, GMUFDQ
  double *r;                    // UFR
  const double* rp;             // UFRP
  double* q;                    // UFQ
  const double* w;              // UFW
  double* n;                    // UFN
  const double* nu;             // UFNU
  double* lnr;                  // UFLNR
  const double *lnrp, *lnq;     // UFLNRP, UFLNQ
  const double* abc;            // UFABC(3, NG, NG)
  double* flag;                 // UFCHK
  const int64_t* cname;         // CNAME(2, NCC)
};

// Step 3: the check pass. Returns false after a probe return.
bool check_pass(const frame::Frame& f, const Args& a, int64_t ng, msg::Messenger& mess,
                int64_t nset, int64_t* kstat) {
  const double marker = host::missing_marker();
  const bool groups = host::group_record_key() != 0;
  const variant::GroupMessages msgs{&kMessages[kM3], &kMessages[kM4]};
  for (int64_t i = 1; i <= f.n; ++i) {
    const int64_t k = f.global(i);
    if (a.flag[k - 1] == kChecked) continue;
    a.flag[k - 1] = kChecked;
    if (a.n[k - 1] == 0.0) {
      if (variant::probe_return(kstat)) return false;
      a.n[k - 1] = kDefaultN;
      const auto id = variant::component_words(a.cname, k);
      const std::string_view delim = host::delimiter();
      const msg::Item items[] = {nset, delim, id[0].view(), id[1].view(), delim};
      mess.send(kMessages[kM2], items);
    }
    if (a.r[k - 1] == 0.0) a.r[k - 1] = kDefaultRQ;
    if (a.lnr[k - 1] == marker) a.lnr[k - 1] = kDefaultLnR;
    if (a.q[k - 1] == 0.0) a.q[k - 1] = kDefaultRQ;
    if (!groups) continue;
    if (!variant::check_groups(ng, a.nu + ng * (k - 1), a.gq, a.gr, marker, kDefaultGroupRQ,
                               group_ids, msgs, nset, mess, kstat))
      return false;
  }
  return true;
}

// psi(n,m) and D(n,m) of every group pair into PSI and DPSI.
void interactions(double t, int64_t ng, const double* abc, double* psi, double* dpsi) {
  thread_local variant::KeptInteractions kept;
  variant::interactions(kept, t, ng, abc, psi, dpsi, [&](double* ex, double* d) {
    const double u = 1.0 / t;
    for (int64_t p = 0; p < ng * ng; ++p) {
      const double a = abc[3 * p], b = abc[3 * p + 1], c = abc[3 * p + 2];
      const double ac = a * u + c * t;  // a/T + c T
      ex[p] = -(ac + b);
      d[p] = u * ac - 2.0 * c;          // a/T^2 - c
    }
  });
}

void evaluate(const frame::Frame& f, const Args& a, int64_t ng, const variant::ArgScratch& as,
              double* psi, double* dpsi, frame::Selection sel,
              const frame::CompositionDerivatives& dn, double* gama, double* gpair, double* dgama,
              double* dgpair) {
  // Step 6: combinatorial sums.
  double sf = 0.0, sg = 0.0, sh = 0.0, sn = 0.0;
  for (int64_t j = 1; j <= f.n; ++j) {
    const int64_t k = f.global(j);
    const double xj = f.xi(j);
    sf += xj * a.r[k - 1];
    sg += xj * a.rp[k - 1];
    sh += xj * a.q[k - 1];
    sn += xj * a.n[k - 1];
  }
  const double lnsf = fastmath::log(sf), lnsg = fastmath::log(sg), lnsh = fastmath::log(sh);
  // Step 8: the residual part from this call's psi and D, then the combinatorial part; in
  // step 9 the combinatorial term has the pure solvent p for the mixture.
  interactions(f.t, ng, a.abc, psi, dpsi);
  const variant::Groups g{ng, a.gq, a.nu, a.w, a.n};
  const auto listed = [&](int64_t k) {
    const double r = a.r[k - 1], q = a.q[k - 1];
    return (1.0 - lnsg - a.rp[k - 1] / sg + a.lnrp[k - 1]) -
           5.0 * q * (1.0 - lnsf + lnsh + a.lnr[k - 1] - a.lnq[k - 1] - sh * r / (sf * q));
  };
  const double isf = 1.0 / sf, isg = 1.0 / sg, ish = 1.0 / sh;
  const auto listed_dn = [&](int64_t ki, int64_t kj) {
    const double ri = a.r[ki - 1] * isf, qi = a.q[ki - 1], rj = a.r[kj - 1] * isf, qj = a.q[kj - 1];
    return a.rp[kj - 1] * isg * (a.rp[ki - 1] * isg - 1.0) +
           5.0 * (qi * rj + ri * qj - qi * qj * ish - ri * rj * sh);
  };
  const auto pair = [&](int64_t p, int64_t j) {
    const double r_p = a.r[p - 1], rprime_p = a.rp[p - 1], q_p = a.q[p - 1];
    const double r_j = a.r[j - 1], q_j = a.q[j - 1];
    return 1.0 - fastmath::log(rprime_p) - a.rp[j - 1] / rprime_p + a.lnrp[j - 1] -
           5.0 * q_j *
               (fastmath::log(q_p) + 1.0 - fastmath::log(r_p) + a.lnr[j - 1] - a.lnq[j - 1] -
                q_p * r_j / (r_p * q_j));
  };
  variant::combine(f, g, as, psi, dpsi, sn, sel, true, dn, gama, gpair, dgama, dgpair, listed,
                   listed_dn, pair);
  // The combinatorial part does not depend on T, so its derivative is 0 where it is
  // defined; where it is not (a component without groups has r' = 0, making r'/SG 0/0) the
  // value is not finite and neither is its derivative.
  if (!sel.derivatives) return;
  constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
  for (int64_t i = 1; i <= f.n; ++i)
    if (!std::isfinite(listed(f.global(i)))) dgama[i - 1] = kUndefined;
  if (!f.wants_pairs()) return;
  for (int64_t l = 1; l <= f.nrow; ++l)
    for (int64_t h = 1; h <= f.ncol; ++h)
      if (!std::isfinite(pair(f.global(f.irow[l - 1]), f.global(f.icol[h - 1]))))
        dgpair[f.pair_index(l, h)] = kUndefined;
}

// KCAL: 1 values, 2 derivatives, 3 both, anything else neither.
constexpr frame::CalcRule kRule{{frame::kNone, frame::kValues, frame::kDerivs, frame::kBoth},
                                frame::kNone, frame::kNone};

}  // namespace
}  // namespace corvane::unifac::dortmund

namespace corvane::msg::catalog {
const Table unifac_dortmund{"unifac/dortmund.cpp", unifac::dortmund::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM14G(
    CRVN_FRAME_ARGS, const int64_t* KCAL, const int64_t* NSET, const int64_t* IPRINT,
    double* GMUFDR, double* GMUFDQ, double* UFR, const double* UFRP, double* UFQ,
    const double* UFW, double* UFN, const double* UFNU, double* UFLNR, const double* UFLNRP,
    const double* UFLNQ, const double* UFABC, double* UFCHK, const int64_t* CNAME, double* XQ,
    double* PQ, double* SM, double* SP, double* TM, double* TP, double* LGM, double* DPSI,
    double* PSI, double* DSM, double* DSP, double* DTM, double* DTP, int64_t* NG,
    double* GAMA, double* GPAIR, double* DGAMA, double* DGPAIR, int64_t* KSTAT) {
  corvane::frame::pre::Entry("CRVN_GM14G")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc())
      .scalar("NG", NG, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  namespace d = unifac::dortmund;
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    const frame::Selection sel = d::kRule.decode(*KCAL);
    msg::GateSetup gs;
    gs.tag = d::kTag;
    gs.print_level = IPRINT;
    gs.word = host::model_gate_word();
    gs.state = host::error_state_word();
    gs.clear_state_before = true;
    msg::Messenger mess(gs);
    // Step 2: no group at all.
    if (*NG == 0) {
      *NG = 1;
      const msg::Item items[] = {*NSET};
      mess.send(d::kMessages[d::kM1], items);
    }
    // Step 3 (identifiers).
    if (host::group_record_key() >= 1 && *NG >= 1)
      d::group_ids = HOST_LOCATE(host::group_record_key_address());
    const d::Args a{GMUFDR, GMUFDQ, UFR, UFRP, UFQ, UFW, UFN, UFNU,
                    UFLNR,  UFLNRP, UFLNQ, UFABC, UFCHK, CNAME};
    if (!d::check_pass(f, a, *NG, mess, *NSET, KSTAT)) return;
    // Abandon: the host's error-state word, cleared by every gate call of this routine
    // unless the gate set it, and after every written message.
    if (host::error_state() == 0 || host::group_record_key() == 0) return;
    const unifac::variant::ArgScratch as{XQ, PQ, SM, SP, TM, TP, LGM, DSM, DSP, DTM, DTP};
    d::evaluate(f, a, *NG, as, PSI, DPSI, sel, dn, GAMA, GPAIR, DGAMA, DGPAIR);
  });
}
