// Multicomponent Redlich-Kister expansion,
//   G^E/RT = sum over pairs i < j of x_i x_j sum_k A_k(i,j) (x_i - x_j)^k,  k = 0..4,
// with A_k = P(2k+1)/T + P(2k+2) read from RKPAR for the pair in list order. ln gamma only:
// no analytic temperature derivative (DGAMA gets the large threshold) and no pair
// matrices. The expansion is a polynomial in the mole fractions and is evaluated as one
// everywhere, exactly equal mole fractions included (see a0_term).
//
// Composition derivatives: beside each pair series S(a, b) of ln gamma (the first sum's and
// the second's) its partials in x_a and x_b, the mole fractions taken as independent. Then
//   d ln gamma_i/d x_l = S1(i,l) + x_l dS1(i,l)/dx_b             (l != i)
//   d ln gamma_i/d x_i = sum_j x_j dS1(i,j)/dx_a
// plus, for every i alike, -1/2 the partial in x_l of the second sum, turned into
// d ln gamma_i/d n_l directly (ln_gamma_dn). A component with a fixed activity coefficient
// has a zero row.
#include <cmath>
#include <limits>
#include <vector>

#include "corvane/corvane.h"
#include "frame/composition.hpp"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/preconditions.hpp"
#include "frame/trace.hpp"

namespace corvane::binary {
namespace {

constexpr frame::CalcRule kRule = frame::kCommonRule;
constexpr char kTag[] = "GM20    C       ";
constexpr int64_t kTerms = 5;

// RKWORK(i, j, k+1) over list positions with leading dimensions NCC.
class Work {
 public:
  Work(double* base, int64_t ncc) : base_(base), ncc_(ncc) {}
  double& operator()(int64_t i, int64_t j, int64_t k1) const {
    return base_[(i - 1) + ncc_ * (j - 1) + ncc_ * ncc_ * (k1 - 1)];
  }

 private:
  double* base_;
  int64_t ncc_;
};

// The A0 term of a pair. Its factor is 1. Earlier releases formed it as (A0 d)/d, which can
// differ from A0 in the last bit; that quotient is kept wherever it is within rounding of A0
// (A0 d a normal number), so values off equal fractions keep their bits. At d = 0 (where the
// quotient has no value) and where A0 d is zero, subnormal or not finite, A0 itself.
double a0_term(double a0, double d) {
  const double p = a0 * d;
  return std::fabs(p) >= std::numeric_limits<double>::min() &&
                 std::fabs(p) <= std::numeric_limits<double>::max()
             ? p / d
             : a0;
}

// The A0..A4 series of one ordered pair (a, b) with d = x_a - x_b. The weights of x_b in
// (m x_a - x_b) are 1, 2, 3, 4, 5 in the first sum and 1, 3, 5, 7, 9 in the second.
double series(const Work& w, int64_t a, int64_t b, double xa, double xb, int step) {
  const double d = xa - xb;
  double s = a0_term(w(a, b, 1), d);
  double pw = 1.0;  // d^(k-1)
  for (int64_t k = 1; k < kTerms; ++k) {
    const auto m = static_cast<double>(1 + step * k);
    s += (m * xa - xb) * w(a, b, k + 1) * pw;
    pw *= d;
  }
  return s;
}

// The partials of the pair (a, b)'s two series (first sum: 1, second: 2) in x_a and x_b.
// The A0 term is a constant; with the A_k = c_k of k = 1..4, pw_k = d^(k-1) and its derivative
// dpw_k in d, and (m x_a - x_b) = d + step k x_a:
//   dS/dx_a = sum c_k pw_k + step sum k c_k pw_k + P,  dS/dx_b = -sum c_k pw_k - P,
//   P = d sum c_k dpw_k + step x_a sum k c_k dpw_k.
struct Partials {
  double a1, b1, a2, b2;
};

Partials partials(const Work& w, int64_t a, int64_t b, double xa, double xb) {
  const double d = xa - xb;
  const double c1 = w(a, b, 2), c2 = w(a, b, 3), c3 = w(a, b, 4), c4 = w(a, b, 5);
  const double u = c1 + d * (c2 + d * (c3 + d * c4));
  const double v = c1 + d * (2.0 * c2 + d * (3.0 * c3 + d * 4.0 * c4));
  const double y = c2 + d * (2.0 * c3 + d * 3.0 * c4);
  const double z = 2.0 * c2 + d * (6.0 * c3 + d * 12.0 * c4);
  const double p1 = d * y + xa * z, p2 = d * y + 2.0 * xa * z;
  return {u + v + p1, -(u + p1), u + 2.0 * v + p2, -(u + p2)};
}

// ln gamma into GAMA from the A_k in RKWORK.
void ln_gamma(const frame::Frame& f, const Work& w, double* gama) {
  // The second sum of j does not depend on i: once per call.
  thread_local std::vector<double> second;
  second.assign(static_cast<std::size_t>(f.n), 0.0);
  for (int64_t j = 1; j <= f.n; ++j) {
    const double xj = f.xi(j);
    double s = 0.0;
    for (int64_t k = 1; k <= f.n; ++k) {
      if (k == j) continue;
      const double xk = f.xi(k);
      s += xj * xk * series(w, j, k, xj, xk, 2);
    }
    second[static_cast<std::size_t>(j - 1)] = s;
  }
  for (int64_t i = 1; i <= f.n; ++i) {
    const double xi = f.xi(i);
    double e = 0.0;
    for (int64_t j = 1; j <= f.n; ++j) {
      const double xj = f.xi(j);
      if (j != i) e += xj * series(w, i, j, xi, xj, 1);
      e -= 0.5 * second[static_cast<std::size_t>(j - 1)];
    }
    gama[i - 1] = e;
  }
}

// The same values as ln_gamma (every series formed as there, the sums in the same order),
// with one pass over the ordered pairs for both series and their partials, and the
// composition derivatives into m (N x N, column-major): with the partials in the mole
// fractions M(i, l) = S1(i,l) + x_l dS1(i,l)/dx_b (l != i), M(i, i) = sum_j x_j dS1(i,j)/dx_a
// and the second sum's partials D(l), common to every i,
//   d ln gamma_i/d n_l = M(i, l) - sum_k x_k M(i, k) - 1/2 (D(l) - sum_k x_k D(k)).
void ln_gamma_dn(const frame::Frame& f, const Work& w, double* gama, double* m) {
  const int64_t n = f.n;
  const auto un = static_cast<std::size_t>(n);
  const double* const x = f.x;
  thread_local std::vector<double> buf;
  buf.assign(un * un + 4 * un, 0.0);
  double* const s1 = buf.data();  // S1(a, b) at a + N b, 0-based
  double* const second = s1 + un * un;
  double* const dsecond = second + un;  // D(l)
  double* const rho = dsecond + un;     // sum_k x_k M(i, k)
  double* const dii = rho + un;         // M(i, i)
  for (int64_t j = 1; j <= n; ++j) {
    const double xj = x[j - 1];
    double s = 0.0;
    for (int64_t k = 1; k <= n; ++k) {
      if (k == j) continue;
      const double xk = x[k - 1];
      const double s2 = series(w, j, k, xj, xk, 2);
      s += xj * xk * s2;
      const double v1 = series(w, j, k, xj, xk, 1);
      const std::size_t jk = static_cast<std::size_t>((j - 1) + n * (k - 1));
      s1[jk] = v1;
      const Partials p = partials(w, j, k, xj, xk);
      const double xjk = xj * xk;
      dsecond[j - 1] += xk * s2 + xjk * p.a2;
      dsecond[k - 1] += xj * s2 + xjk * p.b2;
      const double mjk = v1 + xk * p.b1;
      m[jk] = mjk;
      rho[j - 1] += xk * mjk;
      dii[j - 1] += xk * p.a1;
    }
    second[j - 1] = s;
  }
  for (int64_t i = 1; i <= n; ++i) {
    double e = 0.0;
    for (int64_t j = 1; j <= n; ++j) {
      if (j != i) e += x[j - 1] * s1[(i - 1) + n * (j - 1)];
      e -= 0.5 * second[j - 1];
    }
    gama[i - 1] = e;
  }
  double dbar = 0.0;
  for (std::size_t i = 0; i < un; ++i) {
    m[i + un * i] = dii[i];
    rho[i] += x[i] * dii[i];
    dbar += x[i] * dsecond[i];
  }
  for (std::size_t l = 0; l < un; ++l) {
    const double dl = -0.5 * (dsecond[l] - dbar);
    double* const col = m + un * l;
    for (std::size_t i = 0; i < un; ++i) col[i] += dl - rho[i];
  }
}

void gm20(const frame::Frame& f, double* rkwork, int64_t kcal, double* gama, double* dgama,
          const double* rkpar, const double* gamfix, const int64_t* ncc_address,
          const frame::CompositionDerivatives& dn) {
  const int64_t ncc = *ncc_address;
  const int64_t level = host::diagnostic_level();
  const bool tracing = trace::wanted_outside_0_6(level);
  const int64_t unit = host::global_unit();
  if (tracing) trace::header(unit, kTag, f.t, kcal);
  const frame::Selection sel = kRule.decode(kcal);
  if (sel.values) {
    const Work w(rkwork, ncc);
    const frame::PairView<> p(rkpar, 10, ncc);
    const double u = 1.0 / f.t;
    for (int64_t k = 1; k <= kTerms; ++k)
      for (int64_t j = 1; j <= f.n; ++j)
        for (int64_t i = 1; i <= f.n; ++i) w(i, j, k) = 0.0;
    for (int64_t i = 1; i <= f.n; ++i)
      for (int64_t j = i + 1; j <= f.n; ++j) {
        const int64_t c1 = f.global(i), c2 = f.global(j);
        double sign = 1.0;  // (-1)^k: the odd terms change sign with the order of the pair
        for (int64_t k = 0; k < kTerms; ++k) {
          const double ak = p(2 * k + 1, c1, c2) * u + p(2 * k + 2, c1, c2);
          w(i, j, k + 1) = ak;
          w(j, i, k + 1) = sign * ak;
          sign = -sign;
        }
      }
    if (dn.active())
      ln_gamma_dn(f, w, gama, dn.data());
    else
      ln_gamma(f, w, gama);
    const double threshold = host::large_threshold();
    const frame::ComponentView<> fix(gamfix, 1);
    for (int64_t i = 1; i <= f.n; ++i) {
      const double g = fix(f.global(i));
      if (g < threshold) {
        gama[i - 1] = std::log(g);
        if (dn.active()) frame::clear_row(f.n, i, dn.data());
      }
    }
    if (dn.active()) dn.done();
  }
  if (sel.derivatives) {
    const double threshold = host::large_threshold();
    for (int64_t i = 1; i <= f.n; ++i) dgama[i - 1] = threshold;
  }
  if (tracing) trace::components(unit, f.n, f.x, gama, dgama, f.idx);
}

}  // namespace
}  // namespace corvane::binary

extern "C" CORVANE_API void CRVN_GM20(CRVN_FRAME_ARGS, double* RKWORK, const int64_t* KCAL,
                                      const void* /*UNUSED11*/, const void* /*UNUSED12*/,
                                      double* GAMA, double* /*GPAIR*/, double* DGAMA,
                                      double* /*DGPAIR*/, const double* RKPAR,
                                      const double* GAMFIX) {
  corvane::frame::pre::Entry("CRVN_GM20")
      .frame(N, NROW, NCOL, IDX, IROW, ICOL, corvane::host::ncc())
      .scalar("N", N, 0, corvane::host::ncc(), "0..NCC");
  using namespace corvane;
  const frame::CompositionDerivatives dn = frame::CompositionDerivatives::take(*N);
  frame::guarded([&] {
    const frame::Frame f(T, X, N, NROW, NCOL, IDX, IROW, ICOL);
    binary::gm20(f, RKWORK, *KCAL, GAMA, DGAMA, RKPAR, GAMFIX, host::ncc_address(), dn);
  });
}
