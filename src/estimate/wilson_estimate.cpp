// Wilson binary parameters from infinite-dilution activity coefficients (CRVN_PCWSNB).
//
// With A12 = exp(B12/T), A21 = exp(B21/T), Wilson at infinite dilution gives
//   ln gamma1(inf) = 1 - ln A12 - A21,   ln gamma2(inf) = 1 - ln A21 - A12.
// For a trial B12 = x the second equation gives B21 = y(x) (temperature D2); the first is
// then q(x) = x/D1 + exp(y/D1) = 1 - L1. When both ln gamma(inf) are negative q can have
// two stationary points and three roots; otherwise a fixed-point iteration on B21 settles.
#include "corvane/corvane.h"
#include "estimate/estimate.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/preconditions.hpp"

namespace corvane::estimate {
namespace {

constexpr int kMaxFixedPoint = 30;
// Multiples of D1 that bound the searches: ln 0.001, ln 1.3 and ln 15 (A12 from 0.001 to
// 15), and the fixed-point start ln 2.
constexpr double kLnMilli = -6.907755278982137;
constexpr double kLn1p3 = 0.26236426446749106;
constexpr double kLn15 = 2.70805020110221;
constexpr double kLn2 = 0.6931471805599453;

// Trace texts.
enum : std::size_t { kMultiple, kNotConverged, kPoint, kSolutions, kRoot, kResult };
constexpr msg::Form kForms[] = {
    {"(/,16X,'THERE MAY BE MULTIPLE SOLUTIONS',/,16X,'    FIND THE MINIMUM AND MAXIMUM "
     "POINTS OF CURVE',/,16X,'        IPASS   IROOT        X        A12')",
     ""},
    {"(24X,I5,3X,'NOT CONVERGED')", "I"},
    {"(24X,I5,3X,I5,2X,F10.2,F10.4)", "IIFF"},
    {"(16X,'    FIND THE SOLUTIONS',/,16X,'        IPASS   IROOT        B12       B21',"
     "'       A12     A21')",
     ""},
    {"(24X,I5,3X,I5,2X,2F10.2,2F10.4)", "IIFFFF"},
    {"(/,12X,'PCWSNB--B12, B21           = ',2E15.5)", "FF"},
};

struct Column {
  double d1, d2, l1, l2;
  [[nodiscard]] double e1(double x) const { return capexp(x / d2); }
  [[nodiscard]] double e2(double y) const { return capexp(y / d1); }
  // B21 from the second equation.
  [[nodiscard]] double partner(double x) const { return (1.0 - l2 - e1(x)) * d2; }
  [[nodiscard]] double value(double x) const { return x / d1 + e2(partner(x)); }
  // The slope quantity whose zeros are the stationary points of q.
  [[nodiscard]] double slope(double x) const { return (1.0 - e1(x) * e2(partner(x))) / d1; }
};

// Iterates on B21: B12 from the first equation, then B21 from the second.
Couple fixed_point(const Column& col, double start) {
  double x = start;
  double y = 0.0;
  for (int it = 0; it < kMaxFixedPoint; ++it) {
    y = (1.0 - col.l1 - capexp(x / col.d1)) * col.d1;
    const double z = (1.0 - col.l2 - capexp(y / col.d2)) * col.d2;
    if (z != 0.0 && x != 0.0 && std::abs(1.0 - std::abs(z / x)) <= kSettle) return {y, x};
    x = z;
  }
  return {y, x};
}

struct Search {
  const Column& col;
  const Tracer& tr;
  [[nodiscard]] double slope(double x) const { return col.slope(x); }
  [[nodiscard]] double value(double x) const { return col.value(x); }
  [[nodiscard]] double partner(double x) const { return col.partner(x); }
  void pass_failed(int pass) const {
    const msg::Item items[] = {pass};
    tr.write(8, kForms[kNotConverged], items);
  }
  void point_kept(int pass, int count, double e) const {
    const msg::Item items[] = {pass, count, e, capexp(e / col.d1)};
    tr.write(8, kForms[kPoint], items);
  }
  void intervals_chosen(int /*kept*/, int /*mark*/) const {}
  void solutions_header() const { tr.write(8, kForms[kSolutions]); }
  void root_failed(int k) const {
    const msg::Item items[] = {k};
    tr.write(8, kForms[kNotConverged], items);
  }
  void root_found(int k, int count, double x, double y) const {
    const msg::Item items[] = {k, count, x, y, capexp(x / col.d1), capexp(y / col.d2)};
    tr.write(8, kForms[kRoot], items);
  }
};

Couple estimate_column(const Column& col, const Tracer& tr, CarriedStart& start) {
  if (col.l1 < 0.0 && col.l2 < 0.0) {
    tr.write(8, kForms[kMultiple]);
    const double d1 = col.d1;
    const double p1 = kLnMilli * d1, p2 = kLn15 * d1;
    const Plan plan{{{{p1, kLn1p3 * d1, p1, -1.0}, {0.0, p2, p2, 1.0}}},
                    1.0 - col.l1,
                    p1,
                    p2,
                    -1.0,
                    1.0 - col.l1};
    Search s{col, tr};
    if (const std::optional<Couple> r = multiple_root_search(plan, s)) return *r;
  }
  return fixed_point(col, start.value_or(kLn2 * col.d1));
}

}  // namespace
}  // namespace corvane::estimate

namespace corvane::msg::catalog {
const TraceTable estimate_wilson{"estimate/wilson_estimate.cpp", estimate::kForms};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_PCWSNB(const double* TINF, const double* LNGINF,
                                        const int64_t* NPAIR, double* BPAIR) {
  corvane::frame::pre::Entry("CRVN_PCWSNB")
      .scalar("NPAIR", NPAIR, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  frame::guarded([&] {
    const estimate::Tracer tr;
    estimate::CarriedStart start;
    for (int64_t p = 0; p < *NPAIR; ++p) {
      const estimate::Column col{TINF[2 * p], TINF[2 * p + 1],
                                 estimate::bounded_ln_gamma(LNGINF[2 * p]),
                                 estimate::bounded_ln_gamma(LNGINF[2 * p + 1])};
      estimate::Couple b;
      if (estimate::usable_column(col.d1, col.d2, col.l1, col.l2)) {
        b = estimate::estimate_column(col, tr, start);
        if (estimate::usable_result(b)) {
          start.offer(b.b21);
        } else {
          b = {};
        }
      }
      BPAIR[2 * p] = estimate::clamp_b(b.b12);
      BPAIR[2 * p + 1] = estimate::clamp_b(b.b21);
      const msg::Item items[] = {b.b12, b.b21};
      tr.write(8, estimate::kForms[estimate::kResult], items);
    }
  });
}
