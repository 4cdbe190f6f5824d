// NRTL-SAC parameter check (CRVN_GM05CK).
//
// Builds the effective segment numbers XYZEFF(5, NCX) that the NRTL-SAC models read:
// a copy of XYZE, or, with the pair parameters switched on, XYZE plus for each ion the
// average of the salt parameters BXYZE(:, cation, anion) over its listed counter-ions,
// weighted by |counter-ion charge| x mole fraction (equally when every counter-ion has
// mole fraction 0) and scaled by the ion's own |charge|.
// Then reports every present component whose five effective segment numbers do not add
// up to a positive total, and a summary line after the last report.
#include <array>
#include <cmath>
#include <string_view>

#include "corvane/corvane.h"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "nrtlsac/segment.hpp"

namespace corvane::nrtlsac {
namespace {

constexpr char kTag[] = "GM05    CK      ";
constexpr int64_t kSkipChecks = 100;  // value of the host's skip switch that turns checks off

// Messages: a charged or an uncharged component without segment numbers (the header line
// goes with the first message written in a call), and the closing summary.
enum : std::size_t { kCharged, kUncharged, kSummary };
constexpr msg::Message kMessages[] = {
    {2, 1,
     {"(6X,'ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING ','PARAMETERS:',/,6X,"
      "'XYZE/BXYZE ','MISSING FOR ',2A4)",
      "WW"},
     {"(6X,'XYZE/BXYZE ','MISSING FOR ',2A4)", "WW"}},
    {2, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING ','PARAMETER:',/,6X,"
      "'XYZE ','MISSING FOR ',2A4)",
      "WW"},
     {"(6X,'XYZE ','MISSING FOR ',2A4)", "WW"}},
    {0, 3, {"(6X,'ACTIVITY COEFFICIENT MODEL NRTL-SAC HAS MISSING ','PARAMETERS')", ""}},
};

struct Arrays {
  int64_t n;
  const int64_t* idx;
  int64_t ncx;
  const double* x;
  const double* xyze;
  const double* charge;
  double* xyzeff;
  const double* bxyze;  // read only when pair parameters are mixed in
};

// Adds w BXYZE(:, cation, anion) into XYZEFF(:, a) for every listed counter-ion of a and
// scales the sum to the average times |z|. The weights are w = |z_b| X_b, or all 1 when
// every listed counter-ion has X = 0: the limit of |z_b| X_b as the salts vanish in equal
// charge equivalents (X_b proportional to 1/|z_b|; for one salt, its stoichiometry). An
// ion at infinite dilution with its counter-ions so keeps the salt parameters it has at
// any small mole fraction.
void weight_counter_ions(const Arrays& v, const frame::PairView<>& bx, int64_t a, double z,
                         frame::ComponentView<double>& eff) {
  auto counter = [&](int64_t j) {
    const double zb = v.charge[v.idx[j - 1] - 1];
    return z > 0.0 ? zb < 0.0 : zb > 0.0;
  };
  bool all_absent = true;
  for (int64_t j = 1; j <= v.n; ++j)
    if (counter(j) && v.x[j - 1] != 0.0) all_absent = false;
  double wsum = 0.0;
  for (int64_t j = 1; j <= v.n; ++j) {
    if (!counter(j)) continue;
    const int64_t b = v.idx[j - 1];
    const double w = all_absent ? 1.0 : std::abs(v.charge[b - 1]) * v.x[j - 1];
    for (int64_t m = 1; m <= 5; ++m) eff(m, a) += w * (z > 0.0 ? bx(m, a, b) : bx(m, b, a));
    wsum += w;
  }
  if (wsum != 0.0)
    for (int64_t m = 1; m <= 5; ++m) eff(m, a) = eff(m, a) * std::abs(z) / wsum;
}

void build(const Arrays& v, bool mix_pairs) {
  const auto total = static_cast<std::size_t>(5 * (v.ncx > 0 ? v.ncx : 0));
  if (!mix_pairs) {
    for (std::size_t k = 0; k < total; ++k) v.xyzeff[k] = v.xyze[k];
    return;
  }
  for (std::size_t k = 0; k < total; ++k) v.xyzeff[k] = 0.0;
  frame::ComponentView<double> eff(v.xyzeff, 5);
  const frame::PairView<> bx(v.bxyze, 5, host::ncc());
  for (int64_t k = 1; k <= v.n; ++k) {
    const int64_t a = v.idx[k - 1];
    // XYZEFF has NCX columns: a listed component beyond them has no column to write.
    if (a < 1 || a > v.ncx) continue;
    const double z = v.charge[a - 1];
    if (z != 0.0) weight_counter_ions(v, bx, a, z, eff);
  }
  for (std::size_t k = 0; k < total; ++k) v.xyzeff[k] += v.xyze[k];
}

// Reports the present components without a positive segment total; true when the summary
// message was written.
bool check(const Arrays& v) {
  if (host::nrtlsac_skip_switch() == kSkipChecks) return false;
  msg::Messenger m(msg::GateSetup{kTag, host::diagnostic_level_address(),
                                  host::check_gate_word(), host::error_state_word()});
  const frame::ComponentView<> eff(v.xyzeff, 5);
  for (int64_t k = 1; k <= v.n; ++k) {
    if (v.x[k - 1] == 0.0) continue;
    const int64_t c = v.idx[k - 1];
    if (c < 1 || c > v.ncx) continue;
    if (eff(1, c) + eff(2, c) + eff(3, c) + eff(4, c) + eff(5, c) > 0.0) continue;
    const bool charged = v.charge[c - 1] != 0.0;
    const msg::Message& text = kMessages[charged ? kCharged : kUncharged];
    if (!m.ask(text)) continue;
    const host::ComponentId id = host::component_id(c);
    const std::array<msg::Item, 2> items{id.half(0), id.half(1)};
    m.write(text, items, items);
  }
  if (m.count() == 0) return false;
  host::clear_error_state();
  if (!m.ask(kMessages[kSummary])) return false;
  m.write(kMessages[kSummary], {}, {});
  return true;
}

}  // namespace
}  // namespace corvane::nrtlsac

namespace corvane::msg::catalog {
const Table nrtlsac_check{"nrtlsac/nrtlsac_check.cpp", nrtlsac::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM05CK(const void* /*UNUSED1*/, const int64_t* N,
                                        const int64_t* IDX, const int64_t* NCX, const double* X,
                                        const double* XYZE, const void* /*UNUSED7*/,
                                        const void* /*UNUSED8*/, const double* CHARGE,
                                        int64_t* IERR, double* XYZEFF, const int64_t* LBXYZE,
                                        const void* /*UNUSED13*/, const double* BXYZE) {
  corvane::frame::pre::Entry("CRVN_GM05CK")
      .list(N, IDX, corvane::host::ncc())
      .scalar("NCX", NCX, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  frame::guarded([&] {
    const nrtlsac::Arrays v{*N, IDX, *NCX, X, XYZE, CHARGE, XYZEFF, BXYZE};
    nrtlsac::build(v, *LBXYZE != 0);
    *IERR = 0;
    if (nrtlsac::check(v)) *IERR = 1;
  });
}
