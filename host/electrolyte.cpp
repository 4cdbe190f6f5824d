// The reference host's electrolyte-property library, shared part: the water lookup
// (HOST_WATER_INDEX), the molar volumes of the listed components (HOST_MOLAR_VOLUME), and
// the water and solvent properties the long-range ion terms are built from.
//
// Sources:
// - Water density at 1 atm: G. S. Kell, J. Chem. Eng. Data 20 (1975) 97-105, the rational
//   fit in t (deg C) for 0 to 150 deg C.
// - Dielectric constant of water: D. J. Bradley and K. S. Pitzer, J. Phys. Chem. 83 (1979)
//   1599-1603, eps(T, P) = D1000 + C ln((B + P) / (B + 1000)), P in bar, here at 1.01325 bar.
// With both, A_phi comes out at 0.3767, 0.3915 and 0.4103 kg^1/2 mol^-1/2 at 0, 25 and 50
// deg C, the values tabulated with Pitzer's ion-interaction model. Both are used from 0 to
// 150 deg C only (electrolyte.hpp); outside, water's properties are NaN and the services
// that need them report it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "electrolyte.hpp"
#include "internal.hpp"

namespace corvane::refhost {
namespace {

struct Dielectric {
  double a, b, c_ref;
};

// Setup state: written by the setup API (single-threaded set-up), read by the services.
struct Settings {
  int64_t water = 0;
  std::map<int64_t, Dielectric> dielectric;
};

// The problem records: appended by the services, cleared with the other records; a deque
// keeps the texts in place while it grows.
struct ProblemRecords {
  std::mutex mutex;
  std::deque<std::string> texts;
};

// Per context: the settings, the call counts and the problem records.
struct ElectrolyteState : ServiceState {
  Settings settings;
  std::atomic<int64_t> water_index_calls{0};
  std::atomic<int64_t> molar_volume_calls{0};
  ProblemRecords problems;
};
ElectrolyteState& context_state() { return service_state<ElectrolyteState>(kElectrolyteState); }
Settings& estate() { return context_state().settings; }
ProblemRecords& problem_records() { return context_state().problems; }

}  // namespace

double water_density(double t) {
  if (!water_range_holds(t)) return std::numeric_limits<double>::quiet_NaN();
  const double tc = t - 273.15;
  const double num = 999.83952 +
                     tc * (16.945176 +
                           tc * (-7.9870401e-3 +
                                 tc * (-46.170461e-6 + tc * (105.56302e-9 + tc * -280.54253e-12))));
  return num / (1.0 + 16.879850e-3 * tc);
}

double water_molar_volume(double t) { return kWaterMolarMass / water_density(t); }

double water_dielectric(double t) {
  constexpr double u1 = 3.4279e2, u2 = -5.0866e-3, u3 = 9.4690e-7, u4 = -2.0525, u5 = 3.1159e3,
                   u6 = -1.8289e2, u7 = -8.0325e3, u8 = 4.2142e6, u9 = 2.1417;
  constexpr double p = 1.01325;  // bar
  if (!water_range_holds(t)) return std::numeric_limits<double>::quiet_NaN();
  const double d1000 = u1 * std::exp(u2 * t + u3 * t * t);
  const double c = u4 + u5 / (u6 + t);
  const double b = u7 + u8 / t + u9 * t;
  return d1000 + c * std::log((b + p) / (b + 1000.0));
}

int64_t water_component() { return estate().water; }

double dielectric_constant(int64_t c, double t) {
  const auto& d = estate().dielectric;
  if (auto it = d.find(c); it != d.end())
    return it->second.a + it->second.b * (1.0 / t - 1.0 / it->second.c_ref);
  if (c != 0 && c == estate().water) return water_dielectric(t);
  return std::numeric_limits<double>::quiet_NaN();
}

double component_molar_volume(int64_t c, double t) {
  if (c != 0 && c == estate().water) return water_molar_volume(t);
  return liquid_volume(c, t);
}

bool water_out_of_range(int64_t c, double t) {
  return c != 0 && c == estate().water && !water_range_holds(t);
}

void report_problem(const std::string& text) {
  const int64_t unit = static_cast<int32_t>(blocks().global_int[4] & 0xffffffff);
  const std::string record = " " + text;
  const auto len = static_cast<int64_t>(record.size());
  HOST_UNIT_WRITE(&unit, record.c_str(), &len);
  ProblemRecords& r = problem_records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.texts.push_back(text);
}

std::string water_range_problem(const char* service, double t) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%s: water's properties are defined for %.2f to %.2f K, not at T = %.6g K",
                service, kWaterTMin, kWaterTMax, t);
  return text;
}

namespace {
// e^2 / (4 pi eps0 eps k T): the Bjerrum length, m.
double bjerrum_length(double t, double eps) {
  return kElementaryCharge * kElementaryCharge /
         (4.0 * kPi * kVacuumPermittivity * eps * kBoltzmann * t);
}
}  // namespace

double debye_huckel_aphi(double t, double rho, double eps) {
  const double lb = bjerrum_length(t, eps);
  return std::sqrt(2.0 * kPi * kAvogadro * rho) * lb * std::sqrt(lb) / 3.0;
}

double debye_huckel_ax(double t, double v, double eps) {
  // v in m3/kmol: the number density of solvent molecules is N_A 1000 / v per m3.
  const double lb = bjerrum_length(t, eps);
  return std::sqrt(2.0 * kPi * kAvogadro * 1000.0 / v) * lb * std::sqrt(lb) / 3.0;
}

void reset_electrolyte() {
  estate() = Settings{};
  clear_electrolyte_records();
}

void clear_electrolyte_records() {
  context_state().water_index_calls = 0;
  context_state().molar_volume_calls = 0;
  ProblemRecords& r = problem_records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.texts.clear();
}

}  // namespace corvane::refhost

extern "C" {

void HOST_WATER_INDEX(const int64_t* n, const int64_t* idx, int64_t* water, const void* pass4) {
  (void)pass4;
  ++corvane::refhost::context_state().water_index_calls;
  const int64_t w = corvane::refhost::water_component();
  *water = 0;
  if (w == 0) return;
  for (int64_t i = 0; i < *n; ++i)
    if (idx[i] == w) {
      *water = w;
      return;
    }
}

void HOST_MOLAR_VOLUME(const double* t, const void* pass2, const int64_t* n, const int64_t* idx,
                       const void* pass5, const void* pass6, const void* pass7, const void* pass8,
                       const double* charge, const void* pass10, const void* pass11,
                       const void* pass12, const void* pass13, const void* pass14,
                       const void* pass15, const void* pass16, const void* pass17,
                       const void* pass18, const void* pass19, const int64_t* water,
                       const double* x, double* volume, const void* pass23, const void* pass24,
                       double* cell) {
  (void)pass2, (void)pass5, (void)pass6, (void)pass7, (void)pass8, (void)pass10, (void)pass11;
  (void)pass12, (void)pass13, (void)pass14, (void)pass15, (void)pass16, (void)pass17;
  (void)pass18, (void)pass19, (void)water, (void)x, (void)pass23, (void)pass24, (void)cell;
  ++corvane::refhost::context_state().molar_volume_calls;
  for (int64_t i = 0; i < *n; ++i) {
    const int64_t c = idx[i];
    volume[i] = charge[c - 1] != 0.0 ? 0.0 : corvane::refhost::component_molar_volume(c, *t);
  }
}

int corvane_host_set_water(int64_t c) {
  if (c < 0 || c > corvane_host_ncc()) return 0;
  corvane::refhost::estate().water = c;
  return 1;
}

int64_t corvane_host_water(void) { return corvane::refhost::water_component(); }

int corvane_host_set_dielectric(int64_t c, double a, double b, double c_ref) {
  if (c < 1 || c > corvane_host_ncc() || !std::isfinite(a) || !std::isfinite(b) ||
      !(c_ref > 0.0))
    return 0;
  corvane::refhost::estate().dielectric[c] = corvane::refhost::Dielectric{a, b, c_ref};
  return 1;
}

double corvane_host_water_density(double t) { return corvane::refhost::water_density(t); }
double corvane_host_water_dielectric(double t) { return corvane::refhost::water_dielectric(t); }
double corvane_host_water_aphi(double t) {
  return corvane::refhost::debye_huckel_aphi(t, corvane::refhost::water_density(t),
                                             corvane::refhost::water_dielectric(t));
}

int64_t corvane_host_electrolyte_problem_count(void) {
  auto& r = corvane::refhost::problem_records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int64_t>(r.texts.size());
}
const char* corvane_host_electrolyte_problem(int64_t i) {
  auto& r = corvane::refhost::problem_records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  if (i < 0 || i >= static_cast<int64_t>(r.texts.size())) return nullptr;
  return r.texts[static_cast<std::size_t>(i)].c_str();
}

int64_t corvane_host_water_index_calls(void) { return corvane::refhost::context_state().water_index_calls; }
int64_t corvane_host_molar_volume_calls(void) { return corvane::refhost::context_state().molar_volume_calls; }

}  // extern "C"
