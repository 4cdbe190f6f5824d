// Lyngby modified UNIFAC (CRVN_GM14L).
//
// Residual part: that of UNIFAC with group interactions referred to T0 = 298.15 K,
//   E(n,m) = (a + b (T - T0) + c (T ln(T0/T) + T - T0)) / T,  psi(n,m) = exp(-E(n,m)),
//   D(n,m) = d ln psi/dT = (E(n,m) - b - c ln(T0/T)) / T.
// Combinatorial part from the modified volume parameter r' alone (the published model has
// r' = r^(2/3)), with omega/x = r'(i) / sum_j x(j) r'(j):
//   ln gamma_C(i) = ln(omega/x) + 1 - omega/x.
// Composition derivatives: the residual part's from the core (unifac/residual); with
// SR' = sum_j x(j) r'(j) and the mole fractions taken as independent,
//   d ln gamma_C(i)/d x(j) = r'(j)/SR' (r'(i)/SR' - 1),
// turned into derivatives in the mole numbers by the frame.
// No message stops the calculation: a component without group structure is computed with
// n = 1, a call without groups with one group.
#include <cmath>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "unifac/residual.hpp"
#include "unifac/variant.hpp"

namespace corvane::unifac::lyngby {
namespace {

constexpr char kTag[] = "GM14    L       ";

// Defaults written back (1.26928 is 1.43^(2/3), 0.23845 its logarithm).
constexpr double kDefaultN = 1.0;
constexpr double kDefaultRPrime = 1.26928;
constexpr double kDefaultLnRPrime = 0.23845;
constexpr double kDefaultGroupRQ = 1.43;
constexpr double kChecked = 1.0;
// Reference temperature of the interaction parameters, K.
constexpr double kT0 = 298.15;

thread_local int64_t group_ids = 0;

// ---- Messages ------------------------------------------------------------------------------
// M1 (no group at all), M2 (a component without groups), M3 and M4 (a group's Q or R
// missing; the default is used).
enum : std::size_t { kM1, kM2, kM3, kM4 };
constexpr msg::Message kMessages[] = {
    {1, 1,
     {"(6X,'LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC "
      "GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPL(DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "ALL COMPONENTS; NO UFGRPL ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT FOUND IN "
      "DATA BANK')",
      "I"}},
    {1, 2,
     {"(6X,'LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING ','PARAMETERS:',/,6X,'UNIFAC "
      "GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPL(DATA SET ',I3,'),',/,6X,'MISSING FOR "
      "COMPONENT ',A1,2A4,A1,'; NO UFGRPL ','PARAMETERS SUPPLIED BY USER;',/,6X,'DEFAULTS NOT "
      "FOUND IN DATA BANK')",
      "IDWWD"},
     {"(6X,'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRPL(DATA SET ',I3,');',/,6X,"
      "'MISSING FOR COMPONENT ',A1,2A4,A1,'; NO UFGRPL ','PARAMETERS SUPPLIED BY USER;',/,6X,"
      "'DEFAULTS NOT FOUND IN DATA BANK')",
      "IDWWD"}},
    {1, 3,
     {"(6X,'LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING ','PARAMETERS:',/,6X,'GMUFLQ "
      "(DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFLQ (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
    {1, 4,
     {"(6X,'LYNGBY MODIFIED UNIFAC MODEL: GMUFLBY HAS MISSING ','PARAMETERS:',/,6X,'GMUFLR "
      "(DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"},
     {"(6X,'GMUFLR (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
      "IWW"}},
};

struct Args {
  double *gr, *gq;       // GMUFLR, GMUFLQ
  double* rp;            // UFRP
  const double* w;       // UFW
  double* n;             // UFN
  const double* nu;      // UFNU
  double* lnrp;          // UFLNRP
  const double* abc;     // UFABC(3, NG, NG)
  double* flag;          // UFCHK
  const int64_t* cname;  // CNAME(2, NCC)
};

// The check pass. Returns false after a probe return.
bool check_pass(const frame::Frame& f, const Args& a, int64_t ng, msg::Messenger& mess,
                int64_t nset, int64_t* kstat) {
  const double marker = host::missing_marker();
  const bool groups = host::group_record_key() != 0 && ng >= 1;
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
    if (a.rp[k - 1] == 0.0) a.rp[k - 1] = kDefaultRPrime;
    if (a.lnrp[k - 1] == marker) a.lnrp[k - 1] = kDefaultLnRPrime;
    if (!groups) continue;
    if (!variant::check_groups(ng, a.nu + ng * (k - 1), a.gq, a.gr, marker, kDefaultGroupRQ,
                               group_ids, msgs, nset, mess, kstat))
      return false;
  }
  return true;
}

void interactions(double t, int64_t ng, const double* abc, double* psi, double* dpsi) {
  thread_local variant::KeptInteractions kept;
  variant::interactions(kept, t, ng, abc, psi, dpsi, [&](double* ex, double* d) {
    const double u = 1.0 / t;
    const double dt = t - kT0;
    const double lr = fastmath::log(kT0 * u);  // ln(T0/T)
    const double ff = t * lr + dt;             // T ln(T0/T) + T - T0
    for (int64_t p = 0; p < ng * ng; ++p) {
      const double a = abc[3 * p], b = abc[3 * p + 1], c = abc[3 * p + 2];
      const double e = (a + b * dt + c * ff) * u;
      ex[p] = -e;
      d[p] = (e - b - c * lr) * u;
    }
  });
}

void evaluate(const frame::Frame& f, const Args& a, int64_t ng, const variant::ArgScratch& as,
              double* psi, double* dpsi, frame::Selection sel,
              const frame::CompositionDerivatives& dn, double* gama, double* gpair, double* dgama,
              double* dgpair) {
  double sn = 0.0, srp = 0.0;
  for (int64_t j = 1; j <= f.n; ++j) {
    const int64_t k = f.global(j);
    sn += f.xi(j) * a.n[k - 1];
    srp += f.xi(j) * a.rp[k - 1];
  }
  const double cl = fastmath::log(srp);
  interactions(f.t, ng, a.abc, psi, dpsi);
  const variant::Groups g{ng, a.gq, a.nu, a.w, a.n};
  const auto listed = [&](int64_t k) { return 1.0 - cl + a.lnrp[k - 1] - a.rp[k - 1] / srp; };
  const double isrp = 1.0 / srp;
  const auto listed_dn = [&](int64_t ki, int64_t kj) {
    return a.rp[kj - 1] * isrp * (a.rp[ki - 1] * isrp - 1.0);
  };
  const auto pair = [&](int64_t p, int64_t j) {
    const double rpp = a.rp[p - 1];
    return 1.0 - fastmath::log(rpp) + a.lnrp[j - 1] - a.rp[j - 1] / rpp;
  };
  variant::combine(f, g, as, psi, dpsi, sn, sel, true, dn, gama, gpair, dgama, dgpair, listed,
                   listed_dn, pair);
}

constexpr frame::CalcRule kRule{{frame::kNone, frame::kValues, frame::kDerivs, frame::kBoth},
                                frame::kNone, frame::kNone};

}  // namespace
}  // namespace corvane::unifac::lyngby

namespace corvane::msg::catalog {
const Table unifac_lyngby{"unifac/lyngby.cpp", unifac::lyngby::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM14L(
    CRVN_FRAME_ARGS, const int64_t* KCAL, double* GMUFLR, double* GMUFLQ, double* UFRP,
    const double* UFW, double* UFN, const double* UFNU, double* UFLNRP, const double* UFABC,
    double* UFCHK, const int64_t* CNAME, double* XQ, double* PQ, double* SM, double* SP,
    double* TM, double* TP, double* LGM, double* DPSI, double* PSI, double* DSM, double* DSP,
    double* DTM, double* DTP, const int64_t* NSET, const int64_t* IPRINT, int64_t* NG,
    double* GAMA, double* GPAIR, double* DGAMA, double* DGPAIR, int64_t* KSTAT) {
  corvane::frame::pre::Entry("CRVN_GM14L")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc())
      .scalar("NG", NG, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  namespace d = unifac::lyngby;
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
    // Identifiers first, with NG as passed; then the no-group message, which stops nothing.
    if (host::group_record_key() >= 1 && *NG >= 1)
      d::group_ids = HOST_LOCATE(host::group_record_key_address());
    if (*NG == 0) {
      *NG = 1;
      const msg::Item items[] = {*NSET};
      mess.send(d::kMessages[d::kM1], items);
    }
    const d::Args a{GMUFLR, GMUFLQ, UFRP, UFW, UFN, UFNU, UFLNRP, UFABC, UFCHK, CNAME};
    if (!d::check_pass(f, a, *NG, mess, *NSET, KSTAT)) return;
    if (host::group_record_key() == 0) return;
    const unifac::variant::ArgScratch as{XQ, PQ, SM, SP, TM, TP, LGM, DSM, DSP, DTM, DTP};
    d::evaluate(f, a, *NG, as, PSI, DPSI, sel, dn, GAMA, GPAIR, DGAMA, DGPAIR);
  });
}
