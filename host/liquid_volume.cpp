// HOST_LIQUID_VOLUME: liquid molar volumes from DIPPR equation 105,
//   rho = A / B^(1 + (1 - T/C)^D)  [kmol/m3],  V = 1/rho  [m3/kmol],
// with per-component coefficients A, B, C, D set through corvane_host_set_liquid_volume
// (the Rackett equation is the case A = Pc/(R Tc), B = Z_RA, C = Tc, D = 2/7).
//
// ln V = (1 + tau^D) ln B - ln A with tau = 1 - T/C, so
//   dV/dT = V ln B d(tau^D)/dT = -V ln B D tau^(D - 1) / C.
// At and above C the correlation has no liquid branch; the volume is held at its value at
// tau = 0, B/A, and its derivative is then 0.
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "internal.hpp"

namespace {

struct Dippr105 {
  double a = 1.0, b = 1.0, c = 1.0, d = 0.0;  // A = B = 1: a constant 1 m3/kmol
};

// The coefficients are set up before the calls and only read by them. The call record is
// safe for concurrent callers: a count per context and, per thread, the addresses of that
// thread's last call.
struct VolumeState : corvane::refhost::ServiceState {
  std::vector<Dippr105> coef;  // by global component - 1, grown on demand
  std::atomic<int64_t> calls{0};
};

// The calling thread's context's.
VolumeState& vstate() {
  return corvane::refhost::service_state<VolumeState>(corvane::refhost::kLiquidVolumeState);
}

std::array<const void*, 22>& last_call() {
  thread_local std::array<const void*, 22> last{};
  return last;
}

Dippr105 coefficients(int64_t c) {
  const auto& v = vstate().coef;
  if (c < 1 || c > static_cast<int64_t>(v.size())) return {};
  return v[static_cast<std::size_t>(c - 1)];
}

void volume_and_slope(const Dippr105& k, double t, double& v, double& dv) {
  const double tau = 1.0 - t / k.c;
  const double lnb = std::log(k.b);
  dv = 0.0;
  if (tau > 0.0) {
    const double td = std::pow(tau, k.d);
    v = std::exp((1.0 + td) * lnb) / k.a;
    // d (tau^D)/dT = D tau^(D-1) (-1/C); written as D td / tau to stay finite for D = 0.
    dv = -v * lnb * k.d * td / (tau * k.c);
  } else {
    v = k.b / k.a;
  }
}

}  // namespace

namespace corvane::refhost {
double liquid_volume(int64_t c, double t) {
  double v = 0.0, dv = 0.0;
  volume_and_slope(coefficients(c), t, v, dv);
  return v;
}
void reset_liquid_volumes() {
  vstate().coef.clear();
  clear_liquid_volume_records();
}
void clear_liquid_volume_records() {
  vstate().calls = 0;
  last_call() = {};
}
}  // namespace corvane::refhost

extern "C" {

void HOST_LIQUID_VOLUME(const double* t, const int64_t* n, const int64_t* idx, const int64_t* code,
                        const void* pass5, const void* pass6, const void* pass7, const void* pass8,
                        const void* pass9, const void* pass10, const void* pass11,
                        const void* pass12, const void* pass13, const void* pass14, double* vl,
                        double* dvl, const void* pass17, const void* pass18, const void* pass19,
                        const void* pass20, const void* pass21, const void* pass22) {
  ++vstate().calls;
  last_call() = {t,      n,      idx,    code, pass5, pass6,  pass7,  pass8,  pass9,  pass10, pass11,
            pass12, pass13, pass14, vl,   dvl,   pass17, pass18, pass19, pass20, pass21, pass22};
  // Code 1 asks for the volumes, 2 for the derivatives; anything else for both.
  const bool want_v = *code != 2, want_dv = *code != 1;
  for (int64_t i = 0; i < *n; ++i) {
    double v = 0.0, dv = 0.0;
    volume_and_slope(coefficients(idx[i]), *t, v, dv);
    if (want_v) vl[i] = v;
    if (want_dv) dvl[i] = dv;
  }
}

int corvane_host_set_liquid_volume(int64_t c, double a, double b, double c_k, double d) {
  if (c < 1 || c > corvane_host_ncc() || !(a > 0.0) || !(b > 0.0) || !(c_k > 0.0)) return 0;
  auto& v = vstate().coef;
  if (static_cast<int64_t>(v.size()) < c) v.resize(static_cast<std::size_t>(c));
  v[static_cast<std::size_t>(c - 1)] = Dippr105{a, b, c_k, d};
  return 1;
}

int64_t corvane_host_liquid_volume_calls(void) { return vstate().calls; }

const void* corvane_host_liquid_volume_argument(int64_t position) {
  if (position < 1 || position > 22) return nullptr;
  return last_call()[static_cast<std::size_t>(position - 1)];
}

}  // extern "C"
