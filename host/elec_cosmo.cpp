// HOST_ELEC_RN: the long-range ion term of electrolyte COSMO-SAC, and the storage handles
// the reference host hands out with it (released through HOST_RELEASE).
//
// The Pitzer-Debye-Hueckel term in mole-fraction form (K. S. Pitzer, J. Am. Chem. Soc. 102
// (1980) 2902; in this form C.-C. Chen, H. I. Britt, J. F. Boston and L. B. Evans, AIChE J.
// 28 (1982) 588), the derivative of
//   G/(n R T) = -(4 A_x I / rho) ln(1 + rho I^1/2),  I = (1/2) sum_j z_j^2 x_j,
// with respect to the amount of each component:
//   ln gamma_i = -A_x [ (2 z_i^2 / rho) ln(1 + rho I^1/2) + (z_i^2 I^1/2 - 2 I^3/2)
//                       / (1 + rho I^1/2) ],
// rho = 14.9 the closest-approach parameter. It vanishes as I -> 0 (ions referred to
// infinite dilution in the solvent) and tends to the limiting law -3 A_x z_i^2 I^1/2 there
// (A_gamma = 3 A_phi on the molality basis).
// A_x belongs to the solvent, the uncharged components in their molecular fractions: its
// molar volume sum x_j v_j (v from HOST_MOLAR_VOLUME) and its dielectric constant
// sum x_j eps_j (water's own correlation, the others' as corvane_host_set_dielectric gives).
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "electrolyte.hpp"
#include "internal.hpp"

namespace corvane::refhost {
namespace {

constexpr double kClosestApproach = 14.9;

// What a handle names: the solvent of the last evaluation made with it.
struct SolventRecord {
  double t = 0.0, volume = 0.0, dielectric = 0.0, ax = 0.0;  // K, m3/kmol, -, -
};

struct HandleState {
  std::map<int64_t, SolventRecord> open;
  int64_t next = 1;
  int64_t opened = 0;
  int64_t calls = 0;
};

// Per context; concurrent callers: every access to the handles holds its lock.
struct HandleContext : ServiceState {
  HandleState handles;
  std::mutex lock;
};
HandleState& hstate() { return service_state<HandleContext>(kElecHandleState).handles; }
std::mutex& handle_mutex() { return service_state<HandleContext>(kElecHandleState).lock; }

}  // namespace

void reset_elec_handles() {
  const std::lock_guard<std::mutex> lock(handle_mutex());
  hstate() = HandleState{};
}

void release_elec_handle(int64_t handle) {
  const std::lock_guard<std::mutex> lock(handle_mutex());
  hstate().open.erase(handle);
}

}  // namespace corvane::refhost

extern "C" {

void HOST_ELEC_RN(const double* t, const int64_t* n, const int64_t* idx, const double* charge,
                  const int64_t* water, const double* xion, const double* xmol, const double* xall,
                  const double* volume, const int64_t* option, const void* pass11,
                  const void* pass12, const void* pass13, const void* pass14, const void* pass15,
                  const void* pass16, const void* pass17, const void* pass18, const void* pass19,
                  const void* pass20, const void* pass21, const void* pass22, const void* pass23,
                  const void* pass24, const void* pass25, const void* pass26, double* lr,
                  int64_t* handle) {
  (void)water, (void)xion, (void)option, (void)pass11, (void)pass12, (void)pass13;
  (void)pass14, (void)pass15, (void)pass16, (void)pass17, (void)pass18, (void)pass19;
  (void)pass20, (void)pass21, (void)pass22, (void)pass23, (void)pass24, (void)pass25;
  (void)pass26;
  using namespace corvane::refhost;
  const std::lock_guard<std::mutex> lock(handle_mutex());
  HandleState& hs = hstate();
  ++hs.calls;
  // Storage for the evaluation: opened on the first call, reused while the caller holds it.
  if (*handle == 0 || hs.open.find(*handle) == hs.open.end()) {
    *handle = hs.next++;
    hs.open[*handle] = SolventRecord{};
    ++hs.opened;
  }
  SolventRecord& rec = hs.open[*handle];

  // The solvent: molar volume and dielectric constant over the molecular fractions.
  double v = 0.0, eps = 0.0, xs = 0.0;
  int64_t unknown = 0;
  bool water_range = false;
  for (int64_t i = 0; i < *n; ++i) {
    if (charge[idx[i] - 1] != 0.0 || xmol[i] == 0.0) continue;
    water_range = water_range || water_out_of_range(idx[i], *t);
    const double e = dielectric_constant(idx[i], *t);
    if (!std::isfinite(e) && unknown == 0) unknown = idx[i];
    v += xmol[i] * volume[i];
    eps += xmol[i] * e;
    xs += xmol[i];
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (water_range || unknown != 0 || xs == 0.0 || !(v > 0.0) || !(eps > 0.0)) {
    report_problem(water_range ? water_range_problem("HOST_ELEC_RN", *t)
                   : unknown != 0
                       ? "HOST_ELEC_RN: dielectric constant of component " +
                             std::to_string(unknown) + " not set"
                       : "HOST_ELEC_RN: no solvent with a molar volume and a dielectric constant");
    for (int64_t i = 0; i < *n; ++i) lr[i] = nan;
    rec = SolventRecord{*t, v, eps, nan};
    return;
  }
  const double ax = debye_huckel_ax(*t, v, eps);
  rec = SolventRecord{*t, v, eps, ax};

  double ionic = 0.0;
  for (int64_t i = 0; i < *n; ++i) {
    const double z = charge[idx[i] - 1];
    ionic += 0.5 * z * z * xall[i];
  }
  const double root = std::sqrt(ionic);
  const double rho = kClosestApproach;
  const double log_term = std::log1p(rho * root);
  for (int64_t i = 0; i < *n; ++i) {
    const double z2 = charge[idx[i] - 1] * charge[idx[i] - 1];
    lr[i] =
        -ax * (2.0 * z2 / rho * log_term + (z2 * root - 2.0 * ionic * root) / (1.0 + rho * root));
  }
}

int64_t corvane_host_open_handles(void) {
  const std::lock_guard<std::mutex> lock(corvane::refhost::handle_mutex());
  return static_cast<int64_t>(corvane::refhost::hstate().open.size());
}
int64_t corvane_host_opened_handles(void) {
  const std::lock_guard<std::mutex> lock(corvane::refhost::handle_mutex());
  return corvane::refhost::hstate().opened;
}
int64_t corvane_host_elec_rn_calls(void) {
  const std::lock_guard<std::mutex> lock(corvane::refhost::handle_mutex());
  return corvane::refhost::hstate().calls;
}

}  // extern "C"
