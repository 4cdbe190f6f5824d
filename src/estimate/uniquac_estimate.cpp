// UNIQUAC binary parameters from infinite-dilution activity coefficients (CRVN_PCUNQB).
//
// With tau12 = exp(B12/T), tau21 = exp(B21/T) and z/2 = 5, UNIQUAC at infinite dilution is
//   ln gamma1(inf)/q1 = C1 - ln tau21 - tau12,   ln gamma2(inf)/q2 = C2 - ln tau12 - tau21,
// where C1 and C2 gather the combinatorial part (r and q only). With c1 = C1 - L1/q1 and
// c2 = C2 - L2/q2, the first equation gives B21 = y(x) = (c1 - exp(x/D1)) D1 for a trial
// B12 = x, and the second is q(x) = exp(y/D2) + x/D2 = c2. When both ln gamma(inf) are
// negative q can have two stationary points and three roots; otherwise a fixed-point
// iteration on B12 settles.
#include "corvane/corvane.h"
#include "estimate/estimate.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/preconditions.hpp"

namespace corvane::estimate {
namespace {

constexpr int kMaxFixedPoint = 80;
constexpr double kZHalf = 5.0;  // half the lattice coordination number, z/2
// Both ln gamma(inf) must exceed this in magnitude (one of them) for the multiple-root
// search; nearer zero the fixed-point iteration is used.
constexpr double kNearZero = 1e-6;
// Multiples of D1 that bound the searches: ln 1e-6, ln 1.3 and ln 15 (tau12 up to 15).
constexpr double kLnMicro = -13.815510557964274;
constexpr double kLn1p3 = 0.26236426446749106;
constexpr double kLn15 = 2.70805020110221;

// Iterations of the latest fixed-point iteration; kept from call to call because the
// trace prints it also for a column that the multiple-root search settled.
thread_local int64_t latest_iterations = 0;

// Trace texts.
enum : std::size_t {
  kStructure, kResult, kGamma, kGammaGm06, kMultiple, kPoint,
  kMaxBelow, kMinAbove, kSolutions, kRoot, kOneRootMax, kOneRootMin
};
constexpr msg::Form kForms[] = {
    {"(/,8X,'PCUNQB--ID1,ID2,R1,R2,Q1,Q2',2I5,4E15.5,/,45X,4E15.5)", "IIFFFFFFFF"},
    {"(8X,'PCUNQB--B12, B21   = ',I5,2X,2E15.5)", "IFF"},
    {"(8X,'        G1I, G2I   = ',7X,2E15.5)", "FF"},
    {"(8X,'        G1I (GM06) = ',7X,2E15.5)", "F"},
    {"(/,16X,'THERE MAY BE MULTIPLE SOLUTIONS',/,16X,'FIND THE MAXIMUM AND MINIMUM POINTS "
     "OF CURVE',/,16X,'       IPASS   IROOT     X      A12')",
     ""},
    {"(24X,I5,3X,I5,2X,F10.2,F10.4)", "IIFF"},
    {"('MAX BELOW C2')", ""},
    {"('MIN ABOVE C1')", ""},
    {"(8X,'   FIND THE SOLUTIONS')", ""},
    {"(8X,I5,3X,I5,2X,2F10.2,2F10.4)", "IIFFFF"},
    {"(24X,'THERE IS ONLY ONE ROOT',/,24X,'THE FIRST MAXIMUM IS BELOW C2')", ""},
    {"(24X,'THERE IS ONLY ONE ROOT',/,24X,'THE FIRST MINIMUM IS ABOVE C2')", ""},
};

// Structural parameters of the pair and the combinatorial constants.
struct Structure {
  double r1, r2, q1, q2;
  double l1 = 0, l2 = 0, c1 = 0, c2 = 0;
  void constants() {
    l1 = (1.0 - r1) + kZHalf * (r1 - q1);
    l2 = (1.0 - r2) + kZHalf * (r2 - q2);
    const double rr = r1 / r2;
    const double lq = std::log(q1 * r2 / (q2 * r1));
    c1 = std::log(rr) / q1 + 1.0 + kZHalf * lq + l1 / q1 - l2 * rr / q1;
    c2 = -std::log(rr) / q2 + 1.0 - kZHalf * lq + l2 / q2 - (l1 / q2) / rr;
  }
};

// A structural parameter as used: the alternative value where the first is 0 or less, at
// or above the threshold, or not a number.
double select(double v, double alt, double rmiss) {
  return (v > 0.0 && v < rmiss) ? v : alt;
}

struct Column {
  double d1, d2, c1, c2;
  [[nodiscard]] double e1(double x) const { return capexp(x / d1); }
  [[nodiscard]] double e2(double y) const { return capexp(y / d2); }
  // B21 from the first equation.
  [[nodiscard]] double partner(double x) const { return (c1 - e1(x)) * d1; }
  [[nodiscard]] double value(double x) const { return e2(partner(x)) + x / d2; }
  [[nodiscard]] double slope(double x) const { return (1.0 - e1(x) * e2(partner(x))) / d2; }
};

Couple fixed_point(const Column& col, double start) {
  double x = start;
  double y = 0.0;
  for (int64_t n = 1; n <= kMaxFixedPoint; ++n) {
    y = (col.c1 - capexp(x / col.d1)) * col.d1;
    const double z = (col.c2 - capexp(y / col.d2)) * col.d2;
    latest_iterations = n;
    if (x != 0.0 && std::abs(1.0 - std::abs(z / x)) <= kSettle) return {x, y};
    x = z;
  }
  return {x, y};
}

// Trace flags of the failed root searches; they last for the whole call.
struct Flags {
  bool a = false;
  bool b = false;
};

struct Search {
  const Column& col;
  const Tracer& tr;
  Flags& flags;
  [[nodiscard]] double slope(double x) const { return col.slope(x); }
  [[nodiscard]] double value(double x) const { return col.value(x); }
  [[nodiscard]] double partner(double x) const { return col.partner(x); }
  void pass_failed(int /*pass*/) const {}
  void point_kept(int pass, int count, double e) const {
    const msg::Item items[] = {pass, count, e, capexp(e / col.d2)};
    tr.write(8, kForms[kPoint], items);
  }
  // A single kept point with the other pass rejected: a record whatever the level.
  void intervals_chosen(int kept, int mark) const {
    if (kept != 1) return;
    if (mark == 1) tr.always(kForms[kMaxBelow]);
    if (mark == 2) tr.always(kForms[kMinAbove]);
  }
  void solutions_header() const { tr.write(8, kForms[kSolutions]); }
  void root_failed(int k) const {
    if (!tr.at(8)) return;
    if (k == 1) {
      flags.a = true;
    } else if (k == 2 && flags.a) {
      tr.always(kForms[kOneRootMax]);
    } else {
      if (flags.b) tr.always(kForms[kOneRootMin]);
      flags.b = true;
    }
  }
  void root_found(int k, int count, double x, double y) const {
    const msg::Item items[] = {k, count, x, y, capexp(x / col.d2), capexp(y / col.d1)};
    tr.write(8, kForms[kRoot], items);
  }
};

Couple estimate_column(const Column& col, double l1, double l2, const Tracer& tr,
                       Flags& flags, CarriedStart& start) {
  if (l1 < 0.0 && l2 < 0.0 && (std::abs(l1) > kNearZero || std::abs(l2) > kNearZero)) {
    tr.write(8, kForms[kMultiple]);
    const double d1 = col.d1;
    const double p1 = kLnMicro * d1, p2 = kLn15 * d1;
    const Plan plan{{{{p1, kLn1p3 * d1, p1, 1.0}, {0.0, p2, p2, -1.0}}},
                    col.c1,
                    p1,
                    p2,
                    1.0,
                    col.c2};
    Search s{col, tr, flags};
    if (const std::optional<Couple> r = multiple_root_search(plan, s)) return *r;
  }
  return fixed_point(col, start.value_or(2.0 * col.d1));
}

// The check lines of trace level 11: gamma(inf) back from the result, and ln gamma1(inf)
// written out in the form of the UNIQUAC model routine.
void write_check(const Tracer& tr, const Structure& s, const Column& col, Couple b) {
  if (!tr.at(11)) return;
  const double g1 = capexp(s.q1 * (s.c1 - b.b21 / col.d1 - capexp(b.b12 / col.d1)));
  const double g2 = capexp(s.q2 * (s.c2 - b.b12 / col.d2 - capexp(b.b21 / col.d2)));
  const msg::Item gi[] = {g1, g2};
  tr.write(11, kForms[kGamma], gi);
  const double rr = s.r1 / s.r2;
  const double ln1 = std::log(rr) + kZHalf * s.q1 * std::log(s.q1 * s.r2 / (s.q2 * s.r1)) +
                     s.l1 - rr * s.l2 +
                     s.q1 * (1.0 - b.b21 / col.d2 - capexp(b.b12 / col.d1));
  const msg::Item g06[] = {ln1};
  tr.write(11, kForms[kGammaGm06], g06);
}

}  // namespace
}  // namespace corvane::estimate

namespace corvane::msg::catalog {
const TraceTable estimate_uniquac{"estimate/uniquac_estimate.cpp", estimate::kForms};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_PCUNQB(const double* TINF, const double* LNGINF,
                                        const int64_t* NPAIR, const int64_t* IDPAIR,
                                        const double* UQR, const double* UQQ,
                                        const double* UQRALT, const double* UQQALT,
                                        double* BPAIR, int64_t* IERR) {
  corvane::frame::pre::Entry("CRVN_PCUNQB")
      .scalar("NPAIR", NPAIR, 0, corvane::frame::pre::kMaxCount, "0..2^30")
      .each("IDPAIR", IDPAIR, 2, 1, corvane::frame::pre::kMaxCount, "1..2^30");
  using namespace corvane;
  frame::guarded([&] {
    *IERR = 0;
    const estimate::Tracer tr;
    const double rmiss = host::large_threshold();
    const int64_t k1 = IDPAIR[0], k2 = IDPAIR[1];
    const std::size_t i1 = static_cast<std::size_t>(k1 - 1);
    const std::size_t i2 = static_cast<std::size_t>(k2 - 1);
    {
      const msg::Item items[] = {k1,         k2,         UQR[i1],    UQR[i2],    UQQ[i1],
                                 UQQ[i2],    UQRALT[i1], UQRALT[i2], UQQALT[i1], UQQALT[i2]};
      tr.write(8, estimate::kForms[estimate::kStructure], items);
    }
    estimate::Structure s{estimate::select(UQR[i1], UQRALT[i1], rmiss),
                          estimate::select(UQR[i2], UQRALT[i2], rmiss),
                          estimate::select(UQQ[i1], UQQALT[i1], rmiss),
                          estimate::select(UQQ[i2], UQQALT[i2], rmiss)};
    // Unusable: still at or above the threshold, and also (not guarded by the formulas,
    // which divide by and take logarithms of r and q) 0 or less or not a number.
    for (const double v : {s.r1, s.r2, s.q1, s.q2}) {
      if (!(v > 0.0 && v < rmiss)) {
        for (int64_t k = 0; k < 2 * *NPAIR; ++k) BPAIR[k] = 0.0;
        *IERR = 1;
        return;
      }
    }
    s.constants();
    estimate::Flags flags;
    estimate::CarriedStart start;
    for (int64_t p = 0; p < *NPAIR; ++p) {
      const double d1 = TINF[2 * p], d2 = TINF[2 * p + 1];
      const double l1 = estimate::bounded_ln_gamma(LNGINF[2 * p]);
      const double l2 = estimate::bounded_ln_gamma(LNGINF[2 * p + 1]);
      const estimate::Column col{d1, d2, s.c1 - l1 / s.q1, s.c2 - l2 / s.q2};
      estimate::Couple b;
      bool usable = estimate::usable_column(d1, d2, l1, l2);
      if (usable) {
        b = estimate::estimate_column(col, l1, l2, tr, flags, start);
        usable = estimate::usable_result(b);
        if (usable) {
          start.offer(b.b12);
        } else {
          b = {};
        }
      }
      BPAIR[2 * p] = estimate::clamp_b(b.b12);
      BPAIR[2 * p + 1] = estimate::clamp_b(b.b21);
      const msg::Item items[] = {estimate::latest_iterations, b.b12, b.b21};
      tr.write(6, estimate::kForms[estimate::kResult], items);
      if (usable) estimate::write_check(tr, s, col, b);
    }
  });
}
