// The reference host's NRTL-SAC electrolyte services: solvent properties of a solvent
// mixture (HOST_SOLVENT_INFO), properties of the conceptual segments
// (HOST_SEGMENT_PROPERTIES), and the long-range ion terms of the electrolyte NRTL-SAC model
// with the ions referred to the solvent or water (HOST_ELEC_TERM_SOLVREF) or to the ions
// alone (HOST_ELEC_TERM_IONREF).
//
// The long-range term is the Pitzer-Debye-Hueckel term on the segment basis of the
// electrolyte NRTL-SAC model (Chen, C.-C.; Song, Y. Ind. Eng. Chem. Res. 2005, 44,
// 8909-8921): the electrolyte segments of cations and anions are unit charges, the segment
// ionic strength is I = (s_cation + s_anion)/2 and the closest-approach parameter rho =
// 14.9. Its Debye-Hueckel parameter is the mole-fraction-basis A_x of the solvent mixture
// with CODATA 2018 constants (electrolyte.hpp); the Born term that carries an ion from the
// mixed solvent to water uses a radius of 3 Angstrom per electrolyte segment.
//
// Solvent mixture: molar volume V = sum_i x_i v_i and dielectric constant
// eps = sum_i x_i eps_i over the uncharged components (x normalised over them), the
// mole-fraction averages the host's other long-range service (HOST_ELEC_RN) uses as well;
// v_i from HOST_MOLAR_VOLUME's volume block, eps_i from corvane_host_set_dielectric (water:
// Bradley and Pitzer 1979 unless set).
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "electrolyte.hpp"
#include "internal.hpp"

namespace corvane::refhost {
namespace {

constexpr double kRho = 14.9;          // closest-approach parameter
constexpr double kBornRadius = 3e-10;  // m, per electrolyte segment
constexpr double kCm3PerM3Kmol = 1000.0;

// The solvents that represent the four conceptual segments: n-hexane (X), dimethyl
// sulfoxide (Y-), acetonitrile (Y+) and water (Z), the hydrophobic, two polar and
// hydrophilic reference solvents of the segment model. Weights are molar masses (g/mol),
// so that the segment average of dielectric constants is a mass-fraction average; molar
// volumes (cm3/mol) from the densities, dielectric constants at 25 deg C, from J. A.
// Riddick, W. B. Bunger, T. K. Sakano, Organic Solvents, 4th ed., Wiley, 1986:
//   n-hexane      86.175 g/mol, 0.6548 g/cm3, eps 1.88;
//   DMSO          78.133 g/mol, 1.0955 g/cm3, eps 46.45;
//   acetonitrile  41.052 g/mol, 0.7766 g/cm3, eps 35.94.
// Water (Z) takes its molar volume (Kell 1975) and dielectric constant (Bradley and Pitzer
// 1979) at T from electrolyte.hpp.
struct SegmentProperty {
  double w, v, e;
};
constexpr std::array<SegmentProperty, 3> kOrganicSegments{{
    {86.175, 86.175 / 0.6548, 1.88},
    {78.133, 78.133 / 1.0955, 46.45},
    {41.052, 41.052 / 0.7766, 35.94},
}};

enum Service { kSolventInfo = 0, kSegmentProperties = 1, kSolvref = 2, kIonref = 3, kServices = 4 };
constexpr std::array<int, kServices> kArgCount{19, 7, 19, 23};

struct Records {
  std::array<std::vector<double>, kServices> temperatures;
  std::array<std::array<const void*, 23>, kServices> last{};
};

struct State {
  std::array<bool, 4> segment_set{};  // overridden through the setup API
  std::array<SegmentProperty, 4> segment{};
  Records records;
};

// Per context, under its lock.
struct NrtlState : ServiceState {
  std::mutex lock;
  State state;
};
std::mutex& state_lock() { return service_state<NrtlState>(kElecNrtlState).lock; }
State& state() { return service_state<NrtlState>(kElecNrtlState).state; }

void record(Service s, const double* t, std::initializer_list<const void*> args) {
  const std::lock_guard<std::mutex> lock(state_lock());
  Records& r = state().records;
  r.temperatures[s].push_back(*t);
  r.last[s] = {};
  std::size_t k = 0;
  for (const void* a : args) r.last[s][k++] = a;
}

struct Solvent {
  double v = 0.0;    // m3/kmol
  double eps = 0.0;  // dielectric constant
  bool ok = false;
};

// The solvent mixture of the uncharged listed components of x. Water in it outside the
// range of its correlations is reported by `service`.
Solvent solvent_of(const char* service, double t, int64_t n, const int64_t* idx, const double* x,
                   const double* charge, const double* volume) {
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i)
    if (charge[idx[i] - 1] == 0.0) sum += x[i];
  Solvent s;
  if (!(sum > 0.0)) return s;
  double v = 0.0, eps = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    if (charge[idx[i] - 1] != 0.0 || x[i] == 0.0) continue;
    if (water_out_of_range(idx[i], t)) {
      report_problem(water_range_problem(service, t));
      return s;
    }
    const double xi = x[i] / sum, vi = volume[i], ei = dielectric_constant(idx[i], t);
    if (!(vi > 0.0) || !std::isfinite(ei)) return s;
    v += xi * vi;
    eps += xi * ei;
  }
  s.v = v;
  s.eps = eps;
  s.ok = v > 0.0 && eps > 0.0;
  return s;
}

// The dielectric constant of the reference solvent water: the water component's (its own
// correlation unless set), or water's correlation when no water is listed. NaN outside the
// correlation's range; reported by `service` when a listed water needs it.
double water_reference_dielectric(const char* service, int64_t water, double t) {
  if (water == 0) return water_dielectric(t);
  const double e = dielectric_constant(water, t);
  if (!std::isfinite(e) && water_out_of_range(water, t))
    report_problem(water_range_problem(service, t));
  return e;
}

using Segments = std::array<double, 6>;  // X, Y-, Y+, Z, cation, anion

// Segment fractions of composition y over the listed components, the E segment of a cation
// (anion) counted as cation (anion) segment.
Segments fractions(int64_t n, const int64_t* idx, const double* y, const double* xyze,
                   const double* charge) {
  Segments s{};
  double tt = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double* r = xyze + 5 * (idx[i] - 1);
    tt += y[i] * (r[0] + r[1] + r[2] + r[3] + r[4]);
  }
  if (tt == 0.0) return s;
  for (int64_t i = 0; i < n; ++i) {
    const double* r = xyze + 5 * (idx[i] - 1);
    for (std::size_t m = 0; m < 4; ++m) s[m] += y[i] * r[m] / tt;
    const double z = charge[idx[i] - 1];
    if (z > 0.0) s[4] += y[i] * r[4] / tt;
    if (z < 0.0) s[5] += y[i] * r[4] / tt;
  }
  return s;
}

// Pitzer-Debye-Hueckel values of the six segment species for segment fractions s, reference
// ionic strength i0, solvent sv; Born values added to the ion species for `born`. Without
// ion segments (I = 0) the values are those of the limit I -> 0, which an ion at infinite
// dilution keeps: 0 for the molecular species, -A (2/rho) ln(1 / (1 + rho sqrt(i0))) plus
// the Born value for the ion species.
Segments segment_term(double t, const Solvent& sv, const Segments& s, double i0, double epsw,
                      bool born) {
  Segments p{};
  const double ionic = 0.5 * (s[4] + s[5]);
  const double a = debye_huckel_ax(t, sv.v, sv.eps);
  const double root = std::sqrt(ionic), d = 1.0 + kRho * root;
  for (std::size_t m = 0; m < 4; ++m) p[m] = 2.0 * a * ionic * root / d;
  double ion = -a * (2.0 / kRho * std::log(d / (1.0 + kRho * std::sqrt(i0))) +
                     (1.0 - 2.0 * ionic) * root / d);
  if (born && epsw != 0.0)
    ion += kElementaryCharge * kElementaryCharge /
           (8.0 * kPi * kVacuumPermittivity * kBoltzmann * t * kBornRadius) *
           (1.0 / sv.eps - 1.0 / epsw);
  p[4] = p[5] = ion;
  return p;
}

// sum_{m<=4} XYZE(m,c) P(m) + XYZE(5,c) P(cation or anion).
double weighted(const double* xyze, int64_t c, double z, const Segments& p) {
  const double* r = xyze + 5 * (c - 1);
  double v = r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + r[3] * p[3];
  if (z > 0.0) v += r[4] * p[4];
  if (z < 0.0) v += r[4] * p[5];
  return v;
}

}  // namespace

void reset_elec_nrtl() {
  const std::lock_guard<std::mutex> lock(state_lock());
  state() = State{};
}
void clear_elec_nrtl_records() {
  const std::lock_guard<std::mutex> lock(state_lock());
  state().records = Records{};
}

}  // namespace corvane::refhost

extern "C" {

using namespace corvane::refhost;

void HOST_SOLVENT_INFO(const double* t, const int64_t* water, const int64_t* n,
                       const int64_t* mwork, const int64_t* idx, const double* xsolv,
                       const double* charge, const void* pass8, const void* pass9,
                       const double* volume, double* work11, double* v, double* eps, double* epsw,
                       const void* pass15, const int64_t* iprint, const int64_t* iopt4,
                       const int64_t* iopt5, double* cell) {
  record(kSolventInfo, t,
         {t, water, n, mwork, idx, xsolv, charge, pass8, pass9, volume, work11, v, eps, epsw,
          pass15, iprint, iopt4, iopt5, cell});
  const Solvent s = solvent_of("HOST_SOLVENT_INFO", *t, *n, idx, xsolv, charge, volume);
  *v = s.ok ? s.v * kCm3PerM3Kmol : 0.0;
  *eps = s.ok ? s.eps : 0.0;
  // One report for the call: the solvent's water and the reference water are one component.
  *epsw = s.ok || !water_out_of_range(*water, *t)
              ? water_reference_dielectric("HOST_SOLVENT_INFO", *water, *t)
              : std::numeric_limits<double>::quiet_NaN();
}

void HOST_SEGMENT_PROPERTIES(const double* t, const void* pass2, const int64_t* iprint,
                             const int64_t* nseg, double* w, double* v, double* e) {
  record(kSegmentProperties, t, {t, pass2, iprint, nseg, w, v, e});
  if (*nseg != 4) return;
  State snapshot;
  {
    const std::lock_guard<std::mutex> lock(state_lock());
    snapshot.segment = state().segment;
    snapshot.segment_set = state().segment_set;
  }
  if (!snapshot.segment_set[3] && !water_range_holds(*t))
    report_problem(water_range_problem("HOST_SEGMENT_PROPERTIES", *t));
  for (std::size_t k = 0; k < 4; ++k) {
    SegmentProperty p{};
    if (snapshot.segment_set[k])
      p = snapshot.segment[k];
    else if (k < 3)
      p = kOrganicSegments[k];
    else  // NaN outside the range of water's correlations
      p = {kWaterMolarMass, water_molar_volume(*t) * kCm3PerM3Kmol, water_dielectric(*t)};
    w[k] = p.w;
    v[k] = p.v;
    e[k] = p.e;
  }
}

void HOST_ELEC_TERM_SOLVREF(const double* t, const int64_t* water, const int64_t* n,
                            const int64_t* mwork, const int64_t* idx, const double* xall,
                            const double* charge, const void* pass8, const void* pass9,
                            const double* volume, double* work5, double* lr, const void* pass13,
                            const int64_t* iopt1, const double* xyze, const int64_t* nmol,
                            const int64_t* nspecies, const double* sf, const double* lngmix) {
  record(kSolvref, t,
         {t, water, n, mwork, idx, xall, charge, pass8, pass9, volume, work5, lr, pass13, iopt1,
          xyze, nmol, nspecies, sf, lngmix});
  for (int64_t i = 0; i < *n; ++i) lr[i] = 0.0;
  if (*nmol != 4 || *nspecies != 6) return;
  const Solvent s = solvent_of("HOST_ELEC_TERM_SOLVREF", *t, *n, idx, xall, charge, volume);
  if (!s.ok) return;
  const Segments seg{sf[0], sf[1], sf[2], sf[3], sf[4], sf[5]};
  const bool aqueous = *iopt1 != 1 && *iopt1 != 2;
  const double epsw =
      aqueous ? water_reference_dielectric("HOST_ELEC_TERM_SOLVREF", *water, *t) : 0.0;
  if (!std::isfinite(epsw)) return;
  const Segments p = segment_term(*t, s, seg, *iopt1 == 2 ? 0.5 : 0.0, epsw, aqueous);
  for (int64_t i = 0; i < *n; ++i) lr[i] = weighted(xyze, idx[i], charge[idx[i] - 1], p);
}

void HOST_ELEC_TERM_IONREF(const double* t, const int64_t* water, const int64_t* n,
                           const int64_t* mwork, const int64_t* idx, const double* xall,
                           const double* charge, const void* pass8, const void* pass9,
                           const double* volume, double* work5, double* work6, double* work7,
                           double* lr, const double* xion, double* work11, const void* pass17,
                           const int64_t* iopt1, const int64_t* ionref, const void* pass20,
                           const void* pass21, double* area1, double* area2) {
  record(kIonref, t,
         {t,     water, n,    mwork,  idx,    xall,  charge, pass8,  pass9,  volume, work5, work6,
          work7, lr,    xion, work11, pass17, iopt1, ionref, pass20, pass21, area1,  area2});
  for (int64_t i = 0; i < *n; ++i) lr[i] = 0.0;
  const auto* xyze = static_cast<const double*>(pass17);
  if (xyze == nullptr) return;
  const Solvent s = solvent_of("HOST_ELEC_TERM_IONREF", *t, *n, idx, xall, charge, volume);
  if (!s.ok) return;
  const Segments p = segment_term(*t, s, fractions(*n, idx, xall, xyze, charge), 0.5, 0.0, false);
  const Segments pref =
      segment_term(*t, s, fractions(*n, idx, xion, xyze, charge), 0.5, 0.0, false);
  for (int64_t i = 0; i < *n; ++i) {
    const int64_t c = idx[i];
    const double z = charge[c - 1];
    lr[i] = weighted(xyze, c, z, p);
    if (ionref != nullptr && ionref[c - 1] != 0) lr[i] -= weighted(xyze, c, z, pref);
  }
}

int corvane_host_set_segment_property(int64_t k, double w, double v, double e) {
  if (k < 1 || k > 4 || !(w > 0.0) || !(v > 0.0) || !(e > 0.0)) return 0;
  const std::lock_guard<std::mutex> lock(state_lock());
  state().segment[static_cast<std::size_t>(k - 1)] = {w, v, e};
  state().segment_set[static_cast<std::size_t>(k - 1)] = true;
  return 1;
}

int64_t corvane_host_elec_nrtl_calls(int service) {
  if (service < 1 || service > kServices) return 0;
  const std::lock_guard<std::mutex> lock(state_lock());
  return static_cast<int64_t>(
      state().records.temperatures[static_cast<std::size_t>(service - 1)].size());
}

double corvane_host_elec_nrtl_temperature(int service, int64_t k) {
  if (service < 1 || service > kServices) return 0.0;
  const std::lock_guard<std::mutex> lock(state_lock());
  const auto& v = state().records.temperatures[static_cast<std::size_t>(service - 1)];
  if (k < 0 || k >= static_cast<int64_t>(v.size())) return 0.0;
  return v[static_cast<std::size_t>(k)];
}

const void* corvane_host_elec_nrtl_argument(int service, int64_t position) {
  if (service < 1 || service > kServices) return nullptr;
  const auto s = static_cast<std::size_t>(service - 1);
  if (position < 1 || position > kArgCount[s]) return nullptr;
  const std::lock_guard<std::mutex> lock(state_lock());
  return state().records.last[s][static_cast<std::size_t>(position - 1)];
}

}  // extern "C"
