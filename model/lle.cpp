// Liquid stability and liquid-liquid equilibrium over any activity model
// (include/corvane/lle.hpp; the methods in docs/lle.md).
//
// Everything works on the components present in the feed (the others stay at zero): a trial
// phase or a liquid of a split can only hold what the feed holds. Chemical potentials are
// mu_i = ln x_i + ln gamma_i (pure-liquid reference, per RT).
#include "corvane/lle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "vle_detail.hpp"

namespace corvane {
namespace {

// Mole fractions must sum to 1 within this.
constexpr double kSumTol = 1e-6;
// A trial with a tangent-plane distance below -kTpdTol makes a liquid unstable.
constexpr double kTpdTol = 1e-10;
// A trial has returned to the liquid under test when no ln w_i differs from ln z_i by more.
constexpr double kTrivialLn = 1e-4;
// A trial is stationary when max_i |ln W_i + ln gamma_i(w) - mu_i(z)| is below this.
constexpr double kTrialTol = 1e-10;
constexpr double kTrialFloor = 1e-8;
// A split is converged when max_i |mu_i(a) - mu_i(b)| is below this; it is returned only when
// the activities agree to kActivityTol, the mass balance to kMassTol and the liquids differ
// by more than kDistinct in some mole fraction.
constexpr double kSplitTol = 1e-12;
constexpr double kSplitFloor = 1e-10;
constexpr double kActivityTol = 1e-10;
constexpr double kMassTol = 1e-12;
constexpr double kDistinct = 1e-6;
// Forward-difference step in a mole number (total amount 1) where the model gives no dn.
constexpr double kFdStep = 1e-7;
// The mole fraction of each other component in a pure-component trial.
constexpr double kNearPure = 1e-10;
// Iteration limits: substitutions before the Newton steps of a trial and of a split, Newton
// steps, halvings of one Newton step, and the substitutions a split falls back to.
constexpr int kTrialSubstitutions = 3;
constexpr int kSplitSubstitutions = 3;
constexpr int kNewtonSteps = 40;
constexpr int kHalvings = 12;
constexpr int kFallbackSubstitutions = 100;
// Substitutions allowed to a split started from a neighbouring solution (a continuation):
// when that is not enough, a stability test starts the split afresh.
constexpr int kContinuationSubstitutions = 12;
// Smallest mole number or trial amount kept (keeps every logarithm finite).
constexpr double kTiny = 1e-300;

std::string shown(double v, int digits = 10) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v + 0.0);
  return buf;
}

std::string shown(std::span<const double> x) {
  std::string s = "(";
  for (std::size_t i = 0; i < x.size(); ++i) s += (i ? ", " : "") + shown(x[i], 6);
  return s + ")";
}

[[noreturn]] void bad(const std::string& what, const std::string& parameter) {
  throw ModelError(what, parameter);
}

[[noreturn]] void no_solution(const std::string& what, const std::string& parameter) {
  throw LleNoSolution(what, parameter);
}

void check_temperature(double T) {
  if (!std::isfinite(T) || T <= 0.0) bad("T must be a positive temperature in K, got " + shown(T), "T");
}

// Checks a composition of n components; returns it normalised.
std::vector<double> checked_composition(std::span<const double> x, std::size_t n, const char* name) {
  if (x.size() != n)
    bad(std::string(name) + " has " + std::to_string(x.size()) + " mole fractions for " +
            std::to_string(n) + " components", name);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0.0)
      bad(std::string("mole fraction ") + name + "[" + std::to_string(i) +
              "] must be finite and not negative, got " + shown(x[i]), name);
    sum += x[i];
  }
  if (std::abs(sum - 1.0) > kSumTol)
    bad(std::string("the mole fractions ") + name + " sum to " + shown(sum) + ", not 1", name);
  std::vector<double> out(x.begin(), x.end());
  for (double& v : out) v /= sum;
  return out;
}

double max_abs(std::span<const double> v) {
  double m = 0.0;
  for (const double a : v) m = std::max(m, std::abs(a));
  return m;
}

// Solves H y = b for a symmetric n x n matrix (row-major) by Cholesky; when H is not positive
// definite, by the Cholesky factor of H + s I with the smallest shift s = 10^k (scaled to H)
// that is. The shift turns a Newton step into a step between Newton and steepest descent.
std::vector<double> solve_spd(std::vector<double> h, std::vector<double> b, std::size_t n) {
  double scale = 0.0;
  for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::abs(h[i * n + i]));
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::vector<double> a = h;
    if (attempt > 0) {
      const double shift = scale * std::pow(10.0, attempt - 12);
      for (std::size_t i = 0; i < n; ++i) a[i * n + i] += shift;
    }
    std::vector<double> y = b;
    if (vle_detail::cholesky_solve(a, y, n)) return y;
  }
  return std::vector<double>(n, 0.0);
}

// ln gamma (and d ln gamma/dn) of the present components at T, counting model evaluations.
class Liquid {
 public:
  Liquid(const Model& m, double T, const LleOptions& o)
      : m_(m), T_(T), n_(m.size()), try_dn_(o.model_dn) {}

  void use(std::vector<std::size_t> present) { present_ = std::move(present); }
  [[nodiscard]] const std::vector<std::size_t>& present() const { return present_; }
  [[nodiscard]] std::size_t size() const { return present_.size(); }
  [[nodiscard]] double T() const { return T_; }

  // The full composition (zeros for absent components) of reduced mole fractions.
  [[nodiscard]] std::vector<double> full(std::span<const double> x) const {
    std::vector<double> out(n_, 0.0);
    for (std::size_t a = 0; a < present_.size(); ++a) out[present_[a]] = x[a];
    return out;
  }

  // ln gamma at the reduced composition x; with dn given also d ln gamma_i/dn_j at [j k + i].
  void at(std::span<const double> x, std::vector<double>& lng, std::vector<double>* dn) {
    const std::size_t k = present_.size();
    full_x_ = full(x);
    run(full_x_, dn != nullptr && try_dn_);
    lng.resize(k);
    for (std::size_t a = 0; a < k; ++a) lng[a] = r_.ln_gamma[present_[a]];
    last_full_ = r_.ln_gamma;
    if (dn == nullptr) return;
    dn->assign(k * k, 0.0);
    if (r_.dln_gamma_dn.size() == n_ * n_) {
      used_model_ = true;
      for (std::size_t b = 0; b < k; ++b)
        for (std::size_t a = 0; a < k; ++a) (*dn)[b * k + a] = r_.dln_gamma_dn[present_[b] * n_ + present_[a]];
      return;
    }
    // Forward differences: n_j moved by h from a total amount of 1, then normalised.
    used_fd_ = true;
    std::vector<double> xp(x.begin(), x.end());
    for (std::size_t b = 0; b < k; ++b) {
      for (std::size_t a = 0; a < k; ++a) xp[a] = (x[a] + (a == b ? kFdStep : 0.0)) / (1.0 + kFdStep);
      run(full(xp), false);
      for (std::size_t a = 0; a < k; ++a)
        (*dn)[b * k + a] = (r_.ln_gamma[present_[a]] - lng[a]) / kFdStep;
    }
  }

  // d ln gamma/dn at x where ln gamma there is already known (lng, reduced): from the model
  // (an evaluation) or by forward differences (one evaluation per component).
  void derivatives_at(std::span<const double> x, const std::vector<double>& lng, std::vector<double>& dn) {
    if (try_dn_) {
      std::vector<double> again;
      at(x, again, &dn);
      return;
    }
    const std::size_t k = present_.size();
    const std::vector<double> keep = last_full_;
    dn.assign(k * k, 0.0);
    used_fd_ = true;
    std::vector<double> xp(x.begin(), x.end());
    for (std::size_t b = 0; b < k; ++b) {
      for (std::size_t a = 0; a < k; ++a) xp[a] = (x[a] + (a == b ? kFdStep : 0.0)) / (1.0 + kFdStep);
      run(full(xp), false);
      for (std::size_t a = 0; a < k; ++a) dn[b * k + a] = (r_.ln_gamma[present_[a]] - lng[a]) / kFdStep;
    }
    last_full_ = keep;
  }

  // ln gamma of every component at the last composition asked for.
  [[nodiscard]] const std::vector<double>& full_ln_gamma() const { return last_full_; }
  [[nodiscard]] int evaluations() const { return evaluations_; }
  // Whether d ln gamma/dn still comes from the model (false: forward differences).
  [[nodiscard]] bool model_dn() const { return try_dn_; }
  [[nodiscard]] Derivatives derivatives() const {
    if (used_fd_) return Derivatives::finite_differences;
    return used_model_ ? Derivatives::model : Derivatives::none;
  }

 private:
  void run(const std::vector<double>& x, bool dn) {
    Request req;
    req.gamma = true;
    req.derivative = false;
    req.pairs = false;
    req.dn = dn;
    try {
      ++evaluations_;
      m_.evaluate(T_, x, r_, req);
    } catch (const ModelError& e) {
      if (dn && e.parameter().rfind("dln_gamma_dn", 0) == 0) {
        // The model gives no (usable) composition derivatives: differences from now on.
        try_dn_ = false;
        run(x, false);
        return;
      }
      throw ModelError("at T = " + shown(T_) + " K, x = " + shown(x) + ": " + e.what(), e.parameter(),
                       e.messages(), e.kind());
    }
  }

  const Model& m_;
  double T_;
  std::size_t n_;
  bool try_dn_;
  bool used_model_ = false, used_fd_ = false;
  int evaluations_ = 0;
  std::vector<std::size_t> present_;
  std::vector<double> full_x_, last_full_;
  Result r_;
};

// The present components of a composition.
std::vector<std::size_t> present_in(std::span<const double> z) {
  std::vector<std::size_t> p;
  for (std::size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0) p.push_back(i);
  return p;
}

std::vector<double> reduced(std::span<const double> z, const std::vector<std::size_t>& present) {
  std::vector<double> out;
  for (const std::size_t i : present) out.push_back(z[i]);
  double s = 0.0;
  for (const double v : out) s += v;
  for (double& v : out) v /= s;
  return out;
}

// mu_i = ln x_i + ln gamma_i.
std::vector<double> potentials(std::span<const double> x, std::span<const double> lng) {
  std::vector<double> mu(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) mu[i] = std::log(std::max(x[i], kTiny)) + lng[i];
  return mu;
}

double dot(std::span<const double> a, std::span<const double> b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// ---------------------------------------------------------------------------------------
// Stability

struct Trial {
  std::vector<double> w;    // mole fractions (reduced)
  std::vector<double> lng;  // ln gamma at w
  double tpd = 0.0;
  bool trivial = false;
};

struct StabilityCore {
  std::vector<double> z, lng_z, mu_z;  // reduced
  std::vector<double> full_lng_z;      // ln gamma of every component at z
  std::vector<Trial> trials;           // the non-trivial ones, most negative tpd first
  int started = 0;
};

// Minimises the modified tangent-plane distance tm(W) = 1 + sum_i W_i (ln W_i + ln gamma_i(w)
// - mu_i(z) - 1), w = W/sum W, from ln W = lnw0: successive substitution, then Newton steps in
// alpha_i = 2 sqrt(W_i) (Michelsen's variables: the Hessian is I + sqrt(W_i W_j) d ln gamma_i/d
// W_j + diag(g_i/2) and tends to the identity where the trial vanishes).
Trial minimise_trial(Liquid& liq, const std::vector<double>& mu_z, const std::vector<double>& z,
                     std::vector<double> lnW) {
  const std::size_t k = z.size();
  std::vector<double> W(k), w(k), lng, dn, g(k);
  Trial t;
  const auto evaluate = [&](const std::vector<double>& ln_w_amounts, bool with_dn) {
    double beta = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
      W[i] = std::max(std::exp(ln_w_amounts[i]), kTiny);
      beta += W[i];
    }
    for (std::size_t i = 0; i < k; ++i) w[i] = W[i] / beta;
    liq.at(w, lng, with_dn ? &dn : nullptr);
    double tm = 1.0;
    for (std::size_t i = 0; i < k; ++i) {
      g[i] = std::log(W[i]) + lng[i] - mu_z[i];
      tm += W[i] * (g[i] - 1.0);
    }
    return std::make_pair(tm, beta);
  };
  const auto finish = [&](double beta) {
    t.w = w;
    t.lng = lng;
    t.tpd = dot(w, g) - std::log(beta);
    double d = 0.0;
    for (std::size_t i = 0; i < k; ++i) d = std::max(d, std::abs(std::log(w[i]) - std::log(z[i])));
    t.trivial = d < kTrivialLn;
    return t;
  };
  const auto is_trivial = [&] {
    for (std::size_t i = 0; i < k; ++i)
      if (std::abs(std::log(w[i]) - std::log(z[i])) >= kTrivialLn) return false;
    return true;
  };
  // Successive substitution: ln W_i = mu_i(z) - ln gamma_i(w).
  auto [tm, beta] = evaluate(lnW, false);
  for (int it = 0; it < kTrialSubstitutions; ++it) {
    if (max_abs(g) < kTrialTol || is_trivial()) return finish(beta);
    for (std::size_t i = 0; i < k; ++i) lnW[i] = mu_z[i] - lng[i];
    std::tie(tm, beta) = evaluate(lnW, it + 1 == kTrialSubstitutions);
  }
  if (dn.empty()) liq.derivatives_at(w, lng, dn);
  // Newton steps in alpha, each checked to lower tm (halved otherwise). Below kTrialFloor a
  // step that no longer halves the residual is at the rounding level of ln gamma.
  std::vector<double> h(k * k), grad(k), alpha(k), step;
  double g_before = std::numeric_limits<double>::infinity();
  for (int it = 0; it < kNewtonSteps; ++it) {
    const double g_now = max_abs(g);
    if (g_now < kTrialTol || (g_now < kTrialFloor && g_now > 0.5 * g_before)) return finish(beta);
    if (is_trivial()) return finish(beta);
    g_before = g_now;
    for (std::size_t i = 0; i < k; ++i) {
      const double s = std::sqrt(W[i]);
      alpha[i] = 2.0 * s;
      grad[i] = -s * g[i];
      for (std::size_t j = 0; j < k; ++j)
        h[i * k + j] = s * std::sqrt(W[j]) * 0.5 * (dn[j * k + i] + dn[i * k + j]) / beta;
      h[i * k + i] += 1.0 + 0.5 * g[i];
    }
    step = solve_spd(h, grad, k);
    const double tm0 = tm, beta0 = beta;
    const std::vector<double> W0 = W, w0 = w, g0 = g, lng0 = lng, dn0 = dn, lnW0 = lnW;
    bool accepted = false;
    double s = 1.0;
    for (int half = 0; half <= kHalvings; ++half, s *= 0.5) {
      for (std::size_t i = 0; i < k; ++i) {
        const double a = alpha[i] + s * step[i];
        lnW[i] = std::log(std::max(0.25 * a * a, kTiny));
      }
      std::tie(tm, beta) = evaluate(lnW, liq.model_dn());
      if (tm < tm0 || (tm <= tm0 + 1e-13 * (1.0 + std::abs(tm0)) && max_abs(g) < g_now)) {
        accepted = true;
        break;
      }
    }
    if (!accepted) {
      // No step lowers tm: this is as far as the trial gets.
      W = W0, w = w0, g = g0, lng = lng0, dn = dn0, lnW = lnW0, tm = tm0, beta = beta0;
      return finish(beta);
    }
    // Differences only at the point taken.
    if (!liq.model_dn()) liq.derivatives_at(w, lng, dn);
  }
  return finish(beta);
}

// The stability test of the reduced liquid z (the Liquid set to its present components).
// Trials from `first` (reduced compositions: the trial phases of a neighbouring liquid) come
// before the test's own starts; one of them that reaches tpd < -kTpdTol ends the test, since
// no further trial can make the liquid stable.
StabilityCore test_stability(Liquid& liq, const std::vector<double>& z,
                             const std::vector<std::vector<double>>& first = {},
                             vle_detail::TrialCache* cache = nullptr) {
  const std::size_t k = z.size();
  StabilityCore c;
  c.z = z;
  liq.at(z, c.lng_z, nullptr);
  c.full_lng_z = liq.full_ln_gamma();
  c.mu_z = potentials(z, c.lng_z);
  if (k < 2) return c;
  for (const auto& w : first) {
    std::vector<double> lnW(k);
    for (std::size_t i = 0; i < k; ++i) lnW[i] = std::log(std::max(w[i], kTiny));
    ++c.started;
    Trial t = minimise_trial(liq, c.mu_z, z, lnW);
    if (t.trivial || !std::isfinite(t.tpd)) continue;
    const bool negative = t.tpd < -kTpdTol;
    c.trials.push_back(std::move(t));
    if (negative) {
      std::stable_sort(c.trials.begin(), c.trials.end(),
                       [](const Trial& a, const Trial& b) { return a.tpd < b.tpd; });
      return c;
    }
  }
  // Starting points: one per component, the component pure and the others infinitely dilute
  // (ln W_i = mu_i(z) - ln gamma_i there), and an ideal trial phase (ln W_i = mu_i(z)).
  // ln gamma at the near-pure compositions depends on T and the present components only: a
  // cache made at the same T for the same components gives them without an evaluation.
  const bool cached = cache && cache->T == liq.T() && cache->present == liq.present() &&
                      cache->pure_lng.size() == k;
  if (cache && !cached) {
    cache->T = liq.T();
    cache->present = liq.present();
    cache->pure_lng.clear();
  }
  std::vector<std::vector<double>> starts;
  std::vector<double> x(k), lng;
  for (std::size_t p = 0; p < k; ++p) {
    if (cached) {
      lng = cache->pure_lng[p];
    } else {
      for (std::size_t i = 0; i < k; ++i) x[i] = i == p ? 1.0 - kNearPure * static_cast<double>(k - 1) : kNearPure;
      liq.at(x, lng, nullptr);
      if (cache) cache->pure_lng.push_back(lng);
    }
    std::vector<double> lnW(k);
    for (std::size_t i = 0; i < k; ++i) lnW[i] = c.mu_z[i] - lng[i];
    starts.push_back(std::move(lnW));
  }
  starts.push_back(c.mu_z);
  for (const auto& s : starts) {
    ++c.started;
    Trial t = minimise_trial(liq, c.mu_z, z, s);
    if (t.trivial || !std::isfinite(t.tpd)) continue;
    // A trial that ends where an earlier one did adds nothing.
    bool seen = false;
    for (const Trial& o : c.trials) {
      double d = 0.0;
      for (std::size_t i = 0; i < k; ++i) d = std::max(d, std::abs(o.w[i] - t.w[i]));
      seen = seen || d < 1e-7;
    }
    if (!seen) c.trials.push_back(std::move(t));
  }
  std::stable_sort(c.trials.begin(), c.trials.end(),
                   [](const Trial& a, const Trial& b) { return a.tpd < b.tpd; });
  return c;
}

bool unstable(const StabilityCore& c) { return !c.trials.empty() && c.trials.front().tpd < -kTpdTol; }

// ---------------------------------------------------------------------------------------
// Two liquids

struct Split {
  std::vector<double> xa, xb, lnga, lngb;  // reduced
  double beta = 0.0;                       // mole fraction of the feed in liquid a
  std::vector<double> full_lnga, full_lngb;
};

// The phase fraction beta of liquid a for distribution ratios K = xa/xb, from 1/2; nullopt
// when every K lies on one side of 1.
std::optional<double> rachford_rice(const std::vector<double>& z, const std::vector<double>& K) {
  return vle_detail::rachford_rice(z, K, 0.5);
}

// A split into the amounts v (liquid a) and z - v (liquid b): the liquids, g = mu(a) - mu(b)
// and the Gibbs energy G = sum_i v_i mu_i(a) + (z_i - v_i) mu_i(b).
struct SplitState {
  std::vector<double> v, xa, xb, lnga, lngb, dna, dnb, g, full_a, full_b;
  double na = 0.0, nb = 0.0, G = 0.0;
};

void evaluate_split(Liquid& liq, const std::vector<double>& z, SplitState& s, bool with_dn) {
  const std::size_t k = z.size();
  s.na = 0.0, s.nb = 0.0;
  s.xa.resize(k), s.xb.resize(k);
  for (std::size_t i = 0; i < k; ++i) s.na += s.v[i], s.nb += z[i] - s.v[i];
  for (std::size_t i = 0; i < k; ++i) s.xa[i] = s.v[i] / s.na, s.xb[i] = (z[i] - s.v[i]) / s.nb;
  if (!with_dn) s.dna.clear(), s.dnb.clear();
  liq.at(s.xa, s.lnga, with_dn ? &s.dna : nullptr);
  s.full_a = liq.full_ln_gamma();
  liq.at(s.xb, s.lngb, with_dn ? &s.dnb : nullptr);
  s.full_b = liq.full_ln_gamma();
  const auto mua = potentials(s.xa, s.lnga), mub = potentials(s.xb, s.lngb);
  s.g.resize(k);
  s.G = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    s.g[i] = mua[i] - mub[i];
    s.G += s.v[i] * mua[i] + (z[i] - s.v[i]) * mub[i];
  }
}

// Solves the split of the reduced feed z from distribution ratios ln K (liquid a over liquid
// b). Returns nullopt, with the reason in `why`, when it does not converge or ends at one
// liquid. mu_z: the feed's chemical potentials (for the Gibbs-energy check).
std::optional<Split> solve_split(Liquid& liq, const std::vector<double>& z, const std::vector<double>& mu_z,
                                 std::vector<double> lnK, std::string& why,
                                 int max_substitutions = kFallbackSubstitutions) {
  const std::size_t k = z.size();
  std::vector<double> K(k), xa(k), xb(k), la, lb;
  SplitState s;
  s.v.resize(k);
  // Successive substitution ln K = ln gamma(b) - ln gamma(a), the phase fraction from
  // Rachford-Rice (a negative flash allowed on the way), with a dominant-eigenvalue
  // extrapolation every fourth step. Ends after at least min_steps with a split inside the
  // feed evaluated in s (with d ln gamma/dn when dn_at_end), or at convergence; false when it
  // finds no such split within max_steps.
  const auto substitute = [&](int min_steps, int max_steps, bool dn_at_end) {
    std::vector<double> d_old, d_new(k);
    for (int it = 0; it < max_steps; ++it) {
      for (std::size_t i = 0; i < k; ++i) K[i] = std::exp(lnK[i]);
      const auto beta = rachford_rice(z, K);
      if (!beta) {
        why = "the distribution ratios all lie on one side of 1";
        return false;
      }
      double sa = 0.0, sb = 0.0;
      for (std::size_t i = 0; i < k; ++i) {
        xb[i] = z[i] / (1.0 + *beta * (K[i] - 1.0));
        xa[i] = K[i] * xb[i];
        sa += xa[i], sb += xb[i];
      }
      if (*beta > 0.0 && *beta < 1.0) {
        for (std::size_t i = 0; i < k; ++i) s.v[i] = *beta * xa[i];
        const bool last = it + 1 >= min_steps;
        evaluate_split(liq, z, s, last && dn_at_end);
        if (max_abs(s.g) < kSplitTol || last) return true;
        for (std::size_t i = 0; i < k; ++i) d_new[i] = s.lngb[i] - s.lnga[i] - lnK[i];
      } else {
        for (std::size_t i = 0; i < k; ++i) xa[i] /= sa, xb[i] /= sb;
        liq.at(xa, la, nullptr);
        liq.at(xb, lb, nullptr);
        for (std::size_t i = 0; i < k; ++i) d_new[i] = lb[i] - la[i] - lnK[i];
      }
      double lambda = 0.0;
      if ((it + 1) % 4 == 0 && !d_old.empty()) {
        const double den = dot(d_old, d_old);
        if (den > 0.0) lambda = dot(d_new, d_old) / den;
        if (!(lambda > 0.0 && lambda < 0.95)) lambda = 0.0;
      }
      for (std::size_t i = 0; i < k; ++i) lnK[i] += d_new[i] / (1.0 - lambda);
      d_old = d_new;
      if (max_abs(lnK) < 1e-9) {
        why = "the two liquids merged into one";
        return false;
      }
    }
    why = "the substitution found no split inside the feed";
    return false;
  };
  if (!substitute(kSplitSubstitutions, max_substitutions, true)) return std::nullopt;
  // Newton steps on v (the amounts in liquid a): H dv = -(mu(a) - mu(b)) with
  // H = (diag(1/xa) - 1 1' + Da)/na + (diag(1/xb) - 1 1' + Db)/nb, every step kept inside
  // 0 < v < z and checked to lower G (halved otherwise).
  const auto with_dn = [&] {
    if (s.dna.empty()) liq.derivatives_at(s.xa, s.lnga, s.dna);
    if (s.dnb.empty()) liq.derivatives_at(s.xb, s.lngb, s.dnb);
  };
  std::vector<double> h(k * k), rhs(k);
  double g_before = std::numeric_limits<double>::infinity();
  bool at_floor = false;
  for (int it = 0; it < kNewtonSteps && max_abs(s.g) >= kSplitTol; ++it) {
    // Below kSplitFloor a Newton step that no longer halves the residual is at the rounding
    // level of the model's ln gamma.
    if (max_abs(s.g) < kSplitFloor && max_abs(s.g) > 0.5 * g_before) {
      at_floor = true;
      break;
    }
    g_before = max_abs(s.g);
    with_dn();
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = 0; j < k; ++j) {
        const double da = 0.5 * (s.dna[j * k + i] + s.dna[i * k + j]);
        const double db = 0.5 * (s.dnb[j * k + i] + s.dnb[i * k + j]);
        h[i * k + j] = (da - 1.0) / s.na + (db - 1.0) / s.nb;
      }
      h[i * k + i] += 1.0 / s.v[i] + 1.0 / (z[i] - s.v[i]);
      rhs[i] = -s.g[i];
    }
    const std::vector<double> dv = solve_spd(h, rhs, k);
    // The step is taken in u_i = ln(v_i/(z_i - v_i)): to first order the Newton step, and
    // never out of 0 < v < z (a trace amount moves by factors, not past zero).
    std::vector<double> du(k);
    double scale = 1.0;
    for (std::size_t i = 0; i < k; ++i) {
      du[i] = dv[i] * z[i] / (s.v[i] * (z[i] - s.v[i]));
      if (!std::isfinite(du[i])) du[i] = 0.0;
      scale = std::max(scale, std::abs(du[i]) / 8.0);
    }
    const SplitState old = s;
    bool accepted = false;
    double step = 1.0 / scale;
    for (int half = 0; half <= kHalvings && !accepted; ++half, step *= 0.5) {
      for (std::size_t i = 0; i < k; ++i) {
        const double u = std::log(old.v[i]) - std::log(z[i] - old.v[i]) + step * du[i];
        // v = z/(1 + e^-u) and z - v = z/(1 + e^u), each without cancellation.
        s.v[i] = std::clamp(u >= 0.0 ? z[i] / (1.0 + std::exp(-u)) : z[i] * std::exp(u) / (1.0 + std::exp(u)),
                            kTiny, z[i] * (1.0 - 1e-16));
      }
      evaluate_split(liq, z, s, liq.model_dn());
      accepted = s.G < old.G ||
                 (s.G <= old.G + 1e-13 * (1.0 + std::abs(old.G)) && max_abs(s.g) < max_abs(old.g));
    }
    if (!accepted) {
      s = old;
      at_floor = max_abs(s.g) < kSplitFloor;
      break;
    }
  }
  if (max_abs(s.g) >= kSplitTol && !at_floor) {
    // Newton stalled or ran out of steps: substitution from where it got to.
    for (std::size_t i = 0; i < k; ++i) lnK[i] = std::log(s.xa[i]) - std::log(s.xb[i]);
    if (!substitute(max_substitutions, max_substitutions, false)) return std::nullopt;
    if (max_abs(s.g) >= kSplitFloor) {
      why = "no convergence (largest difference of the chemical potentials " + shown(max_abs(s.g), 3) + ")";
      return std::nullopt;
    }
  }
  // The checks of a split.
  double distinct = 0.0, activity = 0.0, mass = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    distinct = std::max(distinct, std::abs(s.xa[i] - s.xb[i]));
    activity = std::max(activity, std::abs(s.xa[i] * std::exp(s.lnga[i]) - s.xb[i] * std::exp(s.lngb[i])));
    mass = std::max(mass, std::abs(s.na * s.xa[i] + s.nb * s.xb[i] - z[i]));
  }
  double dG = s.G;
  for (std::size_t i = 0; i < k; ++i) dG -= z[i] * mu_z[i];
  if (!(distinct > kDistinct)) {
    why = "the two liquids merged into one";
    return std::nullopt;
  }
  if (!(s.na > 0.0 && s.nb > 0.0)) {
    why = "a liquid has no amount";
    return std::nullopt;
  }
  if (!(activity <= kActivityTol)) {
    why = "the activities of the liquids differ by " + shown(activity, 3);
    return std::nullopt;
  }
  if (!(mass <= kMassTol)) {
    why = "the mass balance is off by " + shown(mass, 3);
    return std::nullopt;
  }
  if (!(dG < 0.0)) {
    why = "the split does not lower the Gibbs energy (by " + shown(dG, 3) + ")";
    return std::nullopt;
  }
  Split out;
  out.xa = s.xa, out.xb = s.xb, out.lnga = s.lnga, out.lngb = s.lngb, out.beta = s.na;
  out.full_lnga = s.full_a, out.full_lngb = s.full_b;
  return out;
}

// The split of z from an unstable stability test.
std::optional<Split> split_from_test(Liquid& liq, const StabilityCore& c, std::string& why) {
  const std::size_t k = c.z.size();
  std::vector<double> lnK(k), K(k);
  // Two trials with the feed between them are the best start there is: the two liquids.
  for (std::size_t b = 1; b < c.trials.size(); ++b) {
    const Trial& t = c.trials.front();
    const Trial& u = c.trials[b];
    if (!(t.tpd < -kTpdTol && u.tpd < -kTpdTol)) break;
    for (std::size_t i = 0; i < k; ++i) lnK[i] = std::log(t.w[i]) - std::log(u.w[i]), K[i] = std::exp(lnK[i]);
    const auto beta = rachford_rice(c.z, K);
    if (!beta || !(*beta > 0.0 && *beta < 1.0)) continue;
    auto s = solve_split(liq, c.z, c.mu_z, lnK, why);
    if (s) return s;
    break;
  }
  // Else each trial in turn against the feed (most negative tpd first).
  for (const Trial& t : c.trials) {
    if (!(t.tpd < -kTpdTol)) break;
    for (std::size_t i = 0; i < k; ++i) lnK[i] = c.lng_z[i] - t.lng[i];
    auto s = solve_split(liq, c.z, c.mu_z, lnK, why);
    if (s) return s;
  }
  return std::nullopt;
}

// The order of two liquids: decreasing mole fraction of the first component in which they
// differ.
bool a_first(const std::vector<double>& xa, const std::vector<double>& xb) {
  for (std::size_t i = 0; i < xa.size(); ++i)
    if (xa[i] != xb[i]) return xa[i] > xb[i];
  return true;
}

std::vector<LiquidPhase> phases_of(const Liquid& liq, const Split& s) {
  LiquidPhase a, b;
  a.x = liq.full(s.xa), b.x = liq.full(s.xb);
  a.fraction = s.beta, b.fraction = 1.0 - s.beta;
  a.ln_gamma = s.full_lnga, b.ln_gamma = s.full_lngb;
  if (!a_first(a.x, b.x)) std::swap(a, b);
  return {a, b};
}

// The result of a stability test on the liquid, with the evaluations made so far.
Stability stability_of(const Liquid& liq, const StabilityCore& c) {
  Stability s;
  s.trials = c.started;
  s.evaluations = liq.evaluations();
  s.derivatives = liq.derivatives();
  if (!c.trials.empty()) {
    s.trial = liq.full(c.trials.front().w);
    s.tpd = c.trials.front().tpd;
  }
  s.stable = !unstable(c);
  return s;
}

// The liquid z as one phase, or (when the test found it unstable and `split` asks for it)
// the two liquids it splits into; each phase carries the evaluations of the whole call and
// of its stability test.
std::vector<LiquidPhase> phases_after_test(Liquid& liq, const StabilityCore& c,
                                           const std::vector<double>& z, double T,
                                           int test_evaluations, bool split) {
  std::vector<LiquidPhase> out;
  if (!unstable(c) || !split) {
    LiquidPhase p;
    p.x = z;
    p.fraction = 1.0;
    p.ln_gamma = c.full_lng_z;
    out.push_back(std::move(p));
  } else {
    std::string why;
    const auto s = split_from_test(liq, c, why);
    if (!s)
      no_solution("the liquid " + shown(z) + " at T = " + shown(T) + " K is unstable (tpd = " +
                      shown(c.trials.front().tpd, 4) + ") but no two-liquid split was found: " + why,
                  "z");
    out = phases_of(liq, *s);
  }
  for (auto& p : out) {
    p.evaluations = liq.evaluations();
    p.stability_evaluations = test_evaluations;
    p.derivatives = liq.derivatives();
  }
  return out;
}

}  // namespace

const char* derivatives_name(Derivatives d) {
  switch (d) {
    case Derivatives::none: return "none";
    case Derivatives::model: return "model";
    case Derivatives::finite_differences: return "finite differences";
  }
  return "";
}

Stability stability(const Model& m, double T, std::span<const double> x, const LleOptions& options) {
  check_temperature(T);
  const std::vector<double> z = checked_composition(x, m.size(), "x");
  Liquid liq(m, T, options);
  const auto present = present_in(z);
  liq.use(present);
  const StabilityCore c = test_stability(liq, reduced(z, present));
  return stability_of(liq, c);
}

std::vector<LiquidPhase> lle(const Model& m, double T, std::span<const double> z_in, const LleOptions& options) {
  check_temperature(T);
  const std::vector<double> z = checked_composition(z_in, m.size(), "z");
  Liquid liq(m, T, options);
  const auto present = present_in(z);
  liq.use(present);
  const StabilityCore c = test_stability(liq, reduced(z, present));
  const int test_evaluations = liq.evaluations();
  return phases_after_test(liq, c, z, T, test_evaluations, true);
}

std::vector<LiquidPhase> vle_detail::lle_near(const Model& m, double T, std::span<const double> x,
                                              const std::vector<std::vector<double>>& first,
                                              TrialCache* cache, Stability* test, bool split) {
  check_temperature(T);
  const std::vector<double> z = checked_composition(x, m.size(), "x");
  Liquid liq(m, T, LleOptions{});
  const auto present = present_in(z);
  liq.use(present);
  std::vector<std::vector<double>> starts;
  for (const auto& w : first)
    if (w.size() == m.size()) starts.push_back(reduced(w, present));
  const StabilityCore c = test_stability(liq, reduced(z, present), starts, cache);
  const int test_evaluations = liq.evaluations();
  if (test) *test = stability_of(liq, c);
  return phases_after_test(liq, c, z, T, test_evaluations, split);
}

std::vector<LiquidPhase> vle_detail::split_from(const Model& m, double T, std::span<const double> z_in,
                                                std::span<const double> xa, std::span<const double> xb) {
  check_temperature(T);
  const std::vector<double> z = checked_composition(z_in, m.size(), "z");
  Liquid liq(m, T, LleOptions{});
  const auto present = present_in(z);
  liq.use(present);
  const std::vector<double> zr = reduced(z, present);
  const std::size_t k = zr.size();
  std::vector<double> lnK(k), lng_z;
  const std::vector<double> ar = reduced(xa, present), br = reduced(xb, present);
  for (std::size_t i = 0; i < k; ++i) {
    if (!(ar[i] > 0.0 && br[i] > 0.0)) return {};
    lnK[i] = std::log(ar[i]) - std::log(br[i]);
  }
  liq.at(zr, lng_z, nullptr);
  std::string why;
  const auto s = solve_split(liq, zr, potentials(zr, lng_z), lnK, why, kContinuationSubstitutions);
  if (!s) {
    LiquidPhase none;
    none.evaluations = liq.evaluations();
    return {none};  // one phase with no x: no split from these liquids
  }
  std::vector<LiquidPhase> out = phases_of(liq, *s);
  for (auto& p : out) {
    p.evaluations = liq.evaluations();
    p.derivatives = liq.derivatives();
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Binaries: the mutual solubilities over temperature

namespace {

// A miscibility gap on the edge between components i and j (or of a binary): the mole
// fractions of i at the ends of the widest stretch where the Gibbs energy of mixing lies
// above its convex hull over a grid in x_i (dense near the pure ends), or nullopt.
std::optional<std::pair<double, double>> scan_gap(Liquid& liq, std::size_t i, std::size_t j) {
  std::vector<double> grid = {0.0};
  for (int e = -10; e <= -3; ++e) grid.push_back(std::pow(10.0, e));
  grid.push_back(0.005);
  for (int s = 1; s <= 49; ++s) grid.push_back(0.02 * s);
  grid.push_back(0.995);
  for (int e = -3; e >= -10; --e) grid.push_back(1.0 - std::pow(10.0, e));
  grid.push_back(1.0);
  std::sort(grid.begin(), grid.end());
  liq.use({i, j});
  std::vector<double> g(grid.size(), 0.0), lng;
  for (std::size_t p = 1; p + 1 < grid.size(); ++p) {
    const std::vector<double> x = {grid[p], 1.0 - grid[p]};
    liq.at(x, lng, nullptr);
    const auto mu = potentials(x, lng);
    g[p] = x[0] * mu[0] + x[1] * mu[1];
  }
  // The lower convex hull (monotone chain) of the points.
  std::vector<std::size_t> hull;
  for (std::size_t p = 0; p < grid.size(); ++p) {
    while (hull.size() >= 2) {
      const std::size_t a = hull[hull.size() - 2], b = hull.back();
      const double cross = (grid[b] - grid[a]) * (g[p] - g[a]) - (g[b] - g[a]) * (grid[p] - grid[a]);
      if (cross <= 0.0) hull.pop_back();
      else break;
    }
    hull.push_back(p);
  }
  std::optional<std::pair<double, double>> best;
  for (std::size_t h = 0; h + 1 < hull.size(); ++h) {
    const std::size_t a = hull[h], b = hull[h + 1];
    if (b <= a + 1) continue;
    // A point strictly above the chord (beyond rounding) marks a gap.
    bool above = false;
    for (std::size_t p = a + 1; p < b; ++p) {
      const double chord = g[a] + (g[b] - g[a]) * (grid[p] - grid[a]) / (grid[b] - grid[a]);
      above = above || g[p] - chord > 1e-12 * (1.0 + std::abs(chord));
    }
    if (above && (!best || grid[b] - grid[a] > best->second - best->first)) best = std::make_pair(grid[a], grid[b]);
  }
  return best;
}

// The split of the binary edge (i, j) between the mole fractions t1 < t2 of i: from them,
// else from a stability test at the middle. The Liquid ends set to {i, j}.
std::optional<Split> edge_split(Liquid& liq, std::size_t i, std::size_t j, double t1, double t2, bool test,
                                std::string& why, bool& stable_between) {
  stable_between = false;
  liq.use({i, j});
  const std::vector<double> z = {0.5 * (t1 + t2), 1.0 - 0.5 * (t1 + t2)};
  std::vector<double> lng_z;
  liq.at(z, lng_z, nullptr);
  const auto mu_z = potentials(z, lng_z);
  // Liquid a rich in i.
  const double lo = std::max(t1, kTiny), hi = std::min(t2, 1.0 - 1e-16);
  std::vector<double> lnK = {std::log(hi) - std::log(lo), std::log1p(-hi) - std::log1p(-lo)};
  auto s = solve_split(liq, z, mu_z, lnK, why, kContinuationSubstitutions);
  if (s || !test) return s;
  const StabilityCore c = test_stability(liq, z);
  if (!unstable(c)) {
    stable_between = true;
    return std::nullopt;
  }
  return split_from_test(liq, c, why);
}

}  // namespace

Binodal binodal(const Model& m, std::span<const double> T, const LleOptions& options) {
  if (m.size() != 2)
    bad("mutual solubilities need a binary; the model has " + std::to_string(m.size()) + " components",
        "components");
  if (T.empty()) bad("no temperatures", "T");
  for (const double t : T) check_temperature(t);
  Binodal b;
  b.components = m.components();
  std::optional<std::pair<double, double>> previous;  // x1 of the liquids, lean then rich
  Derivatives used = Derivatives::none;
  for (const double t : T) {
    Liquid liq(m, t, options);
    BinodalPoint p;
    p.T = t;
    std::string why;
    std::optional<Split> s;
    bool stable_between = false;
    if (previous) s = edge_split(liq, 0, 1, previous->first, previous->second, false, why, stable_between);
    if (!s) {
      const auto gap = scan_gap(liq, 0, 1);
      if (gap) {
        s = edge_split(liq, 0, 1, gap->first, gap->second, true, why, stable_between);
        if (!s && !stable_between)
          no_solution("the binary at T = " + shown(t) + " K has a miscibility gap near x1 = " +
                          shown(gap->first, 4) + " to " + shown(gap->second, 4) +
                          " but no two-liquid split was found: " + why, "T");
      }
    }
    if (s) {
      p.split = true;
      p.x1_lean = std::min(s->xa[0], s->xb[0]);
      p.x1_rich = std::max(s->xa[0], s->xb[0]);
      previous = std::make_pair(p.x1_lean, p.x1_rich);
    } else {
      previous.reset();
    }
    p.evaluations = liq.evaluations();
    b.evaluations += p.evaluations;
    if (liq.derivatives() == Derivatives::finite_differences) used = Derivatives::finite_differences;
    else if (liq.derivatives() == Derivatives::model && used == Derivatives::none) used = Derivatives::model;
    b.points.push_back(p);
  }
  b.derivatives = used;
  return b;
}

// ---------------------------------------------------------------------------------------
// Ternaries: tie lines along a line of feeds

std::vector<std::vector<double>> TieLines::binodal() const {
  std::vector<std::vector<double>> out;
  for (const auto& l : lines) out.push_back(l.x_a);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) out.push_back(it->x_b);
  return out;
}

namespace {

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(d);
}

Derivatives combined(Derivatives a, Derivatives b) {
  if (a == Derivatives::finite_differences || b == Derivatives::finite_differences)
    return Derivatives::finite_differences;
  if (a == Derivatives::model || b == Derivatives::model) return Derivatives::model;
  return Derivatives::none;
}

}  // namespace

TieLines tie_lines(const Model& m, double T, std::span<const double> from, std::span<const double> to,
                   std::size_t feeds, const LleOptions& options) {
  if (m.size() != 3)
    bad("tie lines need a ternary; the model has " + std::to_string(m.size()) + " components", "components");
  check_temperature(T);
  const std::vector<double> f = checked_composition(from, 3, "from");
  const std::vector<double> e = checked_composition(to, 3, "to");
  if (feeds < 2 || feeds > 10001) bad("the number of feeds must be 2..10001, got " + std::to_string(feeds), "feeds");
  TieLines out;
  out.T = T;
  out.components = m.components();
  out.from = f, out.to = e;
  Liquid liq(m, T, options);
  std::optional<TieLine> previous;
  for (std::size_t p = 0; p < feeds; ++p) {
    const double t = static_cast<double>(p) / static_cast<double>(feeds - 1);
    std::vector<double> z(3);
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) z[i] = (1.0 - t) * f[i] + t * e[i], sum += z[i];
    for (double& v : z) v /= sum;
    const auto present = present_in(z);
    liq.use(present);
    const std::vector<double> zr = reduced(z, present);
    std::string why;
    std::optional<Split> s;
    // From the previous tie line where it holds the same components, else from a test.
    bool same = previous.has_value();
    if (same)
      for (std::size_t i = 0; i < 3; ++i) same = same && ((previous->x_a[i] > 0.0) == (z[i] > 0.0));
    if (same && present.size() >= 2) {
      const auto xa = reduced(previous->x_a, present), xb = reduced(previous->x_b, present);
      std::vector<double> lnK(present.size()), lng_z;
      for (std::size_t i = 0; i < lnK.size(); ++i) lnK[i] = std::log(xa[i]) - std::log(xb[i]);
      liq.at(zr, lng_z, nullptr);
      s = solve_split(liq, zr, potentials(zr, lng_z), lnK, why, kContinuationSubstitutions);
    }
    if (!s && present.size() >= 2) {
      const StabilityCore c = test_stability(liq, zr);
      if (unstable(c)) {
        s = split_from_test(liq, c, why);
        if (!s)
          no_solution("the feed " + shown(z) + " at T = " + shown(T) + " K is unstable (tpd = " +
                          shown(c.trials.front().tpd, 4) + ") but no two-liquid split was found: " + why,
                      "feeds");
      }
    }
    if (!s) {
      ++out.one_phase;
      previous.reset();
      continue;
    }
    TieLine l;
    l.feed = z;
    l.x_a = liq.full(s->xa), l.x_b = liq.full(s->xb);
    l.fraction_a = s->beta;
    const bool swap = previous ? distance(l.x_a, previous->x_a) + distance(l.x_b, previous->x_b) >
                                     distance(l.x_b, previous->x_a) + distance(l.x_a, previous->x_b)
                               : !a_first(l.x_a, l.x_b);
    if (swap) std::swap(l.x_a, l.x_b), l.fraction_a = 1.0 - l.fraction_a;
    out.lines.push_back(l);
    previous = l;
  }
  out.evaluations = liq.evaluations();
  out.derivatives = liq.derivatives();
  return out;
}

TieLines tie_lines(const Model& m, double T, std::size_t feeds, const LleOptions& options) {
  if (m.size() != 3)
    bad("tie lines need a ternary; the model has " + std::to_string(m.size()) + " components", "components");
  check_temperature(T);
  Liquid liq(m, T, options);
  std::optional<std::pair<double, double>> widest;
  std::size_t wi = 0, wj = 1;
  for (const auto& [i, j] : {std::pair<std::size_t, std::size_t>{0, 1}, {0, 2}, {1, 2}}) {
    const auto gap = scan_gap(liq, i, j);
    if (gap && (!widest || gap->second - gap->first > widest->second - widest->first)) widest = gap, wi = i, wj = j;
  }
  if (!widest)
    bad("no binary edge of the triangle splits into two liquids at T = " + shown(T) +
            " K; give the line of feeds (from, to)", "from");
  std::vector<double> from(3, 0.0), to(3, 0.0);
  const double t = 0.5 * (widest->first + widest->second);
  from[wi] = t, from[wj] = 1.0 - t;
  to[3 - wi - wj] = 1.0;
  TieLines out = tie_lines(m, T, from, to, feeds, options);
  out.evaluations += liq.evaluations();
  out.derivatives = combined(out.derivatives, liq.derivatives());
  return out;
}

}  // namespace corvane
