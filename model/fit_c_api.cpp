// The C interface of include/corvane/fit.h over corvane::FitProblem. Nothing thrown crosses
// it: every failure becomes a status and a text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "corvane/fit.h"
#include "corvane/fit.hpp"
#include "c_text.hpp"

struct corvane_fit {
  corvane::FitProblem problem;
  std::vector<std::string> labels;
};

struct corvane_fit_result {
  corvane::FitResult result;
  std::string json;
};

namespace {

using corvane::capi::set_text;

// Runs f with every failure turned into a status and a text.
template <class F>
int guarded(char* err, size_t errlen, F&& f) {
  try {
    f();
    set_text(err, errlen, "");
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    std::string s = e.what();
    for (const auto& m : e.messages()) s += "\n" + m;
    set_text(err, errlen, s);
    switch (e.kind()) {
      case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
      case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
      default: return CORVANE_MODEL_BAD_INPUT;
    }
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
    return CORVANE_MODEL_BAD_INPUT;
  } catch (...) {
    set_text(err, errlen, "unknown error");
    return CORVANE_MODEL_BAD_INPUT;
  }
}

template <class Make>
corvane_fit* make(char* err, size_t errlen, Make&& m) {
  corvane_fit* out = nullptr;
  guarded(err, errlen, [&] {
    auto* f = new corvane_fit{m(), {}};
    for (const auto& p : f->problem.parameters()) f->labels.push_back(p.label);
    out = f;
  });
  return out;
}

std::size_t residual_count(const corvane::FitProblem& p) {
  std::size_t m = 0;
  for (const auto& s : p.data())
    for (const auto& pt : s.points) {
      switch (s.kind) {
        case corvane::FitDataSet::Kind::txy: m += !std::isnan(pt.T) + !std::isnan(pt.y1); break;
        case corvane::FitDataSet::Kind::pxy: m += !std::isnan(pt.P) + !std::isnan(pt.y1); break;
        case corvane::FitDataSet::Kind::gamma: m += !std::isnan(pt.ln_gamma[0]) + !std::isnan(pt.ln_gamma[1]); break;
        case corvane::FitDataSet::Kind::excess_enthalpy: m += 1; break;
        case corvane::FitDataSet::Kind::tie_lines: m += 2; break;
      }
    }
  return m;
}

}  // namespace

extern "C" {

corvane_fit* corvane_fit_from_json(const char* json_text, char* err, size_t errlen) {
  if (json_text == nullptr) {
    set_text(err, errlen, "no JSON text");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::FitProblem::from_json(json_text); });
}

corvane_fit* corvane_fit_from_file(const char* path, char* err, size_t errlen) {
  if (path == nullptr) {
    set_text(err, errlen, "no path");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::FitProblem::from_file(path); });
}

void corvane_fit_free(corvane_fit* fit) { delete fit; }

int64_t corvane_fit_parameter_count(const corvane_fit* fit) {
  return fit ? static_cast<int64_t>(fit->problem.parameters().size()) : 0;
}

const char* corvane_fit_parameter_label(const corvane_fit* fit, int64_t i) {
  if (fit == nullptr || i < 0 || i >= static_cast<int64_t>(fit->labels.size())) return nullptr;
  return fit->labels[static_cast<std::size_t>(i)].c_str();
}

double corvane_fit_parameter_start(const corvane_fit* fit, int64_t i) {
  if (fit == nullptr || i < 0 || i >= static_cast<int64_t>(fit->labels.size()))
    return std::numeric_limits<double>::quiet_NaN();
  return fit->problem.parameters()[static_cast<std::size_t>(i)].start;
}

int64_t corvane_fit_residual_count(const corvane_fit* fit) {
  return fit ? static_cast<int64_t>(residual_count(fit->problem)) : 0;
}

int64_t corvane_fit_set_count(const corvane_fit* fit) {
  return fit ? static_cast<int64_t>(fit->problem.data().size()) : 0;
}

int corvane_fit_residuals(const corvane_fit* fit, const double* values, double* r, double* jacobian,
                          int64_t* evaluations, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (fit == nullptr || values == nullptr || r == nullptr) throw corvane::ModelError("null argument", "");
    const std::size_t p = fit->problem.parameters().size();
    std::vector<double> v(values, values + p), res, jac;
    const long n = fit->problem.residuals(v, res, jacobian ? &jac : nullptr);
    std::copy(res.begin(), res.end(), r);
    if (jacobian) std::copy(jac.begin(), jac.end(), jacobian);
    if (evaluations) *evaluations = n;
  });
}

int corvane_fit_run(const corvane_fit* fit, corvane_fit_result** result, char* err, size_t errlen) {
  if (result != nullptr) *result = nullptr;
  return guarded(err, errlen, [&] {
    if (fit == nullptr || result == nullptr) throw corvane::ModelError("null argument", "");
    auto* out = new corvane_fit_result{corvane::fit(fit->problem), {}};
    try {
      out->json = corvane::fit_json(fit->problem, out->result);
    } catch (...) {
      delete out;
      throw;
    }
    *result = out;
  });
}

void corvane_fit_result_free(corvane_fit_result* result) { delete result; }

double corvane_fit_result_objective(const corvane_fit_result* result) {
  return result ? result->result.objective : std::numeric_limits<double>::quiet_NaN();
}

void corvane_fit_result_parameters(const corvane_fit_result* result, double* values,
                                   double* standard_errors, double* correlation) {
  if (result == nullptr) return;
  const auto& ps = result->result.parameters;
  for (std::size_t k = 0; k < ps.size(); ++k) {
    if (values) values[k] = ps[k].value;
    if (standard_errors) standard_errors[k] = ps[k].standard_error;
  }
  if (correlation) std::copy(result->result.correlation.begin(), result->result.correlation.end(), correlation);
}

int64_t corvane_fit_result_evaluations(const corvane_fit_result* result) {
  return result ? static_cast<int64_t>(result->result.evaluations) : 0;
}

int64_t corvane_fit_result_warning_count(const corvane_fit_result* result) {
  return result ? static_cast<int64_t>(result->result.warnings.size()) : 0;
}

const char* corvane_fit_result_warning(const corvane_fit_result* result, int64_t i) {
  if (result == nullptr || i < 0 || i >= static_cast<int64_t>(result->result.warnings.size())) return nullptr;
  return result->result.warnings[static_cast<std::size_t>(i)].c_str();
}

const char* corvane_fit_result_json(const corvane_fit_result* result) {
  return result ? result->json.c_str() : nullptr;
}

const char* corvane_fit_result_case(const corvane_fit_result* result, int vle) {
  if (result == nullptr) return nullptr;
  const std::string& s = vle ? result->result.fitted_vle_case : result->result.fitted_case;
  return s.empty() ? nullptr : s.c_str();
}

int corvane_fit_area_test(const corvane_fit* fit, int64_t set, double out[4], int* consistent, char* err,
                          size_t errlen) {
  return guarded(err, errlen, [&] {
    if (fit == nullptr || set < 0) throw corvane::ModelError("no such data set", "set");
    const corvane::AreaTest a = corvane::area_test(fit->problem, static_cast<std::size_t>(set));
    if (out) out[0] = a.D, out[1] = a.J, out[2] = a.area_positive, out[3] = a.area_negative;
    if (consistent) *consistent = a.consistent ? 1 : 0;
  });
}

int corvane_fit_point_test(const corvane_fit* fit, int64_t set, int terms, double* mean_abs_dy,
                           double* coefficients, int* consistent, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (fit == nullptr || set < 0) throw corvane::ModelError("no such data set", "set");
    const corvane::PointTest t = corvane::point_test(fit->problem, static_cast<std::size_t>(set), terms);
    if (mean_abs_dy) *mean_abs_dy = t.mean_abs_dy;
    if (coefficients) std::copy(t.coefficients.begin(), t.coefficients.end(), coefficients);
    if (consistent) *consistent = t.consistent ? 1 : 0;
  });
}

}  // extern "C"
