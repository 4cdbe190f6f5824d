// Vapour-liquid equilibrium with an ideal-gas vapour (modified Raoult's law,
// y_i P = x_i gamma_i(T, x) Psat_i(T)): bubble and dew points at a given T or P, Pxy/Txy
// sweeps of a binary (refined where the curves bend), the homogeneous azeotropes of a
// binary or a ternary, and the isothermal flash of any feed. The liquid is any activity
// model (a corvane::Model, or any function giving ln gamma); pure-component vapour pressures
// come from named correlations. Where a model gives the composition derivatives
// d ln gamma_i/d n_j, the dew-point, azeotrope and flash solvers take Newton steps with
// them; otherwise (an ActivityFunction, or a model without them) they go without. For a
// system made from a model, a liquid that the stability test of corvane/lle.hpp finds
// unstable is never reported as one liquid: bubble points and sweeps give the vapour over its
// two liquids, dew points the stable liquid that first condenses (two liquids for a vapour on
// the three-phase line), the azeotrope search heterogeneous azeotropes, the flash two liquids
// or three phases (see BubbleOptions, BubblePoint, DewPoint, Azeotrope and Flash; docs/lle.md).
//
//   auto s = corvane::VleSystem::from_file("examples/vle_ethanol_water_unifac.json");
//   corvane::BubblePoint b = s.bubble_temperature(101325.0, std::vector<double>{0.3, 0.7});
//   corvane::DewPoint d = s.dew_temperature(101325.0, std::vector<double>{0.3, 0.7});
//   corvane::Sweep txy = s.refine(s.txy(101325.0, corvane::VleSystem::grid(21)));
//   corvane::Azeotropes a = s.azeotropes_at_pressure(101325.0);  // a.azeotropes[0].x, .T
//   corvane::Flash f = s.flash(360.0, 101325.0, std::vector<double>{0.3, 0.7});
//
// Units: T in K, P in Pa, mole fractions; d ln Psat/dT in 1/K.
//
// Vapour-pressure correlations (keys of a case file's "vapour_pressure" object, one entry per
// component name):
//   {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426,
//    "P_unit": "mmHg", "T_unit": "C", "log": "10", "T_range": [1, 100]}
//       log(P/P_unit) = A - B/(T/T_unit + C); "log" is "10" (default) or "e"; P_unit one of
//       Pa, kPa, MPa, bar, atm, mmHg, Torr, psi (no default); T_unit "K" or "C" (no default);
//       T_range (optional) the range of validity, in T_unit.
//   {"form": "dippr101", "A": 73.649, "B": -7258.2, "C": -7.3037, "D": 4.1653e-6, "E": 2,
//    "T_range": [273.16, 647.1]}
//       ln(P/Pa) = A + B/T + C ln T + D T^E with T in K (all five coefficients required);
//       T_range (optional) in K.
// In place of a correlation, a string names a bundled component (corvane/components.hpp,
// docs/components.md): {"EtOH": "ethanol"}. A case file may also leave out the correlation of
// a component named there, or "vapour_pressure" altogether when every component is.
// Outside T_range a correlation is extrapolated and each result says so in its warnings;
// a bubble temperature or Txy sweep also warns of a P outside the vapour pressures that a
// correlation gives over its T_range.
//
// A VLE case file is a model description (see corvane/model.hpp) with "vapour_pressure" and
// an optional request "vle", read by `corvane vle`:
//   "vle": {"type": "bubble_T", "P": 101.325, "P_unit": "kPa", "x": [0.3, 0.7]}
//   "vle": {"type": "bubble_P", "T": 350.0, "x": [0.3, 0.7]}
//   "vle": {"type": "Txy", "P": 101325, "P_unit": "Pa", "points": 21}  (x1 = 0, 0.05, ..., 1)
//   "vle": {"type": "Pxy", "T": 343.15, "x1": [0, 0.1, 0.5, 1]}
//   "vle": {"type": "Txy", "P": 1, "P_unit": "atm", "points": 11, "refine": 0.002}
//   "vle": {"type": "dew_T", "P": 1, "P_unit": "atm", "y": [0.3, 0.7]}
//   "vle": {"type": "dew_P", "T": 350.0, "y": [0.3, 0.7]}
//   "vle": {"type": "azeotrope", "P": 1, "P_unit": "atm"}   (or "T" in K, not both)
//   "vle": {"type": "flash", "T": 355.0, "P": 1, "P_unit": "atm", "z": [0.2, 0.3, 0.5]}
// "P_unit" (default Pa, with a warning in the case's warnings) is the unit of "P" and of the
// pressures the tool prints; "points" (2..10001, default 21) and "x1" (mole fractions of the
// first component) are alternatives; "refine" (a sweep's) is the tolerance of
// VleSystem::refine, a fraction of the axes (up to 2001 points). `corvane vle` also lists
// the azeotropes of a sweep's diagram. "y" is a dew point's vapour, "z" a flash's feed.
// Liquid-liquid requests (corvane/lle.hpp; "vapour_pressure" may then be left out):
//   "vle": {"type": "lle", "T": 298.15, "z": [0.7, 0.3]}
//   "vle": {"type": "binodal", "T": [290, 300, 310]}             (binary; or "T_range":
//          [280, 440] with "points", 2..10001, default 21, evenly spaced)
//   "vle": {"type": "tie_lines", "T": 298.15, "feeds": 21}        (ternary; "from" and "to",
//          both or neither, give the line of feeds; default: tie_lines finds one)
//
// Errors: corvane::ModelError (see model.hpp) for unusable input, naming the offending key or
// value in parameter(); VleNoSolution when no solution exists in the searched range or the
// search does not converge; errors of the activity model pass through with the temperature
// at which they arose prepended. Every result of the dew-point, azeotrope and flash solvers
// is checked against its equations (to 1e-9 in ln of the fugacity ratios) at the point it
// reports before it is returned. When every correlation states its T_range and a T (given
// or found) lies above all of their upper ends, there is no liquid (the ranges end at the
// critical points): a dew point or an azeotrope there is VleNoSolution, and a flash gives a
// vapour.
//
// Concurrency: a VleSystem is immutable once made; any number of threads may use the same or
// different systems at once when the activity function may be (a corvane::Model may).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/model.hpp"

namespace corvane {

// No bubble point in the searched range, or the search did not converge.
class VleNoSolution : public ModelError {
 public:
  using ModelError::ModelError;
};

// Pressure units a correlation may be written in, with their value in Pa.
struct PressureUnit {
  std::string_view name;
  double pascal;
};
// Pa, kPa, MPa, bar, atm (101325 Pa), mmHg (133.322387415 Pa), Torr (101325/760 Pa),
// psi (6894.757293168361 Pa). nullptr for an unknown name.
const PressureUnit* find_pressure_unit(std::string_view name);

// The vapour pressure of one pure component.
class VapourPressure {
 public:
  enum class Form { antoine, dippr101 };

  // log_b(P/p_unit) = a - b/(T/t_unit + c): base 10 when log10, else e; celsius: T in degC.
  static VapourPressure antoine(double a, double b, double c, std::string_view p_unit,
                                bool celsius, bool log10 = true);
  // ln(P/Pa) = a + b/T + c ln T + d T^e, T in K.
  static VapourPressure dippr101(double a, double b, double c, double d, double e);
  // One correlation from the JSON text of a "vapour_pressure" entry (see above).
  static VapourPressure from_json(std::string_view text);

  // The range of validity, K (results outside it carry a warning).
  VapourPressure& valid_between(double t_min, double t_max);
  [[nodiscard]] std::optional<std::pair<double, double>> validity() const;

  [[nodiscard]] Form form() const { return form_; }
  // ln(P/Pa) and its temperature derivative (1/K) at T (K). ModelError when T is outside
  // the domain where the form is defined (T <= 0 K, or T/t_unit + c <= 0 for Antoine).
  [[nodiscard]] double ln_pressure(double T) const;
  [[nodiscard]] double dln_pressure_dT(double T) const;
  [[nodiscard]] double pressure(double T) const;  // Pa
  // The saturation temperature (K) at P (Pa); VleNoSolution when there is none.
  [[nodiscard]] double saturation_temperature(double P) const;
  // The lowest temperature where the form is defined (K); T must exceed it.
  [[nodiscard]] double domain_low() const;
  // A one-line description with units, for tables and messages.
  [[nodiscard]] std::string describe() const;

 private:
  VapourPressure() = default;
  Form form_ = Form::antoine;
  double c_[5] = {0, 0, 0, 0, 0};
  double ln_unit_ = 0.0;   // ln(p_unit / Pa) (Antoine)
  double ln_base_ = 1.0;   // ln of the log base (Antoine)
  double offset_ = 0.0;    // K subtracted from T (273.15 for degC; Antoine)
  std::string unit_name_;  // (Antoine)
  std::optional<std::pair<double, double>> range_;
};

// The correlations of a "vapour_pressure" object (JSON text, one entry per component name),
// in the order of `components`.
std::vector<VapourPressure> vapour_pressures_from_json(std::string_view text,
                                                       const std::vector<std::string>& components);

// ln gamma at T (K) and x of the liquid; when dln_gamma_dT is non-empty, also d ln gamma/dT
// (1/K). Returns whether it gave the derivative.
using ActivityFunction = std::function<bool(double T, std::span<const double> x,
                                            std::span<double> ln_gamma,
                                            std::span<double> dln_gamma_dT)>;
// The activity function of a model object (which it shares).
ActivityFunction activity_of(const Model& model);

// One liquid of a liquid that splits in two: its mole fractions, its share of the moles
// (of the liquid in a bubble point or an azeotrope, of the feed in a flash) and ln gamma.
struct SplitLiquid {
  std::vector<double> x;
  double fraction = 1.0;
  std::vector<double> ln_gamma;
};

// Options of the bubble and dew points and sweeps.
struct BubbleOptions {
  // Test the liquid's stability at the point found (corvane/lle.hpp) and, when it would split
  // into two liquids, solve the point of the vapour and the two liquids instead. Costs a
  // stability test per point (about 20 activity evaluations for a binary, where the
  // one-liquid bubble T takes 4 or 5) and, for a liquid that splits, a liquid-liquid split
  // per step of the search, each from the liquids of the step before (about 190 evaluations
  // in all for water + 1-butanol). Only a
  // system made from a corvane::Model is tested; false skips the test (for liquids known to
  // be stable).
  bool check_stability = true;
};

// One bubble point: T (K), P (Pa), the liquid x, the vapour y, ln gamma and Psat (Pa).
// When the liquid x splits (split true), x is the overall liquid, `liquids` the two liquids
// in equilibrium with each other and with the vapour y (x'_i gamma'_i Psat_i = x''_i gamma''_i
// Psat_i = y_i P), ordered as corvane::lle orders them, and ln_gamma that of the first.
struct BubblePoint {
  double T = 0.0;
  double P = 0.0;
  std::vector<double> x, y, ln_gamma, p_sat;
  int evaluations = 0;                // activity evaluations the solve took
  std::vector<std::string> warnings;  // correlations extrapolated
  bool split = false;
  std::vector<SplitLiquid> liquids;   // empty unless split
};

// One dew point: the same fields as a bubble point, with y the given vapour and x the liquid
// that first condenses from it. When the vapour condenses into two liquids at once (split
// true: a vapour on the three-phase line), `liquids` are those two (y_i P = x'_i gamma'_i
// Psat_i = x''_i gamma''_i Psat_i), ordered as corvane::lle orders them, with fraction NaN
// (the incipient amounts are zero); x and ln_gamma are the first's.
using DewPoint = BubblePoint;

// An azeotrope: T (K), P (Pa), the composition x (= y), ln gamma and Psat there. A
// heterogeneous one (a binary's vapour in equilibrium with two liquids, its composition
// between theirs) has x = y the overall liquid that boils without changing, `liquids` the two
// liquids it splits into (with their shares of it) and ln_gamma that of the first.
struct Azeotrope {
  enum class Kind {
    minimum_boiling,  // a minimum of the bubble T at fixed P (a maximum of the bubble P at T)
    maximum_boiling,  // a maximum of the bubble T (a minimum of the bubble P)
    saddle,           // a saddle of the bubble surface (ternary only)
    tangent,          // a binary's relative volatility touches 1 without crossing it
    heterogeneous,    // a vapour over two liquids (a binary's, or a ternary's on their tie line)
  };
  double T = 0.0;
  double P = 0.0;
  std::vector<double> x, ln_gamma, p_sat;
  Kind kind = Kind::minimum_boiling;
  std::vector<double> y;             // the vapour (= x)
  std::vector<SplitLiquid> liquids;  // heterogeneous: the two liquids; else empty
};
// "minimum boiling", "maximum boiling", "saddle", "tangent", "heterogeneous".
const char* kind_name(Azeotrope::Kind kind);

// The azeotropes of a system at fixed T or P.
struct Azeotropes {
  // Binaries by x1, then the homogeneous ternary ones, then the heterogeneous ternary ones.
  std::vector<Azeotrope> azeotropes;
  int evaluations = 0;
  std::vector<std::string> warnings;  // correlations extrapolated at an azeotrope
};

// An isothermal flash of a feed z at T and P.
struct Flash {
  // two_phase: a vapour and one liquid; liquid_liquid: two liquids, no vapour; three_phase: a
  // vapour and two liquids.
  enum class Phase { liquid, vapour, two_phase, liquid_liquid, three_phase };
  double T = 0.0;
  double P = 0.0;
  Phase phase = Phase::liquid;
  double vapour_fraction = 0.0;  // moles of vapour per mole of feed: 0 liquid, 1 vapour
  std::vector<double> z;         // the feed, normalised
  // The liquid and its ln gamma, and the vapour; empty for a phase that is not present. With
  // two liquids, x is their sum (normalised) and ln_gamma that of the first in `liquids`.
  std::vector<double> x, ln_gamma, y;
  // liquid_liquid, three_phase: the two liquids, each with its moles per mole of feed; else
  // empty.
  std::vector<SplitLiquid> liquids;
  std::vector<double> p_sat;
  // The feed's bubble and dew pressures at T (Pa); the dew pressure is NaN when the feed is
  // a liquid (P at or above its bubble pressure: the dew point is then not needed).
  double p_bubble = 0.0;
  double p_dew = 0.0;
  int evaluations = 0;
  std::vector<std::string> warnings;
};
// "liquid", "vapour", "two-phase", "liquid-liquid", "three-phase".
const char* phase_name(Flash::Phase phase);

// A sweep of a binary over x1 at fixed T (Pxy) or fixed P (Txy).
struct Sweep {
  enum class Kind { pxy, txy };
  Kind kind = Kind::txy;
  double fixed = 0.0;  // T in K (Pxy) or P in Pa (Txy)
  std::vector<BubblePoint> points;
  // One line per correlation used outside its stated range, with the number of points.
  std::vector<std::string> warnings;
};

class VleSystem {
 public:
  // The components in the order of the activity function, one correlation each.
  VleSystem(ActivityFunction activity, std::vector<std::string> components,
            std::vector<VapourPressure> p_sat);
  VleSystem(const Model& model, std::vector<VapourPressure> p_sat);
  // A model description with "vapour_pressure" (and optionally "vle", checked and ignored).
  static VleSystem from_json(std::string_view text, const std::string& origin = "case");
  static VleSystem from_file(const std::string& path);

  [[nodiscard]] const std::vector<std::string>& components() const { return components_; }
  [[nodiscard]] std::size_t size() const { return components_.size(); }
  [[nodiscard]] const VapourPressure& vapour_pressure(std::size_t i) const { return p_sat_.at(i); }
  // The model, when the system was made from one.
  [[nodiscard]] const std::optional<Model>& model() const { return model_; }

  // P = sum x_i gamma_i Psat_i at T; y_i = x_i gamma_i Psat_i / P.
  // When the liquid is unstable (see BubbleOptions), the bubble pressure of its two liquids.
  [[nodiscard]] BubblePoint bubble_pressure(double T, std::span<const double> x,
                                            const BubbleOptions& options = {}) const;
  // The T at which sum x_i gamma_i Psat_i = P from `guess` (K) or, when none is given, from
  // the mole-fraction average of the pure components' saturation temperatures: Newton steps
  // with the exact d ln gamma/dT (at most 8, each within 5% of T) until ln of the ratio of
  // the sum to P is within 1e-12, the point taken from that evaluation; else (no derivative,
  // a step too long or out of range) a bracketed Newton search (secant steps without
  // d ln gamma/dT) from the same start.
  // When the liquid at that T is unstable (see BubbleOptions): the T at which the two liquids
  // the liquid x splits into (a liquid-liquid split at each T of the same bracketed search,
  // secant steps) have sum x'_i gamma'_i Psat_i = P.
  [[nodiscard]] BubblePoint bubble_temperature(double P, std::span<const double> x,
                                               std::optional<double> guess = {},
                                               const BubbleOptions& options = {}) const;
  // Bubble points of a binary at x = (x1, 1 - x1) for each x1 in [0, 1]. Inside a
  // liquid-liquid gap the points are those of the vapour over the two liquids: one T (Txy)
  // or P (Pxy) across the gap. A Txy point starts from the parabola through the three before
  // it (about 2.6 evaluations a point). With the stability test, each point's split starts from
  // the liquids of the point before and its test from that point's trial phase, and a point
  // between the two liquids of a split point before it takes that point (lever rule).
  [[nodiscard]] Sweep pxy(double T, std::span<const double> x1, const BubbleOptions& options = {}) const;
  [[nodiscard]] Sweep txy(double P, std::span<const double> x1, const BubbleOptions& options = {}) const;
  // points evenly spaced mole fractions 0..1 (points >= 2), ends exact.
  static std::vector<double> grid(std::size_t points);
  // The sweep with bubble points added where its curves bend (for smooth plots): each
  // interval of x1 is halved, worst first, while the new point lies farther than
  // `tolerance` from the chord of either curve (T or P against x1 and against y1, on axes
  // scaled to the sweep's range), up to max_points in all. The points come sorted by x1.
  [[nodiscard]] Sweep refine(const Sweep& sweep, double tolerance = 2e-3,
                             std::size_t max_points = 2001) const;

  // The dew pressure at T of the vapour y: 1/P = sum y_i/(gamma_i(x) Psat_i) with the liquid
  // x_i = y_i P/(gamma_i Psat_i). Newton steps on ln x and ln P where the model gives the
  // composition derivatives, else successive substitution on x (accelerated); for a binary
  // a bracketed search on ln(x1/x2) when those fail. The start is the ideal-solution dew
  // point. For a system made from a corvane::Model the liquid found is tested for stability
  // (see BubbleOptions; about 20 activity evaluations for a binary): the liquid that first
  // condenses minimises sum w_i (ln w_i + ln gamma_i(w) + ln Psat_i - ln y_i), which is then
  // ln P, so it is stable. While the root found would split, the dew point is solved again
  // from the stability test's trial phase, each time at a lower P (VleNoSolution when none
  // is). A stable result is the one-liquid one, bit for bit. Where another liquid lies on the
  // same tangent plane (tpd within 1e-9 of zero) with the same dew point (ln P to 1e-9, T to
  // 1e-10 relative), the vapour condenses into both (split; a binary's heterogeneous
  // azeotrope, a ternary's three-phase line): elsewhere the first liquid is one stable phase.
  [[nodiscard]] DewPoint dew_pressure(double T, std::span<const double> y,
                                      const BubbleOptions& options = {}) const;
  // The dew temperature at P: Newton steps on ln x and T where the model gives both
  // derivatives; otherwise (or when they fail) the dew pressure as above inside the bracketed
  // search of the bubble temperature, from `guess` or the ideal-solution dew temperature.
  // The liquid is tested as by dew_pressure; each new root is at a higher T.
  [[nodiscard]] DewPoint dew_temperature(double P, std::span<const double> y,
                                         std::optional<double> guess = {},
                                         const BubbleOptions& options = {}) const;

  // Every homogeneous azeotrope at fixed P (along the bubble temperature) or fixed T. For a
  // binary, the roots in 0 < x1 < 1 of f(x1) = ln(gamma1 Psat1) - ln(gamma2 Psat2): a scan
  // of 65 compositions, each sign change and each local minimum of |f| (two roots closer
  // than the scan's spacing, or a tangent one) refined to 1e-11 in x1. Two roots between
  // which |f| stays below 1e-10 (its precision) count as one tangent root; a pair closer
  // than the spacing next to no local minimum of |f| on the scan is missed. A root where the
  // liquid is unstable is not an azeotrope and is left out: for a system made from a
  // corvane::Model by the stability test of corvane/lle.hpp (metastable liquids, inside a
  // miscibility gap but outside its spinodal, included), else where 1 + x1 d ln gamma1/dx1
  // <= 0 (inside a spinodal). For a system made from a model, a binary (or a binary edge of
  // a ternary) with such a root is solved for its vapour over two liquids from it (a gap
  // holds a root of f: f > 0 at its liquid poorer in component 1, < 0 at the richer, when
  // the vapour lies between them); when the vapour lies between the liquids, that point is
  // a heterogeneous azeotrope. For a ternary, the azeotropes of the three binaries (the third
  // mole fraction 0), then the homogeneous ternary ones: Newton steps on gamma_i Psat_i = P
  // for all i from ten starts on an interior lattice (spacing 1/6), each result verified and
  // kept once; a ternary azeotrope that none of the starts converges to is missed. Kind of a
  // ternary one from the Hessian of the bubble T (or P) there. Then, for a system made from
  // a model, the heterogeneous ternary ones: a vapour y over two liquids x', x'' with y on
  // their tie line (y = b x' + (1 - b) x'', 0 < b < 1), so that the liquid y splits into x'
  // and x'' and boils to a vapour of its own composition. Starts: the bubble points (with
  // the stability test) of the 21 interior liquids of a lattice of spacing 1/8; each that
  // splits gives a point of the three-phase curve, and from it Newton steps on the six
  // equations x'_i gamma_i(x') Psat_i = x''_i gamma_i(x'') Psat_i = y_i P in x', x'', b and T
  // (or ln P). Kept once each, with y inside the triangle, two distinct liquids and both
  // liquids stable. Missed: one on a three-phase region that no lattice liquid's bubble
  // point reaches (a narrow region, an island of immiscibility between lattice points), or
  // one that no start converges to. Two components with a
  // relative volatility of 1 at every composition get no azeotrope and a warning. ModelError
  // for more than three components.
  [[nodiscard]] Azeotropes azeotropes_at_pressure(double P) const;
  [[nodiscard]] Azeotropes azeotropes_at_temperature(double T) const;

  // The isothermal flash of the feed z at T and P. Liquid when P is at or above the feed's
  // bubble pressure, vapour when at or below its dew pressure; otherwise two phases from
  // successive substitution on K = gamma Psat/P with the Rachford-Rice equation solved by a
  // bracketed Newton search (accelerated by the dominant eigenvalue), and Newton steps on the
  // vapour's mole numbers, with a line search on the Gibbs energy, where the model gives
  // the composition derivatives. For a system made from a corvane::Model the feed's dew
  // pressure is that of its stable liquid (see dew_pressure), and the liquid found
  // is tested for stability (corvane/lle.hpp): a feed whose liquid splits at or above its
  // bubble pressure is two liquids (liquid_liquid; the bubble pressure is then that of the
  // two liquids), and an unstable liquid of a two-phase result gives a three-phase flash:
  // successive substitution on the distribution ratios of the vapour and of the second
  // liquid against the first, the phase fractions from the two-phase Rachford-Rice
  // equations (Newton steps on their convex potential), from the two-phase flash and the
  // split of its liquid. The result is checked: mass balance, and x'_i gamma'_i Psat_i =
  // x''_i gamma''_i Psat_i = y_i P to 1e-9 in ln. A three-phase flash that ends with a phase
  // fraction outside (0, 1) is VleNoSolution (a binary has three phases at one P per T only).
  [[nodiscard]] Flash flash(double T, double P, std::span<const double> z) const;

 private:
  struct Solver;  // the solvers of dew points, azeotropes and flashes (model/vle_phase.cpp)
  struct Neighbour;  // what a sweep carries from point to point (model/vle.cpp)

  BubblePoint one_liquid_bubble_pressure(double T, std::span<const double> x) const;
  BubblePoint one_liquid_bubble_temperature(double P, std::span<const double> x,
                                            std::optional<double> guess) const;
  // The bubble point b (of one liquid) redone with the split of its liquid at b.T when that
  // is unstable; false when it is stable. With `near`, the split starts from its liquids and
  // the stability test from its trial phase, and both are updated.
  bool split_bubble_pressure(BubblePoint& b, Neighbour* near = nullptr) const;
  BubblePoint bubble_temperature_near(double P, std::span<const double> x,
                                      std::optional<double> guess, const BubbleOptions& options,
                                      Neighbour& near) const;

  ActivityFunction activity_;
  std::vector<std::string> components_;
  std::vector<VapourPressure> p_sat_;
  std::optional<Model> model_;
};

// The request of a VLE case file ("vle", see above).
struct VleRequest {
  enum class Type { bubble_T, bubble_P, txy, pxy, dew_T, dew_P, azeotrope, flash, lle, binodal,
                    tie_lines };
  Type type = Type::bubble_T;
  double T = 0.0;                   // K (bubble_P, Pxy, dew_P, flash; azeotrope at T), else 0
  double P = 0.0;                   // Pa (bubble_T, Txy, dew_T, flash; azeotrope at P), else 0
  std::string pressure_unit = "Pa";  // for input and output
  double pressure_factor = 1.0;     // Pa per pressure_unit
  std::vector<double> x;            // bubble points
  std::vector<double> x1;           // sweeps
  std::optional<double> refine;     // sweeps: the tolerance of VleSystem::refine
  std::vector<double> y;            // dew points
  std::vector<double> z;            // flash, lle: the feed
  // Liquid-liquid requests.
  std::vector<double> temperatures;  // binodal, K
  std::vector<double> from, to;      // tie_lines: the line of feeds (empty: found by itself)
  std::size_t feeds = 21;            // tie_lines
  [[nodiscard]] bool liquid_liquid() const {
    return type == Type::lle || type == Type::binodal || type == Type::tie_lines;
  }
};

struct VleCase {
  std::string file;
  // The model with its vapour pressures; absent when a liquid-liquid request's case gives no
  // "vapour_pressure".
  std::optional<VleSystem> system;
  std::optional<VleRequest> request;
  std::vector<std::string> warnings;  // of the model's parameters
  Model model;
};
// Reads a VLE case file; ModelError naming the offending key when it cannot be used.
VleCase load_vle_case(const std::string& path);
VleCase parse_vle_case(std::string_view text, const std::string& origin);

}  // namespace corvane
