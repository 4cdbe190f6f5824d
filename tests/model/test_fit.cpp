// Parameter fits (corvane/fit.hpp): synthetic data made from known parameters fitted back to
// them for every kind of data, the analytic Jacobian against central differences of the
// residuals, the statistics and warnings of ill-determined fits, the fitted case files, the
// consistency tests against hand-derived areas, and the bundled published example.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/fit.hpp"
#include "corvane/lle.hpp"
#include "corvane/vle.hpp"

namespace {

using json = nlohmann::json;
const std::string kSource = CORVANE_SOURCE_DIR;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ethanol and water vapour pressures of the bundled VLE examples.
const json kPsat = json::parse(R"({
  "ethanol": {"form": "dippr101", "A": 74.475, "B": -7164.3, "C": -7.327, "D": 3.134e-6, "E": 2},
  "water": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}})");

json nrtl_parameters(double b12, double b21, double alpha) {
  return {{"NRTLPAR",
           {{{"pair", {"a", "b"}}, {"values", {0.0, b12, alpha, 0.0}}},
            {{"pair", {"b", "a"}}, {"values", {0.0, b21, alpha, 0.0}}}}}};
}

json psat_ab() {
  return {{"a", kPsat.at("ethanol")}, {"b", kPsat.at("water")}};
}

// A fit case of components a and b with the given model description, adjustable parameters
// and data sets.
json fit_case(const std::string& model, const json& parameters, const json& adjustable, const json& data,
              bool with_psat = true) {
  // A braced list of one object is that object (nlohmann's copy rule): make it a list again.
  auto list = [](const json& v) { return v.is_object() ? json::array({v}) : v; };
  json j = {{"model", model}, {"components", {"a", "b"}}, {"parameters", parameters},
            {"fit", {{"parameters", list(adjustable)}, {"starts", 3}}}, {"data", list(data)}};
  if (with_psat) j["vapour_pressure"] = psat_ab();
  return j;
}

corvane::Model model_of(const std::string& name, const json& parameters) {
  return corvane::Model::from_json(json{{"model", name}, {"components", {"a", "b"}}, {"parameters", parameters}}.dump());
}

const std::vector<double> kX1 = {0.05, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9};

// Synthetic sets from a model: exact values, so a fit must return the model's parameters.
json txy_set(const corvane::Model& m, double P) {
  const corvane::VleSystem s(m, corvane::vapour_pressures_from_json(psat_ab().dump(), {"a", "b"}));
  json pts = json::array();
  for (const double x1 : kX1) {
    const auto b = s.bubble_temperature(P, std::vector<double>{x1, 1 - x1});
    pts.push_back({b.T, x1, b.y[0]});
  }
  return {{"type", "Txy"}, {"source", "synthetic"}, {"P", P}, {"P_unit", "Pa"}, {"columns", {"T", "x1", "y1"}}, {"points", pts}};
}

json pxy_set(const corvane::Model& m, double T) {
  const corvane::VleSystem s(m, corvane::vapour_pressures_from_json(psat_ab().dump(), {"a", "b"}));
  json pts = json::array();
  for (const double x1 : kX1) {
    const auto b = s.bubble_pressure(T, std::vector<double>{x1, 1 - x1});
    pts.push_back({b.P / 1000.0, x1, b.y[0]});
  }
  return {{"type", "Pxy"}, {"source", "synthetic"}, {"T", T}, {"P_unit", "kPa"}, {"columns", {"P", "x1", "y1"}}, {"points", pts}};
}

json gamma_set(const corvane::Model& m, const std::vector<double>& temperatures) {
  json pts = json::array();
  for (const double T : temperatures)
    for (const double x1 : kX1) {
      const auto r = m.evaluate(T, std::vector<double>{x1, 1 - x1});
      pts.push_back({T, x1, std::exp(r.ln_gamma[0]), std::exp(r.ln_gamma[1])});
    }
  return {{"type", "gamma"}, {"source", "synthetic"}, {"columns", {"T", "x1", "gamma1", "gamma2"}}, {"points", pts}};
}

json he_set(const corvane::Model& m, const std::vector<double>& temperatures) {
  json pts = json::array();
  for (const double T : temperatures)
    for (const double x1 : kX1) pts.push_back({T, x1, *m.excess(T, std::vector<double>{x1, 1 - x1}).he / 1000.0});
  return {{"type", "HE"}, {"source", "synthetic"}, {"HE_unit", "kJ/mol"}, {"sigma", {{"HE", 0.005}}},
          {"columns", {"T", "x1", "HE"}}, {"points", pts}};
}

json lle_set(const corvane::Model& m, const std::vector<double>& temperatures) {
  json pts = json::array();
  for (const double T : temperatures) {
    const auto p = corvane::lle(m, T, std::vector<double>{0.5, 0.5});
    pts.push_back({T, p.at(0).x[0], p.at(1).x[0]});
  }
  return {{"type", "LLE"}, {"source", "synthetic"}, {"columns", {"T", "x1_I", "x1_II"}}, {"points", pts}};
}

json param(const std::string& name, const json& target, int element, double start, json bounds = nullptr) {
  json p = {{"name", name}, {"element", element}, {"start", start}};
  if (target.is_array() && !target.empty() && target[0].is_array()) p["pairs"] = target;
  else if (target.is_array()) p["pair"] = target;
  else if (target.is_string()) p["component"] = target;
  if (!bounds.is_null()) p["bounds"] = bounds;
  return p;
}

const json kUniquacRQ = {{"GMUQR", {{"a", 2.1055}, {"b", 0.92}}}, {"GMUQQ", {{"a", 1.972}, {"b", 1.4}}}};

json uniquac_parameters(double u12, double u21) {
  json p = kUniquacRQ;
  p["UNIQ"] = {{{"pair", {"a", "b"}}, {"values", {0.0, u12}}}, {{"pair", {"b", "a"}}, {"values", {0.0, u21}}}};
  return p;
}

json wilson_parameters(double l12, double l21) {
  return {{"WILPAR", {{{"pair", {"a", "b"}}, {"values", {0.0, l12}}}, {{"pair", {"b", "a"}}, {"values", {0.0, l21}}}}},
          {"WILNT", {{{"pair", {"a", "b"}}, {"values", 2}}, {{"pair", {"b", "a"}}, {"values", 2}}}}};
}

struct RoundTrip {
  const char* name;
  json fit;                  // the case, data made from the true parameters
  std::vector<double> truth;
};

std::vector<RoundTrip> round_trips() {
  std::vector<RoundTrip> c;
  {
    const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
    c.push_back({"nrtl Txy, alpha fixed",
                 fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                          {param("NRTLPAR", {"a", "b"}, 2, 0.0), param("NRTLPAR", {"b", "a"}, 2, 300.0)},
                          {txy_set(m, 101325.0)}),
                 {-50.0, 650.0}});
  }
  {
    // Points without T (x-y) and points without y1 (T-x) in one isobaric set.
    const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
    json set = txy_set(m, 101325.0);
    for (std::size_t i = 0; i < set["points"].size(); ++i) set["points"][i][i % 2 == 0 ? 0 : 2] = nullptr;
    c.push_back({"nrtl x-y and T-x points",
                 fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                          {param("NRTLPAR", {"a", "b"}, 2, 0.0), param("NRTLPAR", {"b", "a"}, 2, 300.0)}, {set}),
                 {-50.0, 650.0}});
  }
  {
    const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.35));
    c.push_back({"nrtl Pxy at two T, alpha fitted (one for both pairs)",
                 fit_case("nrtl", nrtl_parameters(0.0, 400.0, 0.3),
                          {param("NRTLPAR", {"a", "b"}, 2, 0.0), param("NRTLPAR", {"b", "a"}, 2, 400.0),
                           param("NRTLPAR", json::array({json::array({"a", "b"}), json::array({"b", "a"})}), 3, 0.3, {0.1, 0.6})},
                          {pxy_set(m, 330.0), pxy_set(m, 360.0)}),
                 {-50.0, 650.0, 0.35}});
  }
  {
    const auto m = model_of("wilson", wilson_parameters(-120.0, -380.0));
    c.push_back({"wilson gamma at two T",
                 fit_case("wilson", wilson_parameters(0.0, 0.0),
                          {param("WILPAR", {"a", "b"}, 2, 0.0), param("WILPAR", {"b", "a"}, 2, 0.0)},
                          {gamma_set(m, {320.0, 350.0})}, false),
                 {-120.0, -380.0}});
  }
  {
    const auto m = model_of("uniquac", uniquac_parameters(-30.0, -150.0));
    c.push_back({"uniquac HE at two T",
                 fit_case("uniquac", uniquac_parameters(0.0, 0.0),
                          {param("UNIQ", {"a", "b"}, 2, 0.0), param("UNIQ", {"b", "a"}, 2, 0.0)},
                          {he_set(m, {298.15, 323.15})}, false),
                 {-30.0, -150.0}});
  }
  {
    // A partially miscible pair: tie lines at three temperatures.
    const auto m = model_of("nrtl", nrtl_parameters(400.0, 1100.0, 0.3));
    c.push_back({"nrtl LLE tie lines",
                 fit_case("nrtl", nrtl_parameters(500.0, 1000.0, 0.3),
                          {param("NRTLPAR", {"a", "b"}, 2, 500.0), param("NRTLPAR", {"b", "a"}, 2, 1000.0)},
                          {lle_set(m, {290.0, 310.0, 330.0})}, false),
                 {400.0, 1100.0}});
  }
  return c;
}

TEST(Fit, SyntheticDataFitBackToTheirParameters) {
  for (const auto& c : round_trips()) {
    SCOPED_TRACE(c.name);
    const auto p = corvane::FitProblem::from_json(c.fit.dump(), c.name);
    const auto r = corvane::fit(p);
    ASSERT_EQ(r.parameters.size(), c.truth.size());
    for (std::size_t k = 0; k < c.truth.size(); ++k)
      EXPECT_NEAR(r.parameters[k].value, c.truth[k], 1e-5 * std::max(std::abs(c.truth[k]), 1.0)) << k;
    EXPECT_LT(r.objective, 1e-8);
    for (const auto& d : r.deviations) EXPECT_NEAR(d.deviation() / d.sigma, 0.0, 1e-3) << d.quantity;
  }
}

TEST(Fit, JacobianIsTheDerivativeOfTheResiduals) {
  for (const auto& c : round_trips()) {
    SCOPED_TRACE(c.name);
    const auto p = corvane::FitProblem::from_json(c.fit.dump(), c.name);
    // Away from the minimum, where every residual is sensitive.
    std::vector<double> at = c.truth;
    for (auto& v : at) v = v * 1.03 + 2.0;
    if (at.size() == 3) at[2] = 0.33;
    std::vector<double> r, jac;
    p.residuals(at, r, &jac);
    const std::size_t np = at.size();
    for (std::size_t k = 0; k < np; ++k) {
      const double h = 1e-4 * std::max(std::abs(at[k]), 1.0);
      std::vector<double> a = at, b = at, ra, rb;
      a[k] += h, b[k] -= h;
      p.residuals(a, ra), p.residuals(b, rb);
      for (std::size_t i = 0; i < r.size(); ++i) {
        const double fd = (ra[i] - rb[i]) / (2 * h);
        EXPECT_NEAR(jac[i * np + k], fd, 1e-5 * std::max(std::abs(fd), 1e-2)) << "residual " << i << " parameter " << k;
      }
    }
  }
}

TEST(Fit, StatisticsAgreeWithTheLinearisedProblem) {
  // Noise of known size on a Txy set: the covariance is s^2 (J^T J)^-1 with s^2 the reduced
  // chi-square, so the standard errors follow from the Jacobian at the minimum.
  const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
  json set = txy_set(m, 101325.0);
  const double noise[] = {0.05, -0.08, 0.03, 0.1, -0.04, -0.06, 0.07};
  for (std::size_t i = 0; i < set["points"].size(); ++i) {
    set["points"][i][0] = set["points"][i][0].get<double>() + noise[i];
    set["points"][i][2] = set["points"][i][2].get<double>() - 0.02 * noise[i];
  }
  const json c = fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                          {param("NRTLPAR", {"a", "b"}, 2, 0.0), param("NRTLPAR", {"b", "a"}, 2, 300.0)}, {set});
  const auto p = corvane::FitProblem::from_json(c.dump());
  const auto r = corvane::fit(p);
  std::vector<double> best = {r.parameters[0].value, r.parameters[1].value}, res, jac;
  p.residuals(best, res, &jac);
  double s = 0, a = 0, b = 0, d = 0;
  for (const double v : res) s += v * v;
  EXPECT_NEAR(s, r.objective, 1e-9 * s);
  for (std::size_t i = 0; i < res.size(); ++i) {
    a += jac[2 * i] * jac[2 * i], b += jac[2 * i] * jac[2 * i + 1], d += jac[2 * i + 1] * jac[2 * i + 1];
  }
  const double s2 = s / static_cast<double>(res.size() - 2), det = a * d - b * b;
  EXPECT_NEAR(r.reduced_chi2, s2, 1e-12 * s2);
  EXPECT_NEAR(r.parameters[0].standard_error, std::sqrt(s2 * d / det), 1e-6 * r.parameters[0].standard_error);
  EXPECT_NEAR(r.parameters[1].standard_error, std::sqrt(s2 * a / det), 1e-6 * r.parameters[1].standard_error);
  EXPECT_NEAR(r.correlation[1], -b / std::sqrt(a * d), 1e-6);
  EXPECT_DOUBLE_EQ(r.correlation[1], r.correlation[2]);
  // The gradient vanishes at the minimum.
  double g0 = 0, g1 = 0;
  for (std::size_t i = 0; i < res.size(); ++i) g0 += jac[2 * i] * res[i], g1 += jac[2 * i + 1] * res[i];
  EXPECT_NEAR(g0 * std::sqrt(d / det), 0.0, 1e-4);
  EXPECT_NEAR(g1 * std::sqrt(a / det), 0.0, 1e-4);
  // Mean absolute deviations, by hand from the deviations.
  double mt = 0, my = 0;
  for (const auto& dv : r.deviations) (dv.quantity == "T" ? mt : my) += std::abs(dv.deviation());
  EXPECT_DOUBLE_EQ(r.mad.at("T"), mt / 7);
  EXPECT_DOUBLE_EQ(r.mad.at("y"), my / 7);
}

TEST(Fit, IllDeterminedFitsAreReported) {
  const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
  const json data = {gamma_set(m, {330.0})};
  {
    // NRTLPAR element 7 is not read by the model: the data cannot determine it.
    const json c = fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                            {param("NRTLPAR", {"a", "b"}, 2, 0.0), param("NRTLPAR", {"a", "b"}, 7, 1.0)}, data, false);
    const auto r = corvane::fit(corvane::FitProblem::from_json(c.dump()));
    EXPECT_EQ(r.warnings.back(),
              "the data do not determine every parameter (the Jacobian is singular at the minimum): fix one or add data");
    EXPECT_TRUE(std::isnan(r.parameters[1].standard_error));
  }
  {
    // At one temperature, P1 and P2 of tau = P1 + P2/T act alike: strongly correlated.
    const json c = fit_case("nrtl", nrtl_parameters(0.0, 650.0, 0.3),
                            {param("NRTLPAR", {"a", "b"}, 1, 0.0), param("NRTLPAR", {"a", "b"}, 2, 0.0),
                             param("NRTLPAR", {"b", "a"}, 2, 650.0)},
                            data, false);
    const auto r = corvane::fit(corvane::FitProblem::from_json(c.dump()));
    bool found = false;
    for (const auto& w : r.warnings) found = found || w.find("are strongly correlated") != std::string::npos ||
                                             w.find("do not determine") != std::string::npos;
    EXPECT_TRUE(found);
  }
  {
    // A bound below the true B12 = -50: the fit stops at it and says so.
    const json c = fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                            {{{"name", "NRTLPAR"}, {"pair", {"a", "b"}}, {"element", 2}, {"start", 50.0},
                              {"bounds", {0.0, 100.0}}, {"label", "B12"}},
                             param("NRTLPAR", {"b", "a"}, 2, 300.0)},
                            data, false);
    const auto r = corvane::fit(corvane::FitProblem::from_json(c.dump()));
    EXPECT_TRUE(r.parameters[0].at_bound);
    EXPECT_NEAR(r.parameters[0].value, 0.0, 1e-3);
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_EQ(r.warnings[0].substr(0, 19), "B12 is at a bound (");
  }
}

TEST(Fit, EveryStartIsReportedAndTheBestMinimumIsKept) {
  const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
  json c = fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                    {param("NRTLPAR", {"a", "b"}, 2, 0.0, {-1500, 3000}), param("NRTLPAR", {"b", "a"}, 2, 300.0, {-1500, 3000})},
                    {txy_set(m, 101325.0)});
  c["fit"]["starts"] = 8;
  const auto r = corvane::fit(corvane::FitProblem::from_json(c.dump()));
  ASSERT_EQ(r.starts.size(), 8u);
  EXPECT_EQ(r.starts[0].start, (std::vector<double>{0.0, 300.0}));
  double best = INFINITY;
  for (const auto& s : r.starts) {
    if (!s.failed) best = std::min(best, s.objective);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_TRUE(s.start[k] > -1500 && s.start[k] < 3000);
  }
  EXPECT_EQ(r.objective, best);
  EXPECT_EQ(r.minima_objective.front(), best);
  for (std::size_t k = 1; k < r.minima_objective.size(); ++k) EXPECT_GE(r.minima_objective[k], r.minima_objective[k - 1]);
}

TEST(Fit, FittedCasesHoldTheFittedModel) {
  const auto cases = round_trips();
  const auto p = corvane::FitProblem::from_json(cases[0].fit.dump());
  const auto r = corvane::fit(p);
  const std::vector<double> best = {r.parameters[0].value, r.parameters[1].value};
  const auto fitted = corvane::Model::from_json(r.fitted_case);
  const auto direct = p.model(best);
  const std::vector<double> x = {0.3, 0.7};
  EXPECT_EQ(fitted.evaluate(340.0, x).ln_gamma, direct.evaluate(340.0, x).ln_gamma);
  const json e = json::parse(r.fitted_case);
  EXPECT_EQ(e.at("parameters").at("NRTLPAR")[0].at("values")[1].get<double>(), best[0]);
  // The VLE case runs its Txy sweep at the set's pressure.
  const auto vc = corvane::parse_vle_case(r.fitted_vle_case, "fitted");
  ASSERT_TRUE(vc.system && vc.request);
  EXPECT_EQ(vc.request->type, corvane::VleRequest::Type::txy);
  EXPECT_EQ(vc.request->P, 101325.0);
}

TEST(Fit, CaseErrorsNameTheKey) {
  const auto m = model_of("nrtl", nrtl_parameters(-50.0, 650.0, 0.3));
  const json good = fit_case("nrtl", nrtl_parameters(0.0, 300.0, 0.3),
                             {param("NRTLPAR", {"a", "b"}, 2, 0.0)}, {txy_set(m, 101325.0)});
  struct Bad {
    const char* what;
    json patch;  // a JSON merge patch applied to the good case
    const char* message;
    const char* key;
  };
  const std::vector<Bad> bad = {
      {"no source", {{"data", {{{"type", "Txy"}, {"P", 1}, {"P_unit", "atm"}, {"columns", {"T", "x1"}}, {"points", {{350, 0.5}}}}}}},
       "t: data[0]: missing \"source\" (the publication the data come from)", "data[0].source"},
      {"unknown column",
       {{"data", {{{"type", "gamma"}, {"source", "s"}, {"columns", {"T", "x1", "gama1"}}, {"points", {{350, 0.5, 1.2}}}}}}},
       "t: data[0].columns: unknown column \"gama1\"", "data[0].columns"},
      {"Txy without vapour pressures", {{"vapour_pressure", nullptr}},
       "t: data[0]: a Txy set needs \"vapour_pressure\"", "vapour_pressure"},
      {"unknown component", {{"fit", {{"parameters", {{{"name", "NRTLPAR"}, {"pair", {"a", "c"}}}}}}}},
       "t: fit.parameters[0].pair: unknown component \"c\"", "fit.parameters[0].pair"},
      {"start outside the bounds",
       {{"fit", {{"parameters", {{{"name", "NRTLPAR"}, {"pair", {"a", "b"}}, {"element", 2}, {"start", 5}, {"bounds", {10, 20}}}}}}}},
       "t: fit.parameters[0].start 5 lies outside the bounds", "fit.parameters[0].start"},
      {"pure component in a Txy set",
       {{"data", {{{"type", "Txy"}, {"source", "s"}, {"P", 1}, {"P_unit", "atm"}, {"columns", {"T", "x1"}}, {"points", {{350, 1.0}}}}}}},
       "t: data[0].points[0]: x1 of a Txy point must lie strictly between 0 and 1 (pure components carry no information on the mixture)",
       "data[0].points[0]"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    json c = good;
    c.merge_patch(b.patch);
    try {
      (void)corvane::FitProblem::from_json(c.dump(), "t");
      ADD_FAILURE() << "accepted";
    } catch (const corvane::ModelError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
      EXPECT_EQ(e.parameter(), b.key);
    }
  }
}

// Symmetric Margules ln gamma1 = A x2^2, ln gamma2 = A x1^2 gives ln(gamma1/gamma2) =
// A (1 - 2 x1), a line the trapezoids integrate exactly. Shifted by c it crosses zero at
// x0 = (A + c)/(2A): A+ = (A + c)^2/(4A), A- = (A - c)^2/(4A), D = 200 A c/(A^2 + c^2).
TEST(ConsistencyTests, AreaTestAgainstHandDerivedAreas) {
  const double A = 1.0;
  std::vector<double> x1, l1, l2;
  for (int i = 1; i < 10; ++i) {
    const double x = i / 10.0;
    x1.push_back(x), l1.push_back(A * (1 - x) * (1 - x)), l2.push_back(A * x * x);
  }
  const auto exact = corvane::area_test(x1, l1, l2);
  EXPECT_NEAR(exact.D, 0.0, 1e-12);
  EXPECT_NEAR(exact.area_positive, 0.25, 1e-14);
  EXPECT_TRUE(exact.consistent);
  struct Case {
    double c;
    bool consistent;          // isothermal (J = 0)
    bool isobaric_consistent; // with J = 150 * 15 / 350 = 6.43
    const char* verdict;
  };
  const std::vector<double> T = {350.0, 365.0, 358.0};
  for (const Case& k : {Case{0.04, true, true, "consistent (D = 7.99, J = 0.00, D - J < 10)"},
                        Case{0.06, false, true, "not consistent (D = 11.96, J = 0.00, D - J >= 10)"},
                        Case{0.1, false, false, "not consistent (D = 19.80, J = 0.00, D - J >= 10)"}}) {
    std::vector<double> shifted = l1;
    for (auto& v : shifted) v += k.c;
    const auto t = corvane::area_test(x1, shifted, l2);
    EXPECT_NEAR(t.area_positive, (A + k.c) * (A + k.c) / (4 * A), 1e-14);
    EXPECT_NEAR(t.area_negative, (A - k.c) * (A - k.c) / (4 * A), 1e-14);
    EXPECT_NEAR(t.D, 200 * A * k.c / (A * A + k.c * k.c), 1e-11);
    EXPECT_EQ(t.consistent, k.consistent);
    EXPECT_EQ(t.verdict, k.verdict);
    const auto iso = corvane::area_test(x1, shifted, l2, T);
    EXPECT_NEAR(iso.J, 150.0 * 15.0 / 350.0, 1e-12);
    EXPECT_EQ(iso.consistent, k.isobaric_consistent);
  }
}

TEST(ConsistencyTests, PointTestRecoversARedlichKisterLiquid) {
  // Pxy data of a three-term Redlich-Kister liquid; a3 = 0 checks the fit finds a known zero.
  const double a[3] = {0.8, 0.15, -0.05};
  auto ln_gamma = [&](double x, double& g1, double& g2) {
    const double x2 = 1 - x, z = x - x2;
    const double S = a[0] + a[1] * z + a[2] * z * z, dS = a[1] + 2 * a[2] * z;
    const double g = x * x2 * S, dg = (x2 - x) * S + 2 * x * x2 * dS;
    g1 = g + x2 * dg, g2 = g - x * dg;
  };
  const auto ps = corvane::vapour_pressures_from_json(psat_ab().dump(), {"a", "b"});
  const double T = 340.0;
  json pts = json::array(), shifted = json::array();
  for (const double x : kX1) {
    double g1, g2;
    ln_gamma(x, g1, g2);
    const double p1 = x * std::exp(g1) * ps[0].pressure(T), p2 = (1 - x) * std::exp(g2) * ps[1].pressure(T);
    pts.push_back({p1 + p2, x, p1 / (p1 + p2)});
    shifted.push_back({p1 + p2, x, p1 / (p1 + p2) + 0.02});
  }
  json set = {{"type", "Pxy"}, {"source", "synthetic"}, {"T", T}, {"P_unit", "Pa"}, {"columns", {"P", "x1", "y1"}}, {"points", pts}};
  const json margules = {{"MARGPAR", {{{"pair", {"a", "b"}}, {"values", {0.0, 0.0, 0.0}}},
                                       {{"pair", {"b", "a"}}, {"values", {0.0, 0.0, 0.0}}}}}};
  json c = fit_case("margules", margules, {{{"name", "MARGPAR"}, {"pair", {"a", "b"}}, {"element", 2}}}, {set});
  const auto t = corvane::point_test(corvane::FitProblem::from_json(c.dump()), 0, 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.coefficients[k], a[k], 1e-6);
  EXPECT_NEAR(t.coefficients[3], 0.0, 1e-6);
  EXPECT_LT(t.mean_abs_dy, 1e-8);
  EXPECT_TRUE(t.consistent);
  set["points"] = shifted;
  c["data"] = json::array({set});
  const auto bad = corvane::point_test(corvane::FitProblem::from_json(c.dump()), 0, 4);
  EXPECT_NEAR(bad.mean_abs_dy, 0.02, 2e-3);
  EXPECT_FALSE(bad.consistent);
  EXPECT_EQ(bad.verdict.substr(0, 32), "not consistent (mean |dy1| = 0.0");
}

// The bundled published set: the fit reaches a lower objective than the literature-derived
// parameters it starts from, with deviations within the stated uncertainties on average.
TEST(Fit, PublishedEthanolWaterTxy) {
  const auto p = corvane::FitProblem::from_file(kSource + "/examples/fit_ethanol_water_nrtl.json");
  std::vector<double> r, start = {p.parameters()[0].start, p.parameters()[1].start};
  EXPECT_EQ(start, (std::vector<double>{-45.7436, 637.1773}));
  p.residuals(start, r);
  double at_start = 0;
  for (const double v : r) at_start += v * v;
  const auto f = corvane::fit(p);
  EXPECT_LT(f.objective, at_start);
  EXPECT_LT(f.mad.at("T"), 0.2);
  EXPECT_LT(f.mad.at("y"), 0.006);
  const auto a = corvane::area_test(p, 0);
  EXPECT_TRUE(a.consistent);
  // J: from the lowest boiling point, the measured azeotrope (351.3 K, below ethanol's 351.4
  // K), to water's at 1 atm by its Antoine equation.
  const double water = 1730.63 / (8.07131 - std::log10(760.0)) - 233.426 + 273.15;
  EXPECT_NEAR(a.J, 150.0 * (water - 351.3) / 351.3, 1e-5);  // the precision of the saturation T
}

}  // namespace

namespace {

// Published Wilson parameters of methanol + water (Smith, Van Ness and Abbott, Table 12.5)
// against a fit to the Pxy data of Kurihara et al. at 333.15 K: the fit's objective is at
// least as low, and each published value lies within two standard errors of the fitted one.
TEST(Fit, PublishedMethanolWaterPxyAgainstPublishedWilsonParameters) {
  const auto p = corvane::FitProblem::from_file(kSource + "/examples/fit_methanol_water_wilson.json");
  const std::vector<double> published = {-107.38 / 1.98720, -469.55 / 1.98720};
  std::vector<double> r;
  p.residuals(published, r);
  double at_published = 0;
  for (const double v : r) at_published += v * v;
  const auto f = corvane::fit(p);
  EXPECT_LE(f.objective, at_published);
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_LT(std::abs(f.parameters[k].value - published[k]), 2.0 * f.parameters[k].standard_error) << k;
  EXPECT_LT(f.mad.at("P%"), 0.5);
  EXPECT_LT(f.mad.at("y"), 0.005);
}

}  // namespace

namespace {

// One published tie line (IUPAC-NIST mutual solubilities of water + 1-butanol at 298.15 K)
// and two parameters: the fit is exact, and it finds the b12 and b21 that
// examples/lle_water_butanol_nrtl.json gives to two decimals from the same solubilities.
TEST(Fit, PublishedWaterButanolTieLine) {
  const auto f = corvane::fit(corvane::FitProblem::from_file(kSource + "/examples/fit_water_butanol_lle_nrtl.json"));
  EXPECT_NEAR(f.parameters[0].value, 1531.69, 0.005);
  EXPECT_NEAR(f.parameters[1].value, -322.20, 0.005);
  EXPECT_LT(f.objective, 1e-16);
  EXPECT_TRUE(std::isnan(f.parameters[0].standard_error));
  EXPECT_EQ(f.warnings.back(), "as many measured values as parameters: no standard errors (the residual variance is undefined)");
  const auto m = corvane::Model::from_file(kSource + "/examples/lle_water_butanol_nrtl.json");
  const auto phases = corvane::lle(m, 298.15, std::vector<double>{0.75, 0.25});
  EXPECT_NEAR(phases.at(0).x[0], 0.9809, 5e-5);
  EXPECT_NEAR(phases.at(1).x[0], 0.512, 5e-5);
}

}  // namespace

namespace {

// A start whose minimiser ends at parameters the model refuses (a negative activity
// coefficient of the fixed model) is reported as failed; the fit goes on from the others.
TEST(Fit, StartsEndingAtRefusedParametersAreReportedAsFailed) {
  const json c = {{"model", "fixed"},
                  {"components", {"a", "b"}},
                  {"parameters", {{"GAMVAL", {{"a", 1.2}, {"b", 1.0}}}}},
                  {"fit", {{"parameters", json::array({{{"name", "GAMVAL"}, {"component", "a"}}})}, {"starts", 8}}},
                  {"data", json::array({{{"type", "gamma"}, {"source", "s"}, {"columns", {"T", "x1", "ln_gamma1"}},
                                         {"points", {{300.0, 0.5, std::log(1.5)}, {320.0, 0.2, std::log(1.5)}}}}})}};
  const auto r = corvane::fit(corvane::FitProblem::from_json(c.dump()));
  EXPECT_NEAR(r.parameters[0].value, 1.5, 1e-8);
  int failed = 0;
  for (const auto& s : r.starts)
    if (s.failed) {
      ++failed;
      EXPECT_EQ(s.status.substr(0, 8), "failed: ") << s.status;
    }
  EXPECT_GT(failed, 0);
}

}  // namespace

namespace {

// A set's points from a data file: the bundled TSV of the ethanol + water example's data (its
// header skipped, the columns given) fits to the very parameters of the example's inline
// points; a CSV beside a case file names its columns in its header; a bad value is refused
// with its line.
TEST(Fit, DataFiles) {
  json c = json::parse(slurp(kSource + "/examples/fit_ethanol_water_nrtl.json"));
  c["data"][0].erase("points");
  c["data"][0]["file"] = kSource + "/tests/data/vle_ethanol_water_101kPa.tsv";
  const auto from_file = corvane::fit(corvane::FitProblem::from_json(c.dump()));
  const auto inline_points = corvane::fit(corvane::FitProblem::from_file(kSource + "/examples/fit_ethanol_water_nrtl.json"));
  ASSERT_EQ(from_file.deviations.size(), inline_points.deviations.size());
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(from_file.parameters[k].value, inline_points.parameters[k].value);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("corvane_fit_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "points.csv") << "# x-y and T-x points\nx1, T, y1\n0.1, 361.0,\n0.5, , 0.65\n0.8, 352.0, NA\n";
  c["data"][0].erase("columns");
  c["data"][0]["file"] = "points.csv";
  std::ofstream(dir / "case.json") << c.dump();
  const auto p = corvane::FitProblem::from_file((dir / "case.json").string());
  ASSERT_EQ(p.data()[0].points.size(), 3u);
  EXPECT_EQ(p.data()[0].points[0].x1, 0.1);
  EXPECT_EQ(p.data()[0].points[0].T, 361.0 + 273.15);  // the set's T_unit is C
  EXPECT_TRUE(std::isnan(p.data()[0].points[0].y1));
  EXPECT_TRUE(std::isnan(p.data()[0].points[1].T));
  EXPECT_EQ(p.data()[0].points[1].y1, 0.65);
  std::vector<double> r;
  p.residuals({-50, 650}, r);
  EXPECT_EQ(r.size(), 3u);

  std::ofstream(dir / "points.csv") << "x1,T,y1\n0.1,361.0,0.3\n0.5,35O.0,0.65\n";
  try {
    (void)corvane::FitProblem::from_file((dir / "case.json").string());
    ADD_FAILURE() << "accepted";
  } catch (const corvane::ModelError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "case.json").string() + ": data[0].file points.csv line 3: a value is not a number");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
