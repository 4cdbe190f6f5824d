// Vapour-liquid equilibrium: the correlations against hand-evaluated formulas and published
// normal boiling points, bubble points against independently computed ones, the search's
// errors, the case reader's messages, the C interface, and ethanol + water at 101.325 kPa
// against published data with UNIFAC and with NRTL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "corvane/vle.h"
#include "corvane/vle.hpp"

namespace {

using corvane::ActivityFunction;
using corvane::BubblePoint;
using corvane::DewPoint;
using corvane::ModelError;
using corvane::VapourPressure;
using corvane::VleNoSolution;
using corvane::VleSystem;

const std::string kSource = CORVANE_SOURCE_DIR;

// Water, log10(P/mmHg) = 8.07131 - 1730.63/(t/degC + 233.426) (Lange's Handbook); ethanol in
// the same form with 8.1122, 1592.864, 226.184 (a set in common use; here only a formula the
// results are checked against, not a published check).
VapourPressure water_antoine() { return VapourPressure::antoine(8.07131, 1730.63, 233.426, "mmHg", true); }
VapourPressure ethanol_antoine() { return VapourPressure::antoine(8.1122, 1592.864, 226.184, "mmHg", true); }
double antoine_pa(double a, double b, double c, double t_kelvin) {
  return 133.322387415 * std::pow(10.0, a - b / (t_kelvin - 273.15 + c));
}

// Two-suffix Margules with A = a/T: ln gamma1 = A x2^2, ln gamma2 = A x1^2. With
// derivative false, the function gives no d ln gamma/dT (the search takes secant steps).
ActivityFunction margules(double a, bool derivative = true) {
  return [a, derivative](double t, std::span<const double> x, std::span<double> lng,
                         std::span<double> dlng) {
    lng[0] = a / t * x[1] * x[1];
    lng[1] = a / t * x[0] * x[0];
    if (!derivative || dlng.empty()) return false;
    dlng[0] = -a / (t * t) * x[1] * x[1];
    dlng[1] = -a / (t * t) * x[0] * x[0];
    return true;
  };
}

// sum x_i gamma_i Psat_i of the Margules liquid over the two Antoine correlations, written out.
double margules_pressure(double a, double t, double x1) {
  const double x2 = 1.0 - x1;
  return x1 * std::exp(a / t * x2 * x2) * antoine_pa(8.1122, 1592.864, 226.184, t) +
         x2 * std::exp(a / t * x1 * x1) * antoine_pa(8.07131, 1730.63, 233.426, t);
}

VleSystem margules_system(double a, bool derivative = true) {
  return VleSystem(margules(a, derivative), {"ethanol", "water"}, {ethanol_antoine(), water_antoine()});
}

TEST(VapourPressure, FormsAgainstTheirFormulasAndDerivativesAgainstCentralDifferences) {
  // Antoine in degC/mmHg/log10, in K/bar/log10 and in K/kPa/ln; DIPPR 101 for water.
  const double t = 350.0;
  const VapourPressure w = water_antoine();
  EXPECT_NEAR(w.pressure(t) / antoine_pa(8.07131, 1730.63, 233.426, t), 1.0, 1e-14);
  // Water at 100 degC from these coefficients: 760.09 mmHg (the correlation's own value).
  EXPECT_NEAR(w.pressure(373.15) / 133.322387415, 760.09, 0.01);
  const VapourPressure kbar = VapourPressure::antoine(5.37229, 1670.409, -40.191, "bar", false);
  EXPECT_NEAR(kbar.pressure(t), 1e5 * std::pow(10.0, 5.37229 - 1670.409 / (t - 40.191)), 1e-9);
  const VapourPressure ln_kpa = VapourPressure::antoine(16.3872, 3885.70, -42.98, "kPa", false, false);
  EXPECT_NEAR(ln_kpa.pressure(t), 1e3 * std::exp(16.3872 - 3885.70 / (t - 42.98)), 1e-9);
  const VapourPressure d = VapourPressure::dippr101(73.649, -7258.2, -7.3037, 4.1653e-6, 2);
  EXPECT_NEAR(d.ln_pressure(t),
              73.649 - 7258.2 / t - 7.3037 * std::log(t) + 4.1653e-6 * t * t, 1e-13);
  for (const VapourPressure* p : {&w, &kbar, &ln_kpa, &d}) {
    for (const double tk : {290.0, 350.0, 420.0}) {
      const double h = 1e-3;
      const double fd = (p->ln_pressure(tk + h) - p->ln_pressure(tk - h)) / (2 * h);
      EXPECT_NEAR(p->dln_pressure_dT(tk), fd, 1e-8 * std::abs(fd)) << p->describe() << " at " << tk;
      // The saturation temperature inverts the correlation.
      EXPECT_NEAR(p->saturation_temperature(p->pressure(tk)), tk, 1e-9 * tk) << p->describe();
    }
  }
}

TEST(VapourPressure, PerrysDipprCoefficientsGiveTheNormalBoilingPoints) {
  // Normal boiling points (101.325 kPa): water 373.124 K (ITS-90), ethanol 351.44 K (NIST
  // Chemistry WebBook). The correlations of Perry's Table 2-8 reproduce them within 0.2 K.
  const auto s = VleSystem::from_file(kSource + "/examples/vle_ethanol_water_unifac.json");
  EXPECT_NEAR(s.vapour_pressure(1).saturation_temperature(101325.0), 373.124, 0.2);
  EXPECT_NEAR(s.vapour_pressure(0).saturation_temperature(101325.0), 351.44, 0.2);
}

TEST(VapourPressure, RefusesWhatItCannotEvaluate) {
  const VapourPressure w = water_antoine();
  // Below t = -C the Antoine form has no value.
  try {
    (void)w.pressure(30.0);
    FAIL();
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "the Antoine correlation is not defined at T = 30 K (it needs T > 39.724 K)");
    EXPECT_EQ(e.parameter(), "T");
  }
  // A pressure above the T -> infinity limit of Antoine (10^A mmHg) has no saturation T.
  EXPECT_THROW((void)w.saturation_temperature(1e11), VleNoSolution);
  struct Case {
    const char* json;
    const char* message;
    const char* parameter;
  };
  const Case cases[] = {
      {R"({"form": "antoine", "A": 8, "B": 1700, "C": 233, "T_unit": "C"})",
       "vapour_pressure: missing \"P_unit\" (the pressure unit of the coefficients, e.g. \"mmHg\")",
       "vapour_pressure.P_unit"},
      {R"({"form": "antoine", "A": 8, "B": 1700, "C": 233, "P_unit": "mmHg"})",
       "vapour_pressure: missing \"T_unit\" (\"K\" or \"C\", the temperature unit of the coefficients)",
       "vapour_pressure.T_unit"},
      {R"({"form": "antoine", "A": 8, "B": 1700, "C": 233, "P_unit": "inHg", "T_unit": "C"})",
       "vapour_pressure: unknown pressure unit 'inHg' (known: Pa, kPa, MPa, bar, atm, mmHg, Torr, psi)",
       "vapour_pressure.P_unit"},
      {R"({"form": "antoine", "A": 8, "B": 1700, "P_unit": "mmHg", "T_unit": "C"})",
       "vapour_pressure: missing coefficient C", "vapour_pressure.C"},
      {R"({"form": "dippr101", "A": 73, "B": -7258, "C": -7.3, "D": 4e-6})",
       "vapour_pressure: missing coefficient E", "vapour_pressure.E"},
      {R"({"form": "dippr101", "A": 73, "B": -7258, "C": -7.3, "D": 4e-6, "E": 2, "F": 1})",
       "vapour_pressure: unknown key 'F'", "vapour_pressure.F"},
      {R"({"form": "wagner", "A": 1})",
       "vapour_pressure: unknown form 'wagner' (known: antoine, dippr101)", "vapour_pressure.form"},
      {R"({"form": "antoine", "A": 8, "B": 1700, "C": 233, "P_unit": "mmHg", "T_unit": "C", "T_range": [100, 1]})",
       "vapour_pressure: T_range must be two increasing temperatures where the correlation is defined",
       "vapour_pressure.T_range"},
  };
  for (const auto& c : cases) {
    try {
      (void)VapourPressure::from_json(c.json);
      ADD_FAILURE() << c.json;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.json;
      EXPECT_EQ(e.parameter(), c.parameter) << c.json;
    }
  }
}

TEST(Bubble, PressureIsTheModifiedRaoultSumWrittenOut) {
  const double a = 350.0;  // K: A = 1 at 350 K
  const VleSystem s = margules_system(a);
  for (const double x1 : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    const std::vector<double> x{x1, 1.0 - x1};
    const BubblePoint b = s.bubble_pressure(340.0, x);
    const double p = margules_pressure(a, 340.0, x1);
    EXPECT_NEAR(b.P / p, 1.0, 1e-13) << x1;
    const double y1 = x1 * std::exp(a / 340.0 * (1 - x1) * (1 - x1)) *
                      antoine_pa(8.1122, 1592.864, 226.184, 340.0) / p;
    EXPECT_NEAR(b.y[0], y1, 1e-13) << x1;
    EXPECT_NEAR(b.y[0] + b.y[1], 1.0, 1e-15);
  }
}

TEST(Bubble, TemperatureSolvesTheBubbleConditionWithAndWithoutDerivatives) {
  const double a = 350.0;
  const VleSystem newton = margules_system(a, true), secant = margules_system(a, false);
  for (const double p : {20e3, 101325.0, 300e3}) {
    for (const double x1 : {0.0, 0.05, 0.3, 0.7, 1.0}) {
      const std::vector<double> x{x1, 1.0 - x1};
      const BubblePoint bn = newton.bubble_temperature(p, x);
      const BubblePoint bs = secant.bubble_temperature(p, x);
      // The condition, evaluated independently of the solver, holds at the T found.
      EXPECT_NEAR(margules_pressure(a, bn.T, x1) / p, 1.0, 1e-11) << p << " " << x1;
      EXPECT_NEAR(bs.T, bn.T, 1e-8) << p << " " << x1;
      // Newton with the analytic derivative takes few evaluations; secant steps few more.
      EXPECT_LE(bn.evaluations, 12) << p << " " << x1;
      EXPECT_LE(bs.evaluations, 30) << p << " " << x1;
    }
  }
  // Every evaluation is counted, and none is repeated: without d ln gamma/dT the Newton
  // steps stop at their first evaluation, which the bracketed search then starts from.
  std::vector<double> temperatures;
  const ActivityFunction inner = margules(a, false);
  const VleSystem counted([&](double t, std::span<const double> x, std::span<double> l, std::span<double> d) {
    temperatures.push_back(t);
    return inner(t, x, l, d);
  }, {"ethanol", "water"}, {ethanol_antoine(), water_antoine()});
  const BubblePoint bc = counted.bubble_temperature(101325.0, std::vector<double>{0.3, 0.7}, 350.0);
  EXPECT_EQ(static_cast<std::size_t>(bc.evaluations), temperatures.size());
  for (std::size_t k = 1; k < temperatures.size(); ++k) EXPECT_NE(temperatures[k], temperatures[k - 1]) << k;
  // A pure liquid boils at its saturation temperature (the Antoine inverse in closed form).
  const BubblePoint pure = newton.bubble_temperature(101325.0, std::vector<double>{0.0, 1.0});
  const double tb = 1730.63 / (8.07131 - std::log10(101325.0 / 133.322387415)) - 233.426 + 273.15;
  EXPECT_NEAR(pure.T, tb, 1e-9);
}

TEST(Bubble, NoSolutionIsAnErrorNotALoop) {
  // An activity function that gives NaN: no bracket can be found.
  const ActivityFunction broken = [](double, std::span<const double>, std::span<double> lng,
                                     std::span<double>) {
    lng[0] = lng[1] = std::numeric_limits<double>::quiet_NaN();
    return false;
  };
  const VleSystem s(broken, {"ethanol", "water"}, {ethanol_antoine(), water_antoine()});
  try {
    (void)s.bubble_temperature(101325.0, std::vector<double>{0.5, 0.5});
    FAIL();
  } catch (const VleNoSolution& e) {
    EXPECT_STREQ(e.what(), "no bubble temperature at P = 101325 Pa between 46.966 and 5000 K");
    EXPECT_EQ(e.parameter(), "P");
  }
  // A pressure the correlations reach at no temperature below the search's upper bound.
  EXPECT_THROW((void)margules_system(350.0).bubble_temperature(1e12, std::vector<double>{0.5, 0.5}),
               VleNoSolution);
  // Unusable input names what is wrong.
  struct Case {
    double p;
    std::vector<double> x;
    const char* message;
  };
  const Case cases[] = {
      {-1.0, {0.5, 0.5}, "P must be a positive pressure in Pa, got -1"},
      {1e5, {0.5, 0.6}, "the mole fractions sum to 1.1, not 1"},
      {1e5, {1.5, -0.5}, "mole fraction x[1] must be finite and not negative, got -0.5"},
      {1e5, {1.0}, "x has 1 mole fractions for 2 components"},
  };
  for (const auto& c : cases) {
    try {
      (void)margules_system(350.0).bubble_temperature(c.p, c.x);
      ADD_FAILURE() << c.message;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A 101-point Txy sweep takes Newton steps with the exact d ln gamma/dT from the parabola
// through the previous three points: at most 3.5 model evaluations a point on average
// (ethanol + water, UNIFAC; 260 in all), every T the root of the bubble condition found by
// a bisection written here on the model's own ln gamma and the correlations (to 1e-9 K), y
// from that T.
TEST(Bubble, TxySweepTakesFewNewtonStepsAndSolvesEveryPoint) {
  const VleSystem s = VleSystem::from_file(kSource + "/examples/vle_ethanol_water_unifac.json");
  const corvane::Model& m = *s.model();
  const double p = 101325.0;
  const corvane::Sweep w = s.txy(p, VleSystem::grid(101), {false});
  ASSERT_EQ(w.points.size(), 101u);
  int evaluations = 0;
  for (const BubblePoint& b : w.points) evaluations += b.evaluations;
  EXPECT_LE(evaluations, 353);
  auto ln_ratio = [&](double t, const std::vector<double>& x, std::vector<double>& y) {
    const corvane::Result r = m.evaluate(t, x);
    double sum = 0.0;
    for (std::size_t i = 0; i < 2; ++i) sum += y[i] = x[i] * std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(t);
    for (double& v : y) v /= sum;
    return std::log(sum / p);
  };
  for (const BubblePoint& b : w.points) {
    std::vector<double> y(2);
    double lo = 340.0, hi = 380.0;
    while (hi - lo > 1e-11) {
      const double mid = 0.5 * (lo + hi);
      (ln_ratio(mid, b.x, y) < 0.0 ? lo : hi) = mid;
    }
    EXPECT_NEAR(b.T, 0.5 * (lo + hi), 1e-9) << b.x[0];
    ln_ratio(b.T, b.x, y);
    EXPECT_NEAR(b.y[0], y[0], 1e-12) << b.x[0];
    EXPECT_EQ(b.P, p);
    EXPECT_FALSE(b.split);
  }
}

TEST(Bubble, SweepsAreBubblePointsOfTheBinaryWithExtrapolationWarned) {
  VapourPressure w = water_antoine();
  w.valid_between(274.15, 373.0);
  const VleSystem s(margules(350.0), {"ethanol", "water"}, {ethanol_antoine(), w});
  const auto x1 = VleSystem::grid(5);
  ASSERT_EQ(x1, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
  const corvane::Sweep txy = s.txy(101325.0, x1);
  const corvane::Sweep pxy = s.pxy(340.0, x1);
  ASSERT_EQ(txy.points.size(), 5u);
  for (std::size_t k = 0; k < x1.size(); ++k) {
    const std::vector<double> x{x1[k], 1.0 - x1[k]};
    EXPECT_NEAR(txy.points[k].T, s.bubble_temperature(101325.0, x).T, 1e-9);
    EXPECT_EQ(pxy.points[k].P, s.bubble_pressure(340.0, x).P);
  }
  // Pure water at 101.325 kPa boils at 373.147 K by these coefficients: above the range
  // given here, so one point is extrapolated, and P lies above the correlation's pressures.
  ASSERT_EQ(txy.warnings.size(), 2u);
  char range[128];
  std::snprintf(range, sizeof range, "(%.4g Pa at 274.15 K to %.4g Pa at 373 K)",
                antoine_pa(8.07131, 1730.63, 233.426, 274.15), antoine_pa(8.07131, 1730.63, 233.426, 373.0));
  EXPECT_EQ(txy.warnings[0],
            "P = 101325 Pa is outside the range of the vapour-pressure correlation of 'water' " +
                std::string(range));
  EXPECT_EQ(txy.warnings[1],
            "the vapour-pressure correlation of 'water' (274.15 to 373 K) is extrapolated at 1 of 5 points");
  EXPECT_TRUE(pxy.warnings.empty());
  EXPECT_THROW((void)margules_system(350.0).txy(1e5, std::vector<double>{0.5, 1.2}), ModelError);
}

// The published isobaric data (t in degC, x1, y1), read from the data file.
struct DataPoint {
  double t, x1, y1;
};
std::vector<DataPoint> ethanol_water_data() {
  std::ifstream in(kSource + "/tests/data/vle_ethanol_water_101kPa.tsv");
  std::vector<DataPoint> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 't') continue;
    std::istringstream s(line);
    DataPoint d{};
    s >> d.t >> d.x1 >> d.y1;
    out.push_back(d);
  }
  return out;
}

// Ethanol + water at 101.325 kPa against the published data. Tolerances are the models' known
// accuracy for this system with an ideal-gas vapour, not the solver's: original UNIFAC
// over-predicts ethanol's activity in dilute water (ln gamma(inf) about 1.9 against about 1.7
// measured), so its bubble T runs up to 1.6 K low at x1 < 0.1 and y1 up to 0.03 high there;
// elsewhere it lies within 0.5 K and 0.01 (mean deviations 0.34 K and 0.006). The NRTL parameters, fitted to two infinite-dilution
// values only, stay within 0.4 K and 0.012 in y1 (means 0.12 K and 0.006). The data are given to 0.1 degC and 0.0005
// (1932 measurements).
TEST(Bubble, EthanolWaterAgainstPublishedIsobaricData) {
  const auto data = ethanol_water_data();
  ASSERT_EQ(data.size(), 14u);
  struct Check {
    const char* example;
    double max_dt, mean_dt, max_dy, mean_dy;
  };
  for (const Check& c : {Check{"vle_ethanol_water_unifac.json", 2.0, 0.5, 0.035, 0.008},
                         Check{"vle_ethanol_water_nrtl.json", 0.6, 0.25, 0.015, 0.009}}) {
    const auto s = VleSystem::from_file(kSource + "/examples/" + c.example);
    double sum_dt = 0.0, sum_dy = 0.0;
      for (const auto& d : data) {
      const BubblePoint b = s.bubble_temperature(101325.0, std::vector<double>{d.x1, 1.0 - d.x1});
      const double dt = std::abs(b.T - (d.t + 273.15)), dy = std::abs(b.y[0] - d.y1);
      EXPECT_LE(dt, c.max_dt) << c.example << " x1 = " << d.x1;
      EXPECT_LE(dy, c.max_dy) << c.example << " x1 = " << d.x1;
      sum_dt += dt, sum_dy += dy;
    }
    EXPECT_LE(sum_dt / static_cast<double>(data.size()), c.mean_dt) << c.example;
    EXPECT_LE(sum_dy / static_cast<double>(data.size()), c.mean_dy) << c.example;
  }
}

TEST(VleCase, RequestsAndTheirErrors) {
  const std::string head = R"({"model": "margules", "components": ["a", "b"],
    "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0.5, 0, 0]},
                              {"pair": ["b", "a"], "values": [0.5, 0, 0]}]},
    "vapour_pressure": {
      "a": {"form": "antoine", "A": 8.1122, "B": 1592.864, "C": 226.184, "P_unit": "mmHg", "T_unit": "C"},
      "b": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}})";
  const auto ok = corvane::parse_vle_case(head + R"(, "vle": {"type": "Txy", "P": 1, "P_unit": "atm", "points": 3}})", "c.json");
  ASSERT_TRUE(ok.request.has_value());
  EXPECT_EQ(ok.request->type, corvane::VleRequest::Type::txy);
  EXPECT_EQ(ok.request->P, 101325.0);
  EXPECT_EQ(ok.request->x1, (std::vector<double>{0.0, 0.5, 1.0}));
  struct Case {
    std::string tail;
    const char* message;
    const char* parameter;
  };
  const Case cases[] = {
      {R"(, "vle": {"type": "dew", "P": 1}})",
       "c.json: vle: unknown type 'dew' (known: bubble_T, bubble_P, Txy, Pxy, dew_T, dew_P, azeotrope, "
       "flash, lle, binodal, tie_lines)",
       "vle.type"},
      {R"(, "vle": {"type": "bubble_T", "x": [0.5, 0.5]}})",
       "c.json: vle: missing \"P\" (in P_unit, default Pa) for bubble_T", "vle.P"},
      {R"(, "vle": {"type": "bubble_P", "T": 300, "P": 1, "x": [0.5, 0.5]}})",
       "c.json: vle: \"P\" is not used by bubble_P (it gives the pressure)", "vle.P"},
      {R"(, "vle": {"type": "Pxy", "T": 300, "points": 1}})", "c.json: vle: \"points\" must be 2..10001",
       "vle.points"},
      {R"(, "vle": {"type": "Pxy", "T": 300, "x": [0.5, 0.5]}})",
       "c.json: vle: \"x\" is for bubble points; a sweep takes \"points\" or \"x1\"", "vle.x"},
      {R"(, "vle": {"type": "bubble_T", "P": 1e5, "x": [0.5, 0.4]}})",
       "c.json: vle: the mole fractions sum to 0.9, not 1", "vle.x"},
      {R"(, "vle": {"type": "bubble_T", "P": 1e5, "P_unit": "inHg", "x": [0.5, 0.5]}})",
       "c.json: vle: unknown pressure unit \"inHg\"", "vle.P_unit"},
      {R"(, "vle": {"type": "binodal", "T": [300], "T_range": [280, 300]}})",
       "c.json: vle: binodal takes \"T\" (a list of temperatures in K) or \"T_range\" ([T_min, T_max] with \"points\")",
       "vle.T"},
      {R"(, "vle": {"type": "binodal", "T_range": [300, 280]}})",
       "c.json: vle: \"T_range\" must be [T_min, T_max] with T_max > T_min", "vle.T_range"},
      {R"(, "vle": {"type": "lle", "T": 300, "z": [0.5, 0.6]}})", "c.json: vle: the mole fractions sum to 1.1, not 1", "vle.z"},
      {R"(, "vle": {"type": "lle", "T": 300, "z": [0.5, 0.5], "P": 1}})", "c.json: vle: \"P\" is not used by lle", "vle.P"},
  };
  for (const auto& c : cases) {
    try {
      (void)corvane::parse_vle_case(head + c.tail, "c.json");
      ADD_FAILURE() << c.tail;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.tail;
      EXPECT_EQ(e.parameter(), c.parameter) << c.tail;
    }
  }
  // A liquid-liquid request: temperatures from a range; no vapour pressures needed.
  const auto lle = corvane::parse_vle_case(head + R"(, "vle": {"type": "binodal", "T_range": [280, 300], "points": 3}})", "c.json");
  EXPECT_EQ(lle.request->temperatures, (std::vector<double>{280.0, 290.0, 300.0}));
  const std::string no_psat = R"({"model": "margules", "components": ["a", "b"],
    "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0.5, 0, 0]}, {"pair": ["b", "a"], "values": [0.5, 0, 0]}]},
    "vle": {"type": "lle", "T": 300, "z": [0.5, 0.5]}})";
  const auto split = corvane::parse_vle_case(no_psat, "c.json");
  EXPECT_FALSE(split.system.has_value());
  EXPECT_EQ(split.model.components(), (std::vector<std::string>{"a", "b"}));
  try {
    (void)VleSystem::from_json(no_psat, "c.json");
    FAIL();
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "c.json: missing \"vapour_pressure\" (one correlation per component)");
  }
  // The correlations must cover exactly the components.
  try {
    (void)corvane::parse_vle_case(R"({"model": "fixed", "components": ["a", "b"],
      "parameters": {"GAMVAL": {"a": 1.1, "b": 1.2}},
      "vapour_pressure": {"a": {"form": "dippr101", "A": 1, "B": -1, "C": 0, "D": 0, "E": 1}}})", "c.json");
    FAIL();
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "c.json: vapour_pressure has no correlation for 'b'");
    EXPECT_EQ(e.parameter(), "vapour_pressure.b");
  }
  try {
    (void)corvane::parse_vle_case(R"({"model": "fixed", "components": ["a", "b"],
      "parameters": {"GAMVAL": {"a": 1.1, "b": 1.2}},
      "vapour_pressure": {"a": {"form": "dippr101", "A": 1, "B": -1, "C": 0, "D": 0, "E": 1},
                          "b": {"form": "antoine", "A": 8, "B": 1700, "C": 233, "P_unit": "mmHg"}}})", "c.json");
    FAIL();
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "c.json: vapour_pressure.b: missing \"T_unit\" (\"K\" or \"C\", the temperature unit of the coefficients)");
    EXPECT_EQ(e.parameter(), "vapour_pressure.b.T_unit");
  }
}

// 101.325 meant in kPa but read in Pa is a near vacuum that still solves (at 242 K for
// ethanol + water): a pressure outside what a correlation gives over its stated range is
// named with that range, in C++ and through C, and a case's "P" without "P_unit" is warned
// about. A plausible pressure gives no word.
TEST(VleCase, ImplausiblePressuresAndPressuresWithoutAUnitAreWarnedAbout) {
  const std::string file = kSource + "/examples/vle_ethanol_water_unifac.json";
  const VleSystem s = VleSystem::from_file(file);
  // Water by DIPPR 101 at the ends of its range, 273.16 and 647.096 K, written out.
  const auto water = [](double t) {
    return std::exp(73.649 - 7258.2 / t - 7.3037 * std::log(t) + 4.1653e-6 * t * t);
  };
  char text[256];
  std::snprintf(text, sizeof text,
                "P = 101.325 Pa is outside the range of the vapour-pressure correlation of 'water' "
                "(%.4g Pa at 273.16 K to %.4g Pa at 647.096 K)",
                water(273.16), water(647.096));
  const std::string p_warning = text;
  const std::vector<double> x{0.3, 0.7};
  const BubblePoint b = s.bubble_temperature(101.325, x);
  EXPECT_NEAR(b.T, 242.4, 0.1);
  std::snprintf(text, sizeof text,
                "T = %.10g K is outside the range of the vapour-pressure correlation of 'water' "
                "(273.16 to 647.096 K)",
                b.T);
  const std::string t_warning = text;
  EXPECT_EQ(b.warnings, (std::vector<std::string>{p_warning, t_warning}));
  EXPECT_EQ(s.txy(101.325, VleSystem::grid(3)).warnings,
            (std::vector<std::string>{p_warning,
                                      "the vapour-pressure correlation of 'water' (273.16 to 647.096 K) "
                                      "is extrapolated at 3 of 3 points"}));
  EXPECT_TRUE(s.bubble_temperature(101325.0, x).warnings.empty());
  EXPECT_TRUE(s.txy(101325.0, VleSystem::grid(3)).warnings.empty());

  char err[512];
  corvane_vle* v = corvane_vle_from_file(file.c_str(), err, sizeof err);
  ASSERT_NE(v, nullptr) << err;
  double t = 0.0, y[2], lng[2];
  EXPECT_EQ(corvane_vle_bubble_temperature(v, 101.325, x.data(), 0.0, &t, y, lng, err, sizeof err),
            CORVANE_MODEL_OK);
  EXPECT_EQ(std::string(err), p_warning + "\n" + t_warning);
  corvane_vle_free(v);

  // The case's request: "P" with no "P_unit" is taken in Pa, and said so.
  std::ifstream in(file);
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(corvane::parse_vle_case(json, "c.json").warnings.empty());
  json.replace(json.find(", \"P_unit\": \"kPa\""), 17, "");
  EXPECT_EQ(corvane::parse_vle_case(json, "c.json").warnings,
            (std::vector<std::string>{"vle: no \"P_unit\" given: \"P\" = 101.325 is taken in Pa"}));
}

TEST(VleCApi, SameResultsAsTheCppInterfaceAndStatusesForFailures) {
  char err[512];
  corvane_model* m = corvane_model_from_file((kSource + "/examples/unifac_ethanol_water.json").c_str(), err, sizeof err);
  ASSERT_NE(m, nullptr) << err;
  const char* psat = R"({"ethanol": {"form": "antoine", "A": 8.1122, "B": 1592.864, "C": 226.184, "P_unit": "mmHg", "T_unit": "C"},
                         "water": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}})";
  corvane_vle* v = corvane_vle_from_model(m, psat, err, sizeof err);
  corvane_model_free(m);  // the system shares the model
  ASSERT_NE(v, nullptr) << err;
  EXPECT_EQ(corvane_vle_size(v), 2);
  EXPECT_STREQ(corvane_vle_component(v, 1), "water");
  EXPECT_EQ(corvane_vle_component(v, 2), nullptr);
  const VleSystem cpp(corvane::Model::from_file(kSource + "/examples/unifac_ethanol_water.json"),
                      {ethanol_antoine(), water_antoine()});
  const double x[2] = {0.3, 0.7};
  double t = 0, y[2], lng[2];
  ASSERT_EQ(corvane_vle_bubble_temperature(v, 101325.0, x, 0.0, &t, y, lng, err, sizeof err), CORVANE_MODEL_OK) << err;
  EXPECT_STREQ(err, "");
  const BubblePoint b = cpp.bubble_temperature(101325.0, std::vector<double>{0.3, 0.7});
  EXPECT_EQ(t, b.T);
  EXPECT_EQ(y[0], b.y[0]);
  EXPECT_EQ(lng[1], b.ln_gamma[1]);
  const double x1[3] = {0.0, 0.5, 1.0};
  double ts[3], ps[3], y1[3];
  ASSERT_EQ(corvane_vle_sweep(v, CORVANE_VLE_TXY, 101325.0, 3, x1, ts, ps, y1, nullptr, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_EQ(ps[1], 101325.0);
  EXPECT_NEAR(ts[1], cpp.bubble_temperature(101325.0, std::vector<double>{0.5, 0.5}).T, 1e-9);
  // Above 10^A mmHg of both Antoine correlations: no temperature reaches it.
  EXPECT_EQ(corvane_vle_bubble_temperature(v, 1e12, x, 0.0, &t, y, lng, err, sizeof err), CORVANE_VLE_NO_SOLUTION);
  EXPECT_STREQ(err, "no bubble temperature at P = 1e+12 Pa between 46.966 and 5000 K");
  EXPECT_EQ(corvane_vle_sweep(v, 7, 1e5, 3, x1, ts, ps, y1, nullptr, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "unknown sweep kind 7 (CORVANE_VLE_PXY or CORVANE_VLE_TXY)");
  EXPECT_EQ(corvane_vle_bubble_pressure(nullptr, 300.0, x, &t, y, lng, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "no VLE system (NULL)");
  EXPECT_EQ(corvane_vle_from_json("{\"model\": \"unifac\"}", err, sizeof err), nullptr);
  EXPECT_STREQ(err, "case: missing \"vapour_pressure\" (one correlation per component)");
  corvane_vle_free(v);
}

// ---------------------------------------------------------------------------------------
// Dew points, azeotropes, flashes and refined sweeps

// A liquid that is an ideal solution (ln gamma = 0), without derivatives: the derivative-free
// paths.
ActivityFunction ideal() {
  return [](double, std::span<const double>, std::span<double> lng, std::span<double>) {
    std::fill(lng.begin(), lng.end(), 0.0);
    return false;
  };
}

// A pressure that does not change with T: ln(P/Pa) = ln_p (Antoine with B = 0, base e).
VapourPressure constant_pressure(double ln_p) { return VapourPressure::antoine(ln_p, 0.0, 0.0, "Pa", false, false); }

// Three-suffix Margules, GE/RT = x1 x2 (a + b (x1 - x2)), independent of T.
ActivityFunction margules3(double a, double b) {
  return [a, b](double, std::span<const double> x, std::span<double> lng, std::span<double>) {
    lng[0] = x[1] * x[1] * ((a + 3.0 * b) - 4.0 * b * x[1]);
    lng[1] = x[0] * x[0] * ((a - 3.0 * b) + 4.0 * b * x[0]);
    return false;
  };
}

// The case text of a model with the Antoine correlations of ethanol and water used above.
const char* kMargulesCase = R"({"model": "margules", "components": ["ethanol", "water"],
  "parameters": {"MARGPAR": [{"pair": ["ethanol", "water"], "values": [350, 0, 0]},
                            {"pair": ["water", "ethanol"], "values": [350, 0, 0]}]},
  "vapour_pressure": {
    "ethanol": {"form": "antoine", "A": 8.1122, "B": 1592.864, "C": 226.184, "P_unit": "mmHg", "T_unit": "C"},
    "water": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}}})";

// The x1 of a binary's dew point at T by bisection: ln(x1 gamma1 Psat1/(x2 gamma2 Psat2))
// increases with x1 for a stable liquid and is ln(y1/y2) there. ln gamma from `lng`.
template <class G>
double dew_x1_by_bisection(G&& lng, double p1, double p2, double y1) {
  double lo = 0.0, hi = 1.0;
  for (int k = 0; k < 200; ++k) {
    const double x1 = 0.5 * (lo + hi);
    const auto [l1, l2] = lng(x1);
    const double f = std::log(x1 / (1 - x1)) + l1 - l2 + std::log(p1 / p2) - std::log(y1 / (1 - y1));
    (f < 0 ? lo : hi) = x1;
  }
  return 0.5 * (lo + hi);
}

TEST(Dew, IdealSolutionInClosedForm) {
  // Raoult's law: 1/P = sum y_i/Psat_i and x_i = y_i P/Psat_i; the dew temperature solves that
  // at P, found here by bisection. Three components, the third absent from the vapour.
  const VleSystem s(ideal(), {"ethanol", "water", "c"},
                    {ethanol_antoine(), water_antoine(), VapourPressure::antoine(7.0, 1500.0, 220.0, "mmHg", true)});
  const std::vector<double> y{0.35, 0.65, 0.0};
  const double t = 355.0;
  const double p1 = antoine_pa(8.1122, 1592.864, 226.184, t), p2 = antoine_pa(8.07131, 1730.63, 233.426, t);
  const double p = 1.0 / (y[0] / p1 + y[1] / p2);
  const DewPoint d = s.dew_pressure(t, y);
  EXPECT_NEAR(d.P / p, 1.0, 1e-12);
  EXPECT_NEAR(d.x[0], y[0] * p / p1, 1e-12);
  EXPECT_NEAR(d.x[1], y[1] * p / p2, 1e-12);
  EXPECT_EQ(d.x[2], 0.0);
  EXPECT_EQ(d.y, y);
  double lo = 300.0, hi = 400.0;
  for (int k = 0; k < 200; ++k) {
    const double m = 0.5 * (lo + hi);
    (y[0] / antoine_pa(8.1122, 1592.864, 226.184, m) + y[1] / antoine_pa(8.07131, 1730.63, 233.426, m) > 1.0 / 101325.0 ? lo : hi) = m;
  }
  const DewPoint dt = s.dew_temperature(101325.0, y);
  EXPECT_NEAR(dt.T, 0.5 * (lo + hi), 1e-9);
  EXPECT_EQ(dt.P, 101325.0);
  EXPECT_NEAR(dt.x[0] + dt.x[1], 1.0, 1e-14);
}

// The dew points of a non-ideal binary against bisections written here, through each path
// of the solver: the model with its composition derivatives (Newton), the same model as a
// bare activity function (substitution) and the test's own Margules function.
TEST(Dew, MargulesAgainstIndependentBisectionsOnEveryPath) {
  const double a = 350.0;  // ln gamma1 = (a/T) x2^2
  const VleSystem model = VleSystem::from_json(kMargulesCase);
  const VleSystem bare(corvane::activity_of(*model.model()), model.components(), {ethanol_antoine(), water_antoine()});
  const VleSystem own = margules_system(a, false);
  for (const double y1 : {0.05, 0.4, 0.8, 0.97}) {
    const std::vector<double> y{y1, 1.0 - y1};
    // At T: x1 by bisection, then P = x1 gamma1 Psat1/y1.
    const double t = 350.0;
    const double p1 = antoine_pa(8.1122, 1592.864, 226.184, t), p2 = antoine_pa(8.07131, 1730.63, 233.426, t);
    const auto lng = [&](double x1) { return std::pair(a / t * (1 - x1) * (1 - x1), a / t * x1 * x1); };
    const double x1 = dew_x1_by_bisection(lng, p1, p2, y1);
    const double p = x1 * std::exp(lng(x1).first) * p1 / y1;
    // At P: the T at which that P is the given one, by bisection over T.
    double lo = 330.0, hi = 390.0;
    for (int k = 0; k < 100; ++k) {
      const double m = 0.5 * (lo + hi);
      const double q1 = antoine_pa(8.1122, 1592.864, 226.184, m), q2 = antoine_pa(8.07131, 1730.63, 233.426, m);
      const auto lm = [&](double v) { return std::pair(a / m * (1 - v) * (1 - v), a / m * v * v); };
      const double xm = dew_x1_by_bisection(lm, q1, q2, y1);
      (xm * std::exp(lm(xm).first) * q1 / y1 < 101325.0 ? lo : hi) = m;
    }
    for (const VleSystem* s : {&model, &bare, &own}) {
      const DewPoint d = s->dew_pressure(t, y);
      EXPECT_NEAR(d.P / p, 1.0, 1e-11) << y1;
      EXPECT_NEAR(d.x[0], x1, 1e-11) << y1;
      const DewPoint dt = s->dew_temperature(101325.0, y);
      EXPECT_NEAR(dt.T, 0.5 * (lo + hi), 1e-8) << y1;
      // y is what the liquid found would give as a bubble point at that T.
      const BubblePoint b = s->bubble_pressure(dt.T, dt.x);
      EXPECT_NEAR(b.P / 101325.0, 1.0, 1e-10) << y1;
      EXPECT_NEAR(b.y[0], y1, 1e-10) << y1;
    }
    // Newton with the model's derivatives takes few evaluations (the stability test apart).
    EXPECT_LE(model.dew_pressure(t, y, {false}).evaluations, 8) << y1;
  }
}

TEST(Dew, TernaryDewPointMeetsItsEquations) {
  const auto s = VleSystem::from_file(kSource + "/examples/vle_methanol_ethanol_water_flash.json");
  const std::vector<double> y{0.25, 0.35, 0.4};
  const DewPoint d = s.dew_temperature(101325.0, y);
  // x_i gamma_i(x) Psat_i = y_i P with gamma from the model itself.
  const corvane::Result r = s.model()->evaluate(d.T, d.x);
  double sum = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(d.x[i] * std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(d.T) / (y[i] * 101325.0), 1.0, 1e-10);
    sum += d.x[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-14);
  EXPECT_NEAR(s.dew_pressure(d.T, y).P / 101325.0, 1.0, 1e-10);
}

TEST(Dew, NoSolutionIsAnErrorNotALoop) {
  const VleSystem s = margules_system(350.0);
  try {
    (void)s.dew_temperature(1e12, std::vector<double>{0.5, 0.5});
    FAIL();
  } catch (const VleNoSolution& e) {
    EXPECT_STREQ(e.what(), "no dew temperature at P = 1e+12 Pa between 46.966 and 5000 K");
    EXPECT_EQ(e.parameter(), "P");
  }
  const ActivityFunction broken = [](double, std::span<const double>, std::span<double> lng, std::span<double>) {
    lng[0] = lng[1] = std::numeric_limits<double>::quiet_NaN();
    return false;
  };
  const VleSystem nan(broken, {"ethanol", "water"}, {ethanol_antoine(), water_antoine()});
  try {
    (void)nan.dew_pressure(350.0, std::vector<double>{0.5, 0.5});
    FAIL();
  } catch (const VleNoSolution& e) {
    EXPECT_STREQ(e.what(), "the dew-pressure search at T = 350 K did not converge");
  }
  EXPECT_THROW((void)nan.dew_temperature(101325.0, std::vector<double>{0.5, 0.5}), VleNoSolution);
  struct Case {
    std::vector<double> y;
    const char* message;
  };
  const Case cases[] = {
      {{0.5, 0.6}, "the mole fractions sum to 1.1, not 1"},
      {{1.5, -0.5}, "mole fraction y[1] must be finite and not negative, got -0.5"},
      {{1.0}, "y has 1 mole fractions for 2 components"},
  };
  for (const auto& c : cases) {
    try {
      (void)s.dew_temperature(1e5, c.y);
      ADD_FAILURE() << c.message;
    } catch (const ModelError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.parameter(), "y");
    }
  }
  // Below the domain of the Antoine form: the correlation's error, not "no solution".
  try {
    (void)s.dew_pressure(30.0, std::vector<double>{0.5, 0.5});
    FAIL();
  } catch (const VleNoSolution&) {
    FAIL() << "a correlation that cannot be evaluated is not a search without solution";
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "the Antoine correlation is not defined at T = 30 K (it needs T > 46.966 K)");
  }
}

// The ranges of the Perry's correlations end at the critical points (514 K for ethanol,
// 647.096 K for water): above both there is no liquid, so no dew point and no azeotrope, and
// a flash gives a gas. Below them the results merely carry the extrapolation warnings.
TEST(Dew, NoLiquidAboveTheRangeOfEveryCorrelation) {
  const auto s = VleSystem::from_file(kSource + "/examples/vle_ethanol_water_unifac.json");
  const std::vector<double> y{0.5, 0.5};
  const std::string none = " K is above the range of every vapour-pressure correlation (no liquid there)";
  struct Row {
    std::function<void()> call;
    std::string message;
  };
  const Row rows[] = {
      {[&] { (void)s.dew_pressure(700.0, y); }, "no dew pressure: T = 700" + none},
      {[&] { (void)s.azeotropes_at_temperature(700.0); }, "no azeotrope: T = 700" + none},
  };
  for (const Row& row : rows) {
    try {
      row.call();
      ADD_FAILURE() << row.message;
    } catch (const VleNoSolution& e) {
      EXPECT_EQ(e.what(), row.message);
      EXPECT_EQ(e.parameter(), "T");
    }
  }
  for (const auto& call : {std::function<void()>([&] { (void)s.dew_temperature(1e12, y); }),
                           std::function<void()>([&] { (void)s.azeotropes_at_pressure(1e12); })}) {
    try {
      call();
      ADD_FAILURE();
    } catch (const VleNoSolution& e) {
      EXPECT_NE(std::string(e.what()).find(none), std::string::npos) << e.what();
    }
  }
  const corvane::Flash gas = s.flash(700.0, 1e7, y);
  EXPECT_EQ(gas.phase, corvane::Flash::Phase::vapour);
  EXPECT_EQ(gas.y, y);
  EXPECT_TRUE(std::isnan(gas.p_bubble) && std::isnan(gas.p_dew));
  // Between the two critical points water is still a liquid: a result, with a warning.
  const DewPoint d = s.dew_pressure(600.0, y);
  EXPECT_EQ(d.warnings, (std::vector<std::string>{
                            "T = 600 K is outside the range of the vapour-pressure correlation of 'ethanol' (159.05 to 514 K)"}));
}

// Two-suffix Margules at fixed T: f(x1) = (a/T)(1 - 2 x1) + ln(Psat1/Psat2), so the azeotrope
// is at x1 = (1 + (T/a) ln(Psat1/Psat2))/2, minimum boiling for a > 0 and maximum boiling for
// a < 0, and absent when that lies outside (0, 1). Through the model (with composition
// derivatives) and the test's own function (without).
TEST(Azeotrope, MargulesAtFixedTemperatureInClosedForm) {
  const double t = 340.0;
  const double p1 = antoine_pa(8.1122, 1592.864, 226.184, t), p2 = antoine_pa(8.07131, 1730.63, 233.426, t);
  struct Row {
    double a;
    corvane::Azeotrope::Kind kind;
  };
  for (const Row& row : {Row{350.0, corvane::Azeotrope::Kind::minimum_boiling},
                         Row{-350.0, corvane::Azeotrope::Kind::maximum_boiling}, Row{200.0, {}}}) {
    std::string text = kMargulesCase;
    for (std::size_t at = text.find("[350, 0, 0]"); at != std::string::npos; at = text.find("[350, 0, 0]"))
      text.replace(at, 11, "[" + std::to_string(row.a) + ", 0, 0]");
    const double x1 = 0.5 * (1.0 + t / row.a * std::log(p1 / p2));
    for (const VleSystem& s : {VleSystem::from_json(text), margules_system(row.a, false)}) {
      const corvane::Azeotropes az = s.azeotropes_at_temperature(t);
      if (x1 >= 1.0) {
        EXPECT_TRUE(az.azeotropes.empty()) << row.a;
        continue;
      }
      ASSERT_EQ(az.azeotropes.size(), 1u) << row.a;
      const corvane::Azeotrope& z = az.azeotropes[0];
      EXPECT_NEAR(z.x[0], x1, 1e-11) << row.a;
      EXPECT_EQ(z.kind, row.kind) << row.a;
      EXPECT_EQ(z.T, t);
      EXPECT_NEAR(z.P / margules_pressure(row.a, t, x1), 1.0, 1e-12) << row.a;
    }
  }
  // At fixed P the point found satisfies both conditions, evaluated here: the bubble pressure
  // is P and the relative volatility 1.
  const corvane::Azeotropes az = margules_system(350.0).azeotropes_at_pressure(101325.0);
  ASSERT_EQ(az.azeotropes.size(), 1u);
  const corvane::Azeotrope& z = az.azeotropes[0];
  EXPECT_EQ(z.kind, corvane::Azeotrope::Kind::minimum_boiling);
  EXPECT_NEAR(margules_pressure(350.0, z.T, z.x[0]) / 101325.0, 1.0, 1e-11);
  EXPECT_NEAR(350.0 / z.T * (1 - 2 * z.x[0]) +
                  std::log(antoine_pa(8.1122, 1592.864, 226.184, z.T) / antoine_pa(8.07131, 1730.63, 233.426, z.T)),
              0.0, 1e-10);
  EXPECT_NEAR(z.x[0], 0.5 * (1.0 + z.T / 350.0 * std::log(antoine_pa(8.1122, 1592.864, 226.184, z.T) /
                                                         antoine_pa(8.07131, 1730.63, 233.426, z.T))), 1e-10);
}

// Roots a grid of sign changes misses: with constant vapour pressures the three-suffix
// Margules f(x1) = -6 b (x1 - r1)(x1 - r2) when a = 3 b (1 - r1 - r2) and ln(Psat1/Psat2) =
// b - a - 6 b r1 r2. Two roots 0.006 apart (inside one interval of the scan) and a double
// root (f touches 0) are found; a root where the liquid is unstable is left out.
TEST(Azeotrope, ClosePairsTangentRootsAndUnstableLiquids) {
  const auto system = [](double r1, double r2) {
    const double b = 1.0, a = 3.0 * b * (1.0 - r1 - r2);
    return VleSystem(margules3(a, b), {"1", "2"}, {constant_pressure(11.0 + b - a - 6.0 * b * r1 * r2), constant_pressure(11.0)});
  };
  const corvane::Azeotropes pair = system(0.600, 0.606).azeotropes_at_temperature(300.0);
  ASSERT_EQ(pair.azeotropes.size(), 2u);
  EXPECT_NEAR(pair.azeotropes[0].x[0], 0.600, 1e-10);
  EXPECT_NEAR(pair.azeotropes[1].x[0], 0.606, 1e-10);
  // f rises through the first root (the bubble P has a minimum) and falls through the second.
  EXPECT_EQ(pair.azeotropes[0].kind, corvane::Azeotrope::Kind::maximum_boiling);
  EXPECT_EQ(pair.azeotropes[1].kind, corvane::Azeotrope::Kind::minimum_boiling);
  const corvane::Azeotropes touch = system(0.3, 0.3).azeotropes_at_temperature(300.0);
  ASSERT_EQ(touch.azeotropes.size(), 1u);
  EXPECT_NEAR(touch.azeotropes[0].x[0], 0.3, 1e-6);
  EXPECT_EQ(touch.azeotropes[0].kind, corvane::Azeotrope::Kind::tangent);
  EXPECT_STREQ(corvane::kind_name(corvane::Azeotrope::Kind::tangent), "tangent");
  // Two-suffix Margules with A = 3 splits into two liquids; its spinodal is x1 x2 = 1/6
  // (x1 = 0.2113 and 0.7887). The root of f = A (1 - 2 x1) + ln(Psat1/Psat2) at 0.5 lies
  // inside: no azeotrope. At 0.2 it lies outside the spinodal and is reported.
  const auto split = [](double root) {
    return VleSystem(margules3(3.0, 0.0), {"1", "2"}, {constant_pressure(11.0 - 3.0 * (1.0 - 2.0 * root)), constant_pressure(11.0)});
  };
  EXPECT_TRUE(split(0.5).azeotropes_at_temperature(300.0).azeotropes.empty());
  // Two components alike: alpha = 1 everywhere, every liquid is an "azeotrope"; none is
  // listed, with a word.
  const corvane::Azeotropes alike = VleSystem(ideal(), {"a", "b"}, {constant_pressure(11.0), constant_pressure(11.0)})
                                        .azeotropes_at_temperature(300.0);
  EXPECT_TRUE(alike.azeotropes.empty());
  EXPECT_EQ(alike.warnings, (std::vector<std::string>{
                                "'a' and 'b' have a relative volatility of 1 at every composition: no azeotrope is reported"}));
  const corvane::Azeotropes outside = split(0.2).azeotropes_at_temperature(300.0);
  ASSERT_EQ(outside.azeotropes.size(), 1u);
  EXPECT_NEAR(outside.azeotropes[0].x[0], 0.2, 1e-11);
}

// A regular solution, ln gamma_k = sum_i A_ki x_i - sum_{i<j} A_ij x_i x_j, with constant
// vapour pressures: gamma_i Psat_i = P for all i is linear in x, A x - c = -ln Psat with
// sum x = 1, solved here; the binary azeotropes are x_i = (1 + ln(Psat_i/Psat_j)/A_ij)/2. The
// kind: the bubble pressure (written out here) on a small circle around the azeotrope.
TEST(Azeotrope, TernaryRegularSolutionInClosedForm) {
  const double A[3][3] = {{0.0, 1.0, 1.6}, {1.0, 0.0, 1.2}, {1.6, 1.2, 0.0}};
  const double lnp[3] = {11.5, 11.5 + 0.15, 11.5 - 0.1};
  const ActivityFunction regular = [A](double, std::span<const double> x, std::span<double> lng, std::span<double>) {
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) q += A[i][j] * x[i] * x[j];
    for (int k = 0; k < 3; ++k) {
      lng[k] = -q;
      for (int i = 0; i < 3; ++i) lng[k] += A[k][i] * x[i];
    }
    return false;
  };
  const auto bubble_p = [&](const double* x) {
    std::vector<double> lng(3);
    regular(300.0, std::span<const double>(x, 3), lng, {});
    double p = 0.0;
    for (int i = 0; i < 3; ++i) p += x[i] * std::exp(lng[i] + lnp[i]);
    return p;
  };
  // The 4 x 4 system in (x1, x2, x3, c) by Gaussian elimination.
  double m[4][5] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = A[i][j];
    m[i][3] = -1.0, m[i][4] = -lnp[i];
  }
  m[3][0] = m[3][1] = m[3][2] = 1.0, m[3][4] = 1.0;
  for (int k = 0; k < 4; ++k) {
    int p = k;
    for (int i = k + 1; i < 4; ++i)
      if (std::abs(m[i][k]) > std::abs(m[p][k])) p = i;
    for (int j = 0; j < 5; ++j) std::swap(m[k][j], m[p][j]);
    for (int i = 0; i < 4; ++i) {
      if (i == k) continue;
      const double f = m[i][k] / m[k][k];
      for (int j = k; j < 5; ++j) m[i][j] -= f * m[k][j];
    }
  }
  const double xt[3] = {m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2]};
  int above = 0, below = 0;
  for (int k = 0; k < 12; ++k) {
    const double phi = k * 3.14159265358979 / 6.0, h = 1e-3;
    const double xs[3] = {xt[0] + h * std::cos(phi), xt[1] + h * std::sin(phi), xt[2] - h * (std::cos(phi) + std::sin(phi))};
    (bubble_p(xs) > bubble_p(xt) ? above : below) += 1;
  }
  const corvane::Azeotrope::Kind ternary_kind = above == 0   ? corvane::Azeotrope::Kind::minimum_boiling
                                                : below == 0 ? corvane::Azeotrope::Kind::maximum_boiling
                                                             : corvane::Azeotrope::Kind::saddle;
  const VleSystem own(regular, {"1", "2", "3"}, {constant_pressure(lnp[0]), constant_pressure(lnp[1]), constant_pressure(lnp[2])});
  // The same liquid as the multicomponent Margules model, with its composition derivatives.
  std::string pairs;
  const char* names[3] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j)
        pairs += std::string(pairs.empty() ? "" : ", ") + "{\"pair\": [\"" + names[i] + "\", \"" + names[j] +
                 "\"], \"values\": [0, " + std::to_string(A[i][j]) + ", 0]}";
  std::string psat;
  for (int i = 0; i < 3; ++i)
    psat += std::string(i ? ", " : "") + "\"" + names[i] + "\": {\"form\": \"antoine\", \"A\": " + std::to_string(lnp[i]) +
            ", \"B\": 0, \"C\": 0, \"P_unit\": \"Pa\", \"T_unit\": \"K\", \"log\": \"e\"}";
  const VleSystem model = VleSystem::from_json("{\"model\": \"margules\", \"components\": [\"1\", \"2\", \"3\"], "
                                               "\"parameters\": {\"MARGPAR\": [" + pairs + "]}, \"vapour_pressure\": {" + psat + "}}");
  for (const VleSystem* s : {&own, &model}) {
    const corvane::Azeotropes az = s->azeotropes_at_temperature(300.0);
    ASSERT_EQ(az.azeotropes.size(), 4u);
    // The binaries first, in the order of their pairs, each at its closed form.
    const int pair[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 3; ++k) {
      const auto [i, j] = pair[k];
      const corvane::Azeotrope& z = az.azeotropes[static_cast<std::size_t>(k)];
      EXPECT_NEAR(z.x[static_cast<std::size_t>(i)], 0.5 * (1.0 + (lnp[i] - lnp[j]) / A[i][j]), 1e-11) << k;
      EXPECT_EQ(z.x[static_cast<std::size_t>(3 - i - j)], 0.0);
      EXPECT_EQ(z.kind, corvane::Azeotrope::Kind::minimum_boiling);
    }
    const corvane::Azeotrope& t = az.azeotropes[3];
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(t.x[i], xt[i], 1e-10) << i;
    EXPECT_NEAR(t.P / bubble_p(xt), 1.0, 1e-12);
    EXPECT_EQ(t.kind, ternary_kind);
  }
  EXPECT_THROW((void)VleSystem(ideal(), {"1", "2", "3", "4"}, {constant_pressure(1), constant_pressure(1), constant_pressure(1), constant_pressure(1)})
                   .azeotropes_at_temperature(300.0),
               ModelError);
}

// Azeotropes at 1 atm against measured ones, with published model parameters (the cases
// name their sources). Measured: ethanol + water boils at a minimum at 78.15 degC (351.30 K)
// with 95.57 % ethanol by mass (x1 = 0.894), 1-propanol + water at 87.7 degC (360.85 K) with
// 71.7 % propanol by mass (x1 = 0.432), and acetone + chloroform at a maximum near 64.5 degC
// (337.6 K, reports spread over 64.4-64.7 degC) with 20-21.5 % acetone by mass (x1 = 0.34 to
// 0.36), as the azeotrope tables of L. H. Horsley, Azeotropic Data (Advances in Chemistry 6,
// American Chemical Society) list them. The tolerances are the models' accuracy for these
// systems, not the solver's: original UNIFAC reproduces the ethanol + water bubble curve
// within about 0.5 K near the azeotrope, and its acetone + chloroform interaction parameters
// are fitted to many systems, so x1 may miss by 0.04; the NRTL parameters of ethanol + water
// come from two infinite-dilution values only (x1 within 0.025), those of 1-propanol + water
// from a fit to one isothermal data set (within 0.3 K and 0.02). Methanol + water has no
// azeotrope, and NRTL with the parameters of Smith, Van Ness and Abbott, Table 12.5, finds
// none.
TEST(Azeotrope, PublishedBinaryAzeotropesAtOneAtmosphere) {
  struct Row {
    const char* example;
    corvane::Azeotrope::Kind kind;
    double t, x1, dt, dx;
  };
  const Row rows[] = {
      {"vle_ethanol_water_unifac.json", corvane::Azeotrope::Kind::minimum_boiling, 351.30, 0.894, 0.2, 0.005},
      {"vle_ethanol_water_nrtl.json", corvane::Azeotrope::Kind::minimum_boiling, 351.30, 0.894, 0.2, 0.025},
      {"vle_propanol_water_dew.json", corvane::Azeotrope::Kind::minimum_boiling, 360.85, 0.432, 0.3, 0.02},
      {"vle_acetone_chloroform_azeotrope.json", corvane::Azeotrope::Kind::maximum_boiling, 337.6, 0.35, 0.3, 0.04},
  };
  for (const Row& row : rows) {
    const auto s = VleSystem::from_file(kSource + "/examples/" + row.example);
    const corvane::Azeotropes az = s.azeotropes_at_pressure(101325.0);
    ASSERT_EQ(az.azeotropes.size(), 1u) << row.example;
    const corvane::Azeotrope& z = az.azeotropes[0];
    EXPECT_EQ(z.kind, row.kind) << row.example;
    EXPECT_NEAR(z.T, row.t, row.dt) << row.example;
    EXPECT_NEAR(z.x[0], row.x1, row.dx) << row.example;
    // 65 scanned bubble points of a few Newton steps each, the refinement of the root and one
    // stability test there (not one per scanned liquid: that took about 1500).
    EXPECT_LE(az.evaluations, 300) << row.example;
    // x is y there, and the bubble T of x is the azeotrope's: an extremum of the bubble curve.
    const BubblePoint b = s.bubble_temperature(101325.0, z.x);
    EXPECT_NEAR(b.T, z.T, 1e-8) << row.example;
    EXPECT_NEAR(b.y[0], z.x[0], 1e-9) << row.example;
    for (const double dx : {-0.01, 0.01}) {
      const double side = s.bubble_temperature(101325.0, std::vector<double>{z.x[0] + dx, 1.0 - z.x[0] - dx}).T;
      if (row.kind == corvane::Azeotrope::Kind::minimum_boiling) EXPECT_GT(side, z.T) << row.example;
      else EXPECT_LT(side, z.T) << row.example;
    }
  }
  const VleSystem methanol_water = VleSystem::from_json(R"({"model": "nrtl", "components": ["methanol", "water"],
    "parameters": {"NRTLPAR": [{"pair": ["methanol", "water"], "values": [0, -127.75764895, 0.2994, 0]},
                               {"pair": ["water", "methanol"], "values": [0, 425.3270934, 0.2994, 0]}]},
    "vapour_pressure": {
      "methanol": {"form": "antoine", "A": 16.5785, "B": 3638.27, "C": 239.5, "P_unit": "kPa", "T_unit": "C", "log": "e"},
      "water": {"form": "antoine", "A": 16.3872, "B": 3885.70, "C": 230.17, "P_unit": "kPa", "T_unit": "C", "log": "e"}}})");
  EXPECT_TRUE(methanol_water.azeotropes_at_pressure(101325.0).azeotropes.empty());
  EXPECT_TRUE(methanol_water.azeotropes_at_temperature(333.15).azeotropes.empty());
}

TEST(Azeotrope, NoBubblePointIsAnErrorNotALoop) {
  try {
    (void)margules_system(350.0).azeotropes_at_pressure(1e12);
    FAIL();
  } catch (const VleNoSolution& e) {
    EXPECT_STREQ(e.what(), "no bubble temperature at P = 1e+12 Pa between 46.966 and 5000 K");
  }
}

// A ternary at fixed P: the azeotrope found meets its conditions, and the search at fixed T =
// its temperature finds it again, at P.
TEST(Azeotrope, TernaryAtFixedPressureIsTheOneAtItsTemperature) {
  const double A[3][3] = {{0.0, 1.6, 1.2}, {1.6, 0.0, 1.0}, {1.2, 1.0, 0.0}};
  std::string pairs;
  const char* names[3] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j)
        pairs += std::string(pairs.empty() ? "" : ", ") + "{\"pair\": [\"" + names[i] + "\", \"" + names[j] +
                 "\"], \"values\": [" + std::to_string(350.0 * A[i][j]) + ", 0, 0]}";
  const VleSystem s = VleSystem::from_json(
      "{\"model\": \"margules\", \"components\": [\"a\", \"b\", \"c\"], \"parameters\": {\"MARGPAR\": [" + pairs +
      "]}, \"vapour_pressure\": {"
      "\"a\": {\"form\": \"antoine\", \"A\": 8.1122, \"B\": 1592.864, \"C\": 226.184, \"P_unit\": \"mmHg\", \"T_unit\": \"C\"},"
      "\"b\": {\"form\": \"antoine\", \"A\": 8.07131, \"B\": 1730.63, \"C\": 233.426, \"P_unit\": \"mmHg\", \"T_unit\": \"C\"},"
      "\"c\": {\"form\": \"antoine\", \"A\": 8.0, \"B\": 1650.0, \"C\": 230.0, \"P_unit\": \"mmHg\", \"T_unit\": \"C\"}}}");
  const corvane::Azeotropes at_p = s.azeotropes_at_pressure(101325.0);
  ASSERT_FALSE(at_p.azeotropes.empty());
  const corvane::Azeotrope& t = at_p.azeotropes.back();
  ASSERT_GT(std::min({t.x[0], t.x[1], t.x[2]}), 0.05);
  const corvane::Result r = s.model()->evaluate(t.T, t.x);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(t.T) / 101325.0, 1.0, 1e-10) << i;
  const corvane::Azeotropes at_t = s.azeotropes_at_temperature(t.T);
  ASSERT_EQ(at_t.azeotropes.size(), at_p.azeotropes.size());
  const corvane::Azeotrope& u = at_t.azeotropes.back();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(u.x[i], t.x[i], 1e-9);
  EXPECT_NEAR(u.P / 101325.0, 1.0, 1e-10);
  EXPECT_EQ(u.kind, t.kind);
}

// The ternary NRTL case at 355 K: liquid at or above the feed's bubble pressure, vapour at or
// below its dew pressure, two phases between, with the mass balance and equal fugacities
// (gamma from the model, evaluated here), and the ends met continuously. The model's
// composition derivatives (Newton steps) and the bare activity function (substitution) give
// the same flash.
TEST(Flash, BetweenTheBubbleAndDewPressuresTheFeedSplits) {
  const auto s = VleSystem::from_file(kSource + "/examples/vle_methanol_ethanol_water_flash.json");
  std::vector<VapourPressure> ps;
  for (std::size_t i = 0; i < 3; ++i) ps.push_back(s.vapour_pressure(i));
  const VleSystem bare(corvane::activity_of(*s.model()), s.components(), ps);
  const double t = 355.0;
  const std::vector<double> z{0.2, 0.3, 0.5};
  const double p_bub = s.bubble_pressure(t, z).P, p_dew = s.dew_pressure(t, z).P;
  ASSERT_LT(p_dew, p_bub);
  EXPECT_EQ(s.flash(t, p_bub, z).phase, corvane::Flash::Phase::liquid);
  EXPECT_EQ(s.flash(t, 1.1 * p_bub, z).phase, corvane::Flash::Phase::liquid);
  EXPECT_EQ(s.flash(t, p_dew, z).phase, corvane::Flash::Phase::vapour);
  const corvane::Flash v = s.flash(t, 0.9 * p_dew, z);
  EXPECT_EQ(v.phase, corvane::Flash::Phase::vapour);
  EXPECT_EQ(v.vapour_fraction, 1.0);
  EXPECT_EQ(v.y, z);
  EXPECT_TRUE(v.x.empty());
  EXPECT_NEAR(v.p_dew / p_dew, 1.0, 1e-12);
  const corvane::Flash l = s.flash(t, 1.1 * p_bub, z);
  EXPECT_EQ(l.x, z);
  EXPECT_TRUE(std::isnan(l.p_dew));
  for (const double w : {1e-6, 0.1, 0.5, 0.9, 1.0 - 1e-6}) {
    const double p = p_bub + w * (p_dew - p_bub);
    const corvane::Flash f = s.flash(t, p, z);
    ASSERT_EQ(f.phase, corvane::Flash::Phase::two_phase) << w;
    EXPECT_STREQ(corvane::phase_name(f.phase), "two-phase");
    EXPECT_NEAR(f.p_bubble / p_bub, 1.0, 1e-14);
    EXPECT_NEAR(f.p_dew / p_dew, 1.0, 1e-12);
    const corvane::Result r = s.model()->evaluate(t, f.x);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(f.vapour_fraction * f.y[i] + (1.0 - f.vapour_fraction) * f.x[i], z[i], 1e-12) << w;
      EXPECT_NEAR(f.x[i] * std::exp(r.ln_gamma[i]) * s.vapour_pressure(i).pressure(t) / (f.y[i] * p), 1.0, 1e-9) << w;
      EXPECT_EQ(f.ln_gamma[i], r.ln_gamma[i]);
    }
    // Three stability tests (of the feed, the dew liquid and the flash liquid) at one T share
    // the ln gamma of their near-pure starts: 88 evaluations at w = 0.5, 94 without.
    if (w == 0.5) {
      EXPECT_LE(f.evaluations, 88);
    }
    const corvane::Flash g = bare.flash(t, p, z);
    EXPECT_NEAR(g.vapour_fraction, f.vapour_fraction, 1e-8) << w;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(g.x[i], f.x[i], 1e-9) << w;
  }
  // Near the bubble pressure the vapour is the feed's bubble-point vapour, near the dew
  // pressure the liquid is the dew-point liquid.
  const corvane::Flash near_bub = s.flash(t, p_bub * (1.0 - 1e-7), z);
  const corvane::Flash near_dew = s.flash(t, p_dew * (1.0 + 1e-7), z);
  const BubblePoint b = s.bubble_pressure(t, z);
  const DewPoint d = s.dew_pressure(t, z);
  EXPECT_LT(near_bub.vapour_fraction, 1e-5);
  EXPECT_GT(near_dew.vapour_fraction, 1.0 - 1e-5);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(near_bub.y[i], b.y[i], 1e-5);
    EXPECT_NEAR(near_dew.x[i], d.x[i], 1e-5);
  }
}

TEST(Flash, ABinaryAzeotropeDoesNotSplitAndErrorsNameTheFeed) {
  // At its azeotrope a binary's bubble and dew pressures meet: no two-phase range.
  const VleSystem s = margules_system(350.0);
  const corvane::Azeotrope z = s.azeotropes_at_temperature(340.0).azeotropes.at(0);
  const corvane::Flash f = s.flash(340.0, z.P * (1.0 - 1e-6), z.x);
  EXPECT_EQ(f.phase, corvane::Flash::Phase::vapour);
  EXPECT_NEAR(f.p_dew / f.p_bubble, 1.0, 1e-9);
  // A pure component: liquid above its vapour pressure, vapour below.
  const VleSystem pure(ideal(), {"water"}, {water_antoine()});
  const double p = antoine_pa(8.07131, 1730.63, 233.426, 360.0);
  EXPECT_EQ(pure.flash(360.0, 1.001 * p, std::vector<double>{1.0}).phase, corvane::Flash::Phase::liquid);
  EXPECT_EQ(pure.flash(360.0, 0.999 * p, std::vector<double>{1.0}).phase, corvane::Flash::Phase::vapour);
  try {
    (void)s.flash(340.0, 1e5, std::vector<double>{0.5, -0.5});
    FAIL();
  } catch (const ModelError& e) {
    EXPECT_STREQ(e.what(), "mole fraction z[1] must be finite and not negative, got -0.5");
    EXPECT_EQ(e.parameter(), "z");
  }
  const ActivityFunction broken = [](double, std::span<const double>, std::span<double> lng, std::span<double>) {
    lng[0] = lng[1] = std::numeric_limits<double>::quiet_NaN();
    return false;
  };
  EXPECT_THROW((void)VleSystem(broken, {"ethanol", "water"}, {ethanol_antoine(), water_antoine()})
                   .flash(340.0, 1e5, std::vector<double>{0.5, 0.5}),
               VleNoSolution);
}

// Refinement puts points where the curves bend: after it no interval's midpoint lies farther
// than the tolerance from either chord (checked here with new bubble points), the points given
// stay, and every new one is a bubble point of its x1.
TEST(Sweep, RefinementBendsTheCurvesSmoothly) {
  const auto s = VleSystem::from_file(kSource + "/examples/vle_ethanol_water_unifac.json");
  const corvane::Sweep coarse = s.txy(101325.0, VleSystem::grid(11));
  const double tol = 2e-3;
  const corvane::Sweep fine = s.refine(coarse, tol);
  ASSERT_GT(fine.points.size(), coarse.points.size());
  double lo = 1e300, hi = -1e300;
  for (const auto& b : fine.points) lo = std::min(lo, b.T), hi = std::max(hi, b.T);
  std::size_t kept = 0, dilute = 0, middle = 0;
  for (std::size_t k = 0; k < fine.points.size(); ++k) {
    const BubblePoint& b = fine.points[k];
    for (const auto& c : coarse.points) kept += c.x[0] == b.x[0] && c.T == b.T ? 1 : 0;
    EXPECT_NEAR(b.T, s.bubble_temperature(101325.0, b.x).T, 1e-8);
    dilute += b.x[0] < 0.1 ? 1 : 0;
    middle += b.x[0] > 0.4 && b.x[0] < 0.6 ? 1 : 0;
    if (k == 0) continue;
    const BubblePoint& a = fine.points[k - 1];
    ASSERT_LT(a.x[0], b.x[0]);
    const double xm = 0.5 * (a.x[0] + b.x[0]);
    const BubblePoint m = s.bubble_temperature(101325.0, std::vector<double>{xm, 1.0 - xm});
    for (const auto& [pa, pb, pm] : {std::tuple(a.x[0], b.x[0], m.x[0]), std::tuple(a.y[0], b.y[0], m.y[0])}) {
      const double dx = pb - pa, dv = (b.T - a.T) / (hi - lo);
      const double dist = std::abs(dx * (m.T - a.T) / (hi - lo) - dv * (pm - pa)) / std::hypot(dx, dv);
      EXPECT_LE(dist, 1.05 * tol) << xm;  // the scale of T is the refined sweep's, a little wider
    }
  }
  EXPECT_EQ(kept, coarse.points.size());
  EXPECT_GT(dilute, middle);
  EXPECT_EQ(s.refine(coarse, tol, 15).points.size(), 15u);
  EXPECT_THROW((void)s.refine(coarse, 0.0), ModelError);
}

TEST(VleCApi, DewPointsAzeotropesFlashesAndRefinedSweepsAsInCpp) {
  const std::string file = kSource + "/examples/vle_ethanol_water_unifac.json";
  const VleSystem cpp = VleSystem::from_file(file);
  char err[512];
  corvane_vle* v = corvane_vle_from_file(file.c_str(), err, sizeof err);
  ASSERT_NE(v, nullptr) << err;
  const double y[2] = {0.6, 0.4};
  double t = 0, p = 0, x[2], lng[2];
  int64_t evaluations = 0;
  ASSERT_EQ(corvane_vle_dew_temperature(v, 101325.0, y, 0.0, &t, x, lng, &evaluations, err, sizeof err), CORVANE_MODEL_OK) << err;
  const DewPoint d = cpp.dew_temperature(101325.0, std::vector<double>{0.6, 0.4});
  EXPECT_EQ(t, d.T);
  EXPECT_EQ(x[0], d.x[0]);
  EXPECT_EQ(lng[1], d.ln_gamma[1]);
  EXPECT_EQ(evaluations, d.evaluations);
  ASSERT_EQ(corvane_vle_dew_pressure(v, 350.0, y, &p, x, nullptr, nullptr, err, sizeof err), CORVANE_MODEL_OK) << err;
  EXPECT_EQ(p, cpp.dew_pressure(350.0, std::vector<double>{0.6, 0.4}).P);

  // The count alone, then the azeotropes up to the capacity.
  int64_t count = -1;
  ASSERT_EQ(corvane_vle_azeotropes(v, CORVANE_VLE_TXY, 101325.0, 0, nullptr, nullptr, nullptr, nullptr, &count, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  EXPECT_EQ(count, 1);
  double at[2] = {0, 0}, ap[2] = {0, 0}, ax[4] = {0, 0, 0, 0};
  int kinds[2] = {-1, -1};
  ASSERT_EQ(corvane_vle_azeotropes(v, CORVANE_VLE_TXY, 101325.0, 2, at, ap, ax, kinds, &count, err, sizeof err), CORVANE_MODEL_OK);
  const corvane::Azeotrope z = cpp.azeotropes_at_pressure(101325.0).azeotropes.at(0);
  EXPECT_EQ(at[0], z.T);
  EXPECT_EQ(ap[0], 101325.0);
  EXPECT_EQ(ax[0], z.x[0]);
  EXPECT_EQ(ax[1], z.x[1]);
  EXPECT_EQ(kinds[0], CORVANE_VLE_MINIMUM_BOILING);
  EXPECT_EQ(at[1], 0.0);  // beyond the count: untouched

  int phase = -1;
  double beta = -1, fx[2], fy[2], flng[2], pb = 0, pd = 0;
  const double feed[2] = {0.3, 0.7};
  ASSERT_EQ(corvane_vle_flash(v, 360.0, 101325.0, feed, &phase, &beta, fx, fy, flng, &pb, &pd, &evaluations, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  const corvane::Flash f = cpp.flash(360.0, 101325.0, std::vector<double>{0.3, 0.7});
  EXPECT_EQ(phase, CORVANE_VLE_TWO_PHASE);
  EXPECT_EQ(beta, f.vapour_fraction);
  EXPECT_EQ(fx[0], f.x[0]);
  EXPECT_EQ(fy[1], f.y[1]);
  EXPECT_EQ(pd, f.p_dew);
  ASSERT_EQ(corvane_vle_flash(v, 360.0, 3e5, feed, &phase, &beta, fx, fy, flng, &pb, &pd, nullptr, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_EQ(phase, CORVANE_VLE_LIQUID);
  EXPECT_TRUE(std::isnan(fy[0]) && std::isnan(fy[1]) && std::isnan(pd));
  EXPECT_EQ(fx[0], 0.3);

  const double x1[3] = {0.0, 0.5, 1.0};
  double rx[10], rt[10];
  ASSERT_EQ(corvane_vle_sweep_refined(v, CORVANE_VLE_TXY, 101325.0, 3, x1, 2e-3, 10, rx, rt, nullptr, nullptr, nullptr, &count, err, sizeof err),
            CORVANE_MODEL_OK) << err;
  const corvane::Sweep r = cpp.refine(cpp.txy(101325.0, std::vector<double>{0.0, 0.5, 1.0}), 2e-3, 10);
  ASSERT_EQ(count, static_cast<int64_t>(r.points.size()));
  EXPECT_EQ(count, 10);  // the capacity: the tolerance asks for more
  EXPECT_EQ(rx[7], r.points[7].x[0]);
  EXPECT_EQ(rt[9], r.points[9].T);

  // Failures: a status and one line.
  // 1e12 Pa is reached only far above both critical points, where the correlations' ranges
  // end: no liquid there.
  EXPECT_EQ(corvane_vle_dew_temperature(v, 1e12, y, 0.0, &t, x, lng, nullptr, err, sizeof err), CORVANE_VLE_NO_SOLUTION);
  EXPECT_EQ(std::string(err).rfind("no dew temperature at P = 1e+12 Pa: T = ", 0), 0u) << err;
  EXPECT_NE(std::string(err).find(" K is above the range of every vapour-pressure correlation (no liquid there)"),
            std::string::npos) << err;
  EXPECT_EQ(corvane_vle_dew_pressure(v, 350.0, nullptr, &p, x, lng, nullptr, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "no mole fractions (NULL)");
  EXPECT_EQ(corvane_vle_azeotropes(v, 5, 1e5, 0, nullptr, nullptr, nullptr, nullptr, &count, err, sizeof err), CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "unknown kind 5 (CORVANE_VLE_PXY: at fixed T, CORVANE_VLE_TXY: at fixed P)");
  EXPECT_EQ(corvane_vle_sweep_refined(v, CORVANE_VLE_TXY, 101325.0, 3, x1, 2e-3, 2, rx, rt, nullptr, nullptr, nullptr, &count, err, sizeof err),
            CORVANE_MODEL_BAD_INPUT);
  EXPECT_STREQ(err, "capacity 2 is less than the 3 compositions given");
  EXPECT_EQ(corvane_vle_flash(v, 360.0, 1e5, feed, &phase, &beta, fx, fy, flng, &pb, &pd, nullptr, err, sizeof err), CORVANE_MODEL_OK);
  corvane_vle_free(v);
}

}  // namespace
