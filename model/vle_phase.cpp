// Beyond the bubble point (include/corvane/vle.hpp): dew points, azeotropes, isothermal
// flashes and the refinement of sweeps. Every result is checked against its equations, at
// the point it reports, before it is returned; a search that does not get there throws
// VleNoSolution, and every loop has a bound.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <queue>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "corvane/lle.hpp"
#include "corvane/vle.hpp"
#include "vle_detail.hpp"

namespace corvane {
using namespace vle_detail;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A result's equations hold within this (in ln of a fugacity ratio) at the point reported.
constexpr double kVerifyTol = 1e-9;
// What the iterations aim at.
constexpr double kConvTol = 1e-11;
// Iteration bounds: successive substitution, Newton steps, halvings of a step.
constexpr int kMaxSubstitutions = 400;
constexpr int kMaxNewton = 60;
constexpr int kMaxHalvings = 12;
// Largest Newton step in ln x (and, relative, in T).
constexpr double kMaxLnStep = 2.0;
constexpr double kMaxTStep = 0.05;

// Solves a x = b in place (a row-major m x m); false when a is singular at working precision.
bool solve_linear(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
  double scale = 0.0;
  for (const double v : a) scale = std::max(scale, std::abs(v));
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < m; ++i)
      if (std::abs(a[i * m + k]) > std::abs(a[p * m + k])) p = i;
    if (!(std::abs(a[p * m + k]) > 1e-14 * scale)) return false;
    if (p != k) {
      for (std::size_t j = 0; j < m; ++j) std::swap(a[k * m + j], a[p * m + j]);
      std::swap(b[k], b[p]);
    }
    for (std::size_t i = k + 1; i < m; ++i) {
      const double f = a[i * m + k] / a[k * m + k];
      if (f == 0.0) continue;
      for (std::size_t j = k; j < m; ++j) a[i * m + j] -= f * a[k * m + j];
      b[i] -= f * b[k];
    }
  }
  for (std::size_t k = m; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < m; ++j) s -= a[k * m + j] * b[j];
    b[k] = s / a[k * m + k];
    if (!std::isfinite(b[k])) return false;
  }
  return true;
}

// Cholesky solve of a symmetric a x = b in place; false when a is not positive definite or the
// solution is not finite.
bool solve_positive(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
  if (!cholesky_solve(a, b, m)) return false;
  return std::all_of(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(m),
                     [](double v) { return std::isfinite(v); });
}

double max_abs(std::span<const double> v) {
  double m = 0.0;
  for (const double e : v) m = std::isnan(e) ? kInf : std::max(m, std::abs(e));
  return m;
}

// x / sum x.
std::vector<double> normalised(std::span<const double> x) {
  double s = 0.0;
  for (const double v : x) s += v;
  std::vector<double> out(x.begin(), x.end());
  for (double& v : out) v /= s;
  return out;
}

// The minimiser of f on [a, b] (golden sections with parabolic steps), to `tol` in x.
template <class F>
std::pair<double, double> minimise(F&& f, double a, double b, double tol, int max_steps = 100) {
  const double c = 0.5 * (3.0 - std::sqrt(5.0));
  double x = a + c * (b - a), w = x, v = x;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0.0, e = 0.0;
  for (int k = 0; k < max_steps; ++k) {
    const double m = 0.5 * (a + b);
    const double t1 = tol, t2 = 2.0 * tol;
    if (std::abs(x - m) <= t2 - 0.5 * (b - a)) break;
    bool golden = true;
    if (std::abs(e) > t1) {
      double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::abs(q);
      const double e_old = e;
      e = d;
      if (std::abs(p) < std::abs(0.5 * q * e_old) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const double u = x + d;
        if (u - a < t2 || b - u < t2) d = x < m ? t1 : -t1;
        golden = false;
      }
    }
    if (golden) {
      e = (x < m ? b : a) - x;
      d = c * e;
    }
    const double u = x + (std::abs(d) >= t1 ? d : (d > 0.0 ? t1 : -t1));
    const double fu = f(u);
    if (fu <= fx) {
      (u < x ? b : a) = x;
      v = w, fv = fw, w = x, fw = fx, x = u, fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
  }
  return {x, fx};
}

// A root of f in [a, b] where f(a), f(b) differ in sign (Brent's method), to `tol` in x;
// nullopt when f gives a value that is not finite.
template <class F>
std::optional<double> bracketed_root(F&& f, double a, double b, double fa, double fb, double tol,
                                     int max_steps = 200) {
  if (fa == 0.0) return a;
  if (fb == 0.0) return b;
  double c = a, fc = fa, d = b - a, e = d;
  for (int k = 0; k < max_steps; ++k) {
    if ((fb > 0.0) == (fc > 0.0)) c = a, fc = fa, d = e = b - a;
    if (std::abs(fc) < std::abs(fb)) a = b, b = c, c = a, fa = fb, fb = fc, fc = fa;
    const double t = 2.0 * std::numeric_limits<double>::epsilon() * std::abs(b) + 0.5 * tol;
    const double m = 0.5 * (c - b);
    if (std::abs(m) <= t || fb == 0.0) return b;
    if (std::abs(e) >= t && std::abs(fa) > std::abs(fb)) {
      double p, q, s = fb / fa;
      if (a == c) {
        p = 2.0 * m * s, q = 1.0 - s;
      } else {
        const double qa = fa / fc, r = fb / fc;
        p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      else p = -p;
      if (2.0 * p < std::min(3.0 * m * q - std::abs(t * q), std::abs(e * q))) {
        e = d, d = p / q;
      } else {
        d = m, e = m;
      }
    } else {
      d = m, e = m;
    }
    a = b, fa = fb;
    b += std::abs(d) > t ? d : (m > 0.0 ? t : -t);
    fb = f(b);
    if (!std::isfinite(fb)) return std::nullopt;
  }
  return b;
}

// The liquid of a system during one solve: ln gamma at T and x, on request d ln gamma/dT and
// the composition derivatives d ln gamma_i/d n_j (at [j n + i]) from the model where it gives
// them. Once the model says it does not, the rest of the solve goes without. Counts the
// evaluations.
class Liquid {
 public:
  Liquid(const ActivityFunction& f, const std::optional<Model>& model, std::size_t n)
      : f_(f), model_(model), n_(n) {}

  struct Values {
    std::vector<double> lng, dlng_dT, dn;
    bool has_dT = false, has_dn = false;
    [[nodiscard]] double m(std::size_t i, std::size_t j, std::size_t n) const { return dn[j * n + i]; }
  };

  [[nodiscard]] bool can_dn() const { return model_.has_value() && !dn_failed_; }

  // x must be mole fractions (they are normalised here against rounding).
  void at(double T, std::span<const double> x_in, bool want_dT, bool want_dn, Values& v) {
    ++evaluations;
    x_.assign(x_in.begin(), x_in.end());
    double s = 0.0;
    for (const double e : x_) s += e;
    for (double& e : x_) e /= s;
    v.lng.assign(n_, 0.0);
    v.has_dT = v.has_dn = false;
    if (want_dn && can_dn()) {
      Request req;
      req.gamma = true;
      req.derivative = want_dT;
      req.pairs = false;
      req.dn = true;
      try {
        model_->evaluate(T, x_, scratch_, req);
        std::copy(scratch_.ln_gamma.begin(), scratch_.ln_gamma.end(), v.lng.begin());
        v.dn = scratch_.dln_gamma_dn;
        v.has_dn = v.dn.size() == n_ * n_;
        if (want_dT && scratch_.has_derivative && scratch_.dln_gamma_dT.size() == n_) {
          v.dlng_dT = scratch_.dln_gamma_dT;
          v.has_dT = std::all_of(v.dlng_dT.begin(), v.dlng_dT.end(), [](double d) { return std::isfinite(d); });
        }
        return;
      } catch (const ModelError& e) {
        if (e.parameter().rfind("dln_gamma_dn", 0) != 0)
          throw ModelError("at T = " + shown(T) + " K: " + e.what(), e.parameter(), e.messages(), e.kind());
        dn_failed_ = true;  // this model (or this liquid) gives no composition derivatives
        ++evaluations;
      }
    }
    v.dlng_dT.assign(want_dT ? n_ : 0, 0.0);
    v.has_dT = activity_at(f_, T, x_, v.lng, v.dlng_dT);
  }

  int evaluations = 0;

 private:
  const ActivityFunction& f_;
  const std::optional<Model>& model_;
  std::size_t n_;
  bool dn_failed_ = false;
  std::vector<double> x_;
  Result scratch_;
};

bool all_finite(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// Crowe and Nishio's dominant-eigenvalue extrapolation of a linearly converging
// substitution u <- g(u): from the last two steps d1 (older) and d2, the ratio lambda of the
// slowest mode and the step to its limit, d2 lambda/(1 - lambda). Nothing when the steps
// do not shrink steadily.
bool dominant_eigenvalue_step(std::span<const double> d1, std::span<const double> d2,
                              std::span<double> u) {
  double a = 0.0, b = 0.0;
  for (std::size_t i = 0; i < d1.size(); ++i) a += d1[i] * d2[i], b += d1[i] * d1[i];
  if (!(b > 0.0)) return false;
  const double lambda = a / b;
  if (!(lambda > 0.05 && lambda < 0.97)) return false;
  const double f = lambda / (1.0 - lambda);
  for (std::size_t i = 0; i < u.size(); ++i) u[i] += f * d2[i];
  return true;
}

}  // namespace

const char* kind_name(Azeotrope::Kind kind) {
  switch (kind) {
    case Azeotrope::Kind::minimum_boiling: return "minimum boiling";
    case Azeotrope::Kind::maximum_boiling: return "maximum boiling";
    case Azeotrope::Kind::saddle: return "saddle";
    case Azeotrope::Kind::tangent: return "tangent";
    case Azeotrope::Kind::heterogeneous: return "heterogeneous";
  }
  return "";
}

const char* phase_name(Flash::Phase phase) {
  switch (phase) {
    case Flash::Phase::liquid: return "liquid";
    case Flash::Phase::vapour: return "vapour";
    case Flash::Phase::two_phase: return "two-phase";
    case Flash::Phase::liquid_liquid: return "liquid-liquid";
    case Flash::Phase::three_phase: return "three-phase";
  }
  return "";
}

// ---------------------------------------------------------------------------------------
// The solvers

struct VleSystem::Solver {
  const VleSystem& s;
  std::size_t n;
  Liquid liquid;
  std::vector<std::string> notes;  // warnings a search adds to its result
  // The near-pure trial starts' ln gamma of the last stability test: the tests of one flash
  // (feed, dew liquid, flash liquid) are at one T.
  vle_detail::TrialCache trial_cache;

  explicit Solver(const VleSystem& system)
      : s(system), n(system.size()), liquid(system.activity_, system.model_, system.size()) {}

  double ln_psat(std::size_t i, double T) const { return s.p_sat_[i].ln_pressure(T); }
  double dln_psat(std::size_t i, double T) const { return s.p_sat_[i].dln_pressure_dT(T); }

  // The lowest temperature every correlation is defined at, just inside.
  double t_low() const {
    double lo = 0.0;
    for (const auto& p : s.p_sat_) lo = std::max(lo, p.domain_low());
    return lo == 0.0 ? 1.0 : lo * (1.0 + 1e-9) + 1e-9;
  }

  // Whether every correlation states its range and T lies above all of their upper ends:
  // no liquid exists there when the ranges end at the critical points, as they should.
  bool above_every_range(double T) const {
    for (const auto& p : s.p_sat_)
      if (!p.validity() || !(T > p.validity()->second)) return false;
    return true;
  }

  [[noreturn]] void no_liquid(const std::string& what, double T) const {
    throw VleNoSolution(what + ": T = " + shown(T) +
                            " K is above the range of every vapour-pressure correlation (no liquid there)", "T");
  }

  // The mole-fraction average of the saturation temperatures at P (a start for searches).
  double average_saturation_temperature(double P, std::span<const double> w) const {
    double t = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (w[i] <= 0.0) continue;
      try {
        t += w[i] * s.p_sat_[i].saturation_temperature(P);
        sum += w[i];
      } catch (const VleNoSolution&) {
      }
    }
    return sum > 0.0 ? t / sum : std::max(t_low(), 300.0);
  }

  // ------------------------------------------------------------------ dew points

  // A dew-point liquid: x at T with its ln gamma (and derivatives when asked), the dew
  // pressure the sum gives there, and the largest residual of ln(x gamma Psat/(y P)).
  struct DewState {
    double T = 0.0;
    double ln_p = 0.0;
    std::vector<double> u;  // ln x of the active components
    Liquid::Values v;
    double residual = kInf;
  };

  struct DewProblem {
    std::span<const double> y;
    std::vector<std::size_t> active;  // y_i > 0
    std::vector<double> ln_y;
  };

  DewProblem dew_problem(std::span<const double> y) const {
    DewProblem d{y, {}, {}};
    for (std::size_t i = 0; i < n; ++i)
      if (y[i] > 0.0) d.active.push_back(i), d.ln_y.push_back(std::log(y[i]));
    return d;
  }

  std::vector<double> full_x(const DewProblem& d, std::span<const double> u) const {
    std::vector<double> x(n, 0.0);
    for (std::size_t a = 0; a < d.active.size(); ++a) x[d.active[a]] = std::exp(u[a]);
    return normalised(x);
  }

  // ln x of the ideal-solution dew point at T: x_i proportional to y_i/Psat_i.
  std::vector<double> ideal_dew_u(const DewProblem& d, double T) const {
    std::vector<double> u(d.active.size());
    for (std::size_t a = 0; a < u.size(); ++a) u[a] = d.ln_y[a] - ln_psat(d.active[a], T);
    const double l = log_sum_exp(u);
    for (double& e : u) e -= l;
    return u;
  }

  // Evaluates the liquid at T and u: r_a = ln y - ln gamma - ln Psat, the dew pressure
  // ln P = -ln sum exp(r), and e_a = u_a - (r_a + ln P), which is zero at a dew point.
  void dew_at(const DewProblem& d, double T, std::span<const double> u, bool want_dT,
              bool want_dn, DewState& st, std::vector<double>& r, std::vector<double>& e) {
    liquid.at(T, full_x(d, u), want_dT, want_dn, st.v);
    st.T = T;
    st.u.assign(u.begin(), u.end());
    const std::size_t m = d.active.size();
    r.resize(m);
    e.resize(m);
    for (std::size_t a = 0; a < m; ++a) r[a] = d.ln_y[a] - st.v.lng[d.active[a]] - ln_psat(d.active[a], T);
    st.ln_p = -log_sum_exp(r);
    for (std::size_t a = 0; a < m; ++a) e[a] = u[a] - (r[a] + st.ln_p);
    st.residual = all_finite(st.v.lng) && std::isfinite(st.ln_p) ? max_abs(e) : kInf;
  }

  // Successive substitution at T: u <- r + ln P, every fifth step extrapolated along the
  // dominant eigenvalue (and the extrapolation dropped if the residual grows).
  std::optional<DewState> dew_substitution(const DewProblem& d, double T, std::vector<double> u,
                                           bool want_dT) {
    DewState st;
    std::vector<double> r, e, step_old, step;
    double best = kInf;
    int since_best = 0;
    std::vector<double> before_jump;
    double before_jump_residual = kInf;
    for (int k = 0; k < kMaxSubstitutions; ++k) {
      dew_at(d, T, u, want_dT, false, st, r, e);
      if (!std::isfinite(st.residual)) return std::nullopt;
      if (st.residual <= 10.0 * kConvTol) return st;
      if (!before_jump.empty()) {
        // The step after an extrapolation: keep it only if it helped.
        if (st.residual > before_jump_residual) {
          u = before_jump;
          before_jump.clear();
          continue;
        }
        before_jump.clear();
      }
      if (st.residual < best * 0.999) best = st.residual, since_best = 0;
      else if (++since_best > 40) return std::nullopt;  // no progress: oscillating or diverging
      step_old = step;
      step.assign(e.size(), 0.0);
      for (std::size_t a = 0; a < u.size(); ++a) step[a] = -e[a];
      std::vector<double> next(u.size());
      for (std::size_t a = 0; a < u.size(); ++a) next[a] = r[a] + st.ln_p;
      if (k % 5 == 4 && step_old.size() == step.size()) {
        std::vector<double> jumped = next;
        if (dominant_eigenvalue_step(step_old, step, jumped)) {
          const double l = log_sum_exp(jumped);
          for (double& v : jumped) v -= l;
          before_jump = next;
          before_jump_residual = st.residual;
          next = jumped;
          step.clear();
        }
      }
      u = std::move(next);
    }
    return std::nullopt;
  }

  // Newton steps on (ln n of the active components, w) for F_a = ln n_a + ln gamma_a +
  // ln Psat_a - ln y_a - ln P = 0 and sum n = 1, where w is ln P (fixed T) or T (fixed P,
  // ln_p_fixed given). Each step is halved until the residual falls. Needs the composition
  // derivatives (and d ln gamma/dT for w = T); nullopt when they are not there or the steps
  // stall.
  std::optional<DewState> dew_newton(const DewProblem& d, double T, std::vector<double> u,
                                     std::optional<double> ln_p_fixed, bool want_dT = false) {
    const bool t_free = ln_p_fixed.has_value();
    want_dT = want_dT || t_free;
    const std::size_t m = d.active.size();
    const double lo = t_low();
    DewState st;
    std::vector<double> r, e, F(m + 1), J, rhs;
    auto residuals = [&](const DewState& cur, double w, std::vector<double>& out) {
      const double ln_p = t_free ? *ln_p_fixed : w;
      double sum = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        out[a] = cur.u[a] + cur.v.lng[d.active[a]] + ln_psat(d.active[a], cur.T) - d.ln_y[a] - ln_p;
        sum += std::exp(cur.u[a]);
      }
      out[m] = sum - 1.0;
      return all_finite(out) ? max_abs(out) : kInf;
    };
    dew_at(d, T, u, want_dT, true, st, r, e);
    if (!st.v.has_dn || (t_free && !st.v.has_dT)) return std::nullopt;
    double w = t_free ? T : st.ln_p;
    double norm = residuals(st, w, F);
    for (int k = 0; k < kMaxNewton; ++k) {
      if (!std::isfinite(norm)) return std::nullopt;
      if (norm <= kConvTol) {
        if (t_free) st.ln_p = *ln_p_fixed;
        else st.ln_p = w;
        st.residual = norm;
        return st;
      }
      const std::vector<double> x = full_x(d, st.u);
      J.assign((m + 1) * (m + 1), 0.0);
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = d.active[a];
        for (std::size_t b = 0; b < m; ++b) {
          const std::size_t k2 = d.active[b];
          J[a * (m + 1) + b] = (a == b ? 1.0 : 0.0) + x[k2] * st.v.m(i, k2, n);
        }
        J[a * (m + 1) + m] = t_free ? st.v.dlng_dT[i] + dln_psat(i, st.T) : -1.0;
        J[m * (m + 1) + a] = std::exp(st.u[a]);
      }
      rhs.assign(F.begin(), F.end());
      for (double& v : rhs) v = -v;
      if (!solve_linear(J, rhs, m + 1)) return std::nullopt;
      double alpha = 1.0;
      for (std::size_t a = 0; a < m; ++a) alpha = std::min(alpha, kMaxLnStep / std::max(std::abs(rhs[a]), 1e-300));
      if (t_free) alpha = std::min(alpha, kMaxTStep * w / std::max(std::abs(rhs[m]), 1e-300));
      bool accepted = false;
      for (int h = 0; h < kMaxHalvings; ++h, alpha *= 0.5) {
        std::vector<double> u_new(m);
        for (std::size_t a = 0; a < m; ++a) u_new[a] = st.u[a] + alpha * rhs[a];
        const double w_new = w + alpha * rhs[m];
        if (t_free && !(w_new > lo && w_new < kSearchHigh)) continue;
        DewState trial;
        dew_at(d, t_free ? w_new : T, u_new, want_dT, true, trial, r, e);
        if (!trial.v.has_dn || (t_free && !trial.v.has_dT)) return std::nullopt;
        std::vector<double> F_new(m + 1);
        const double norm_new = residuals(trial, w_new, F_new);
        if (norm_new < norm || norm_new <= kConvTol) {
          st = std::move(trial);
          w = w_new;
          F = std::move(F_new);
          norm = norm_new;
          accepted = true;
          break;
        }
      }
      if (!accepted) return std::nullopt;
    }
    return std::nullopt;
  }

  // A binary's dew point at T by a bracketed search on s = ln(x_a/x_b): f(s) = s + ln gamma_a
  // - ln gamma_b + ln(Psat_a/Psat_b) - ln(y_a/y_b) increases with s where the liquid is stable.
  std::optional<DewState> dew_binary(const DewProblem& d, double T) {
    const std::size_t ia = d.active[0], ib = d.active[1];
    const double c = ln_psat(ia, T) - ln_psat(ib, T) - (d.ln_y[0] - d.ln_y[1]);
    Liquid::Values v;
    auto x_of = [&](double sv) {
      std::vector<double> x(n, 0.0);
      x[ia] = 1.0 / (1.0 + std::exp(-sv));
      x[ib] = 1.0 / (1.0 + std::exp(sv));
      return x;
    };
    auto f = [&](double sv) {
      const std::vector<double> x = x_of(sv);
      liquid.at(T, x, false, true, v);
      Point p{sv + v.lng[ia] - v.lng[ib] + c, kNaN};
      if (v.has_dn)
        p.df = 1.0 + x[ia] * x[ib] * (v.m(ia, ia, n) - v.m(ia, ib, n) - v.m(ib, ia, n) + v.m(ib, ib, n));
      return p;
    };
    int count = 0;
    bool converged = true;
    const double s0 = -c;  // the ideal solution's root
    const auto root = find_root(f, std::clamp(s0, -600.0, 600.0), -600.0, 600.0, count, converged);
    if (!root || !converged) return std::nullopt;
    const std::vector<double> x = x_of(*root);
    std::vector<double> u = {std::log(x[ia]), std::log(x[ib])}, r, e;
    DewState st;
    dew_at(d, T, u, true, false, st, r, e);
    return std::isfinite(st.residual) ? std::optional<DewState>(st) : std::nullopt;
  }

  // The dew point at T from the liquid u: Newton where the model allows, else (or when
  // Newton stalls) substitution, and for a binary the bracketed search last.
  std::optional<DewState> dew_at_temperature(const DewProblem& d, double T, const std::vector<double>& u,
                                             bool want_dT) {
    std::optional<DewState> st;
    if (liquid.can_dn()) st = dew_newton(d, T, u, std::nullopt, want_dT);
    if (!st) st = dew_substitution(d, T, u, want_dT);
    if (!st && d.active.size() == 2) st = dew_binary(d, T);
    if (st && want_dT && !st->v.has_dT) {
      // The derivative of the dew pressure in T wants d ln gamma/dT at the liquid found.
      std::vector<double> r, e;
      DewState again;
      dew_at(d, T, st->u, true, false, again, r, e);
      if (std::isfinite(again.residual)) st = std::move(again);
    }
    if (st && !(st->residual <= kVerifyTol)) return std::nullopt;
    return st;
  }

  // ln P of the ideal-solution dew point at T minus ln P, increasing with T.
  std::optional<double> ideal_dew_temperature(const DewProblem& d, double P, double guess) const {
    const double ln_p = std::log(P);
    std::vector<double> t(d.active.size());
    auto f = [&](double T) {
      double wsum = 0.0, dsum = 0.0;
      for (std::size_t a = 0; a < t.size(); ++a) t[a] = d.ln_y[a] - ln_psat(d.active[a], T);
      const double l = log_sum_exp(t);
      for (std::size_t a = 0; a < t.size(); ++a) {
        const double w = std::exp(t[a] - l);
        wsum += w;
        dsum += w * dln_psat(d.active[a], T);
      }
      return Point{-l - ln_p, dsum / wsum};
    };
    int count = 0;
    bool converged = true;
    const auto root = find_root(f, guess, t_low(), kSearchHigh, count, converged);
    if (!root || !converged) return std::nullopt;
    return root;
  }

  DewPoint dew_point(const DewProblem& d, const DewState& st, double P) const {
    DewPoint b;
    b.T = st.T;
    b.P = P;
    b.x = full_x(d, st.u);
    b.y.assign(d.y.begin(), d.y.end());
    b.ln_gamma = st.v.lng;
    b.p_sat.resize(n);
    for (std::size_t i = 0; i < n; ++i) b.p_sat[i] = s.p_sat_[i].pressure(st.T);
    // The equations at the point reported, with its x, T and P.
    const double ln_p = std::log(P);
    double residual = 0.0;
    for (std::size_t a = 0; a < d.active.size(); ++a) {
      const std::size_t i = d.active[a];
      residual = std::max(residual, std::abs(std::log(b.x[i]) + b.ln_gamma[i] + ln_psat(i, st.T) - d.ln_y[a] - ln_p));
    }
    if (!(residual <= kVerifyTol))
      throw VleNoSolution("the dew point found at T = " + shown(st.T) + " K, P = " + shown(P) +
                              " Pa misses its equations by " + shown(residual, 3), "y");
    return b;
  }

  // The dew liquid of st tested for stability at st.T (a root of the dew equations may be a
  // liquid that would split: a local, not the global, minimum of the liquid's Gibbs energy
  // against the vapour's tangent plane, with the vapour saturated first by another liquid).
  // While it is unstable, the dew point is solved again by `resolve` from the stability test's
  // trial phase; each new root must lie beyond the last (a lower dew pressure at fixed T, a
  // higher dew temperature at fixed P). A stable liquid whose test finds another liquid on the
  // same tangent plane (tpd within kSameTangent of 0) with a dew point of its own at the same
  // T and P (ln P to 1e-9, T to 1e-10 relative) is the vapour over two liquids: the second
  // liquid is returned in `other`.
  static constexpr double kSameTangent = 1e-9;
  template <class Resolve, class Beyond>
  void stable_dew_liquid(const DewProblem& d, DewState& st, std::optional<DewState>& other,
                         Resolve&& resolve, Beyond&& beyond) {
    for (int round = 0; round < 8; ++round) {
      Stability t;
      lle_near(*s.model_, st.T, full_x(d, st.u), {}, &trial_cache, &t, false);
      liquid.evaluations += t.evaluations;
      if (t.trial.empty()) return;
      if (t.stable && t.tpd > kSameTangent) return;
      std::vector<double> u(d.active.size());
      for (std::size_t a = 0; a < u.size(); ++a) u[a] = std::log(std::max(t.trial[d.active[a]], 1e-300));
      const double l = log_sum_exp(u);
      for (double& e : u) e -= l;
      std::optional<DewState> again = resolve(u, st.T);
      if (t.stable) {
        // A liquid on the same tangent plane: a second dew liquid when its dew point is this one.
        if (again && std::abs(again->ln_p - st.ln_p) <= kSameTangent &&
            std::abs(again->T - st.T) <= 0.1 * kSameTangent * st.T) {
          const std::vector<double> xa = full_x(d, st.u), xb = full_x(d, again->u);
          double apart = 0.0;
          for (std::size_t i = 0; i < n; ++i) apart = std::max(apart, std::abs(xa[i] - xb[i]));
          if (apart > 1e-6) other = std::move(again);
        }
        return;
      }
      if (!again || !beyond(*again, st))
        throw VleNoSolution("the liquid of the dew point at T = " + shown(st.T) + " K, P = " +
                                shown(std::exp(st.ln_p)) + " Pa would split into two liquids, and no dew " +
                                "point of a stable liquid was found from the split's trial phase", "y");
      st = std::move(*again);
    }
    throw VleNoSolution("the dew point at T = " + shown(st.T) + " K did not reach a stable liquid", "y");
  }

  // The dew point b of one liquid (from st) with the second liquid of a vapour over two liquids.
  void add_second_dew_liquid(const DewProblem& d, DewPoint& b, const DewState& other) const {
    DewPoint c = dew_point(d, other, std::exp(other.ln_p));  // its own equations
    std::vector<SplitLiquid> l = {{b.x, kNaN, b.ln_gamma}, {c.x, kNaN, c.ln_gamma}};
    // Ordered as corvane::lle orders liquids: by decreasing mole fraction of the first
    // component in which they differ.
    for (std::size_t i = 0; i < n; ++i) {
      if (l[0].x[i] == l[1].x[i]) continue;
      if (l[0].x[i] < l[1].x[i]) std::swap(l[0], l[1]);
      break;
    }
    b.split = true;
    b.x = l[0].x;
    b.ln_gamma = l[0].ln_gamma;
    b.liquids = std::move(l);
  }

  bool checks_stability(const DewProblem& d, const BubbleOptions& options) const {
    return options.check_stability && s.model_ && d.active.size() > 1;
  }

  DewPoint dew_pressure(double T, std::span<const double> y, const BubbleOptions& options) {
    check_temperature(T);
    check_composition(y, n, "y");
    if (above_every_range(T)) no_liquid("no dew pressure", T);
    const DewProblem d = dew_problem(y);
    auto st = dew_at_temperature(d, T, ideal_dew_u(d, T), false);
    if (!st)
      throw VleNoSolution("the dew-pressure search at T = " + shown(T) + " K did not converge", "T");
    std::optional<DewState> other;
    if (checks_stability(d, options))
      stable_dew_liquid(
          d, *st, other, [&](const std::vector<double>& u, double) { return dew_at_temperature(d, T, u, false); },
          [](const DewState& a, const DewState& b) { return a.ln_p < b.ln_p; });
    DewPoint b = dew_point(d, *st, std::exp(st->ln_p));
    if (other) add_second_dew_liquid(d, b, *other);
    range_warnings(s.p_sat_, s.components_, T, b.warnings);
    b.evaluations = liquid.evaluations;
    return b;
  }

  // The dew temperature at P from T = t0 and the liquid u0 (Newton, else the bracketed search).
  DewState dew_temperature_state(const DewProblem& d, double P, double t0, const std::vector<double>& u0) {
    const double lo = t_low();
    const double ln_p = std::log(P);
    std::optional<DewState> st;
    if (liquid.can_dn()) st = dew_newton(d, t0, u0, ln_p);
    if (!st) {
      // The dew pressure at each T inside the bracketed search; each starts from the liquid
      // of the one before.
      std::vector<double> u = u0;
      std::optional<DewState> last;
      auto f = [&](double T) {
        auto at = dew_at_temperature(d, T, u, true);
        if (!at) {
          // A start from the ideal solution at this T, once.
          at = dew_at_temperature(d, T, ideal_dew_u(d, T), true);
          if (!at) return Point{kNaN, kNaN};
        }
        u = at->u;
        Point p{at->ln_p - ln_p, kNaN};
        if (at->v.has_dT) {
          // d ln P_dew/dT = sum x_i (d ln gamma_i/dT + d ln Psat_i/dT) by Gibbs-Duhem.
          const std::vector<double> x = full_x(d, at->u);
          double sum = 0.0;
          for (std::size_t i = 0; i < n; ++i)
            if (x[i] > 0.0) sum += x[i] * (at->v.dlng_dT[i] + dln_psat(i, T));
          p.df = sum;
        }
        last = std::move(at);
        return p;
      };
      int count = 0;
      bool converged = true;
      const auto root = find_root(f, t0, lo, kSearchHigh, count, converged);
      if (!root)
        throw VleNoSolution("no dew temperature at P = " + shown(P) + " Pa between " + shown(lo, 6) +
                                " and " + shown(kSearchHigh, 6) + " K", "P");
      if (converged && (!last || last->T != *root)) last = dew_at_temperature(d, *root, u, true);
      if (!converged || !last)
        throw VleNoSolution("the dew-temperature search at P = " + shown(P) +
                                " Pa did not converge (last T = " + shown(*root) + " K)", "P");
      st = std::move(last);
    }
    return std::move(*st);
  }

  DewPoint dew_temperature(double P, std::span<const double> y, std::optional<double> guess,
                           const BubbleOptions& options) {
    check_pressure(P);
    check_composition(y, n, "y");
    const DewProblem d = dew_problem(y);
    const double lo = t_low();
    double t0 = 0.0;
    if (guess) {
      check_temperature(*guess, "T_guess");
      t0 = *guess;
    } else {
      const double avg = std::clamp(average_saturation_temperature(P, y), lo, kSearchHigh);
      t0 = ideal_dew_temperature(d, P, avg).value_or(avg);
    }
    t0 = std::clamp(t0, lo, kSearchHigh);
    DewState st = dew_temperature_state(d, P, t0, ideal_dew_u(d, t0));
    std::optional<DewState> other;
    if (checks_stability(d, options))
      stable_dew_liquid(
          d, st, other,
          [&](const std::vector<double>& u, double T) -> std::optional<DewState> {
            try {
              return dew_temperature_state(d, P, T, u);
            } catch (const VleNoSolution&) {
              return std::nullopt;
            }
          },
          [](const DewState& a, const DewState& b) { return a.T > b.T; });
    if (above_every_range(st.T)) no_liquid("no dew temperature at P = " + shown(P) + " Pa", st.T);
    DewPoint b = dew_point(d, st, P);
    if (other) add_second_dew_liquid(d, b, *other);
    b.warnings = pressure_warnings(s.p_sat_, s.components_, P);
    range_warnings(s.p_sat_, s.components_, b.T, b.warnings);
    b.evaluations = liquid.evaluations;
    return b;
  }

  // ------------------------------------------------------------------ azeotropes

  // A point of the pair (i, j) at x_i = t, x_j = 1 - t (any others 0) on the bubble curve at
  // fixed T or P, with f = ln(gamma_i Psat_i) - ln(gamma_j Psat_j): zero at an azeotrope.
  struct PairPoint {
    double t = 0.0, f = kNaN, T = 0.0, P = 0.0;
    std::vector<double> lng;
  };

  struct Condition {
    bool at_p;     // fixed P (the bubble T varies), else fixed T
    double value;  // P (Pa) or T (K)
  };

  std::vector<double> pair_x(std::size_t i, std::size_t j, double t) const {
    std::vector<double> x(n, 0.0);
    x[i] = t;
    x[j] = 1.0 - t;
    return x;
  }

  // The bubble point of x under the condition: T, P and ln gamma. At fixed P from a guess
  // (a neighbour's T), Newton steps on ln sum x gamma Psat = ln P while the model gives
  // d ln gamma/dT and they converge fast; the bracketed search of bubble_temperature else.
  BubblePoint bubble(const Condition& c, std::span<const double> x, std::optional<double> guess) {
    if (c.at_p && guess) {
      const double ln_p = std::log(c.value), lo = t_low();
      double T = std::clamp(*guess, lo, kSearchHigh);
      Liquid::Values v;
      std::vector<double> sx(n);
      for (int k = 0; k < 6; ++k) {
        liquid.at(T, x, true, false, v);
        for (std::size_t i = 0; i < n; ++i) sx[i] = x[i] > 0.0 ? std::log(x[i]) + v.lng[i] + ln_psat(i, T) : -kInf;
        const double ln_sum = log_sum_exp(sx), res = ln_sum - ln_p;
        if (!std::isfinite(res) || !v.has_dT) break;
        if (std::abs(res) <= 1e-12) {
          BubblePoint b;
          b.T = T;
          b.P = c.value;
          b.x.assign(x.begin(), x.end());
          b.ln_gamma = v.lng;
          b.p_sat.resize(n);
          b.y.resize(n);
          for (std::size_t i = 0; i < n; ++i) {
            b.p_sat[i] = s.p_sat_[i].pressure(T);
            b.y[i] = x[i] > 0.0 ? std::exp(sx[i] - ln_sum) : 0.0;
          }
          return b;
        }
        double d = 0.0;
        for (std::size_t i = 0; i < n; ++i)
          if (x[i] > 0.0) d += std::exp(sx[i] - ln_sum) * (v.dlng_dT[i] + dln_psat(i, T));
        if (!(d > 0.0)) break;
        const double step = -res / d;
        if (std::abs(step) > kMaxTStep * T) break;  // far from the guess: the bracketed search
        T = std::clamp(T + step, lo, kSearchHigh);
      }
    }
    // One liquid: the scan looks for homogeneous roots; their stability is tested apart.
    const BubbleOptions one{false};
    BubblePoint b = c.at_p ? s.bubble_temperature(c.value, x, guess, one) : s.bubble_pressure(c.value, x, one);
    liquid.evaluations += b.evaluations;
    return b;
  }

  PairPoint pair_point(std::size_t i, std::size_t j, double t, const Condition& c,
                       std::optional<double> guess) {
    const BubblePoint b = bubble(c, pair_x(i, j, t), guess);
    if (c.at_p && above_every_range(b.T)) no_liquid("no azeotrope at P = " + shown(c.value) + " Pa", b.T);
    PairPoint p;
    p.t = t;
    p.T = b.T;
    p.P = b.P;
    p.lng = b.ln_gamma;
    p.f = p.lng[i] + ln_psat(i, p.T) - p.lng[j] - ln_psat(j, p.T);
    return p;
  }

  // The curvature of the liquid's Gibbs energy of mixing (over RT) along x_i - x_j at x:
  // 1/x_i + 1/x_j + d(ln gamma_i - ln gamma_j)/dx_i; not positive inside a spinodal.
  double pair_stability(std::size_t i, std::size_t j, double T, std::span<const double> x) {
    Liquid::Values v;
    liquid.at(T, x, false, true, v);
    double dd = 0.0;
    if (v.has_dn) {
      dd = v.m(i, i, n) - v.m(i, j, n) - (v.m(j, i, n) - v.m(j, j, n));
    } else {
      const double h = 1e-6 * std::min(1.0, 100.0 * std::min(x[i], x[j]));
      std::vector<double> xp(x.begin(), x.end()), xm(x.begin(), x.end());
      xp[i] += h, xp[j] -= h, xm[i] -= h, xm[j] += h;
      Liquid::Values vp, vm;
      liquid.at(T, xp, false, false, vp);
      liquid.at(T, xm, false, false, vm);
      dd = ((vp.lng[i] - vp.lng[j]) - (vm.lng[i] - vm.lng[j])) / (2.0 * h);
    }
    return 1.0 / x[i] + 1.0 / x[j] + dd;
  }

  Azeotrope azeotrope_at(const BubblePoint& b, Azeotrope::Kind kind) const {
    Azeotrope a;
    a.T = b.T;
    a.P = b.P;
    a.x = b.x;
    a.ln_gamma = b.ln_gamma;
    a.p_sat = b.p_sat;
    a.kind = kind;
    a.y = b.x;
    return a;
  }

  // Whether the liquid x at T is stable: the stability test where the system has a model,
  // else the curvature of the pair (i, j) (positive outside a spinodal).
  bool stable_liquid(std::size_t i, std::size_t j, double T, std::span<const double> x) {
    if (!s.model_) return pair_stability(i, j, T, x) > 0.0;
    const Stability st = stability(*s.model_, T, x);
    liquid.evaluations += st.evaluations;
    return st.stable;
  }

  // The heterogeneous azeotrope of the pair (i, j), if any, from the roots of f whose liquid
  // the stability test found unstable (`split`: x_i and the bubble T there). A binary's vapour
  // over two liquids lies between them, so f, positive at the liquid poorer in i and negative
  // at the richer, changes sign between them along the one-liquid bubble curve: the gap holds
  // a root of f. From the middle one, the vapour over the two liquids it splits into, kept
  // when its composition lies between theirs.
  void heterogeneous_azeotrope(std::size_t i, std::size_t j, const Condition& c,
                               const std::vector<std::pair<double, double>>& split,
                               std::vector<Azeotrope>& out) {
    if (!s.model_ || split.empty()) return;
    const auto& mid = split[split.size() / 2];
    const std::vector<double> x = pair_x(i, j, mid.first);
    const BubblePoint b = c.at_p ? s.bubble_temperature(c.value, x, mid.second) : s.bubble_pressure(c.value, x);
    liquid.evaluations += b.evaluations;
    if (!b.split) return;
    const std::vector<double>& xa = b.liquids[0].x;
    const std::vector<double>& xb = b.liquids[1].x;
    if (!((b.y[i] - xa[i]) * (b.y[i] - xb[i]) < 0.0)) return;
    // The vapour, checked against both liquids: x_k gamma_k Psat_k = y_k P.
    for (const SplitLiquid& l : b.liquids)
      for (const std::size_t k : {i, j})
        if (!(std::abs(std::log(l.x[k]) + l.ln_gamma[k] + ln_psat(k, b.T) - std::log(b.y[k] * b.P)) <= kVerifyTol))
          return;
    Azeotrope a;
    a.T = b.T;
    a.P = b.P;
    a.x = b.y;
    a.y = b.y;
    a.ln_gamma = b.ln_gamma;
    a.p_sat = b.p_sat;
    a.kind = Azeotrope::Kind::heterogeneous;
    // The liquid of the vapour's composition splits by the lever rule.
    const double fa = (b.y[i] - xb[i]) / (xa[i] - xb[i]);
    a.liquids = {{xa, fa, b.liquids[0].ln_gamma}, {xb, 1.0 - fa, b.liquids[1].ln_gamma}};
    out.push_back(std::move(a));
  }

  // The azeotropes of the pair (i, j), by x_i.
  void pair_azeotropes(std::size_t i, std::size_t j, const Condition& c, std::vector<Azeotrope>& out) {
    const std::size_t start = out.size();
    constexpr int kIntervals = 64;
    // f's scale is ln of a ratio computed to about 1e-12: a minimum of |f| below this is a
    // tangent root.
    constexpr double kTangent = 1e-10;
    std::vector<PairPoint> g;
    std::optional<double> guess;
    for (int k = 0; k <= kIntervals; ++k) {
      g.push_back(pair_point(i, j, static_cast<double>(k) / kIntervals, c, guess));
      guess = g.back().T;
    }
    // Components that behave alike (alpha = 1 at every composition) have no azeotrope to
    // speak of: every liquid is one.
    if (std::all_of(g.begin(), g.end(), [&](const PairPoint& p) { return std::abs(p.f) <= kTangent; })) {
      notes.push_back("'" + s.components_[i] + "' and '" + s.components_[j] +
                      "' have a relative volatility of 1 at every composition: no azeotrope is reported");
      return;
    }
    // Evaluations of f between grid points start the bubble T from the nearest grid point's.
    auto f = [&](double t) {
      const std::size_t k = static_cast<std::size_t>(std::clamp(std::lround(t * kIntervals), 0L, long{kIntervals}));
      return pair_point(i, j, t, c, g[k].T).f;
    };
    struct Root {
      double t;
      Azeotrope::Kind kind;
    };
    std::vector<Root> roots;
    auto kind_of = [](double f_before) {
      // f falling through zero: the bubble T has a minimum (the bubble P a maximum).
      return f_before > 0.0 ? Azeotrope::Kind::minimum_boiling : Azeotrope::Kind::maximum_boiling;
    };
    for (int k = 0; k < kIntervals; ++k) {
      const PairPoint& a = g[static_cast<std::size_t>(k)];
      const PairPoint& b = g[static_cast<std::size_t>(k) + 1];
      if (a.f == 0.0 && k > 0) {
        const double before = g[static_cast<std::size_t>(k) - 1].f;
        roots.push_back({a.t, (before > 0.0) == (b.f > 0.0) ? Azeotrope::Kind::tangent : kind_of(before)});
      } else if ((a.f < 0.0) != (b.f < 0.0) && a.f != 0.0 && b.f != 0.0) {
        if (const auto r = bracketed_root(f, a.t, b.t, a.f, b.f, 1e-12)) roots.push_back({*r, kind_of(a.f)});
      }
    }
    // A local minimum of |f| where f keeps its sign: two roots closer than the grid, or one
    // where f touches zero.
    for (std::size_t k = 1; k + 1 < g.size(); ++k) {
      const double f0 = g[k - 1].f, f1 = g[k].f, f2 = g[k + 1].f;
      if (f1 == 0.0 || (f0 > 0.0) != (f1 > 0.0) || (f2 > 0.0) != (f1 > 0.0) || f0 == 0.0 || f2 == 0.0) continue;
      if (!(std::abs(f1) <= std::abs(f0) && std::abs(f1) <= std::abs(f2))) continue;
      const double sign = f1 > 0.0 ? 1.0 : -1.0;
      const auto [tm, fm] = minimise([&](double t) { return sign * f(t); }, g[k - 1].t, g[k + 1].t, 1e-10);
      // Within the precision of f, a pair of roots this close is one where f touches zero.
      if (std::abs(fm) <= kTangent) {
        roots.push_back({tm, Azeotrope::Kind::tangent});
      } else if (fm < 0.0) {
        const auto r1 = bracketed_root(f, g[k - 1].t, tm, f0, sign * fm, 1e-12);
        const auto r2 = bracketed_root(f, tm, g[k + 1].t, sign * fm, f2, 1e-12);
        if (r1) roots.push_back({*r1, kind_of(f0)});
        if (r2) roots.push_back({*r2, kind_of(sign * fm)});
      }
    }
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.t < b.t; });
    double last = -1.0;
    std::vector<std::pair<double, double>> unstable_roots;
    for (const Root& r : roots) {
      if (!(r.t > 0.0 && r.t < 1.0) || r.t - last < 1e-9) continue;
      // The point itself, checked: alpha = 1 there (a root of a jump in f is none), and the
      // liquid is not unstable.
      const std::size_t k = static_cast<std::size_t>(std::lround(r.t * kIntervals));
      const BubblePoint b = bubble(c, pair_x(i, j, r.t), g[k].T);
      const double fr = b.ln_gamma[i] + ln_psat(i, b.T) - b.ln_gamma[j] - ln_psat(j, b.T);
      const double tol = r.kind == Azeotrope::Kind::tangent ? 10.0 * kTangent : 1e-8;
      if (!(std::abs(fr) <= tol)) continue;
      if (!stable_liquid(i, j, b.T, b.x)) {
        unstable_roots.emplace_back(r.t, b.T);
        continue;
      }
      out.push_back(azeotrope_at(b, r.kind));
      last = r.t;
    }
    heterogeneous_azeotrope(i, j, c, unstable_roots, out);
    // In order of x_i with the homogeneous ones of this pair.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                     [i](const Azeotrope& a, const Azeotrope& b) { return a.x[i] < b.x[i]; });
  }

  // E_i = ln gamma_i + ln Psat_i - ln P at x and T (fixed P) or ln P (fixed T).
  double ternary_residual(const Condition& c, std::span<const double> x, double w, bool want_dn,
                          Liquid::Values& v, std::vector<double>& E) {
    const double T = c.at_p ? w : c.value;
    const double ln_p = c.at_p ? std::log(c.value) : w;
    liquid.at(T, x, c.at_p, want_dn, v);
    E.resize(n);
    for (std::size_t i = 0; i < n; ++i) E[i] = v.lng[i] + ln_psat(i, T) - ln_p;
    return all_finite(E) ? max_abs(E) : kInf;
  }

  // Newton steps on (x_0, x_1, w) from x0 for gamma_i Psat_i = P, i = 0, 1, 2; the converged
  // x and w, or nothing.
  std::optional<std::pair<std::vector<double>, double>> ternary_newton(const Condition& c,
                                                                       std::vector<double> x) {
    double w = 0.0;
    Liquid::Values v;
    std::vector<double> E;
    if (c.at_p) {
      w = bubble(c, x, std::nullopt).T;
    } else {
      liquid.at(c.value, x, false, false, v);
      std::vector<double> s3(n);
      for (std::size_t i = 0; i < n; ++i) s3[i] = std::log(x[i]) + v.lng[i] + ln_psat(i, c.value);
      w = log_sum_exp(s3);
    }
    const double lo = t_low();
    double norm = ternary_residual(c, x, w, true, v, E);
    for (int k = 0; k < kMaxNewton; ++k) {
      if (!std::isfinite(norm)) return std::nullopt;
      if (norm <= kConvTol) return std::make_pair(x, w);
      // Columns: along d_0 = e_0 - e_2, d_1 = e_1 - e_2, and in w.
      std::vector<double> J(9);
      for (std::size_t col = 0; col < 2; ++col) {
        if (v.has_dn) {
          for (std::size_t i = 0; i < 3; ++i) J[i * 3 + col] = v.m(i, col, n) - v.m(i, 2, n);
        } else {
          const double h = 1e-7;
          std::vector<double> xh = x;
          xh[col] += h, xh[2] -= h;
          Liquid::Values vh;
          std::vector<double> Eh;
          ternary_residual(c, xh, w, false, vh, Eh);
          for (std::size_t i = 0; i < 3; ++i) J[i * 3 + col] = (Eh[i] - E[i]) / h;
        }
      }
      for (std::size_t i = 0; i < 3; ++i) {
        if (!c.at_p) J[i * 3 + 2] = -1.0;
        else if (v.has_dT) J[i * 3 + 2] = v.dlng_dT[i] + dln_psat(i, w);
      }
      if (c.at_p && !v.has_dT) {
        const double h = 1e-6 * w;
        Liquid::Values vh;
        std::vector<double> Eh;
        ternary_residual(c, x, w + h, false, vh, Eh);
        for (std::size_t i = 0; i < 3; ++i) J[i * 3 + 2] = (Eh[i] - E[i]) / h;
      }
      std::vector<double> step = E;
      for (double& e : step) e = -e;
      if (!solve_linear(J, step, 3)) return std::nullopt;
      const double dx[3] = {step[0], step[1], -step[0] - step[1]};
      double alpha = 1.0;
      for (std::size_t i = 0; i < 3; ++i)
        if (dx[i] < 0.0) alpha = std::min(alpha, 0.5 * x[i] / -dx[i]);  // at most halfway to an edge
      if (c.at_p) alpha = std::min(alpha, 30.0 / std::max(std::abs(step[2]), 1e-300));
      else alpha = std::min(alpha, kMaxLnStep / std::max(std::abs(step[2]), 1e-300));
      bool accepted = false;
      for (int h = 0; h < kMaxHalvings; ++h, alpha *= 0.5) {
        std::vector<double> xn(3);
        for (std::size_t i = 0; i < 3; ++i) xn[i] = x[i] + alpha * dx[i];
        const double wn = w + alpha * step[2];
        if (c.at_p && !(wn > lo && wn < kSearchHigh)) continue;
        Liquid::Values vn;
        std::vector<double> En;
        const double nn = ternary_residual(c, xn, wn, true, vn, En);
        if (nn < norm) {
          x = std::move(xn), w = wn, v = std::move(vn), E = std::move(En), norm = nn;
          accepted = true;
          break;
        }
      }
      if (!accepted) return std::nullopt;
    }
    return std::nullopt;
  }

  // The Hessian of the bubble T (fixed P) or ln P (fixed T) along d_0, d_1 at x, by central
  // differences of bubble points: the kind of a ternary stationary point.
  Azeotrope::Kind ternary_kind(const Condition& c, std::span<const double> x, double T) {
    const double h = std::min(1e-3, 0.25 * std::min({x[0], x[1], x[2]}));
    auto value = [&](double a, double b) {
      std::vector<double> xs = {x[0] + a * h, x[1] + b * h, x[2] - (a + b) * h};
      const BubblePoint p = bubble(c, xs, T);
      return c.at_p ? p.T : std::log(p.P);
    };
    const double f0 = value(0, 0);
    const double h00 = value(1, 0) - 2.0 * f0 + value(-1, 0);
    const double h11 = value(0, 1) - 2.0 * f0 + value(0, -1);
    const double h01 = 0.25 * (value(1, 1) - value(1, -1) - value(-1, 1) + value(-1, -1));
    const double det = h00 * h11 - h01 * h01;
    if (!(det > 0.0)) return Azeotrope::Kind::saddle;
    const bool minimum = h00 > 0.0;  // of the bubble T or P
    return minimum == c.at_p ? Azeotrope::Kind::minimum_boiling : Azeotrope::Kind::maximum_boiling;
  }

  void ternary_azeotropes(const Condition& c, std::vector<Azeotrope>& out) {
    std::vector<Azeotrope> found;
    for (int a = 1; a <= 4; ++a) {
      for (int b = 1; a + b <= 5; ++b) {
        std::vector<double> x0 = {a / 6.0, b / 6.0, (6 - a - b) / 6.0};
        const auto r = ternary_newton(c, x0);
        if (!r) continue;
        const std::vector<double>& x = r->first;
        if (!(std::min({x[0], x[1], x[2]}) > 1e-9)) continue;
        bool seen = false;
        for (const Azeotrope& f : found) seen = seen || max_abs(std::vector<double>{f.x[0] - x[0], f.x[1] - x[1], f.x[2] - x[2]}) < 1e-6;
        if (seen) continue;
        // The point reported, checked: every gamma_i Psat_i is its P.
        const BubblePoint bp = bubble(c, x, c.at_p ? std::optional<double>(r->second) : std::nullopt);
        double worst = 0.0;
        for (std::size_t i = 0; i < 3; ++i)
          worst = std::max(worst, std::abs(bp.ln_gamma[i] + std::log(bp.p_sat[i]) - std::log(bp.P)));
        if (!(worst <= kVerifyTol)) continue;
        // Not inside a spinodal: the Gibbs energy of mixing curves up along every direction.
        Liquid::Values v;
        liquid.at(bp.T, x, false, true, v);
        double H[2][2];
        if (v.has_dn) {
          for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t l = 0; l < 2; ++l)
              H[k][l] = v.m(k, l, n) - v.m(k, 2, n) - v.m(2, l, n) + v.m(2, 2, n);
        } else {
          const double h = 1e-6 * std::min(1.0, 100.0 * std::min({x[0], x[1], x[2]}));
          double J[3][2];
          for (std::size_t k = 0; k < 2; ++k) {
            std::vector<double> xp = x, xm = x;
            xp[k] += h, xp[2] -= h, xm[k] -= h, xm[2] += h;
            Liquid::Values vp, vm;
            liquid.at(bp.T, xp, false, false, vp);
            liquid.at(bp.T, xm, false, false, vm);
            for (std::size_t i = 0; i < 3; ++i) J[i][k] = (vp.lng[i] - vm.lng[i]) / (2.0 * h);
          }
          for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t l = 0; l < 2; ++l) H[k][l] = J[l][k] - J[2][k];
          const double sym = 0.5 * (H[0][1] + H[1][0]);
          H[0][1] = H[1][0] = sym;
        }
        for (std::size_t k = 0; k < 2; ++k)
          for (std::size_t l = 0; l < 2; ++l) H[k][l] += (k == l ? 1.0 / x[k] : 0.0) + 1.0 / x[2];
        if (!(H[0][0] > 0.0 && H[0][0] * H[1][1] - H[0][1] * H[1][0] > 0.0)) continue;
        if (s.model_) {
          // Nor metastable: a liquid that would split is not an azeotrope.
          const Stability st = stability(*s.model_, bp.T, x);
          liquid.evaluations += st.evaluations;
          if (!st.stable) continue;
        }
        found.push_back(azeotrope_at(bp, ternary_kind(c, x, bp.T)));
      }
    }
    std::sort(found.begin(), found.end(), [](const Azeotrope& a, const Azeotrope& b) { return a.x[0] < b.x[0]; });
    for (Azeotrope& a : found) out.push_back(std::move(a));
  }

  // Solves the n x n system a x = b (row-major) by Gaussian elimination with partial
  // pivoting, in place; false when a is singular.
  static bool gauss_solve(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
    for (std::size_t k = 0; k < m; ++k) {
      std::size_t p = k;
      for (std::size_t i = k + 1; i < m; ++i)
        if (std::abs(a[i * m + k]) > std::abs(a[p * m + k])) p = i;
      if (!(std::abs(a[p * m + k]) > 0.0) || !std::isfinite(a[p * m + k])) return false;
      if (p != k) {
        for (std::size_t j = 0; j < m; ++j) std::swap(a[k * m + j], a[p * m + j]);
        std::swap(b[k], b[p]);
      }
      for (std::size_t i = k + 1; i < m; ++i) {
        const double f = a[i * m + k] / a[k * m + k];
        for (std::size_t j = k; j < m; ++j) a[i * m + j] -= f * a[k * m + j];
        b[i] -= f * b[k];
      }
    }
    for (std::size_t k = m; k-- > 0;) {
      double t = b[k];
      for (std::size_t j = k + 1; j < m; ++j) t -= a[k * m + j] * b[j];
      b[k] = t / a[k * m + k];
    }
    return true;
  }

  // A vapour over two liquids with the vapour on their tie line: u = (x'_0, x'_1, x''_0,
  // x''_1, b, w), the liquids x' and x'' (third mole fractions by difference), the vapour
  // y = b x' + (1 - b) x'' and w = T (fixed P) or ln P (fixed T).
  struct HeteroState {
    std::vector<double> u, xa, xb, y, lnga, lngb, R;
    double T = 0.0, ln_p = 0.0, norm = kInf;
  };

  // The six residuals ln x_i + ln gamma_i(x) + ln Psat_i - ln(y_i P) of x' and of x'' at u
  // (with the Jacobian in J, row-major 6 x 6, when asked); false outside the domain.
  bool hetero_residual(const Condition& c, const std::vector<double>& u, HeteroState& st,
                       std::vector<double>* J) {
    st.u = u;
    st.xa = {u[0], u[1], 1.0 - u[0] - u[1]};
    st.xb = {u[2], u[3], 1.0 - u[2] - u[3]};
    const double b = u[4];
    st.y.resize(3);
    for (std::size_t i = 0; i < 3; ++i) {
      st.y[i] = b * st.xa[i] + (1.0 - b) * st.xb[i];
      if (!(st.xa[i] > 0.0 && st.xb[i] > 0.0 && st.y[i] > 0.0)) return false;
    }
    st.T = c.at_p ? u[5] : c.value;
    st.ln_p = c.at_p ? std::log(c.value) : u[5];
    if (!(st.T > t_low() && st.T < kSearchHigh)) return false;
    const bool want = J != nullptr;
    Liquid::Values va, vb;
    liquid.at(st.T, st.xa, want && c.at_p, want, va);
    liquid.at(st.T, st.xb, want && c.at_p, want, vb);
    st.lnga = va.lng, st.lngb = vb.lng;
    st.R.resize(6);
    for (std::size_t i = 0; i < 3; ++i) {
      const double rhs = std::log(st.y[i]) + st.ln_p - ln_psat(i, st.T);
      st.R[i] = std::log(st.xa[i]) + st.lnga[i] - rhs;
      st.R[3 + i] = std::log(st.xb[i]) + st.lngb[i] - rhs;
    }
    st.norm = all_finite(st.R) ? max_abs(st.R) : kInf;
    if (!want) return std::isfinite(st.norm);
    const bool analytic = va.has_dn && vb.has_dn && (!c.at_p || (va.has_dT && vb.has_dT));
    J->assign(36, 0.0);
    if (!analytic) {
      // Forward differences of the residuals in each unknown.
      for (std::size_t k = 0; k < 6; ++k) {
        std::vector<double> uh = u;
        const double h = k == 5 && c.at_p ? 1e-7 * u[5] : 1e-7;
        uh[k] += h;
        HeteroState sh;
        if (!hetero_residual(c, uh, sh, nullptr)) return false;
        for (std::size_t r = 0; r < 6; ++r) (*J)[r * 6 + k] = (sh.R[r] - st.R[r]) / h;
      }
      return std::isfinite(st.norm);
    }
    // d/dx'_k along e_k - e_2 (and likewise x''); y moves by b (e_k - e_2), (1 - b) (e_k - e_2).
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t k = 0; k < 2; ++k) {
        const double d = (i == k ? 1.0 : 0.0) - (i == 2 ? 1.0 : 0.0);
        (*J)[i * 6 + k] = d / st.xa[i] + va.m(i, k, n) - va.m(i, 2, n) - b * d / st.y[i];
        (*J)[i * 6 + 2 + k] = -(1.0 - b) * d / st.y[i];
        (*J)[(3 + i) * 6 + k] = -b * d / st.y[i];
        (*J)[(3 + i) * 6 + 2 + k] = d / st.xb[i] + vb.m(i, k, n) - vb.m(i, 2, n) - (1.0 - b) * d / st.y[i];
      }
      (*J)[i * 6 + 4] = (*J)[(3 + i) * 6 + 4] = -(st.xa[i] - st.xb[i]) / st.y[i];
      if (c.at_p) {
        (*J)[i * 6 + 5] = va.dlng_dT[i] + dln_psat(i, st.T);
        (*J)[(3 + i) * 6 + 5] = vb.dlng_dT[i] + dln_psat(i, st.T);
      } else {
        (*J)[i * 6 + 5] = (*J)[(3 + i) * 6 + 5] = -1.0;
      }
    }
    return std::isfinite(st.norm);
  }

  // Newton steps on the six residuals from u, each halved until the largest residual falls.
  std::optional<HeteroState> hetero_newton(const Condition& c, std::vector<double> u) {
    HeteroState st;
    std::vector<double> J;
    if (!hetero_residual(c, u, st, &J)) return std::nullopt;
    for (int k = 0; k < kMaxNewton; ++k) {
      if (st.norm <= kConvTol) return st;
      std::vector<double> step = st.R;
      if (!gauss_solve(J, step, 6)) return std::nullopt;
      bool accepted = false;
      double alpha = 1.0;
      for (int h = 0; h < kMaxHalvings; ++h, alpha *= 0.5) {
        std::vector<double> un(6);
        for (std::size_t i = 0; i < 6; ++i) un[i] = st.u[i] - alpha * step[i];
        HeteroState sn;
        std::vector<double> Jn;
        if (!hetero_residual(c, un, sn, &Jn) || !(sn.norm < st.norm)) continue;
        st = std::move(sn);
        J = std::move(Jn);
        accepted = true;
        break;
      }
      if (!accepted) return std::nullopt;
    }
    return std::nullopt;
  }

  // The ternary heterogeneous azeotropes (a system made from a model): a vapour y over two
  // liquids x', x'' with y on their tie line, so that the liquid of composition y (which
  // splits into x' and x'') boils to a vapour of its own composition. Starts: the
  // three-phase points of the bubble points of a lattice of liquids (spacing 1/8, the 21
  // interior ones) that split; from each, Newton steps on the six equations in x', x'', the
  // share b of x' and T (fixed P) or ln P (fixed T). Kept: y strictly inside the triangle and
  // strictly between the liquids (0 < b < 1), two distinct liquids each stable by the
  // stability test, once each.
  void ternary_heterogeneous(const Condition& c, std::vector<Azeotrope>& out) {
    if (!s.model_ || n != 3) return;
    constexpr int kLattice = 8;
    std::vector<Azeotrope> found;
    for (int a = 1; a < kLattice - 1; ++a) {
      for (int b = 1; a + b < kLattice; ++b) {
        const std::vector<double> x = {static_cast<double>(a) / kLattice, static_cast<double>(b) / kLattice,
                                       static_cast<double>(kLattice - a - b) / kLattice};
        BubblePoint bp;
        try {
          bp = c.at_p ? s.bubble_temperature(c.value, x) : s.bubble_pressure(c.value, x);
        } catch (const VleNoSolution&) {
          continue;
        }
        liquid.evaluations += bp.evaluations;
        if (!bp.split) continue;
        const std::vector<double>& xa = bp.liquids[0].x;
        const std::vector<double>& xb = bp.liquids[1].x;
        double num = 0.0, den = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
          num += (bp.y[i] - xb[i]) * (xa[i] - xb[i]);
          den += (xa[i] - xb[i]) * (xa[i] - xb[i]);
        }
        const double share = den > 0.0 ? std::clamp(num / den, 0.05, 0.95) : 0.5;
        const std::vector<double> u0 = {xa[0], xa[1], xb[0], xb[1], share, c.at_p ? bp.T : std::log(bp.P)};
        const auto r = hetero_newton(c, u0);
        if (!r) continue;
        const double bshare = r->u[4];
        double apart = 0.0;
        for (std::size_t i = 0; i < 3; ++i) apart = std::max(apart, std::abs(r->xa[i] - r->xb[i]));
        if (!(bshare > 0.0 && bshare < 1.0) || !(apart > 1e-6) ||
            !(std::min({r->y[0], r->y[1], r->y[2]}) > 1e-9))
          continue;
        bool seen = false;
        for (const Azeotrope& f : found)
          seen = seen || max_abs(std::vector<double>{f.y[0] - r->y[0], f.y[1] - r->y[1], f.y[2] - r->y[2]}) < 1e-6;
        if (seen) continue;
        // Both liquids stable: no third liquid lowers the Gibbs energy of either.
        bool stable = true;
        for (const auto* l : {&r->xa, &r->xb}) {
          Stability t;
          lle_near(*s.model_, r->T, *l, {}, &trial_cache, &t, false);
          liquid.evaluations += t.evaluations;
          stable = stable && t.stable;
        }
        if (!stable) continue;
        Azeotrope z;
        z.T = r->T;
        z.P = std::exp(r->ln_p);
        z.x = r->y;
        z.y = r->y;
        z.kind = Azeotrope::Kind::heterogeneous;
        z.p_sat.resize(3);
        for (std::size_t i = 0; i < 3; ++i) z.p_sat[i] = s.p_sat_[i].pressure(z.T);
        SplitLiquid la{r->xa, bshare, r->lnga}, lb{r->xb, 1.0 - bshare, r->lngb};
        for (std::size_t i = 0; i < 3; ++i)
          if (la.x[i] != lb.x[i]) {
            if (la.x[i] < lb.x[i]) std::swap(la, lb);
            break;
          }
        z.ln_gamma = la.ln_gamma;
        z.liquids = {std::move(la), std::move(lb)};
        found.push_back(std::move(z));
      }
    }
    std::sort(found.begin(), found.end(), [](const Azeotrope& p, const Azeotrope& q) { return p.x[0] < q.x[0]; });
    for (Azeotrope& a : found) out.push_back(std::move(a));
  }

  Azeotropes azeotropes(const Condition& c) {
    if (c.at_p) check_pressure(c.value);
    else check_temperature(c.value);
    if (!c.at_p && above_every_range(c.value)) no_liquid("no azeotrope", c.value);
    if (n > 3)
      bad("azeotropes are searched for in binaries and ternaries; this system has " + std::to_string(n) +
              " components", "components");
    Azeotropes r;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) pair_azeotropes(i, j, c, r.azeotropes);
    if (n == 3) {
      ternary_azeotropes(c, r.azeotropes);
      ternary_heterogeneous(c, r.azeotropes);
    }
    if (c.at_p) r.warnings = pressure_warnings(s.p_sat_, s.components_, c.value);
    std::vector<std::string> t_warnings;
    if (!c.at_p) range_warnings(s.p_sat_, s.components_, c.value, t_warnings);
    for (const Azeotrope& a : r.azeotropes) range_warnings(s.p_sat_, s.components_, a.T, t_warnings);
    for (std::string& w : t_warnings) r.warnings.push_back(std::move(w));
    for (std::string& w : notes) r.warnings.push_back(std::move(w));
    r.evaluations = liquid.evaluations;
    return r;
  }

  // ------------------------------------------------------------------ flash

  struct FlashState {
    double beta = 0.0;
    std::vector<double> x, y;  // active components
    Liquid::Values v;
    std::vector<double> g;     // ln(y P) - ln(x gamma Psat), the gradient of G/RT in v
    double residual = kInf;
    double G = kInf;           // G/RT up to a constant
  };

  void flash_state(double T, double ln_p, const std::vector<std::size_t>& act, FlashState& st,
                   bool want_dn) {
    std::vector<double> xf(n, 0.0);
    for (std::size_t a = 0; a < act.size(); ++a) xf[act[a]] = st.x[a];
    liquid.at(T, xf, false, want_dn, st.v);
    st.g.resize(act.size());
    st.G = 0.0;
    for (std::size_t a = 0; a < act.size(); ++a) {
      const std::size_t i = act[a];
      const double lv = std::log(st.y[a]) + ln_p, ll = std::log(st.x[a]) + st.v.lng[i] + ln_psat(i, T);
      st.g[a] = lv - ll;
      st.G += st.beta * st.y[a] * lv + (1.0 - st.beta) * st.x[a] * ll;
    }
    st.residual = all_finite(st.g) && std::isfinite(st.G) ? max_abs(st.g) : kInf;
  }

  // Two phases at T and P of the feed z (active components), from the feed's bubble point
  // (ln gamma of the feed) and its dew point (ln gamma of the dew liquid).
  // With start_lng (ln gamma of every component), the start is K = gamma Psat/P from it.
  std::optional<FlashState> flash_two_phase(double T, double P, const std::vector<std::size_t>& act,
                                            std::span<const double> z, const BubblePoint& bub,
                                            const DewState& dew,
                                            const std::vector<double>* start_lng = nullptr) {
    const std::size_t m = act.size();
    const double ln_p = std::log(P);
    // ln gamma between the two, as ln P lies between the feed's bubble and dew pressures.
    const double t = (std::log(bub.P) - ln_p) / (std::log(bub.P) - dew.ln_p);
    std::vector<double> ln_k(m), K(m), step, step_old;
    for (std::size_t a = 0; a < m; ++a) {
      const std::size_t i = act[a];
      ln_k[a] = start_lng ? (*start_lng)[i] + ln_psat(i, T) - ln_p
                          : (1.0 - t) * bub.ln_gamma[i] + t * dew.v.lng[i] + ln_psat(i, T) - ln_p;
    }
    FlashState st;
    st.beta = t;
    bool newton = liquid.can_dn();
    std::vector<double> before_jump;
    double before_jump_residual = kInf;
    int iterations = 0;
    // Successive substitution on ln K.
    for (; iterations < kMaxSubstitutions; ++iterations) {
      for (std::size_t a = 0; a < m; ++a) K[a] = std::exp(ln_k[a]);
      const auto beta = rachford_rice(z, K, st.beta);
      if (!beta) return std::nullopt;
      st.beta = *beta;
      st.x.resize(m), st.y.resize(m);
      for (std::size_t a = 0; a < m; ++a) {
        st.x[a] = z[a] / (1.0 + st.beta * (K[a] - 1.0));
        st.y[a] = K[a] * st.x[a];
      }
      st.x = normalised(st.x), st.y = normalised(st.y);
      flash_state(T, ln_p, act, st, newton);
      if (!std::isfinite(st.residual)) return std::nullopt;
      if (st.residual <= kConvTol) return st;
      if (!before_jump.empty()) {
        const bool worse = st.residual > before_jump_residual;
        if (worse) {
          ln_k = before_jump;
          before_jump.clear();
          continue;
        }
        before_jump.clear();
      }
      if (newton && st.v.has_dn && st.beta > 0.0 && st.beta < 1.0 && st.residual < 0.5) break;
      step_old = step;
      step.assign(m, 0.0);
      std::vector<double> next(m);
      for (std::size_t a = 0; a < m; ++a) {
        next[a] = st.v.lng[act[a]] + ln_psat(act[a], T) - ln_p;
        step[a] = next[a] - ln_k[a];
      }
      if (iterations % 5 == 4 && step_old.size() == m) {
        std::vector<double> jumped = next;
        if (dominant_eigenvalue_step(step_old, step, jumped)) {
          before_jump = next;
          before_jump_residual = st.residual;
          next = std::move(jumped);
          step.clear();
        }
      }
      ln_k = std::move(next);
    }
    if (iterations >= kMaxSubstitutions) return std::nullopt;
    // Newton steps on the mole numbers of the smaller phase (the other is z minus them, so
    // the smaller keeps its precision): with v those of the vapour and l = z - v, the
    // Hessian of G/RT in v is H_ab = delta_ab (1/v_a + 1/l_a) - 1/V - 1/L + (d ln gamma_a/d n_b)/L.
    // Steps are cut to keep both phases and halved until G falls; where G changes by less
    // than its rounding, the residual decides.
    FlashState best = st;
    int stalled = 0;
    for (int k = 0; k < kMaxNewton; ++k) {
      if (st.residual <= kConvTol) return st;
      if (!st.v.has_dn) break;
      const double V = st.beta, L = 1.0 - st.beta;
      const bool liquid_minor = L < V;
      std::vector<double> vv(m), ll(m), H(m * m), d(m);
      for (std::size_t a = 0; a < m; ++a) vv[a] = V * st.y[a], ll[a] = L * st.x[a];
      for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = 0; b < m; ++b)
          H[a * m + b] = (a == b ? 1.0 / vv[a] + 1.0 / ll[a] : 0.0) - 1.0 / V - 1.0 / L +
                         st.v.m(act[a], act[b], n) / L;
        d[a] = -st.g[a];
      }
      if (!solve_positive(H, d, m)) break;
      double alpha = 1.0, slope = 0.0, relative = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        slope += st.g[a] * d[a];
        if (d[a] < 0.0) alpha = std::min(alpha, 0.9 * vv[a] / -d[a]);
        if (d[a] > 0.0) alpha = std::min(alpha, 0.9 * ll[a] / d[a]);
        relative = std::max(relative, std::abs(d[a]) / (liquid_minor ? ll[a] : vv[a]));
      }
      if (relative <= 1e-14) break;  // at the solution within rounding
      bool accepted = false;
      for (int h = 0; h < kMaxHalvings; ++h, alpha *= 0.5) {
        FlashState trial;
        std::vector<double> vn(m), ln(m);
        double minor_sum = 0.0;
        for (std::size_t a = 0; a < m; ++a) {
          if (liquid_minor) {
            ln[a] = ll[a] - alpha * d[a];
            vn[a] = z[a] - ln[a];
            minor_sum += ln[a];
          } else {
            vn[a] = vv[a] + alpha * d[a];
            ln[a] = z[a] - vn[a];
            minor_sum += vn[a];
          }
        }
        trial.beta = liquid_minor ? 1.0 - minor_sum : minor_sum;
        trial.x = normalised(ln), trial.y = normalised(vn);
        flash_state(T, ln_p, act, trial, true);
        if (trial.G <= st.G + 1e-4 * alpha * slope || (st.residual < 1e-6 && trial.residual < st.residual)) {
          st = std::move(trial);
          accepted = true;
          break;
        }
      }
      if (!accepted) break;
      if (st.residual < best.residual) best = st, stalled = 0;
      else if (++stalled >= 3) break;
    }
    // Where rounding stops the steps short of kConvTol, the best point (checked by the caller).
    if (best.residual <= kVerifyTol) return best;
    return std::nullopt;
  }

  // ------------------------------------------------------------------ three phases

  // The phase fractions (vapour, liquid 2; liquid 1 the rest) for the distribution ratios
  // KV = y/x1 and K2 = x2/x1: the minimum over the triangle of fractions >= 0 of the convex
  // F = -sum z ln(b1 + bV KV + b2 K2). Newton steps (halved to lower F) find the free minimum;
  // when it lies outside the triangle, the least of the minima along its three edges (each
  // by bisection on the derivative). A phase that should not be there ends at fraction 0.
  static bool rachford_rice_3(std::span<const double> z, std::span<const double> KV,
                              std::span<const double> K2, double& bV, double& b2) {
    const std::size_t m = z.size();
    auto value = [&](double v, double w) {
      double F = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        const double t = 1.0 + v * (KV[a] - 1.0) + w * (K2[a] - 1.0);
        if (!(t > 0.0)) return kInf;
        F -= z[a] * std::log(t);
      }
      return std::isfinite(F) ? F : kInf;
    };
    auto inside = [](double v, double w) { return v >= 0.0 && w >= 0.0 && v + w <= 1.0; };
    bV = std::clamp(bV, 0.0, 1.0), b2 = std::clamp(b2, 0.0, 1.0 - bV);
    if (bV + b2 >= 1.0 || bV <= 0.0 || b2 <= 0.0) bV = b2 = 1.0 / 3.0;
    double v = bV, w = b2, F = value(v, w);
    bool free_min = false;
    for (int k = 0; k < 100 && std::isfinite(F); ++k) {
      double g0 = 0.0, g1 = 0.0, h00 = 0.0, h01 = 0.0, h11 = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        const double t = 1.0 + v * (KV[a] - 1.0) + w * (K2[a] - 1.0);
        const double p = (KV[a] - 1.0) / t, q = (K2[a] - 1.0) / t;
        g0 -= z[a] * p, g1 -= z[a] * q;
        h00 += z[a] * p * p, h01 += z[a] * p * q, h11 += z[a] * q * q;
      }
      if (std::max(std::abs(g0), std::abs(g1)) <= 1e-15) {
        free_min = true;
        break;
      }
      const double det = h00 * h11 - h01 * h01;
      if (!(det > 0.0) || !std::isfinite(det)) break;
      const double d0 = -(h11 * g0 - h01 * g1) / det, d1 = -(h00 * g1 - h01 * g0) / det;
      double alpha = 1.0, Fn = kInf;
      for (int h = 0; h < 60; ++h, alpha *= 0.5)
        if ((Fn = value(v + alpha * d0, w + alpha * d1)) <= F) break;
      if (!(Fn <= F)) {
        free_min = std::max(std::abs(g0), std::abs(g1)) <= 1e-12;
        break;
      }
      v += alpha * d0, w += alpha * d1, F = Fn;
      if (std::max(std::abs(alpha * d0), std::abs(alpha * d1)) <= 1e-15) {
        free_min = true;
        break;
      }
      if (!inside(v, w) && std::hypot(v - 0.5, w - 0.5) > 10.0) break;  // far outside
    }
    if (free_min && inside(v, w)) {
      bV = v, b2 = w;
      return true;
    }
    // The edges (v, w) = p + r d, r in [0, 1].
    const double edges[3][4] = {{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, -1, 1}};
    double best = kInf;
    for (const auto& e : edges) {
      auto slope = [&](double r) {
        double d = 0.0;
        for (std::size_t a = 0; a < m; ++a) {
          const double t = 1.0 + (e[0] + r * e[2]) * (KV[a] - 1.0) + (e[1] + r * e[3]) * (K2[a] - 1.0);
          d -= z[a] * (e[2] * (KV[a] - 1.0) + e[3] * (K2[a] - 1.0)) / t;
        }
        return d;
      };
      double lo = 0.0, hi = 1.0, r = 0.0;
      if (slope(0.0) >= 0.0) r = 0.0;
      else if (slope(1.0) <= 0.0) r = 1.0;
      else {
        for (int k = 0; k < 200 && hi - lo > 1e-16; ++k) {
          const double mid = 0.5 * (lo + hi);
          (slope(mid) < 0.0 ? lo : hi) = mid;
        }
        r = 0.5 * (lo + hi);
      }
      const double Fe = value(e[0] + r * e[2], e[1] + r * e[3]);
      if (Fe < best) best = Fe, bV = e[0] + r * e[2], b2 = e[1] + r * e[3];
    }
    return std::isfinite(best);
  }

  struct ThreePhase {
    double bV = 0.0, b1 = 0.0, b2 = 0.0;
    std::vector<double> y, x1, x2, lng1, lng2;  // full compositions; ln gamma of every component
    double residual = kInf;
  };

  // The vapour and two liquids of the feed z (full) at T and P, from a vapour y and liquids
  // x1, x2 (full) with their fractions: successive substitution on ln KV = ln gamma1 + ln Psat
  // - ln P and ln K2 = ln gamma1 - ln gamma2 (accelerated by the dominant eigenvalue).
  std::optional<ThreePhase> flash_three_phase(double T, double P, const std::vector<std::size_t>& act,
                                              std::span<const double> z, ThreePhase st) {
    const std::size_t m = act.size();
    const double ln_p = std::log(P);
    std::vector<double> za(m), lkv(m), lk2(m), KV(m), K2(m), prev, step, step_old;
    for (std::size_t a = 0; a < m; ++a) {
      const std::size_t i = act[a];
      za[a] = z[i];
      lkv[a] = std::log(st.y[i]) - std::log(st.x1[i]);
      lk2[a] = std::log(st.x2[i]) - std::log(st.x1[i]);
    }
    Liquid::Values v1, v2;
    std::vector<double> x1(n, 0.0), x2(n, 0.0), y(n, 0.0);
    for (int it = 0; it < 20 * kMaxSubstitutions; ++it) {
      for (std::size_t a = 0; a < m; ++a) KV[a] = std::exp(lkv[a]), K2[a] = std::exp(lk2[a]);
      if (!rachford_rice_3(za, KV, K2, st.bV, st.b2)) return std::nullopt;
      st.b1 = 1.0 - st.bV - st.b2;
      double s1 = 0.0, s2 = 0.0, sv = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = act[a];
        x1[i] = za[a] / (1.0 + st.bV * (KV[a] - 1.0) + st.b2 * (K2[a] - 1.0));
        x2[i] = K2[a] * x1[i], y[i] = KV[a] * x1[i];
        s1 += x1[i], s2 += x2[i], sv += y[i];
      }
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = act[a];
        x1[i] /= s1, x2[i] /= s2, y[i] /= sv;
      }
      liquid.at(T, x1, false, false, v1);
      liquid.at(T, x2, false, false, v2);
      if (!all_finite(v1.lng) || !all_finite(v2.lng)) return std::nullopt;
      step_old = step;
      step.assign(2 * m, 0.0);
      double residual = 0.0;
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = act[a];
        const double l1 = std::log(x1[i]) + v1.lng[i];
        residual = std::max({residual, std::abs(std::log(y[i]) + ln_p - l1 - ln_psat(i, T)),
                             std::abs(l1 - std::log(x2[i]) - v2.lng[i])});
        step[a] = v1.lng[i] + ln_psat(i, T) - ln_p - lkv[a];
        step[m + a] = v1.lng[i] - v2.lng[i] - lk2[a];
      }
      st.residual = residual;
      if (residual <= kConvTol) break;
      std::vector<double> u(2 * m);
      for (std::size_t a = 0; a < m; ++a) u[a] = lkv[a] + step[a], u[m + a] = lk2[a] + step[m + a];
      if (it % 5 == 4 && step_old.size() == 2 * m) dominant_eigenvalue_step(step_old, step, u);
      for (std::size_t a = 0; a < m; ++a) lkv[a] = u[a], lk2[a] = u[m + a];
    }
    if (!(st.residual <= kVerifyTol)) return std::nullopt;
    st.x1 = x1, st.x2 = x2, st.y = y, st.lng1 = v1.lng, st.lng2 = v2.lng;
    return st;
  }

  Flash flash(double T, double P, std::span<const double> z_in) {
    check_temperature(T);
    check_pressure(P);
    check_composition(z_in, n, "z");
    Flash fl;
    fl.T = T;
    fl.P = P;
    fl.z = normalised(z_in);
    fl.p_sat.resize(n);
    for (std::size_t i = 0; i < n; ++i) fl.p_sat[i] = s.p_sat_[i].pressure(T);
    fl.warnings = pressure_warnings(s.p_sat_, s.components_, P);
    range_warnings(s.p_sat_, s.components_, T, fl.warnings);
    if (above_every_range(T)) {
      // No liquid: the feed is a gas, whatever P; its bubble and dew pressures are not
      // computed (they would be extrapolations beyond the critical points).
      fl.p_bubble = fl.p_dew = kNaN;
      fl.vapour_fraction = 1.0;
      fl.y = fl.z;
      fl.phase = Flash::Phase::vapour;
      return fl;
    }
    BubblePoint bub = s.one_liquid_bubble_pressure(T, fl.z);
    if (s.model_ && n > 1) {
      Neighbour near;
      near.cache = std::move(trial_cache);
      s.split_bubble_pressure(bub, &near);
      trial_cache = std::move(near.cache);
    }
    liquid.evaluations += bub.evaluations;
    fl.p_bubble = bub.P;
    fl.p_dew = kNaN;
    const auto done = [&](Flash::Phase phase) {
      fl.phase = phase;
      fl.evaluations = liquid.evaluations;
      return fl;
    };
    if (P >= bub.P) {
      fl.vapour_fraction = 0.0;
      fl.x = fl.z;
      fl.ln_gamma = bub.ln_gamma;
      if (bub.split) {
        fl.liquids = bub.liquids;
        return done(Flash::Phase::liquid_liquid);
      }
      return done(Flash::Phase::liquid);
    }
    const DewProblem d = dew_problem(fl.z);
    auto dew = dew_at_temperature(d, T, ideal_dew_u(d, T), false);
    if (!dew)
      throw VleNoSolution("the flash at T = " + shown(T) + " K found no dew pressure of the feed", "z");
    if (s.model_ && d.active.size() > 1) {
      // The dew pressure of the stable liquid (a root that would split lies above it).
      std::optional<DewState> other;
      stable_dew_liquid(
          d, *dew, other, [&](const std::vector<double>& u, double) { return dew_at_temperature(d, T, u, false); },
          [](const DewState& a, const DewState& b) { return a.ln_p < b.ln_p; });
    }
    fl.p_dew = std::exp(dew->ln_p);
    if (P <= fl.p_dew) {
      fl.vapour_fraction = 1.0;
      fl.y = fl.z;
      return done(Flash::Phase::vapour);
    }
    std::vector<double> za;
    for (const std::size_t i : d.active) za.push_back(fl.z[i]);
    const std::string where = "the flash at T = " + shown(T) + " K, P = " + shown(P) + " Pa";
    auto full = [&](const std::vector<double>& v) {
      std::vector<double> out(n, 0.0);
      for (std::size_t a = 0; a < d.active.size(); ++a) out[d.active[a]] = v[a];
      return out;
    };
    // A two-phase result, checked: equal fugacities, both phases present and distinct, the
    // balance.
    auto two_phase_ok = [&](const FlashState& st) {
      double split = 0.0, balance = 0.0;
      for (std::size_t a = 0; a < za.size(); ++a) {
        split = std::max(split, std::abs(std::log(st.y[a] / st.x[a])));
        balance = std::max(balance, std::abs(za[a] - st.beta * st.y[a] - (1.0 - st.beta) * st.x[a]));
      }
      return st.residual <= kVerifyTol && st.beta > 0.0 && st.beta < 1.0 && split > 1e-8 && balance <= 1e-9;
    };
    auto two_phase = [&](const FlashState& st) {
      fl.vapour_fraction = st.beta;
      fl.x = full(st.x);
      fl.y = full(st.y);
      fl.ln_gamma = st.v.lng;
      return done(Flash::Phase::two_phase);
    };
    // The liquids a liquid splits into at T (one when it is stable).
    auto liquids_of = [&](const std::vector<double>& x) {
      const std::vector<LiquidPhase> l = lle_near(*s.model_, T, x, {}, &trial_cache, nullptr);
      liquid.evaluations += l.front().evaluations;
      return l;
    };
    std::optional<FlashState> st = flash_two_phase(T, P, d.active, za, bub, *dew);
    if (!s.model_) {
      if (!st || !two_phase_ok(*st)) throw VleNoSolution(where + (st ? " did not converge to two phases" : " did not converge"), "P");
      return two_phase(*st);
    }
    // With a model, the liquid is tested: one that splits makes a three-phase flash, from the
    // two-phase result and the split of its liquid (or from the feed's bubble point).
    std::optional<ThreePhase> start;
    if (st && two_phase_ok(*st)) {
      const auto l = liquids_of(full(st->x));
      if (l.size() < 2) return two_phase(*st);
      start = ThreePhase{st->beta, (1.0 - st->beta) * l[0].fraction, (1.0 - st->beta) * l[1].fraction,
                         full(st->y), l[0].x, l[1].x, l[0].ln_gamma, l[1].ln_gamma, kInf};
    } else if (bub.split) {
      start = ThreePhase{0.5, 0.5 * bub.liquids[0].fraction, 0.5 * bub.liquids[1].fraction, bub.y,
                         bub.liquids[0].x, bub.liquids[1].x, bub.liquids[0].ln_gamma,
                         bub.liquids[1].ln_gamma, kInf};
    } else {
      throw VleNoSolution(where + (st ? " did not converge to two phases" : " did not converge"), "P");
    }
    const auto three = flash_three_phase(T, P, d.active, fl.z, *start);
    if (three && three->bV > 0.0 && three->b1 > 0.0 && three->b2 > 0.0) {
      double balance = 0.0, distinct = 0.0;
      for (const std::size_t i : d.active) {
        balance = std::max(balance, std::abs(fl.z[i] - three->bV * three->y[i] - three->b1 * three->x1[i] -
                                             three->b2 * three->x2[i]));
        distinct = std::max(distinct, std::abs(three->x1[i] - three->x2[i]));
      }
      if (!(balance <= 1e-9) || !(distinct > 1e-6))
        throw VleNoSolution(where + " did not converge to three phases", "P");
      fl.vapour_fraction = three->bV;
      fl.y = three->y;
      fl.x.assign(n, 0.0);
      for (std::size_t i = 0; i < n; ++i)
        fl.x[i] = (three->b1 * three->x1[i] + three->b2 * three->x2[i]) / (three->b1 + three->b2);
      SplitLiquid a{three->x1, three->b1, three->lng1}, b{three->x2, three->b2, three->lng2};
      for (std::size_t i = 0; i < n; ++i)
        if (a.x[i] != b.x[i]) {
          if (a.x[i] < b.x[i]) std::swap(a, b);
          break;
        }
      fl.ln_gamma = a.ln_gamma;
      fl.liquids = {std::move(a), std::move(b)};
      return done(Flash::Phase::three_phase);
    }
    // No three phases (a phase fraction outside (0, 1), as a binary has away from its one
    // three-phase P): the vapour with one of the liquids, whichever gives a stable liquid.
    for (const std::vector<double>* lng : {&start->lng1, &start->lng2}) {
      const auto again = flash_two_phase(T, P, d.active, za, bub, *dew, lng);
      if (again && two_phase_ok(*again) && liquids_of(full(again->x)).size() == 1) return two_phase(*again);
    }
    throw VleNoSolution(where + ": the liquid splits into two liquids, and neither three phases nor "
                                "a vapour over one stable liquid were found", "P");
  }

  // ------------------------------------------------------------------ refined sweeps

  Sweep refine(const Sweep& sw, double tolerance, std::size_t max_points) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
      bad("the refinement tolerance must be a positive number, got " + shown(tolerance), "refine");
    if (n != 2) bad("a sweep needs a binary; this system has " + std::to_string(n) + " components", "components");
    Sweep out;
    out.kind = sw.kind;
    out.fixed = sw.fixed;
    const bool txy = sw.kind == Sweep::Kind::txy;
    if (txy) check_pressure(sw.fixed);
    else check_temperature(sw.fixed);
    out.points = sw.points;
    for (const BubblePoint& b : out.points)
      if (b.x.size() != 2 || b.y.size() != 2) bad("the sweep's points are not of a binary", "points");
    std::sort(out.points.begin(), out.points.end(), [](const BubblePoint& a, const BubblePoint& b) { return a.x[0] < b.x[0]; });
    out.points.erase(std::unique(out.points.begin(), out.points.end(),
                                 [](const BubblePoint& a, const BubblePoint& b) { return a.x[0] == b.x[0]; }),
                     out.points.end());
    auto value = [&](const BubblePoint& b) { return txy ? b.T : b.P; };
    double lo = kInf, hi = -kInf;
    for (const BubblePoint& b : out.points) lo = std::min(lo, value(b)), hi = std::max(hi, value(b));
    const double scale = hi > lo ? hi - lo : 1.0;
    // The distance of (p, v_m) from the chord from (a, v_a) to (b, v_b), values scaled.
    auto off_chord = [&](double a, double va, double b, double vb, double p, double vm) {
      const double dx = b - a, dv = (vb - va) / scale, px = p - a, pv = (vm - va) / scale;
      const double len = std::hypot(dx, dv);
      return len > 0.0 ? std::abs(dx * pv - dv * px) / len : std::hypot(px, pv);
    };
    struct Interval {
      double deviation;
      BubblePoint a, m, b;
      bool operator<(const Interval& o) const { return deviation < o.deviation; }
    };
    std::priority_queue<Interval> queue;
    auto push = [&](const BubblePoint& a, const BubblePoint& b) {
      if (b.x[0] - a.x[0] < 1e-7) return;
      const double xm = 0.5 * (a.x[0] + b.x[0]);
      const std::vector<double> x = {xm, 1.0 - xm};
      BubblePoint m = txy ? s.bubble_temperature(sw.fixed, x, 0.5 * (a.T + b.T)) : s.bubble_pressure(sw.fixed, x);
      const double dev = std::max(off_chord(a.x[0], value(a), b.x[0], value(b), m.x[0], value(m)),
                                  off_chord(a.y[0], value(a), b.y[0], value(b), m.y[0], value(m)));
      queue.push({dev, a, std::move(m), b});
    };
    if (out.points.size() >= 2 && out.points.size() < max_points) {
      for (std::size_t k = 0; k + 1 < out.points.size(); ++k) push(out.points[k], out.points[k + 1]);
      while (!queue.empty() && out.points.size() < max_points) {
        const Interval top = queue.top();
        queue.pop();
        if (!(top.deviation > tolerance)) break;
        out.points.push_back(top.m);
        push(top.a, top.m);
        push(top.m, top.b);
      }
      std::sort(out.points.begin(), out.points.end(), [](const BubblePoint& a, const BubblePoint& b) { return a.x[0] < b.x[0]; });
    }
    if (txy) out.warnings = pressure_warnings(s.p_sat_, s.components_, sw.fixed);
    for (std::string& w : sweep_warnings(out, s.p_sat_, s.components_)) out.warnings.push_back(std::move(w));
    return out;
  }
};

DewPoint VleSystem::dew_pressure(double T, std::span<const double> y, const BubbleOptions& options) const {
  Solver solver(*this);
  return solver.dew_pressure(T, y, options);
}

DewPoint VleSystem::dew_temperature(double P, std::span<const double> y,
                                    std::optional<double> guess, const BubbleOptions& options) const {
  Solver solver(*this);
  return solver.dew_temperature(P, y, guess, options);
}

Azeotropes VleSystem::azeotropes_at_pressure(double P) const {
  Solver solver(*this);
  return solver.azeotropes({true, P});
}

Azeotropes VleSystem::azeotropes_at_temperature(double T) const {
  Solver solver(*this);
  return solver.azeotropes({false, T});
}

Flash VleSystem::flash(double T, double P, std::span<const double> z) const {
  Solver solver(*this);
  return solver.flash(T, P, z);
}

Sweep VleSystem::refine(const Sweep& sweep, double tolerance, std::size_t max_points) const {
  Solver solver(*this);
  return solver.refine(sweep, tolerance, max_points);
}

}  // namespace corvane
