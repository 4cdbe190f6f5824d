// The reference host's UNIFAC data: derives the per-component quantities from the group
// structure and lays them out in the work array as the simulator does (see
// reference_host.h for the relations and the offsets).
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "internal.hpp"

namespace {

// Offset-table elements (1-based) of the arrays the standard form reads.
enum Base : int64_t {
  kC = 217, kL = 219, kQGroup = 220, kQ = 221, kRGroup = 222, kR = 223, kN = 224, kW = 225,
  kNu = 233, kA = 579, kFlag = 631,
};

struct Layout {
  int64_t nsets = 0, ng = 0, ncc = 0;
  int64_t pos[1024] = {};  // work position of each array, by offset-table element
  int64_t rp = 0, lnr = 0, lnrp = 0, lnq = 0, abc = 0, ids = 0;
  int64_t kwork = 0;
};

// The layout of the last setup, per context.
struct LayoutState : corvane::refhost::ServiceState {
  Layout layout;
};
Layout& layout() {
  return corvane::refhost::service_state<LayoutState>(corvane::refhost::kUnifacState).layout;
}

int64_t* work() { return corvane::refhost::blocks().work_array; }
double* reals(int64_t p) { return reinterpret_cast<double*>(&work()[p - 1]); }

// Reserves n words; 0 on failure.
int64_t alloc(int64_t n) { return corvane_host_work_alloc(n < 1 ? 1 : n); }

}  // namespace

extern "C" {

int corvane_host_unifac_setup(int64_t nsets, const corvane_unifac_set* sets,
                              const char* const* group_names,
                              const char* const* component_names) {
  if (nsets < 1 || sets == nullptr) return 0;
  const int64_t ng = sets[0].ng;
  const int64_t ncc = corvane_host_ncc();
  if (ng < 0 || ncc < 1) return 0;
  for (int64_t s = 0; s < nsets; ++s) {
    const corvane_unifac_set& d = sets[s];
    if (d.ng != ng || d.nmain < 1 || d.a == nullptr || d.counts == nullptr ||
        (ng > 0 && (d.main_group == nullptr || d.R == nullptr || d.Q == nullptr)))
      return 0;
    for (int64_t g = 0; g < ng; ++g)
      if (d.main_group[g] < 1 || d.main_group[g] > d.nmain) return 0;
  }
  const double marker = corvane_host_large_threshold();  // first real of the global reals
  // Arrays sized for at least one group: a routine that finds NG = 0 carries on with one.
  const int64_t gs = ng > 0 ? ng : 1;
  const int64_t cols = nsets * ncc;
  Layout l;
  l.nsets = nsets;
  l.ng = ng;
  l.ncc = ncc;
  const struct {
    int64_t e, words;
  } arrays[] = {{kC, cols},          {kL, cols},      {kQGroup, nsets * gs},
                {kQ, cols},          {kRGroup, nsets * gs}, {kR, cols},
                {kN, cols},          {kW, gs * cols}, {kNu, gs * cols},
                {kA, nsets * gs * gs}, {kFlag, cols}};
  for (const auto& a : arrays) {
    l.pos[a.e] = alloc(a.words);
    if (l.pos[a.e] == 0) return 0;
  }
  l.rp = alloc(cols);
  l.lnr = alloc(cols);
  l.lnrp = alloc(cols);
  l.lnq = alloc(cols);
  l.abc = alloc(3 * nsets * gs * gs);
  l.ids = alloc(2 * ncc);
  const int64_t names = alloc(2 * gs);
  const int64_t pad = alloc(8);  // start of the property work area
  const int64_t scratch = alloc(gs * gs + 12 * gs);
  if (!l.rp || !l.lnr || !l.lnrp || !l.lnq || !l.abc || !l.ids || !names || !pad || !scratch)
    return 0;

  for (int64_t s = 0; s < nsets; ++s) {
    const corvane_unifac_set& d = sets[s];
    double* rg = reals(l.pos[kRGroup]) + s * gs;
    double* qg = reals(l.pos[kQGroup]) + s * gs;
    for (int64_t g = 0; g < ng; ++g) {
      rg[g] = d.R[g];
      qg[g] = d.Q[g];
    }
    double* a = reals(l.pos[kA]) + s * gs * gs;
    double* abc = reals(l.abc) + 3 * s * gs * gs;
    for (int64_t m = 0; m < ng; ++m)
      for (int64_t n = 0; n < ng; ++n) {
        const int64_t mm = d.main_group[m] - 1, mn = d.main_group[n] - 1;
        const int64_t src = mm * d.nmain + mn, dst = m * gs + n;
        a[dst] = d.a[src];
        abc[3 * dst] = d.a[src];
        abc[3 * dst + 1] = d.b != nullptr ? d.b[src] : 0.0;
        abc[3 * dst + 2] = d.c != nullptr ? d.c[src] : 0.0;
      }
    for (int64_t k = 0; k < ncc; ++k) {
      const int64_t c = s * ncc + k;  // column - 1
      const double* cnt = d.counts + k * ng;
      double n = 0.0, r = 0.0, q = 0.0;
      bool r_missing = false, q_missing = false;
      for (int64_t g = 0; g < ng; ++g) {
        if (cnt[g] == 0.0) continue;
        n += cnt[g];
        if (d.R[g] == marker) r_missing = true; else r += cnt[g] * d.R[g];
        if (d.Q[g] == marker) q_missing = true; else q += cnt[g] * d.Q[g];
      }
      if (r_missing) r = 0.0;
      if (q_missing) q = 0.0;
      double* nu = reals(l.pos[kNu]) + c * gs;
      double* w = reals(l.pos[kW]) + c * gs;
      for (int64_t g = 0; g < ng; ++g) {
        nu[g] = cnt[g];
        w[g] = n != 0.0 ? cnt[g] / n : 0.0;
      }
      const bool known = n != 0.0 && r > 0.0 && q > 0.0;
      const double ll = 5.0 * (r - q) - (r - 1.0);
      reals(l.pos[kN])[c] = n;
      reals(l.pos[kR])[c] = r;
      reals(l.pos[kQ])[c] = q;
      reals(l.pos[kL])[c] = known ? ll : marker;
      reals(l.pos[kC])[c] = known ? std::log(r) + 5.0 * q * std::log(q / r) + ll : marker;
      reals(l.pos[kFlag])[c] = 0.0;
      const double p = d.r_exponent != 0.0 ? d.r_exponent : 1.0;
      const double rp = r > 0.0 ? std::pow(r, p) : 0.0;
      reals(l.rp)[c] = rp;
      reals(l.lnr)[c] = r > 0.0 ? std::log(r) : marker;
      reals(l.lnrp)[c] = rp > 0.0 ? std::log(rp) : marker;
      reals(l.lnq)[c] = q > 0.0 ? std::log(q) : marker;
    }
  }
  for (int64_t g = 0; g < ng; ++g) {
    corvane_host_pack_id(group_names != nullptr ? group_names[g] : nullptr,
                         &work()[names - 1 + 2 * g]);
  }
  for (int64_t k = 0; k < ncc; ++k) {
    corvane_host_pack_id(component_names != nullptr ? component_names[k] : nullptr,
                         &work()[l.ids - 1 + 2 * k]);
  }
  const crvn_host_blocks& b = corvane::refhost::blocks();
  for (const auto& a : arrays) b.offset_table_1[a.e - 1] = l.pos[a.e] - 1;
  b.offset_table_4[1] = l.ids - 1;
  b.component_block[12] = ng;
  b.property_table[8] = CORVANE_HOST_UNIFAC_GROUP_KEY;
  corvane_host_set_locate(CORVANE_HOST_UNIFAC_GROUP_KEY, names);
  b.property_work[0] = pad - 1;
  l.kwork = scratch - pad;
  layout() = l;
  return 1;
}

int corvane_host_unifac_arrays(int64_t set, corvane_unifac_arrays* out) {
  const Layout& l = layout();
  // A reset since the setup cleared the offset table and released the work array.
  if (out == nullptr || set < 1 || set > l.nsets || l.pos[kN] == 0 ||
      corvane::refhost::blocks().offset_table_1[kN - 1] != l.pos[kN] - 1)
    return 0;
  const int64_t gs = l.ng > 0 ? l.ng : 1;
  const int64_t c0 = (set - 1) * l.ncc;
  out->ng = l.ng;
  out->R = reals(l.pos[kRGroup]) + (set - 1) * gs;
  out->Q = reals(l.pos[kQGroup]) + (set - 1) * gs;
  out->n = reals(l.pos[kN]) + c0;
  out->r = reals(l.pos[kR]) + c0;
  out->q = reals(l.pos[kQ]) + c0;
  out->l = reals(l.pos[kL]) + c0;
  out->c = reals(l.pos[kC]) + c0;
  out->checked = reals(l.pos[kFlag]) + c0;
  out->rp = reals(l.rp) + c0;
  out->lnr = reals(l.lnr) + c0;
  out->lnrp = reals(l.lnrp) + c0;
  out->lnq = reals(l.lnq) + c0;
  out->nu = reals(l.pos[kNu]) + c0 * gs;
  out->w = reals(l.pos[kW]) + c0 * gs;
  out->a = reals(l.pos[kA]) + (set - 1) * gs * gs;
  out->abc = reals(l.abc) + 3 * (set - 1) * gs * gs;
  out->component_ids = &work()[l.ids - 1];
  return 1;
}

int64_t corvane_host_unifac_kwork(void) { return layout().kwork; }

}  // extern "C"
