// Wagner interaction parameter model (GMWIP) for several solutes in one solvent:
//   ln gamma_solvent = Q = -1/2 sum_{j,k solutes} x_j x_k eps(j,k)
//   ln gamma_i       = ln gamma_i^inf + Q + sum_{j solute} eps(i,j) x_j
// with ln gamma^inf and eps each P1/T + P2 + P3 ln T. The solvent is the listed component
// flagged in GMWIPS; a wrong count is reported and the last flagged one is used. No
// analytic temperature derivative (DGAMA gets the marker); the pair matrices are zero.
//
// Composition derivatives, the mole fractions taken as independent (the solvent's is in no
// term): dQ/dx_l = -sum_k eps(l,k) x_k over the solutes, each pair read in list order as Q
// reads it, and d ln gamma_i/d x_l = dQ/dx_l + eps(i,l) (eps 0 where i or l is the
// solvent). In the mole numbers, written directly,
//   d ln gamma_i/d n_l = eps(i,l) + dQ/dx_l - sum_k eps(i,k) x_k - 2Q,
// since sum_k x_k dQ/dx_k = 2Q. With eps(i,j) = eps(j,i) the model is the derivative of
// G^E/RT = sum_i x_i ln gamma_inf(i) + 1/2 sum_{j,k} eps(j,k) x_j x_k, and the matrix is
// symmetric and obeys Gibbs-Duhem. A component with a fixed activity coefficient has a
// zero row.
#include <cmath>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"
#include "frame/trace.hpp"

namespace corvane::binary {
namespace {

constexpr frame::CalcRule kRule = frame::kCommonRule;
constexpr char kTag[] = "GM23            ";

// Messages: more than one solvent (a text, then one record per flagged solvent) and none.
enum : std::size_t { kManySolvents, kSolventLine, kNoSolvent };
constexpr msg::Message kMessages[] = {
    {2, 1,
     {"(6X,'THE WAGNER INTERACTION PARAMETER MODEL (GMWIP) ','ALLOWS ONLY ONE SOLVENT',/,6X,"
      "'THESE COMPONENT(S) WERE SPECIFIED AS SOLVENT ','(GMWIPS=1)')",
      ""}},
    {2, 1, {"(10X,2A4)", "WW"}},
    {3, 2,
     {"(6X,'THE WAGNER INTERACTION PARAMETER MODEL (GMWIP) ','REQUIRES ONE SOLVENT',/,6X,"
      "'SPECIFY THE SOLVENT COMPONENT BY SETTING GMWIPS=1')",
      ""}},
};
// The two text records leave room for this many identifier records in the 10-record
// message buffer; further flagged solvents are not listed.
constexpr std::size_t kMaxListed = msg::kRecords - 2;

std::string_view id_half(const int64_t* ids, int64_t pos, int half) {
  return {reinterpret_cast<const char*>(&ids[2 * (pos - 1) + half]), 8};
}

// Reports the solvent count when it is not one. `flagged` holds the list positions.
void report_solvents(const std::vector<int64_t>& flagged, const int64_t* iprint,
                     const int64_t* ids) {
  if (flagged.size() == 1) return;
  msg::Messenger m({.tag = kTag,
                    .print_level = iprint,
                    .word = host::model_gate_word(),
                    .state = msg::constant_two_state(),
                    .positive_only = true});
  if (flagged.empty()) {
    m.send(kMessages[kNoSolvent]);
    return;
  }
  if (!m.ask(kMessages[kManySolvents])) return;
  std::vector<std::string> records = msg::render(kMessages[kManySolvents].long_form, {});
  for (std::size_t k = 0; k < flagged.size() && k < kMaxListed; ++k) {
    const msg::Item items[] = {id_half(ids, flagged[k], 0), id_half(ids, flagged[k], 1)};
    for (std::string& r : msg::render(kMessages[kSolventLine].long_form, items))
      records.push_back(std::move(r));
  }
  m.write(records);
}

struct Args {
  int64_t kcal;
  const int64_t* iprint;
  const double* wipeps;
  const double* wipinf;
  const double* gmwips;
  const double* gamfix;
  const int64_t* ids;
  double* gama;
  double* gpair;
  double* dgama;
  double* dgpair;
};

void gm23(const frame::Frame& f, const Args& a, const frame::CompositionDerivatives& dn) {
  const int64_t level = host::diagnostic_level();
  const bool tracing = trace::wanted_outside_0_6(level);
  const int64_t unit = host::print_block_unit();
  if (tracing) trace::header(unit, kTag, f.t, a.kcal);
  const frame::Selection sel = kRule.decode(a.kcal);
  const double marker = host::missing_marker();
  if (sel.values) {
    const int64_t ncc = host::ncc();
    const frame::ComponentView<> flag(a.gmwips, 1), fix(a.gamfix, 1), inf(a.wipinf, 3);
    const frame::PairView<> eps_par(a.wipeps, 3, ncc);
    std::vector<int64_t> flagged;
    for (int64_t i = 1; i <= f.n; ++i)
      if (flag(f.global(i)) > 0.0) flagged.push_back(i);
    report_solvents(flagged, a.iprint, a.ids);
    const int64_t s = flagged.empty() ? 0 : flagged.back();

    const double u = 1.0 / f.t, lnt = std::log(f.t);
    const auto eps = [&](int64_t j, int64_t k) {
      const int64_t cj = f.global(j), ck = f.global(k);
      return eps_par(1, cj, ck) * u + eps_par(2, cj, ck) + eps_par(3, cj, ck) * lnt;
    };
    // With a request, dq(l) gathers -dQ/dx_l from the same eps as Q.
    const int64_t n = f.n;
    double* const m = dn.active() ? dn.data() : nullptr;
    thread_local std::vector<double> dq_store;
    double* dq = nullptr;
    if (m != nullptr) {
      dq_store.assign(static_cast<std::size_t>(n), 0.0);
      dq = dq_store.data();
    }
    double sum = 0.0;
    for (int64_t j = 1; j <= n; ++j) {
      if (j == s) continue;
      const double xj = f.xi(j);
      const double ejj = eps(j, j);
      sum += xj * xj * ejj;
      if (m != nullptr) dq[j - 1] += xj * ejj;
      for (int64_t k = j + 1; k <= n; ++k) {
        if (k == s) continue;
        const double xk = f.xi(k);
        const double ejk = eps(j, k);
        sum += 2.0 * xj * xk * ejk;
        if (m != nullptr) {
          dq[j - 1] += xk * ejk;
          dq[k - 1] += xj * ejk;
        }
      }
    }
    const double q = -0.5 * sum;
    // Row i of the matrix in the mole numbers, from eps(i, l) (0 where i or l is the solvent)
    // already in it: eps(i,l) - dq(l) - sum_k eps(i,k) x_k + sum_k x_k dq(k), the last sum
    // being `sum`.
    const auto finish_row = [&](int64_t i, double ev) {
      const double c = sum - ev;
      for (int64_t l = 0; l < n; ++l) {
        double& v = m[(i - 1) + n * l];
        v = v - dq[l] + c;
      }
    };
    if (s >= 1) {
      a.gama[s - 1] = q;
      if (m != nullptr) {
        for (int64_t l = 0; l < n; ++l) m[(s - 1) + n * l] = 0.0;
        finish_row(s, 0.0);
      }
    }
    for (int64_t i = 1; i <= n; ++i) {
      if (i == s) continue;
      const int64_t ci = f.global(i);
      double g = inf(1, ci) * u + inf(2, ci) + inf(3, ci) * lnt + q;
      double ev = 0.0;
      if (m != nullptr && s >= 1) m[(i - 1) + n * (s - 1)] = 0.0;
      for (int64_t j = 1; j <= n; ++j) {
        if (j == s) continue;
        const double eij = eps(i, j);
        const double term = eij * f.xi(j);
        g += term;
        if (m != nullptr) {
          ev += term;
          m[(i - 1) + n * (j - 1)] = eij;
        }
      }
      a.gama[i - 1] = g;
      if (m != nullptr) finish_row(i, ev);
    }
    for (int64_t i = 1; i <= f.n; ++i) {
      const double g = fix(f.global(i));
      if (g > 0.0 && g < marker) {
        a.gama[i - 1] = std::log(g);
        if (m != nullptr) frame::clear_row(n, i, m);
      }
    }
    if (m != nullptr) dn.done();
  }
  if (sel.derivatives) {
    for (int64_t i = 1; i <= f.n; ++i) a.dgama[i - 1] = marker;
  }
  // The leading NROW x NCOL block is cleared (an empty block for NROW or NCOL below 1).
  frame::for_each_pair(f, [&](const frame::PairCell& cell) {
    if (sel.values) a.gpair[cell.index] = 0.0;
    if (sel.derivatives) a.dgpair[cell.index] = 0.0;
  });
  if (tracing) trace::components(unit, f.n, f.x, a.gama, a.dgama, f.idx);
}

}  // namespace
}  // namespace corvane::binary

namespace corvane::msg::catalog {
const Table binary_wagner{"binary/wagner.cpp", binary::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_GM23(CRVN_FRAME_ARGS, const void* /*UNUSED9*/, const int64_t* KCAL,
                                      const void* /*UNUSED11*/, const int64_t* IPRINT,
                                      const void* /*UNUSED13*/, const double* WIPEPS,
                                      const double* WIPINF, const double* GMWIPS,
                                      const double* GAMFIX, const int64_t* IDS, double* GAMA,
                                      double* GPAIR, double* DGAMA, double* DGPAIR) {
  corvane::frame::pre::Entry("CRVN_GM23")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc());
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    binary::gm23(
        f, {*KCAL, IPRINT, WIPEPS, WIPINF, GMWIPS, GAMFIX, IDS, GAMA, GPAIR, DGAMA, DGPAIR}, dn);
  });
}
