// HOST_NONLINEAR_SOLVE and HOST_NONLINEAR_SAVE: reverse-communication Newton solver with
// bounds and scale factors that keeps its LU factors across steps.
//
// Method, for F(x) = 0 with x in [lower, upper], all norms scaled, |v| = sqrt(sum (v_i/s_i)^2):
// the error-oriented global Newton method with the natural monotonicity test, followed
// near the root by the error-oriented Broyden ("good" rank-one) update of the same factors
// (P. Deuflhard, Newton Methods for Nonlinear Problems: Affine Invariance and Adaptive
// Algorithms, Springer 2004: the global Newton algorithm NLEQ-ERR, Chap. 3, and the local
// quasi-Newton algorithm QNERR, Chap. 2).
// - Newton step: J is factorised (dense LU, partial pivoting), dx = -J^-1 F(x); trial
//   x+ = P(x + lambda dx), P the projection onto the bounds. lambda = 1 on the first step
//   after a fresh start, else min(1, mu) with Deuflhard's predictor
//   mu = |dx_prev| |dxbar| / (|dxbar - dx| |dx|) lambda_prev.
// - Natural monotonicity test: with the simplified correction dxbar = -J^-1 F(x+) (the
//   same factors: a back substitution, no new Jacobian), theta = |dxbar| / |dx|; the trial
//   is accepted when theta <= 1 - lambda/4, else lambda is cut to
//   min(lambda/2, |dx| lambda^2 / (2 |dxbar - (1 - lambda) dx|)), kept >= lambda/10.
//   The test measures the error, not |F|, so it is not misled by a nearly singular J (in the
//   segment equations of strongly hydrogen-bonding profiles the donor and acceptor points
//   nearly trade ln Gamma one for one, and a descent test on |F| creeps along that valley).
// - Broyden phase: once a full step is accepted with theta < 0.8 the factors are kept. With
//   the steps dx_0..dx_m taken since the factorisation, the next step is
//   v = -J^-1 F(x), v += (dx_i . v / |dx_i|^2) dx_(i+1) for i < m, alpha = dx_m . v / |dx_m|^2,
//   theta = |v| / |dx_m|, dx_(m+1) = v / (1 - alpha): Broyden's good update applied to the
//   inverse, one back substitution per step. When theta reaches 0.8, the step store is
//   full, or a step would leave the bounds, a fresh Jacobian is asked for at the current
//   point (the point whose theta reached 1 is not taken, unless its Jacobian came with its
//   residuals and the residual fell: the Newton step is then made from there).
// - Finishing step: a Broyden step only divides the error by its contraction, so where
//   theta |F| predicts a residual within 100 sqrt(tol) at the next Broyden point, the
//   Jacobian is asked for there with the residuals, and the step from it is a Newton step on
//   fresh factors (see finish_band); Broyden steps go on from those factors. It is not asked
//   for where the present contraction already takes the step after that point to the
//   tolerance (theta^2 |F| <= tol).
// On the segment equations of ordinary liquids a solve takes two factorisations (the first
// Newton step and the finishing one); the strongly hydrogen-bonding profiles that need
// damping take one per damped step.
//
// Convergence: the scaled residual norm |F|_2 / sqrt(K) is at most the tolerance, or a
// step is below rounding, max |dx_i| / max(|x_i|, s_i) <= 64 eps (no further digit can be
// gained). Scale factors s_i are the typical magnitudes of the unknowns; one that is not
// positive and finite counts as 1.
//
// Flags returned: 0 converged (x is the solution, the point whose residuals were given
// last); residuals alone wanted: 2 at a shortened Newton trial point, 3 at the start
// projected onto the bounds, 4 at a full Newton trial point, 5 at a Broyden trial point;
// residuals and Jacobian wanted: 6 at the start, 7 at a full Newton trial point (asked where
// the last Newton step was damped or slow, so that a Jacobian is likely to be needed
// there), 8 at the current point (the residuals are already known there), 9 at a Broyden
// trial point where the finishing Newton step is due. Failures: -1
// more than MAXIT steps (Newton and Broyden) needed; -2 the damping cannot satisfy the
// monotonicity test (lambda below 1e-8 or the step below rounding) or the bounds block every
// move; -3 singular or non-finite Jacobian; -4 invalid arguments (K < 1, a missing array,
// lower > upper, a NaN bound); -5 a call out of protocol (no solve in progress on this thread
// for these unknowns, or the flag is not the one returned last); -6 non-finite residuals at
// the start; -7 stuck at a minimum of |F| that is not a root: the relative gradient
// max |g_i| max(|x_i|, s_i) / phi of phi = |F|^2/2, g = J^T F, is below 1e-10 at a point
// where a Jacobian was given after a damped or slow Newton step.
//
// Storage: the vectors of a solve live in the caller's work areas: at position 22 the
// factors, the row exchanges, the current point and its residuals, the step and the
// simplified correction, J^T F (K*K + 7K reals of HOST_NLS_WORK_REALS(K)); at position 23 the
// Broyden steps and their norms (min(K + 7, 20) steps of K reals and as many norms:
// within HOST_NLS_WORK_REALS(K) for every K). The control state (phase, counters, damping
// scalars, the identity of the solve) lives in thread-local storage of the host, which is
// what HOST_NONLINEAR_SAVE saves and restores. Where the last factors are in place (from a
// factorisation to the next save, restore, start or failed factorisation), HOST_LINEAR_SOLVE
// may refine with them (see linear_solve.cpp). One solve per thread is in progress at a
// time unless a nested solve is bracketed by a save (mode 1) and a restore (mode 2).
// Positions 2-5, 10, 12, 13, 15-21, 24-28, 30-36, 38-54 are accepted and not used.
#include <corvane/host.h>
#include <corvane/reference_host.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics_lu.hpp"

namespace {

// Two doubles (GCC/Clang vector extension: one SSE2 register).
typedef double Vec2 __attribute__((vector_size(16)));

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kMaxFinite = std::numeric_limits<double>::max();
constexpr double kStepFloor = 64.0 * kEps;  // relative step below which nothing is gained
constexpr double kMinLambda = 1.0e-8;       // smallest damping factor tried
// Contraction up to which the factors are kept. Deuflhard's analysis of QNERR asks for 1/2;
// the segment equations of water-containing mixtures often show 0.5 to 0.8 on the first
// step and converge from there on the kept factors, which saves a factorisation per solve;
// a step that does not contract (theta >= 1) is never taken.
constexpr double kBroydenTheta = 0.8;
constexpr int64_t kMaxBacktracks = 40;
constexpr int64_t kMaxBroydenSteps = 20;  // steps stored in the area at position 23
// Relative gradient of phi, max |g_i| max(|x_i|, s_i) / phi, below which the point is
// taken for a minimum of |F| that is not a root (it tends to infinity near a regular root).
constexpr double kGradientFloor = 1.0e-10;

constexpr int64_t kConverged = 0;
constexpr int64_t kWantShortenedTrial = 2;
constexpr int64_t kWantProjectedStart = 3;
constexpr int64_t kWantNewtonTrial = 4;
constexpr int64_t kWantBroydenTrial = 5;
constexpr int64_t kWantJacobianStart = 6;
constexpr int64_t kWantJacobianTrial = 7;
constexpr int64_t kWantJacobianHere = 8;
constexpr int64_t kWantJacobianBroyden = 9;
constexpr int64_t kIterationLimit = -1;
constexpr int64_t kNoProgress = -2;
constexpr int64_t kSingular = -3;
constexpr int64_t kBadInput = -4;
constexpr int64_t kOutOfProtocol = -5;
constexpr int64_t kBadStart = -6;
constexpr int64_t kLocalMinimum = -7;

enum Phase : int64_t {
  idle = 0,
  awaiting_start = 1,          // residuals at the projected start
  awaiting_jacobian = 2,       // residuals and Jacobian at the current point
  awaiting_newton_trial = 3,   // residuals (and Jacobian after flag 7) at a Newton trial
  awaiting_broyden_trial = 4,  // residuals (and Jacobian after flag 9) at a Broyden trial
};

// The control state of the solve in progress on this thread.
struct State {
  int64_t phase = idle;
  int64_t k = 0;
  std::uintptr_t x_id = 0;  // address of the caller's unknown vector: the solve's identity
  int64_t last_flag = 0;
  int64_t iterations = 0;      // steps taken, Newton and Broyden
  int64_t evaluations = 0;     // residual vectors received
  int64_t jacobians = 0;       // Jacobians received
  int64_t backtracks = 0;      // damping reductions of the current Newton step
  int64_t factorisations = 0;  // LU factorisations of this solve
  int64_t broyden_steps = 0;   // steps stored since the last factorisation (dx_0 included)
  int64_t damped = 0;          // 1 when the last accepted Newton step was damped or slow
  int64_t have_prev = 0;       // 1 when the predictor has a previous Newton step
  int64_t clipped = 0;         // 1 when the bounds cut the current trial step
  int64_t finished = 0;        // 1 when the factors come from a point within the band
  double phi = 0;              // |F|^2/2 at the current point
  double lambda = 1;           // damping factor of the current Newton step
  double dx_norm = 0;          // |dx| of the current Newton step
  double prev_lambda = 1;      // the same of the previous accepted Newton step
  double prev_dx_norm = 0;
};

thread_local State state;
// The factors of the last factorisation, while in place (corvane::host_numerics::kept_factors).
thread_local corvane::host_numerics::KeptFactors last_factors;
thread_local bool last_factors_valid = false;
void forget_factors() { last_factors_valid = false; }
// Factorisations on this thread over all solves (corvane_host_nls_factorisations).
thread_local int64_t factorisation_count = 0;

constexpr std::size_t kIntWords = 14;
constexpr std::size_t kRealWords = 5;
constexpr int64_t kSaveMagic = 0x4E4C53534156;  // "NLSSAV": marks a filled save area
static_assert(kIntWords + 1 <= HOST_NLS_SAVE_WORDS && kRealWords + 1 <= HOST_NLS_SAVE_WORDS);

// Views of the work areas at positions 22 and 23.
struct Work {
  double* lu;     // K*K: the factorised Jacobian
  double* rows;   // K: its row exchanges
  double* xb;     // K: current point
  double* fb;     // K: residuals there
  double* dx;     // K: current step
  double* dxbar;  // K: simplified correction -J^-1 F at the last trial
  double* g;      // K: J^T F at the current point
  double* norms;  // Broyden step store: |dx_i|^2
  double* steps;  // Broyden step store: dx_i at steps + i K
};

int64_t broyden_capacity(int64_t k) { return std::min<int64_t>(k + 7, kMaxBroydenSteps); }

Work views(double* w, double* w23, int64_t k) {
  double* base = w + k * k;
  return {w,
          base,
          base + k,
          base + 2 * k,
          base + 3 * k,
          base + 4 * k,
          base + 5 * k,
          w23,
          w23 + broyden_capacity(k)};
}

struct Problem {
  int64_t k;
  double* x;
  const double* upper;
  const double* lower;
  const double* scale;
  const double* f;
  const double* jac;
  Work w;
  double tol;
  int64_t maxit;
  bool unit_scale;  // every scale factor 1: the scaled products are the plain ones
};

double scale_of(const Problem& pb, int64_t i) {
  const double s = pb.scale[i];
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

double half_norm2(const double* v, int64_t k) {
  double sum = 0;
  for (int64_t i = 0; i < k; ++i) {
    sum += v[i] * v[i];
  }
  return 0.5 * sum;
}

// Scaled inner product sum a_i b_i / s_i^2 and norm, in four interleaved partial sums (two
// lanes of two), so that a product is not bound by the latency of one chain of additions.
double dot(const Problem& pb, const double* a, const double* b) {
  const int64_t k = pb.k;
  Vec2 s0 = {0.0, 0.0}, s1 = {0.0, 0.0};
  int64_t i = 0;
  if (pb.unit_scale) {
    for (; i + 4 <= k; i += 4) {
      Vec2 a0, a1, b0, b1;
      std::memcpy(&a0, a + i, sizeof a0);
      std::memcpy(&a1, a + i + 2, sizeof a1);
      std::memcpy(&b0, b + i, sizeof b0);
      std::memcpy(&b1, b + i + 2, sizeof b1);
      s0 += a0 * b0;
      s1 += a1 * b1;
    }
    double sum = (s0[0] + s0[1]) + (s1[0] + s1[1]);
    for (; i < k; ++i) sum += a[i] * b[i];
    return sum;
  }
  double sum = 0;
  for (; i < k; ++i) {
    const double s = scale_of(pb, i);
    sum += (a[i] / s) * (b[i] / s);
  }
  return sum;
}
double norm(const Problem& pb, const double* a) { return std::sqrt(dot(pb, a, a)); }

bool residual_converged(const Problem& pb, double phi) {
  return phi == 0.0 || std::sqrt(2.0 * phi / static_cast<double>(pb.k)) <= pb.tol;
}

// Residual level (RMS) below which the Broyden phase hands over to a Newton step on a fresh
// Jacobian. A Broyden step only divides the error by its contraction (some 0.01 to 0.1 near
// the root), a Newton step squares it: from 100 sqrt(tol) it leaves about 1e4 tol, and the
// steps after it on the fresh factors contract by some 100 sqrt(tol). So a caller that
// stops on a residual test of its own at up to 1e4 tol still gets a point accurate to about
// the tolerance, as from plain Newton. (A band of 10 sqrt(tol) costs some 5% more steps on
// the segment equations for the same results; 1000 sqrt(tol) loses a digit.)
double finish_band(const Problem& pb) { return 100.0 * std::sqrt(pb.tol); }

// Whether every component of lambda v is at most kStepFloor times the size of the unknown it
// moves, max(|x_i|, s_i): a step that gains no further digit.
bool below_rounding(const Problem& pb, const double* v, double lambda) {
  bool below = true;
  for (int64_t i = 0; i < pb.k; ++i) {
    const double size = std::max(std::fabs(pb.w.xb[i]), scale_of(pb, i));
    below &= std::fabs(lambda * v[i]) <= kStepFloor * size;
  }
  return below;
}

bool all_finite(const double* v, int64_t k) {
  bool finite = true;
  for (int64_t i = 0; i < k; ++i) {
    finite &= std::fabs(v[i]) <= kMaxFinite;
  }
  return finite;
}

void end(int64_t flag, int64_t* out) {
  state.phase = idle;
  state.last_flag = flag;
  *out = flag;
}

void ask(Phase phase, int64_t flag, int64_t* out) {
  state.phase = phase;
  state.last_flag = flag;
  *out = flag;
}

// x = P(xb + lambda v); records whether the bounds cut the step. Returns false when the
// projection leaves x at the current point.
bool place_trial(const Problem& pb, const double* v, double lambda) {
  bool moved = false;
  bool clipped = false;
  for (int64_t i = 0; i < pb.k; ++i) {
    const double free = pb.w.xb[i] + lambda * v[i];
    const double xi = std::clamp(free, pb.lower[i], pb.upper[i]);
    pb.x[i] = xi;
    moved = moved || xi != pb.w.xb[i];
    clipped = clipped || xi != free;
  }
  state.clipped = clipped ? 1 : 0;
  return moved;
}

// out = -J^-1 v from the kept factors.
void correction(const Problem& pb, const double* v, double* out) {
  for (int64_t i = 0; i < pb.k; ++i) {
    out[i] = -v[i];
  }
  corvane::host_numerics::lu_substitute(pb.w.lu, pb.k, pb.k, pb.w.rows, out);
}

// Asks for the Jacobian at the current point (its residuals are known).
void refresh(const Problem& pb, int64_t* flag) {
  std::copy(pb.w.xb, pb.w.xb + pb.k, pb.x);
  ask(awaiting_jacobian, kWantJacobianHere, flag);
}

// The Jacobian at the current point is in jac: factorise it, take the Newton step and hand
// out its trial point.
void newton_step(const Problem& pb, int64_t* flag) {
  State& s = state;
  const int64_t k = pb.k;
  const Work& w = pb.w;
  // The copy that is factorised (the Jacobian's K*K entries are contiguous), and whether
  // every entry is finite: the sum of the entries times 0 is 0 exactly when they are (an
  // infinity or NaN gives NaN), taken two lanes at a time with no branch per entry.
  const int64_t kk = k * k;
  std::copy(pb.jac, pb.jac + kk, w.lu);
  Vec2 z0 = {0.0, 0.0}, z1 = {0.0, 0.0};
  int64_t e = 0;
  for (; e + 4 <= kk; e += 4) {
    Vec2 v0, v1;
    std::memcpy(&v0, w.lu + e, sizeof v0);
    std::memcpy(&v1, w.lu + e + 2, sizeof v1);
    z0 += v0 * 0.0;
    z1 += v1 * 0.0;
  }
  double zero_sum = (z0[0] + z0[1]) + (z1[0] + z1[1]);
  for (; e < kk; ++e) zero_sum += w.lu[e] * 0.0;
  if (zero_sum != 0.0) {
    end(kSingular, flag);
    return;
  }
  if (s.iterations >= pb.maxit) {
    end(kIterationLimit, flag);
    return;
  }
  // Test for a minimum of |F| that is not a root, from g = J^T F. It is made where
  // Newton's method is not converging, after a damped or slow step; a Jacobian asked for at
  // the start, after a full contracting step or by the Broyden phase skips it (a start at
  // such a minimum has a singular Jacobian, which the factorisation reports).
  if (s.damped != 0) {
    double gradient = 0;
    for (int64_t j = 0; j < k; ++j) {
      const double* col = pb.jac + j * k;
      double gj = 0;
      for (int64_t i = 0; i < k; ++i) gj += col[i] * w.fb[i];
      w.g[j] = gj;
      const double size = std::max(std::fabs(w.xb[j]), scale_of(pb, j));
      gradient = std::max(gradient, std::fabs(gj) * size);
    }
    if (gradient <= kGradientFloor * s.phi) {
      end(kLocalMinimum, flag);
      return;
    }
  }
  // The predictor needs the previous simplified correction, still in dxbar: the step goes
  // to dx first.
  ++s.factorisations;
  ++factorisation_count;
  if (!corvane::host_numerics::lu_factor(w.lu, k, k, w.rows)) {
    forget_factors();
    end(kSingular, flag);
    return;
  }
  last_factors = {w.lu, w.rows, k};
  last_factors_valid = true;
  ++s.iterations;
  s.finished = std::sqrt(2.0 * s.phi / static_cast<double>(k)) <= finish_band(pb) ? 1 : 0;
  correction(pb, w.fb, w.dx);
  if (!all_finite(w.dx, k)) {
    end(kSingular, flag);
    return;
  }
  if (below_rounding(pb, w.dx, 1.0)) {
    std::copy(w.xb, w.xb + k, pb.x);
    end(kConverged, flag);
    return;
  }
  s.dx_norm = norm(pb, w.dx);
  double lambda = 1.0;
  if (s.have_prev != 0) {
    double diff = 0;
    for (int64_t i = 0; i < k; ++i) {
      const double d = (w.dxbar[i] - w.dx[i]) / scale_of(pb, i);
      diff += d * d;
    }
    diff = std::sqrt(diff);
    if (diff > 0) {
      const double mu = s.prev_dx_norm * norm(pb, w.dxbar) / (diff * s.dx_norm) * s.prev_lambda;
      lambda = std::clamp(mu, kMinLambda, 1.0);
    }
  }
  s.lambda = lambda;
  s.backtracks = 0;
  s.broyden_steps = 0;
  if (!place_trial(pb, w.dx, lambda)) {
    std::copy(w.xb, w.xb + k, pb.x);
    end(kNoProgress, flag);
    return;
  }
  if (lambda < 1.0) {
    ask(awaiting_newton_trial, kWantShortenedTrial, flag);
  } else {
    ask(awaiting_newton_trial, s.damped != 0 ? kWantJacobianTrial : kWantNewtonTrial, flag);
  }
}

// x and its residuals f become the current point.
void take_point(const Problem& pb, double phi) {
  std::copy(pb.x, pb.x + pb.k, pb.w.xb);
  std::copy(pb.f, pb.f + pb.k, pb.w.fb);
  state.phi = phi;
}

// Broyden phase. dxbar holds -J^-1 F at the current point, the steps dx_0..dx_(m-1) are
// stored (m >= 1): apply the rank-one updates, and return theta = |v| / |dx_(m-1)| and
// alpha, with v (in dxbar) ready to be divided by 1 - alpha.
double broyden_correction(const Problem& pb, double* alpha) {
  const Work& w = pb.w;
  const int64_t m = state.broyden_steps;
  double* v = w.dxbar;
  for (int64_t i = 0; i + 1 < m; ++i) {
    const double a = dot(pb, w.steps + i * pb.k, v) / w.norms[i];
    const double* next = w.steps + (i + 1) * pb.k;
    for (int64_t j = 0; j < pb.k; ++j) {
      v[j] += a * next[j];
    }
  }
  const double* last = w.steps + (m - 1) * pb.k;
  *alpha = dot(pb, last, v) / w.norms[m - 1];
  return norm(pb, v) / std::sqrt(w.norms[m - 1]);
}

// Takes the next Broyden step from the current point, or asks for a fresh Jacobian.
void broyden_step(const Problem& pb, double theta, double alpha, int64_t* flag) {
  State& s = state;
  const int64_t k = pb.k;
  const Work& w = pb.w;
  // alpha < 1/2 keeps the division by 1 - alpha from more than doubling the step.
  if (!(theta < kBroydenTheta) || s.broyden_steps >= broyden_capacity(k) || !(alpha < 0.5)) {
    s.have_prev = 0;
    refresh(pb, flag);
    return;
  }
  if (s.iterations >= pb.maxit) {
    end(kIterationLimit, flag);
    return;
  }
  ++s.iterations;
  double* next = w.steps + s.broyden_steps * k;
  const double divisor = 1.0 - alpha;
  for (int64_t j = 0; j < k; ++j) {
    next[j] = w.dxbar[j] / divisor;
  }
  if (below_rounding(pb, next, 1.0)) {
    std::copy(w.xb, w.xb + k, pb.x);
    end(kConverged, flag);
    return;
  }
  if (!place_trial(pb, next, 1.0) || s.clipped != 0) {
    s.have_prev = 0;
    refresh(pb, flag);
    return;
  }
  w.norms[s.broyden_steps] = dot(pb, next, next);
  ++s.broyden_steps;
  // theta |F| estimates the residual at the trial point: where that is within the finishing
  // band and the factors are older, the Jacobian is asked for with the residuals, unless
  // the present contraction already takes the step after the trial to the tolerance
  // (theta^2 |F| <= tol: the finishing step would gain nothing, at the cost of a
  // factorisation).
  const double predicted = theta * std::sqrt(2.0 * s.phi / static_cast<double>(k));
  const bool finish =
      predicted <= finish_band(pb) && s.finished == 0 && theta * predicted > pb.tol;
  ask(awaiting_broyden_trial, finish ? kWantJacobianBroyden : kWantBroydenTrial, flag);
}

void judge_newton_trial(const Problem& pb, bool with_jacobian, int64_t* flag) {
  State& s = state;
  const int64_t k = pb.k;
  const Work& w = pb.w;
  const double phi_trial = half_norm2(pb.f, k);
  const bool finite = std::isfinite(phi_trial);
  const double lambda = s.lambda;
  if (finite && residual_converged(pb, phi_trial)) {
    end(kConverged, flag);
    return;
  }
  double theta = std::numeric_limits<double>::infinity();
  if (finite) {
    correction(pb, pb.f, w.dxbar);
    theta = norm(pb, w.dxbar) / s.dx_norm;
  }
  if (theta <= 1.0 - 0.25 * lambda) {
    take_point(pb, phi_trial);
    if (lambda == 1.0 && theta < kBroydenTheta && s.clipped == 0) {
      // Near the root: keep the factors, dx_0 = dx.
      s.damped = 0;
      std::copy(w.dx, w.dx + k, w.steps);
      w.norms[0] = s.dx_norm * s.dx_norm;
      s.broyden_steps = 1;
      double alpha = 0;
      const double th = broyden_correction(pb, &alpha);
      broyden_step(pb, th, alpha, flag);
      return;
    }
    s.damped = 1;
    s.have_prev = 1;
    s.prev_lambda = lambda;
    s.prev_dx_norm = s.dx_norm;
    if (with_jacobian) {
      newton_step(pb, flag);
    } else {
      ask(awaiting_jacobian, kWantJacobianHere, flag);
    }
    return;
  }

  // Reduce the damping: Deuflhard's estimate from the curvature seen along the step,
  // within [lambda/10, lambda/2].
  double next = 0.1 * lambda;
  if (finite) {
    double diff = 0;
    for (int64_t i = 0; i < k; ++i) {
      const double d = (w.dxbar[i] - (1.0 - lambda) * w.dx[i]) / scale_of(pb, i);
      diff += d * d;
    }
    diff = std::sqrt(diff);
    const double mu = diff > 0 ? 0.5 * s.dx_norm * lambda * lambda / diff : 0.5 * lambda;
    next = std::clamp(mu, 0.1 * lambda, 0.5 * lambda);
  }
  ++s.backtracks;
  if (s.backtracks > kMaxBacktracks || next < kMinLambda ||
      below_rounding(pb, w.dx, next) || !place_trial(pb, w.dx, next)) {
    std::copy(w.xb, w.xb + k, pb.x);
    end(kNoProgress, flag);
    return;
  }
  s.lambda = next;
  ask(awaiting_newton_trial, kWantShortenedTrial, flag);
}

void judge_broyden_trial(const Problem& pb, bool with_jacobian, int64_t* flag) {
  State& s = state;
  const int64_t k = pb.k;
  const Work& w = pb.w;
  const double phi_trial = half_norm2(pb.f, k);
  if (!std::isfinite(phi_trial)) {
    s.have_prev = 0;
    refresh(pb, flag);
    return;
  }
  if (residual_converged(pb, phi_trial)) {
    end(kConverged, flag);
    return;
  }
  correction(pb, pb.f, w.dxbar);
  double alpha = 0;
  const double theta = broyden_correction(pb, &alpha);
  if (!(theta < 1.0)) {
    s.have_prev = 0;
    if (with_jacobian && phi_trial < s.phi) {
      // No contraction on the kept factors, but the residual fell and the Jacobian came
      // with it: the trial is taken and the Newton step made from there on fresh factors
      // (rather than asking for the Jacobian at the current point again).
      take_point(pb, phi_trial);
      newton_step(pb, flag);
      return;
    }
    // No contraction: the trial is not taken.
    refresh(pb, flag);
    return;
  }
  take_point(pb, phi_trial);
  if (with_jacobian) {
    // The finishing Newton step, on fresh factors.
    s.have_prev = 0;
    newton_step(pb, flag);
    return;
  }
  broyden_step(pb, theta, alpha, flag);
}

// x (inside the bounds) and its residuals f become the current point.
void take_start(const Problem& pb, int64_t* flag) {
  const double phi = half_norm2(pb.f, pb.k);
  take_point(pb, phi);
  if (!std::isfinite(phi)) {
    end(kBadStart, flag);
    return;
  }
  if (residual_converged(pb, phi)) {
    end(kConverged, flag);
    return;
  }
  ask(awaiting_jacobian, kWantJacobianStart, flag);
}

void start_solve(const Problem& pb, int64_t* flag) {
  State& s = state;
  s = State{};
  forget_factors();
  s.k = pb.k;
  s.x_id = reinterpret_cast<std::uintptr_t>(pb.x);
  s.evaluations = 1;
  for (int64_t i = 0; i < pb.k; ++i) {
    if (std::isnan(pb.lower[i]) || std::isnan(pb.upper[i]) || pb.lower[i] > pb.upper[i] ||
        !std::isfinite(pb.x[i])) {
      end(kBadInput, flag);
      return;
    }
  }
  bool projected = false;
  for (int64_t i = 0; i < pb.k; ++i) {
    const double xi = std::clamp(pb.x[i], pb.lower[i], pb.upper[i]);
    projected = projected || xi != pb.x[i];
    pb.x[i] = xi;
  }
  if (projected) {
    ask(awaiting_start, kWantProjectedStart, flag);
    return;
  }
  take_start(pb, flag);
}

int64_t save_word(double v) { return std::bit_cast<int64_t>(v); }
double load_word(int64_t v) { return std::bit_cast<double>(v); }

}  // namespace

extern "C" void HOST_NONLINEAR_SOLVE(
    const int64_t* n, const int64_t* nnz, double* s3, double* s4, double* s5, double* x,
    const double* upper, const double* lower, const double* scale, double* work10, const double* f,
    double* s12, double* s13, const double* jac, double* s15, double* s16, double* s17, double* s18,
    double* s19, double* s20, double* s21, double* w22, double* w23, double* w24, double* w25,
    double* w26, double* w27, double* w28, const double* tol, const double* r30, const double* r31,
    const double* r32, double* s33, double* s34, const int64_t* global_real, const int64_t* i36,
    const int64_t* maxit, const int64_t* i38, const int64_t* i39, double* s40, const int64_t* i41,
    const int64_t* i42, const int64_t* i43, const int64_t* i44, const int64_t* i45,
    const int64_t* i46, const int64_t* i47, const int64_t* i48, const int64_t* i49,
    const int64_t* i50, const int64_t* i51, const int64_t* i52, const int64_t* i53,
    const int64_t* i54, int64_t* flag) {
  (void)nnz, (void)s3, (void)s4, (void)s5, (void)work10, (void)s12, (void)s13, (void)s15;
  (void)s16, (void)s17, (void)s18, (void)s19, (void)s20, (void)s21, (void)w24;
  (void)w25, (void)w26, (void)w27, (void)w28, (void)r30, (void)r31, (void)r32, (void)s33;
  (void)s34, (void)global_real, (void)i36, (void)i38, (void)i39, (void)s40, (void)i41;
  (void)i42, (void)i43, (void)i44, (void)i45, (void)i46, (void)i47, (void)i48, (void)i49;
  (void)i50, (void)i51, (void)i52, (void)i53, (void)i54;

  if (flag == nullptr || *flag <= 0) {
    return;  // nothing asked for
  }
  const bool start = *flag == 1;
  if (n == nullptr || *n < 1 || x == nullptr || upper == nullptr || lower == nullptr ||
      scale == nullptr || f == nullptr || jac == nullptr || w22 == nullptr || w23 == nullptr ||
      tol == nullptr || maxit == nullptr) {
    if (start) {
      state = State{};
      *flag = kBadInput;
    } else {
      end(kBadInput, flag);
    }
    return;
  }
  const double tolerance = std::isfinite(*tol) ? *tol : 0.0;
  bool unit_scale = true;
  for (int64_t i = 0; i < *n; ++i) {
    unit_scale &= scale[i] == 1.0;
  }
  const Problem pb{*n,        x,      upper,     lower, scale, f, jac, views(w22, w23, *n),
                   tolerance, *maxit, unit_scale};
  if (start) {
    start_solve(pb, flag);
    return;
  }

  State& s = state;
  if (s.phase == idle || s.k != pb.k || s.x_id != reinterpret_cast<std::uintptr_t>(x) ||
      s.last_flag != *flag) {
    *flag = kOutOfProtocol;  // a solve in progress, if any, stays as it is
    return;
  }
  ++s.evaluations;
  switch (s.phase) {
    case awaiting_start:
      take_start(pb, flag);
      return;
    case awaiting_jacobian:
      ++s.jacobians;
      take_point(pb, half_norm2(f, pb.k));
      if (!std::isfinite(s.phi)) {
        end(kSingular, flag);
        return;
      }
      newton_step(pb, flag);
      return;
    case awaiting_newton_trial: {
      const bool with_jacobian = s.last_flag >= 6;
      if (with_jacobian) {
        ++s.jacobians;
      }
      judge_newton_trial(pb, with_jacobian, flag);
      return;
    }
    case awaiting_broyden_trial: {
      const bool with_jacobian = s.last_flag >= 6;
      if (with_jacobian) {
        ++s.jacobians;
      }
      judge_broyden_trial(pb, with_jacobian, flag);
      return;
    }
    default:
      *flag = kOutOfProtocol;
      return;
  }
}

extern "C" int64_t corvane_host_nls_factorisations(void) { return factorisation_count; }

bool corvane::host_numerics::kept_factors(KeptFactors* out) {
  if (!last_factors_valid) return false;
  *out = last_factors;
  return true;
}

// Area 1 holds the integer words of the state, area 2 its reals, each after a marker word;
// areas 3 to 6 are not used. Restoring from areas that hold no saved state leaves no solve
// in progress.
extern "C" void HOST_NONLINEAR_SAVE(int64_t* a1, int64_t* a2, int64_t* a3, int64_t* a4, int64_t* a5,
                                    int64_t* a6, const int64_t* mode) {
  (void)a3, (void)a4, (void)a5, (void)a6;
  if (mode == nullptr || a1 == nullptr || a2 == nullptr) {
    return;
  }
  // The factors held belong to the solve being saved or replaced: a solve bracketed by this
  // pair starts without them.
  forget_factors();
  State& s = state;
  if (*mode == 1) {
    const int64_t ints[kIntWords] = {s.phase,         s.k,          static_cast<int64_t>(s.x_id),
                                     s.last_flag,     s.iterations, s.evaluations,
                                     s.jacobians,     s.backtracks, s.factorisations,
                                     s.broyden_steps, s.damped,     s.have_prev,
                                     s.clipped,       s.finished};
    const double reals[kRealWords] = {s.phi, s.lambda, s.dx_norm, s.prev_lambda, s.prev_dx_norm};
    a1[0] = kSaveMagic;
    std::copy(ints, ints + kIntWords, a1 + 1);
    a2[0] = kSaveMagic;
    for (std::size_t i = 0; i < kRealWords; ++i) {
      a2[1 + i] = save_word(reals[i]);
    }
  } else if (*mode == 2) {
    if (a1[0] != kSaveMagic || a2[0] != kSaveMagic) {
      s = State{};
      return;
    }
    s.phase = a1[1];
    s.k = a1[2];
    s.x_id = static_cast<std::uintptr_t>(a1[3]);
    s.last_flag = a1[4];
    s.iterations = a1[5];
    s.evaluations = a1[6];
    s.jacobians = a1[7];
    s.backtracks = a1[8];
    s.factorisations = a1[9];
    s.broyden_steps = a1[10];
    s.damped = a1[11];
    s.have_prev = a1[12];
    s.clipped = a1[13];
    s.finished = a1[14];
    s.phi = load_word(a2[1]);
    s.lambda = load_word(a2[2]);
    s.dx_norm = load_word(a2[3]);
    s.prev_lambda = load_word(a2[4]);
    s.prev_dx_norm = load_word(a2[5]);
  }
}
