// COSMO-SAC activity coefficients of molecular liquids (CRVN_GMCSAC) and its parameter
// check (CRVN_CSMOSG).
//
// ln gamma_i = (A_i / a_eff) sum_k p_i(k) [ln Gamma_S(k) - ln Gamma_i(k)]     (residual)
//            + ln(V_i/SV) + (z/2) q_i ln((A_i/V_i) SV/SA) + l_i - (V_i/SV) SL  (combinatorial)
// with the segment activity coefficients Gamma of the mixture profile p_S and of the pure
// profile p_i on the 51-point grid sigma(k) = (k - 26)/1000 e/Å², the component's surface
// area A_i (Å², the sum of its profile areas) and cavity volume V_i (Å³),
// r_i = V_i/r0, q_i = A_i/q0, l_i = (z/2)(r_i - q_i) - (r_i - 1), and the mole-fraction
// sums SV, SA, SL of V, A, l. The combinatorial part is the Staverman-Guggenheim term.
//
// Composition derivatives, with the mole fractions taken as independent and turned into
// d ln gamma_i/d n_j by the frame: the pure-component ln Gamma_i do not depend on x, and
// p_S(k) = sum_i x_i SGPRF(k,c_i) / sum_i x_i A_i moves by dp_j(k) = (SGPRF(k,c_j) -
// p_S(k) A_j) / sum_i x_i A_i per x_j, so
//   d ln gamma_i/d x_j = (A_i/a_eff) sum_k p_i(k) d ln Gamma_S(k)/d x_j
//                      - V_j/SV + (z/2) q_i (V_j/SV - A_j/SA) - V_i (l_j/SV - SL V_j/SV^2),
// with d ln Gamma_S/d x_j, for all j at once, from the segment solver's implicit derivative
// of the mixture's segment equations (profile_derivatives). A component with x = 0 still
// has its points in the profile change: its column is the derivative for n_j growing from 0.
// A failed mixture solve lends no derivative (its share is 0, as in DGAMA).
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "cosmosac/segment_solver.hpp"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"

namespace corvane::cosmosac {
namespace {

constexpr int kGrid = 51;
constexpr int64_t kProfileRows = 60;  // leading dimension of SGPRF in the model
constexpr double kR0 = 66.69000244140625;  // normalising volume, Å³ (66.69 at single precision)
constexpr double kQ0 = 79.53;              // normalising area, Å²
constexpr double kSegmentTol = 1e-8;       // segment-solver tolerance on the mean residual
constexpr int64_t kSegmentMaxit = 500;     // segment-solver pass limit

// Effective segment area a_eff (Å²) and coordination number z of a variant.
struct Constants {
  double aeff;
  double z;
};
Constants constants_of(int64_t icsac) {
  return icsac == 2 ? Constants{6.15, 7.2} : Constants{7.5, 10.0};
}

constexpr frame::CalcRule kRule = frame::kCommonRule;

using Solver = SegmentSolver<kGrid>;

struct Scratch {
  std::array<double, kGrid> sigma{};
  std::array<double, kGrid> mix{};    // mixture profile, then the plain sums
  std::array<double, kGrid> plain{};  // sum of the listed profiles, X not applied
  std::array<double, kGrid> pure{};   // profile of the current component
  std::array<double, kGrid> ln_mix{}, dln_mix{}, ln_pure{}, dln_pure{};
  // Composition derivatives: per listed component j, the change of the mixture profile
  // over the range, then d ln Gamma_S/d x_j in its place (K x N).
  std::vector<double> dmix;
};
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

void model(double t, const double* x, int64_t n, const int64_t* idx, int64_t kcal,
           int64_t icsac, const double* csacvl, const double* sgprf, double* gama,
           double* dgama, double* area, double* vol, const frame::CompositionDerivatives& dn) {
  const frame::Selection sel = kRule.decode(kcal);
  Scratch& s = scratch();
  const frame::ComponentView<> profile(sgprf, kProfileRows);

  for (int k = 1; k <= kGrid; ++k) s.sigma[k - 1] = static_cast<double>(k - 26) / 1000.0;
  s.sigma[kGrid - 1] = 0.025;
  s.mix.fill(0.0);
  s.plain.fill(0.0);
  double xa = 0.0;
  for (int64_t i = 1; i <= n; ++i) {
    const int64_t c = idx[i - 1];
    double a = 0.0;
    for (int k = 1; k <= kGrid; ++k) {
      const double v = profile(k, c);
      a += v;
      s.mix[k - 1] += x[i - 1] * v;
      s.plain[k - 1] += v;
    }
    area[i - 1] = a;
    vol[i - 1] = csacvl[c - 1];
    xa += x[i - 1] * a;
  }
  if (!sel.any()) return;
  for (double& v : s.mix) v /= xa;
  int64_t istart = 0, iend = 0;
  for (int k = 1; k <= kGrid; ++k) {
    if (s.plain[k - 1] > 0.0) {
      if (istart == 0) istart = k;
      iend = k;
    }
  }
  const bool deriv = sel.derivatives;
  const Constants cst = constants_of(icsac);
  // The composition derivatives: d ln gamma_i/d x_j at i + N (j - 1) of dm.
  double* const dm = sel.values && dn.active() ? dn.data() : nullptr;
  const int64_t nk = istart > 0 ? iend - istart + 1 : 0;
  double* dmix = nullptr;
  if (dm != nullptr) {
    for (int64_t e = 0; e < n * n; ++e) dm[e] = 0.0;
    s.dmix.resize(static_cast<std::size_t>(nk * n));
    dmix = s.dmix.data();
    for (int64_t j = 0; j < n && nk > 0; ++j) {
      const int64_t c = idx[j];
      for (int64_t k = istart; k <= iend; ++k)
        dmix[nk * j + (k - istart)] = (profile(k, c) - s.mix[k - 1] * area[j]) / xa;
    }
  }

  // Residual term. The mixture and every pure component are solved over the same range
  // and temperature, on one exchange matrix. An empty range (every profile zero) leaves no
  // segment to solve: the residual term is 0. A component whose profile sums to zero has
  // no surface and no residual term either (its pure profile would be 0/0).
  if (istart > 0) Solver::build_exchange(kMolecularForm, istart, iend, t, s.sigma.data(), icsac);
  // A failed solve leaves its derivative unwritten: the derivative scratch is cleared
  // first, so such a solve contributes 0 to DGAMA rather than values of an earlier call.
  if (istart > 0) {
    if (deriv) s.dln_mix.fill(0.0);
    Solver::solve(kMolecularForm, s.mix.data(), deriv, s.ln_mix.data(), s.dln_mix.data(),
                  kSegmentTol, kSegmentMaxit);
    if (dm != nullptr)
      Solver::profile_derivatives(s.mix.data(), s.ln_mix.data(), dmix, n, nk, dmix);
  }
  for (int64_t i = 1; i <= n; ++i) {
    const int64_t c = idx[i - 1];
    const double a = area[i - 1];
    double res = 0.0, dres = 0.0;
    if (istart > 0 && a != 0.0) {
      for (int64_t k = istart; k <= iend; ++k) s.pure[k - 1] = profile(k, c) / a;
      if (deriv) s.dln_pure.fill(0.0);
      // The pure liquid's solution depends on T and its own profile alone: at an unchanged
      // T it is the one kept from an earlier call.
      Solver::solve_kept(kMolecularForm, istart, iend, t, s.sigma.data(), s.pure.data(), deriv,
                         s.ln_pure.data(), s.dln_pure.data(), kSegmentTol, kSegmentMaxit, icsac);
      for (int64_t k = istart; k <= iend; ++k) {
        const auto j = static_cast<std::size_t>(k - 1);
        if (s.pure[j] > 0.0) {
          res += s.pure[j] * (s.ln_mix[j] - s.ln_pure[j]);
          if (deriv) dres += s.pure[j] * (s.dln_mix[j] - s.dln_pure[j]);
        }
      }
      res *= a / cst.aeff;
      dres *= a / cst.aeff;
      if (dm != nullptr) {
        for (int64_t j = 0; j < n; ++j) {
          const double* y = dmix + nk * j;  // by position in the range
          double sum = 0.0;
          for (int64_t k = istart; k <= iend; ++k)
            if (s.pure[static_cast<std::size_t>(k - 1)] > 0.0)
              sum += s.pure[static_cast<std::size_t>(k - 1)] * y[k - istart];
          dm[(i - 1) + n * j] = sum * (a / cst.aeff);
        }
      }
    }
    if (sel.values) gama[i - 1] = res;
    if (deriv) dgama[i - 1] = dres;
  }
  if (!sel.values) return;

  // Staverman-Guggenheim combinatorial term (independent of T).
  double sv = 0.0, sa = 0.0, sl = 0.0;
  auto ell = [&](int64_t i) {
    const double r = vol[i - 1] / kR0, q = area[i - 1] / kQ0;
    return 0.5 * cst.z * (r - q) - (r - 1.0);
  };
  for (int64_t i = 1; i <= n; ++i) {
    sv += x[i - 1] * vol[i - 1];
    sa += x[i - 1] * area[i - 1];
    sl += x[i - 1] * ell(i);
  }
  for (int64_t i = 1; i <= n; ++i) {
    const double v = vol[i - 1], a = area[i - 1];
    const double phi = v / sv;  // volume fraction over mole fraction
    double comb = std::log(phi) + ell(i) - phi * sl;
    // The area term (z/2) q ln(theta/phi) tends to 0 with q for a component without
    // surface (A = 0, also when every area is 0); it is left out there.
    if (a != 0.0) comb += 0.5 * cst.z * (a / kQ0) * std::log((a / v) * sv / sa);
    gama[i - 1] += comb;
  }
  if (dm == nullptr) return;
  for (int64_t i = 1; i <= n; ++i) {
    const double vi = vol[i - 1], a = area[i - 1];
    const double hq = a != 0.0 ? 0.5 * cst.z * (a / kQ0) : 0.0;
    for (int64_t j = 1; j <= n; ++j) {
      const double vj = vol[j - 1] / sv;
      double d = -vj - vi * (ell(j) - sl * vj) / sv;
      if (a != 0.0) d += hq * (vj - area[j - 1] / sa);
      dm[(i - 1) + n * (j - 1)] += d;
    }
  }
  frame::to_mole_numbers(n, x, dm);
  dn.done();
}

// ---- Parameter check --------------------------------------------------------------------

constexpr char kTag[] = "CSMO    SG      ";

// Messages: a missing molar volume and a missing sigma profile. Their gate number is the
// count of errors found so far (see ErrorReporter), not a number of their own.
enum : std::size_t { kVolumeMissing, kProfileMissing };
constexpr msg::Message kMessages[] = {
    {0, 0,
     {"(6X,'COSMO-SAC MODEL COSMOSAC HAS MISSING ','PARAMETERS:',/,6X,'CSACVL (DATA SET ',"
      "I3,') ','MISSING FOR COMPONENT ',2A4)",
      "IWW"},
     {"(6X,'CSACVL (DATA SET ',I3,') ','MISSING FOR COMPONENT ',2A4)", "IWW"}},
    {0, 0,
     {"(6X,'COSMO-SAC MODEL COSMOSAC HAS MISSING ','PARAMETERS:',/,6X,'SIGMA PROFILE (DATA "
      "SET ',I3,') ','MISSING FOR COMPONENT ',2A4)",
      "IWW"},
     {"(6X,'SIGMA PROFILE (DATA SET ',I3,') ','MISSING FOR COMPONENT ',2A4)", "IWW"}},
};

// Counts every error found; the first error of the call (count 1) gets the long form
// whether or not the gate lets it through, and the count is the message number.
class ErrorReporter {
 public:
  ErrorReporter(const int64_t* iprint, int64_t nset, const int64_t* ids)
      : iprint_(iprint), nset_(nset), ids_(ids) {}

  void report(int64_t c, const msg::Message& m) {
    ++count_;
    // A messenger per error: each gate call gets a fresh constant state word.
    msg::Messenger messenger(msg::GateSetup{kTag, iprint_, host::check_gate_word(),
                                            msg::constant_two_state(), false, true, true});
    if (!messenger.ask(m.level, count_)) return;
    const std::array<char, 8> w1 = host::chars_of(ids_[2 * (c - 1)]);
    const std::array<char, 8> w2 = host::chars_of(ids_[2 * (c - 1) + 1]);
    const msg::Item items[] = {nset_, std::string_view(w1.data(), 8),
                               std::string_view(w2.data(), 8)};
    messenger.write(msg::render(count_ == 1 ? m.long_form : m.second(), items));
  }
  [[nodiscard]] int64_t count() const { return count_; }

 private:
  const int64_t* iprint_;
  int64_t nset_;
  const int64_t* ids_;
  int64_t count_ = 0;
};

}  // namespace
}  // namespace corvane::cosmosac

namespace corvane::msg::catalog {
const Table cosmosac_cosmosac{"cosmosac/cosmosac.cpp", cosmosac::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GMCSAC(const double* T, const double* X, const int64_t* N,
                                        const int64_t* IDX, const int64_t* KCAL,
                                        const int64_t* ICSAC, const double* CSACVL,
                                        const double* SGPRF, const void* /*UNUSED9*/,
                                        double* GAMA, double* DGAMA, int64_t* IERR,
                                        double* AREA, double* VOL) {
  corvane::frame::pre::Entry("CRVN_GMCSAC").list(N, IDX, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    *IERR = 0;
    cosmosac::model(*T, X, *N, IDX, *KCAL, *ICSAC, CSACVL, SGPRF, GAMA, DGAMA, AREA, VOL, dn);
  });
}

extern "C" CORVANE_API void CRVN_CSMOSG(
    const double* T, const double* X, const int64_t* N, const int64_t* IDX,
    const int64_t* KCAL, const int64_t* ICSAC, const double* CSACVL, const double* SGPRF,
    const void* /*UNUSED9*/, const int64_t* LDSG, const int64_t* NSG, double* AREA,
    double* VOL, const int64_t* NSET, const int64_t* IDS, const int64_t* IPRINT, double* GAMA,
    double* DGAMA, int64_t* IERR) {
  corvane::frame::pre::Entry("CRVN_CSMOSG")
      .list(N, IDX, corvane::host::ncc())
      .scalar("LDSG", LDSG, 0, corvane::frame::pre::kMaxCount, "0..2^30")
      .scalar("NSG", NSG, 0, *LDSG, "0..LDSG");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const double rmiss = host::large_threshold();
    cosmosac::ErrorReporter errors(IPRINT, *NSET, IDS);
    const frame::ComponentView<> profile(SGPRF, *LDSG);
    for (int64_t i = 1; i <= *N; ++i) {
      const int64_t c = IDX[i - 1];
      const double v = CSACVL[c - 1];
      if (v <= 0.0 || v >= rmiss)
        errors.report(c, cosmosac::kMessages[cosmosac::kVolumeMissing]);
      for (int64_t j = 1; j <= *NSG; ++j)
        if (std::abs(profile(j, c)) >= rmiss)
          errors.report(c, cosmosac::kMessages[cosmosac::kProfileMissing]);
    }
    if (errors.count() > 0) {
      *IERR = 1;
      return;
    }
    // The model proper, as CRVN_GMCSAC (which receives IPRINT in its unused position 9),
    // with the composition derivatives asked of this routine.
    *IERR = 0;
    cosmosac::model(*T, X, *N, IDX, *KCAL, *ICSAC, CSACVL, SGPRF, GAMA, DGAMA, AREA, VOL, dn);
  });
}
