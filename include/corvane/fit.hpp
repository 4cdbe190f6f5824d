// Fitting the parameters of an activity model to measured data of one binary, and the
// consistency tests of vapour-liquid equilibrium data.
//
//   auto p = corvane::FitProblem::from_file("examples/fit_ethanol_water_nrtl.json");
//   corvane::FitResult r = corvane::fit(p);
//   r.parameters[0].value, r.parameters[0].standard_error, r.correlation, r.mad.at("T")
//   std::string eval_case = r.fitted_case;     // a case file for `corvane eval`
//   corvane::AreaTest a = corvane::area_test(p, 0);   // a.D, a.J, a.consistent
//
// A fit case (docs/fit.md) is a model description (corvane/model.hpp) whose "parameters" hold
// the fixed values and the starting values, the "vapour_pressure" of the components (for
// Txy and Pxy data), a "fit" object naming the adjustable parameters and a "data" list of
// measured sets, each with its units, uncertainties and source.
//
// Any element of a model's named parameter arrays may be adjusted: NRTL's NRTLPAR P1, P2
// (tau = P1 + P2/T + ...) and alpha P3, Wilson's WILPAR, UNIQUAC's UNIQ, one value shared by
// several pairs where the model's form needs it (one alpha for both directions).
//
// Objective: the sum of squared weighted residuals (calculated - measured)/sigma, sigma the
// stated uncertainty of each measured quantity:
//   Txy: bubble temperature and vapour mole fraction y1 at the set's P and the measured x;
//   Pxy: bubble pressure and y1 at the set's T and x;
//   gamma: ln gamma of each component given, at T and x;
//   HE: the excess enthalpy -R T^2 sum x_i d ln gamma_i/dT (the model's exact derivative);
//   LLE: the mole fraction x1 of both liquids of the tie line the model gives from the
//        mean of the two measured liquids at T.
// Minimiser: Levenberg-Marquardt (Eigen's MINPACK port) from every starting point; bounds
// by a change of variable. Jacobians: analytic where the objective allows, with the
// parameter derivatives of ln gamma (and of d ln gamma/dT) taken by central differences of
// model evaluations at fixed T and x: bubble points by the implicit-function theorem from
// the exact d ln gamma/dT and d ln Psat/dT, tie lines from the exact d ln gamma/dn; a bubble
// point whose liquid splits takes central differences of its own solve.
//
// Errors: corvane::ModelError naming the offending key in parameter() for an unusable case;
// errors of a fit are reported in the result (a start that fails is listed as failed; when
// every start fails, ModelError).
//
// Concurrency: the functions keep no state; any number of threads may call them at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/model.hpp"
#include "corvane/vle.hpp"

namespace corvane {

// One adjustable parameter: element `element` (1-based) of the named parameter array at each
// target (a pair of components, one component, or the array itself), all set to one value.
struct FitParameter {
  std::string label;  // for output: "NRTLPAR[ethanol,water](2)" unless given
  std::string name;   // the model's parameter name
  // Each target is {} (a scalar or list parameter), {component} or {component, component}.
  std::vector<std::vector<std::string>> targets;
  int element = 1;
  double start = 0.0;
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
};

struct FitPoint {
  double T = std::numeric_limits<double>::quiet_NaN();   // K
  double P = std::numeric_limits<double>::quiet_NaN();   // Pa
  double x1 = std::numeric_limits<double>::quiet_NaN();
  double y1 = std::numeric_limits<double>::quiet_NaN();  // NaN: not measured
  double ln_gamma[2] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN()};
  double he = std::numeric_limits<double>::quiet_NaN();  // J/mol
  double x1_a = std::numeric_limits<double>::quiet_NaN(), x1_b = x1_a;  // tie line, two liquids
};

struct FitDataSet {
  enum class Kind { txy, pxy, gamma, excess_enthalpy, tie_lines };
  Kind kind = Kind::txy;
  std::string name;    // "set 1" unless given
  std::string source;  // the publication of the data
  // Txy: the pressure (Pa); Pxy: the temperature (K); NaN otherwise.
  double fixed = std::numeric_limits<double>::quiet_NaN();
  std::string pressure_unit = "Pa";  // of the input and of printed pressures
  double pressure_factor = 1.0;      // Pa per pressure_unit
  // Uncertainties: T in K, P in Pa (absolute; when NaN, sigma_P_relative times P), y1, x1 of
  // tie lines, ln gamma, HE in J/mol.
  double sigma_T = 0.1, sigma_P = std::numeric_limits<double>::quiet_NaN(),
         sigma_P_relative = 1e-3, sigma_y = 0.005, sigma_x = 0.005, sigma_ln_gamma = 0.02,
         sigma_he = 10.0;
  std::vector<FitPoint> points;
};
// "Txy", "Pxy", "gamma", "HE", "LLE".
const char* kind_name(FitDataSet::Kind kind);

struct FitOptions {
  // Starting points: the given starts, then points spread over the bounds (or around the
  // starts where a parameter has none) by a Halton sequence.
  int starts = 6;
  // Evaluations of the objective per start (0: 100 (p + 1) for p parameters).
  int max_evaluations = 0;
  // Test the liquid of each bubble point for stability (see BubbleOptions).
  bool check_stability = true;
  // Two minima are distinct when a parameter differs by more than this, relative to
  // max(|value|, 1).
  double distinct = 1e-3;
};

class FitProblem {
 public:
  // From the JSON text of a fit case or from a file (see docs/fit.md). A data set's "file"
  // is relative to the case file's folder (to the working folder for JSON text).
  static FitProblem from_json(std::string_view text, const std::string& origin = "fit case");
  static FitProblem from_file(const std::string& path);

  [[nodiscard]] const std::string& origin() const { return origin_; }
  [[nodiscard]] const std::string& model_name() const { return model_name_; }
  [[nodiscard]] const std::vector<std::string>& components() const { return components_; }
  [[nodiscard]] const std::vector<FitParameter>& parameters() const { return parameters_; }
  [[nodiscard]] const std::vector<FitDataSet>& data() const { return data_; }
  [[nodiscard]] const std::vector<VapourPressure>& vapour_pressures() const { return p_sat_; }
  [[nodiscard]] const FitOptions& options() const { return options_; }
  FitOptions& options() { return options_; }
  [[nodiscard]] const std::string& description() const { return description_; }
  // The "vapour_pressure" object as JSON text (empty when the case gives none).
  [[nodiscard]] const std::string& vapour_pressure_json() const { return p_sat_text_; }

  // The model with the adjustable parameters at `values` (one per parameter()).
  [[nodiscard]] Model model(const std::vector<double>& values) const;
  // The model description (JSON) with the parameters at `values`.
  [[nodiscard]] std::string model_json(const std::vector<double>& values) const;

  // The weighted residuals at `values`, and (when jacobian is not null) their derivatives,
  // row-major, residuals() rows by parameters() columns. Points whose calculation fails get
  // residuals of 1e3 and zero derivatives. Returns the number of model evaluations.
  long residuals(const std::vector<double>& values, std::vector<double>& r,
                 std::vector<double>* jacobian = nullptr) const;


 private:
  // Data files named by the case are looked for in `folder`.
  static FitProblem parse(std::string_view text, const std::string& origin, const std::filesystem::path& folder);
  std::string origin_, model_name_, description_;
  std::vector<std::string> components_;
  std::string model_text_;     // the model description without "fit", "data", ...
  std::string p_sat_text_;     // "vapour_pressure", as JSON (empty when not given)
  std::vector<FitParameter> parameters_;
  std::vector<FitDataSet> data_;
  std::vector<VapourPressure> p_sat_;
  FitOptions options_;
};

// One fitted parameter.
struct FittedParameter {
  std::string label;
  double value = 0.0;
  double standard_error = std::numeric_limits<double>::quiet_NaN();
  double start = 0.0;
  bool at_bound = false;
};

// One measured quantity against the fitted model: deviation = calculated - measured.
struct FitDeviation {
  std::size_t set = 0, point = 0;
  std::string quantity;  // "T", "P", "y1", "ln_gamma1", "ln_gamma2", "HE", "x1_I", "x1_II"
  double measured = 0.0, calculated = 0.0, sigma = 0.0;
  bool failed = false;  // the calculation at this point failed
  [[nodiscard]] double deviation() const { return calculated - measured; }
};

// The outcome of one starting point.
struct FitStart {
  std::vector<double> start, values;
  double objective = std::numeric_limits<double>::quiet_NaN();
  int iterations = 0;
  bool failed = false;
  std::string status;
};

struct FitResult {
  std::vector<FittedParameter> parameters;
  // Correlation matrix of the parameters, row-major (p x p); NaN where undetermined.
  std::vector<double> correlation;
  double objective = 0.0;          // sum of squared weighted residuals at the best minimum
  std::size_t residual_count = 0;  // m
  double reduced_chi2 = 0.0;       // objective / (m - p); the covariance is scaled by it
  std::vector<FitDeviation> deviations;
  // Mean absolute deviations by quantity: "T" (K), "P" (Pa), "P%" (percent), "y" (y1),
  // "x" (tie-line x1), "ln_gamma", "HE" (J/mol); only those with data.
  std::map<std::string, double> mad;
  std::vector<FitStart> starts;
  // Distinct minima found (their values), best first.
  std::vector<std::vector<double>> minima;
  std::vector<double> minima_objective;
  std::vector<std::string> warnings;  // ill-determined fits, other minima, failed points
  long evaluations = 0;               // model evaluations of the whole fit
  std::string fitted_case;            // a case for `corvane eval` (JSON text)
  std::string fitted_vle_case;        // a case for `corvane vle` (empty without vapour pressures)
};

FitResult fit(const FitProblem& problem);

// The area test (Redlich-Kister, with Herington's correction for isobaric data) of a Txy or
// Pxy set with y1: ln(gamma1/gamma2) from y_i P = x_i gamma_i Psat_i, integrated over x1 from
// 0 to 1 by trapezoids through the points (the ends extrapolated linearly from the two
// nearest points). D = 100 |A+ - A-|/(A+ + A-) with A+ and A- the areas above and below zero;
// J = 150 (Tmax - Tmin)/Tmin over the boiling temperatures of the system at the set's P (the
// measured ones and the pure components' from the vapour pressures; 0 for Pxy). Consistent
// when D - J < 10.
struct AreaTest {
  std::vector<double> x1, ln_gamma_ratio;  // the points used, sorted by x1
  double area_positive = 0.0, area_negative = 0.0;
  double D = 0.0, J = 0.0;
  bool consistent = false;
  std::string verdict;
};
AreaTest area_test(const FitProblem& problem, std::size_t set);
// The same from values: ln gamma_i (experimental) at x1, and the boiling temperatures of an
// isobaric system (J from their range; empty for isothermal data).
AreaTest area_test(std::vector<double> x1, std::vector<double> ln_gamma1,
                   std::vector<double> ln_gamma2, const std::vector<double>& T_isobaric = {});

// The point-to-point test (Van Ness, Byer and Gibbs): a Redlich-Kister expansion
// GE/(x1 x2 R T) = sum_k a_k (x1 - x2)^k with `terms` coefficients is fitted to the T-x (Txy)
// or P-x (Pxy) data alone (Barker's method, GE/RT independent of T within a Txy set), then the
// vapour it predicts is compared with the measured y1. Consistent when the mean |y1 calc -
// y1 measured| is below 0.01.
struct PointTest {
  std::vector<double> coefficients;  // a_0..a_{terms-1}
  std::vector<double> x1, dy, dT_or_dP;  // per point: y1 calc - measured; T (K) or P (Pa)
  double mean_abs_dy = 0.0;
  bool consistent = false;
  std::string verdict;
};
PointTest point_test(const FitProblem& problem, std::size_t set, int terms = 3);

// The result as JSON text (the form of `corvane fit --json`), the consistency tests of
// every set with y1 included.
std::string fit_json(const FitProblem& problem, const FitResult& result);

}  // namespace corvane
