// `corvane estimate`: binary parameters of a model from infinite-dilution activity
// coefficients of one component pair, through the exported estimators.
//
//   {
//     "model": "nrtl",                      // nrtl, wilson or uniquac
//     "components": ["acetone", "water"],    // optional names of components 1 and 2
//     "alpha": 0.3,                          // nrtl only: nonrandomness factor (optional)
//     "r": [2.5735, 0.92], "q": [2.336, 1.4], // uniquac only
//     "data": [
//       {"T": 298.15, "ln_gamma_inf": [2.0, 1.8]},
//       {"T": [323.15, 325.0], "gamma_inf": [6.1, 3.9]}
//     ],
//     "diagnostic_level": 8                  // trace records of the estimator
//   }
//
// In each data point, component 1 is infinitely dilute in component 2 for the first value
// and the reverse for the second; "T" is one temperature or one per value (K).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::model {

struct EstimateCase {
  std::string file;
  std::string model;
  std::array<std::string, 2> components{"1", "2"};
  bool has_alpha = false;
  double alpha = 0.0;
  std::array<double, 2> r{}, q{};
  struct Point {
    double t1, t2, l1, l2;
  };
  std::vector<Point> data;
  int64_t diagnostic_level = 0;
};

struct EstimateOutput {
  std::vector<std::string> warnings;  // shown on standard error
  EstimateCase input;
  std::string routine;
  std::vector<std::array<double, 2>> b;  // B12, B21 per data point (K)
  double alpha_used = 0.0;               // nrtl
  int64_t ierr = 0;                      // uniquac
  std::vector<std::string> trace;
};

// Validates a case; throws CaseError with a one-line description.
EstimateCase parse_estimate_case(const nlohmann::json& j, const std::string& file);
EstimateCase load_estimate_case(const std::string& path);

// Sets up the reference host and calls the model's estimator.
EstimateOutput run_estimate(const EstimateCase& c);

// The problems of a run, each a one-line text: every parameter that is not finite, named
// by its data point. Empty when every parameter is a number.
std::vector<std::string> estimate_problems(const EstimateOutput& r);

}  // namespace corvane::model
