// The consistency tests of VLE data (area and point-to-point) and the JSON form of a fit's
// result (corvane/fit.hpp).
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <nlohmann/json.hpp>

#include "corvane/fit.hpp"
#include "corvane/lle.hpp"

namespace corvane {
namespace {

using json = nlohmann::json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string fixed(double v, int decimals) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(decimals);
  o << v;
  return o.str();
}

const FitDataSet& vle_set(const FitProblem& pr, std::size_t set) {
  if (set >= pr.data().size()) throw ModelError("no data set " + std::to_string(set), "set");
  const auto& s = pr.data()[set];
  if (s.kind != FitDataSet::Kind::txy && s.kind != FitDataSet::Kind::pxy)
    throw ModelError(s.name + ": the consistency tests need a Txy or Pxy set", "set");
  return s;
}

// Redlich-Kister: g = GE/RT = x1 x2 sum a_k z^k, z = x1 - x2; ln gamma1 = g + x2 dg/dx1,
// ln gamma2 = g - x1 dg/dx1.
void rk_ln_gamma(const std::vector<double>& a, double x1, double& l1, double& l2) {
  const double x2 = 1.0 - x1, z = x1 - x2;
  double S = 0, dS = 0, zk = 1;
  for (std::size_t k = 0; k < a.size(); ++k) {
    S += a[k] * zk;
    if (k + 1 < a.size()) dS += static_cast<double>(k + 1) * a[k + 1] * zk;
    zk *= z;
  }
  const double g = x1 * x2 * S;
  const double dg = (x2 - x1) * S + x1 * x2 * 2.0 * dS;
  l1 = g + x2 * dg;
  l2 = g - x1 * dg;
}

// The bubble point of the expansion a (GE/RT independent of T): T (Txy, Newton from the
// measured T) or P, and y1.
void rk_bubble(const FitProblem& pr, const FitDataSet& s, const FitPoint& p, const std::vector<double>& a,
               double& t_or_p, double& y1) {
  double l1, l2;
  rk_ln_gamma(a, p.x1, l1, l2);
  const auto& ps = pr.vapour_pressures();
  auto partial = [&](double T, double& s1, double& s2) {
    s1 = p.x1 * std::exp(l1) * ps[0].pressure(T);
    s2 = (1.0 - p.x1) * std::exp(l2) * ps[1].pressure(T);
  };
  double s1, s2;
  if (s.kind == FitDataSet::Kind::pxy) {
    partial(p.T, s1, s2);
    t_or_p = s1 + s2, y1 = s1 / (s1 + s2);
    return;
  }
  double T = p.T;
  for (int it = 0; it < 60; ++it) {
    partial(T, s1, s2);
    const double f = std::log(s1 + s2) - std::log(p.P);
    const double df = (s1 * ps[0].dln_pressure_dT(T) + s2 * ps[1].dln_pressure_dT(T)) / (s1 + s2);
    double step = -f / df;
    step = std::clamp(step, -20.0, 20.0);
    T += step;
    if (std::abs(step) < 1e-10 * T) break;
  }
  partial(T, s1, s2);
  t_or_p = T, y1 = s1 / (s1 + s2);
}

struct RkObjective : Eigen::DenseFunctor<double> {
  const FitProblem& pr;
  const FitDataSet& s;
  RkObjective(const FitProblem& p, const FitDataSet& set, int terms)
      : Eigen::DenseFunctor<double>(terms, static_cast<int>(set.points.size())), pr(p), s(set) {}
  int operator()(const Eigen::VectorXd& u, Eigen::VectorXd& f) const {
    std::vector<double> a(u.data(), u.data() + u.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      double v, y;
      rk_bubble(pr, s, s.points[i], a, v, y);
      const auto I = static_cast<Eigen::Index>(i);
      // T in K against 0.1 K; P relative against 0.1 %.
      f[I] = s.kind == FitDataSet::Kind::txy ? (v - s.points[i].T) / 0.1 : (v / s.points[i].P - 1.0) / 1e-3;
      if (!std::isfinite(f[I])) f[I] = 1e6;
    }
    return 0;
  }
  int df(const Eigen::VectorXd& u, Eigen::MatrixXd& J) const {
    Eigen::VectorXd a = u, b = u, fa(values()), fb(values());
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      const double h = 1e-6 * std::max(std::abs(u[k]), 1.0);
      a[k] = u[k] + h, b[k] = u[k] - h;
      (*this)(a, fa), (*this)(b, fb);
      J.col(k) = (fa - fb) / (2.0 * h);
      a[k] = b[k] = u[k];
    }
    return 0;
  }
};

}  // namespace

AreaTest area_test(std::vector<double> x1, std::vector<double> ln_gamma1, std::vector<double> ln_gamma2,
                   const std::vector<double>& T_isobaric) {
  if (x1.size() != ln_gamma1.size() || x1.size() != ln_gamma2.size())
    throw ModelError("area test: x1, ln_gamma1 and ln_gamma2 must have one value per point", "x1");
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < x1.size(); ++i)
    if (std::isfinite(x1[i]) && std::isfinite(ln_gamma1[i]) && std::isfinite(ln_gamma2[i]) && x1[i] > 0 &&
        x1[i] < 1)
      order.push_back(i);
  if (order.size() < 3) throw ModelError("area test: at least three points strictly inside 0 < x1 < 1", "x1");
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x1[a] < x1[b]; });
  AreaTest t;
  for (const std::size_t i : order) t.x1.push_back(x1[i]), t.ln_gamma_ratio.push_back(ln_gamma1[i] - ln_gamma2[i]);
  // The ends at x1 = 0 and 1, extrapolated linearly from the two nearest points.
  std::vector<double> X = t.x1, Y = t.ln_gamma_ratio;
  const std::size_t n = X.size();
  auto extrapolate = [&](std::size_t a, std::size_t b, double at) {
    return X[a] == X[b] ? Y[a] : Y[a] + (Y[b] - Y[a]) * (at - X[a]) / (X[b] - X[a]);
  };
  const double y0 = extrapolate(0, 1, 0.0), y1 = extrapolate(n - 2, n - 1, 1.0);
  X.insert(X.begin(), 0.0), Y.insert(Y.begin(), y0);
  X.push_back(1.0), Y.push_back(y1);
  // Trapezoids, split where the curve crosses zero.
  for (std::size_t i = 0; i + 1 < X.size(); ++i) {
    const double a = Y[i], b = Y[i + 1], w = X[i + 1] - X[i];
    if (a * b >= 0) {
      const double area = 0.5 * (a + b) * w;
      (area >= 0 ? t.area_positive : t.area_negative) += std::abs(area);
    } else {
      const double c = w * a / (a - b);  // the crossing, from X[i]
      const double first = 0.5 * a * c, second = 0.5 * b * (w - c);
      (first >= 0 ? t.area_positive : t.area_negative) += std::abs(first);
      (second >= 0 ? t.area_positive : t.area_negative) += std::abs(second);
    }
  }
  const double total = t.area_positive + t.area_negative;
  t.D = total > 0 ? 100.0 * std::abs(t.area_positive - t.area_negative) / total : 0.0;
  if (!T_isobaric.empty()) {
    const auto [lo, hi] = std::minmax_element(T_isobaric.begin(), T_isobaric.end());
    t.J = 150.0 * std::abs(*hi - *lo) / *lo;
  }
  t.consistent = t.D - t.J < 10.0;
  t.verdict = std::string(t.consistent ? "consistent" : "not consistent") + " (D = " + fixed(t.D, 2) +
              ", J = " + fixed(t.J, 2) + ", D - J " + (t.consistent ? "< 10" : ">= 10") + ")";
  return t;
}

AreaTest area_test(const FitProblem& pr, std::size_t set) {
  const FitDataSet& s = vle_set(pr, set);
  std::vector<double> x1, l1, l2, T;
  for (const auto& p : s.points) {
    if (std::isnan(p.y1) || !(p.y1 > 0 && p.y1 < 1) || std::isnan(p.T) || std::isnan(p.P)) continue;
    x1.push_back(p.x1);
    l1.push_back(std::log(p.y1 * p.P / (p.x1 * pr.vapour_pressures()[0].pressure(p.T))));
    l2.push_back(std::log((1.0 - p.y1) * p.P / ((1.0 - p.x1) * pr.vapour_pressures()[1].pressure(p.T))));
    T.push_back(p.T);
  }
  if (s.kind == FitDataSet::Kind::pxy) {
    T.clear();
  } else {
    // Herington's boiling range is that of the system at P: the pure components' boiling
    // points (from the correlations) with the measured temperatures (an azeotrope among them).
    for (const auto& vp : pr.vapour_pressures()) {
      try {
        T.push_back(vp.saturation_temperature(s.fixed));
      } catch (const std::exception&) {
        // No boiling point at P: the measured range alone.
      }
    }
  }
  return area_test(x1, l1, l2, T);
}

PointTest point_test(const FitProblem& pr, std::size_t set, int terms) {
  const FitDataSet& s = vle_set(pr, set);
  if (terms < 1 || terms > 6) throw ModelError("point test: 1 to 6 Redlich-Kister terms", "terms");
  if (s.points.size() <= static_cast<std::size_t>(terms))
    throw ModelError(s.name + ": the point test needs more points than terms", "terms");
  for (const auto& p : s.points)
    if (std::isnan(s.kind == FitDataSet::Kind::txy ? p.T : p.P))
      throw ModelError(s.name + ": the point test needs the measured " +
                           (s.kind == FitDataSet::Kind::txy ? "T" : "P") + " of every point",
                       "points");
  RkObjective f(pr, s, terms);
  Eigen::VectorXd a = Eigen::VectorXd::Zero(terms);
  Eigen::LevenbergMarquardt<RkObjective> lm(f);
  lm.setXtol(1e-12);
  lm.setFtol(1e-14);
  lm.minimize(a);
  PointTest t;
  t.coefficients.assign(a.data(), a.data() + a.size());
  double sum = 0;
  int n = 0;
  for (const auto& p : s.points) {
    double v, y;
    rk_bubble(pr, s, p, t.coefficients, v, y);
    t.x1.push_back(p.x1);
    t.dT_or_dP.push_back(s.kind == FitDataSet::Kind::txy ? v - p.T : v - p.P);
    t.dy.push_back(std::isnan(p.y1) ? kNaN : y - p.y1);
    if (!std::isnan(p.y1)) sum += std::abs(y - p.y1), ++n;
  }
  if (n == 0) throw ModelError(s.name + ": the point test needs measured y1", "y1");
  t.mean_abs_dy = sum / n;
  t.consistent = t.mean_abs_dy < 0.01;
  t.verdict = std::string(t.consistent ? "consistent" : "not consistent") + " (mean |dy1| = " +
              fixed(t.mean_abs_dy, 4) + (t.consistent ? " < 0.01" : " >= 0.01") + ")";
  return t;
}

std::string fit_json(const FitProblem& pr, const FitResult& r) {
  json j;
  j["model"] = pr.model_name();
  j["components"] = pr.components();
  j["parameters"] = json::array();
  for (const auto& p : r.parameters)
    j["parameters"].push_back({{"label", p.label}, {"value", p.value}, {"standard_error", p.standard_error},
                               {"start", p.start}, {"at_bound", p.at_bound}});
  const std::size_t np = r.parameters.size();
  j["correlation"] = json::array();
  for (std::size_t k = 0; k < np; ++k) {
    std::vector<double> row(r.correlation.begin() + static_cast<std::ptrdiff_t>(k * np),
                            r.correlation.begin() + static_cast<std::ptrdiff_t>((k + 1) * np));
    j["correlation"].push_back(row);
  }
  j["objective"] = r.objective;
  j["residuals"] = r.residual_count;
  j["reduced_chi2"] = r.reduced_chi2;
  j["mad"] = r.mad;
  j["evaluations"] = r.evaluations;
  j["warnings"] = r.warnings;
  j["starts"] = json::array();
  for (const auto& s : r.starts)
    j["starts"].push_back({{"start", s.start}, {"values", s.values}, {"objective", s.objective},
                           {"iterations", s.iterations}, {"failed", s.failed}, {"status", s.status}});
  j["minima"] = json::array();
  for (std::size_t k = 0; k < r.minima.size(); ++k)
    j["minima"].push_back({{"values", r.minima[k]}, {"objective", r.minima_objective[k]}});

  const Model m = pr.model([&] {
    std::vector<double> v;
    for (const auto& p : r.parameters) v.push_back(p.value);
    return v;
  }());
  j["sets"] = json::array();
  for (std::size_t si = 0; si < pr.data().size(); ++si) {
    const auto& s = pr.data()[si];
    json js = {{"name", s.name}, {"type", kind_name(s.kind)}, {"source", s.source}, {"P_unit", s.pressure_unit}};
    if (s.kind == FitDataSet::Kind::txy) js["P"] = s.fixed / s.pressure_factor;
    if (s.kind == FitDataSet::Kind::pxy) js["T"] = s.fixed;
    json pts = json::array();
    for (std::size_t pi = 0; pi < s.points.size(); ++pi) {
      const auto& p = s.points[pi];
      json jp = {{"T", p.T}, {"x1", p.x1}};
      if (s.kind == FitDataSet::Kind::pxy) jp["P"] = p.P / s.pressure_factor;
      if (s.kind == FitDataSet::Kind::tie_lines) jp = {{"T", p.T}};
      for (const auto& d : r.deviations) {
        if (d.set != si || d.point != pi) continue;
        const double f = d.quantity == "P" ? s.pressure_factor : 1.0;
        jp[d.quantity] = {{"measured", d.measured / f}, {"calculated", d.calculated / f},
                          {"deviation", d.deviation() / f}, {"sigma", d.sigma / f}};
        if (d.failed) jp["failed"] = true;
      }
      pts.push_back(jp);
    }
    js["points"] = pts;
    // The fitted model's curve across the composition range, for plots.
    try {
      json c;
      const std::vector<double> grid = VleSystem::grid(51);
      auto mean_T = [&] {
        double t = 0;
        for (const auto& p : s.points) t += p.T;
        return t / static_cast<double>(s.points.size());
      };
      if (s.kind == FitDataSet::Kind::txy || s.kind == FitDataSet::Kind::pxy) {
        const VleSystem sys(m, pr.vapour_pressures());
        const Sweep sw = s.kind == FitDataSet::Kind::txy ? sys.txy(s.fixed, grid) : sys.pxy(s.fixed, grid);
        for (const auto& b : sw.points) {
          c["x1"].push_back(b.x[0]);
          c["y1"].push_back(b.y[0]);
          c[s.kind == FitDataSet::Kind::txy ? "T" : "P"].push_back(s.kind == FitDataSet::Kind::txy ? b.T : b.P / s.pressure_factor);
        }
      } else if (s.kind == FitDataSet::Kind::gamma || s.kind == FitDataSet::Kind::excess_enthalpy) {
        const double T = mean_T();
        c["T"] = T;
        for (const double x : grid) {
          if (x <= 0 || x >= 1) continue;
          const double xx[2] = {x, 1.0 - x};
          const Result e = m.evaluate(T, std::span<const double>(xx, 2));
          c["x1"].push_back(x);
          if (s.kind == FitDataSet::Kind::gamma) {
            c["ln_gamma1"].push_back(e.ln_gamma[0]);
            c["ln_gamma2"].push_back(e.ln_gamma[1]);
          } else {
            c["HE"].push_back(excess(e).he.value_or(kNaN));
          }
        }
      } else {
        double lo = s.points.front().T, hi = lo;
        for (const auto& p : s.points) lo = std::min(lo, p.T), hi = std::max(hi, p.T);
        std::vector<double> ts;
        for (int k = 0; k < 21; ++k) ts.push_back(lo + (hi - lo) * k / 20.0);
        if (hi == lo) ts = {lo};
        const Binodal b = binodal(m, ts);
        for (const auto& p : b.points) {
          c["T"].push_back(p.T);
          c["x1_lean"].push_back(p.x1_lean);
          c["x1_rich"].push_back(p.x1_rich);
        }
      }
      js["curve"] = c;
    } catch (const std::exception&) {
      js["curve"] = nullptr;
    }
    // Consistency tests of VLE sets with a measured vapour.
    if ((s.kind == FitDataSet::Kind::txy || s.kind == FitDataSet::Kind::pxy) &&
        std::any_of(s.points.begin(), s.points.end(), [](const FitPoint& p) { return !std::isnan(p.y1); })) {
      json cons;
      try {
        const AreaTest a = area_test(pr, si);
        cons["area"] = {{"D", a.D}, {"J", a.J}, {"area_positive", a.area_positive},
                        {"area_negative", a.area_negative}, {"consistent", a.consistent},
                        {"verdict", a.verdict}, {"x1", a.x1}, {"ln_gamma_ratio", a.ln_gamma_ratio}};
      } catch (const std::exception& e) {
        cons["area"] = {{"verdict", std::string("not run: ") + e.what()}};
      }
      try {
        const PointTest t = point_test(pr, si);
        cons["point"] = {{"coefficients", t.coefficients}, {"mean_abs_dy", t.mean_abs_dy},
                         {"consistent", t.consistent}, {"verdict", t.verdict}, {"x1", t.x1}, {"dy", t.dy}};
      } catch (const std::exception& e) {
        cons["point"] = {{"verdict", std::string("not run: ") + e.what()}};
      }
      js["consistency"] = cons;
    }
    j["sets"].push_back(js);
  }
  j["fitted_case"] = json::parse(r.fitted_case);
  j["fitted_vle_case"] = r.fitted_vle_case.empty() ? json(nullptr) : json::parse(r.fitted_vle_case);
  return j.dump(2);
}

}  // namespace corvane
