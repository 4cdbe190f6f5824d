// NRTL binary parameters from infinite-dilution activity coefficients (CRVN_PCRENB).
//
// With tau12 = B12/D1, tau21 = B21/D2 and one nonrandomness factor c, NRTL at infinite
// dilution gives
//   ln gamma1(inf) = tau21 + tau12 exp(-c tau12),  ln gamma2(inf) = tau12 + tau21 exp(-c tau21).
// The first equation gives B21 = y(x) for a trial B12 = x; the second is then
// v(x) = x + y g21(y) = D2 L2. When both ln gamma(inf) are negative v can have two
// stationary points and three roots; otherwise a fixed-point iteration settles.
#include "corvane/corvane.h"
#include "estimate/estimate.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/preconditions.hpp"

namespace corvane::estimate {
namespace {

constexpr double kDefaultC = 0.3;  // nonrandomness factor when neither argument is usable
constexpr int kMaxFixedPoint = 30;

// Trace formats, in the order they can appear.
// Trace texts.
enum : std::size_t { kEntry, kCUsed, kMultiple, kNotConverged, kPoint, kSolutions, kRoot, kResult };
constexpr msg::Form kForms[] = {
    {"(/,8X,'PCRENB--C12, C21= ',2E15.5)", "FF"},
    {"(8X,'        C USED  = ',2E15.5)", "F"},
    {"(/,16X,'THERE MAY BE MULTIPLE SOLUTIONS',/,16X,'    FIND THE MINIMUM AND MAXIMUM "
     "POINTS OF CURVE',/,16X,'        IPASS   IROOT        X        S12')",
     ""},
    {"(24X,I5,3X,'NOT CONVERGED')", "I"},
    {"(24X,I5,3X,I5,2X,F10.2,F10.4)", "IIFF"},
    {"(16X,'    FIND THE SOLUTIONS',/,16X,'        IPASS   IROOT        X12       X21',"
     "'       S12     S21')",
     ""},
    {"(24X,I5,3X,I5,2X,2F10.2,2F10.4)", "IIFFFF"},
    {"(8X,'        B12, B21= ',2E15.5)", "FF"},
};

// The equations of one data column.
struct Column {
  double d1, d2, l1, l2, c;
  [[nodiscard]] double g12(double x) const { return capexp(-c * x / d1); }
  [[nodiscard]] double g21(double y) const { return capexp(-c * y / d2); }
  // B21 from the first equation.
  [[nodiscard]] double partner(double x) const { return d1 * l1 - x * g12(x); }
  [[nodiscard]] double value(double x) const {
    const double y = partner(x);
    return x + y * g21(y);
  }
  // dv/dx, whose zeros are the stationary points of v.
  [[nodiscard]] double slope(double x) const {
    const double y = partner(x);
    return 1.0 + g12(x) * g21(y) * (1.0 - c * y / d2) * (c * x / d1 - 1.0);
  }
  [[nodiscard]] double k2() const { return d2 * l2; }
};

Couple fixed_point(const Column& col, double start) {
  double x = start;
  double y = 0.0;
  for (int it = 0; it < kMaxFixedPoint; ++it) {
    y = col.partner(x);
    const double z = col.k2() - y * col.g21(y);
    if (x != 0.0 && std::abs(1.0 - std::abs(z / x)) <= kSettle) return {x, y};
    x = z;
  }
  return {x, y};
}

// The trace hooks of the multiple-root search.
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
    const msg::Item items[] = {pass, count, e, e / col.d1};
    tr.write(8, kForms[kPoint], items);
  }
  void intervals_chosen(int /*kept*/, int /*mark*/) const {}
  void solutions_header() const { tr.write(8, kForms[kSolutions]); }
  void root_failed(int k) const {
    const msg::Item items[] = {k};
    tr.write(8, kForms[kNotConverged], items);
  }
  void root_found(int k, int count, double x, double y) const {
    const msg::Item items[] = {k, count, x, y, x / col.d1, y / col.d2};
    tr.write(8, kForms[kRoot], items);
  }
};

Couple estimate_column(const Column& col, const Tracer& tr, CarriedStart& start) {
  if (col.l1 < 0.0 && col.l2 < 0.0 && col.c > 0.0) {
    tr.write(8, kForms[kMultiple]);
    const double d1 = col.d1;
    const Plan plan{{{{-4.0 * d1, 0.0, -3.0 * d1, 1.0}, {0.0, 8.0 * d1, 0.01, -1.0}}},
                    col.k2(),
                    -4.0 * d1,
                    8.0 * d1,
                    1.0,
                    col.k2()};
    Search s{col, tr};
    if (const std::optional<Couple> r = multiple_root_search(plan, s)) return *r;
  }
  return fixed_point(col, start.value_or(2.0 * col.d1));
}

}  // namespace
}  // namespace corvane::estimate

namespace corvane::msg::catalog {
const TraceTable estimate_nrtl{"estimate/nrtl_estimate.cpp", estimate::kForms};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_PCRENB(const double* TINF, const double* LNGINF,
                                        const int64_t* NPAIR, double* BPAIR, double* C12,
                                        double* C21) {
  corvane::frame::pre::Entry("CRVN_PCRENB")
      .scalar("NPAIR", NPAIR, 0, corvane::frame::pre::kMaxCount, "0..2^30");
  using namespace corvane;
  frame::guarded([&] {
    const estimate::Tracer tr;
    const double rmiss = host::large_threshold();
    {
      const msg::Item items[] = {*C12, *C21};
      tr.write(6, estimate::kForms[estimate::kEntry], items);
    }
    double c = estimate::kDefaultC;
    if (*C12 > 0.0 && *C12 < rmiss) {
      c = *C12;
    } else if (*C21 > 0.0 && *C21 < rmiss) {
      c = *C21;
    }
    *C12 = c;
    *C21 = c;
    {
      const msg::Item items[] = {c};
      tr.write(6, estimate::kForms[estimate::kCUsed], items);
    }
    estimate::CarriedStart start;
    for (int64_t p = 0; p < *NPAIR; ++p) {
      const estimate::Column col{TINF[2 * p], TINF[2 * p + 1],
                                 estimate::bounded_ln_gamma(LNGINF[2 * p]),
                                 estimate::bounded_ln_gamma(LNGINF[2 * p + 1]), c};
      estimate::Couple b;
      if (estimate::usable_column(col.d1, col.d2, col.l1, col.l2)) {
        b = estimate::estimate_column(col, tr, start);
        if (estimate::usable_result(b)) {
          start.offer(b.b12);
        } else {
          b = {};
        }
      }
      const msg::Item items[] = {b.b12, b.b21};
      tr.write(6, estimate::kForms[estimate::kResult], items);
      BPAIR[2 * p] = estimate::clamp_b(b.b12);
      BPAIR[2 * p + 1] = estimate::clamp_b(b.b21);
    }
  });
}
