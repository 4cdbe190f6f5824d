// The C interface of include/corvane/lle.h over corvane/lle.hpp. Nothing thrown crosses it:
// every failure becomes a status and a text.
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "corvane/lle.h"
#include "corvane/lle.hpp"

#include "c_handle.hpp"
#include "c_text.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using corvane::capi::set_text;

int status_of(const corvane::ModelError& e) {
  if (dynamic_cast<const corvane::VleNoSolution*>(&e) != nullptr) return CORVANE_LLE_NO_SOLUTION;
  switch (e.kind()) {
    case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
    case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
    default: return CORVANE_MODEL_BAD_INPUT;
  }
}

template <class F>
int guarded(char* err, size_t errlen, F&& f) {
  set_text(err, errlen, "");
  try {
    f();
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    std::string s = e.what();
    for (const auto& m : e.messages()) s += "\n" + m;
    set_text(err, errlen, s);
    return status_of(e);
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return CORVANE_MODEL_BAD_INPUT;
}

const corvane::Model& model_of(const corvane_model* m) {
  if (m == nullptr) throw corvane::ModelError("no model (NULL)", "model");
  return m->model;
}

std::span<const double> input(const double* v, std::size_t n, const char* name) {
  if (v == nullptr) throw corvane::ModelError(std::string("no ") + name + " (NULL)", name);
  return {v, n};
}

int code_of(corvane::Derivatives d) {
  switch (d) {
    case corvane::Derivatives::model: return CORVANE_LLE_DN_MODEL;
    case corvane::Derivatives::finite_differences: return CORVANE_LLE_DN_FD;
    default: return CORVANE_LLE_DN_NONE;
  }
}

template <class T>
void put(T* out, T value) {
  if (out != nullptr) *out = value;
}

void put_all(double* out, const std::vector<double>& v, std::size_t at = 0) {
  if (out != nullptr) std::copy(v.begin(), v.end(), out + at);
}

}  // namespace

extern "C" {

int corvane_lle_stability(const corvane_model* model, double t, const double* x, int* stable,
                          double* trial, double* tpd, int64_t* evaluations, int* derivatives,
                          char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    const corvane::Model& m = model_of(model);
    const corvane::Stability s = corvane::stability(m, t, input(x, m.size(), "x"));
    put(stable, s.stable ? 1 : 0);
    if (trial != nullptr) {
      if (s.trial.empty()) std::fill(trial, trial + m.size(), kNaN);
      else put_all(trial, s.trial);
    }
    put(tpd, s.tpd);
    put(evaluations, static_cast<int64_t>(s.evaluations));
    put(derivatives, code_of(s.derivatives));
  });
}

int corvane_lle_flash(const corvane_model* model, double t, const double* z, int64_t* phases,
                      double* x, double* fraction, double* ln_gamma, int64_t* evaluations,
                      int64_t* stability_evaluations, int* derivatives, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    const corvane::Model& m = model_of(model);
    const std::size_t n = m.size();
    const auto p = corvane::lle(m, t, input(z, n, "z"));
    put(phases, static_cast<int64_t>(p.size()));
    for (std::size_t k = 0; k < 2; ++k) {
      if (k < p.size()) {
        put_all(x, p[k].x, k * n);
        put_all(ln_gamma, p[k].ln_gamma, k * n);
        if (fraction != nullptr) fraction[k] = p[k].fraction;
      } else {
        if (x != nullptr) std::fill(x + k * n, x + (k + 1) * n, kNaN);
        if (ln_gamma != nullptr) std::fill(ln_gamma + k * n, ln_gamma + (k + 1) * n, kNaN);
        if (fraction != nullptr) fraction[k] = kNaN;
      }
    }
    put(evaluations, static_cast<int64_t>(p.front().evaluations));
    put(stability_evaluations, static_cast<int64_t>(p.front().stability_evaluations));
    put(derivatives, code_of(p.front().derivatives));
  });
}

int corvane_lle_binodal(const corvane_model* model, int64_t m, const double* t, double* x1_lean,
                        double* x1_rich, int64_t* evaluations, int* derivatives, char* err,
                        size_t errlen) {
  return guarded(err, errlen, [&] {
    const corvane::Model& mo = model_of(model);
    if (m <= 0) throw corvane::ModelError("no temperatures", "T");
    const corvane::Binodal b = corvane::binodal(mo, input(t, static_cast<std::size_t>(m), "T"));
    for (std::size_t k = 0; k < b.points.size(); ++k) {
      if (x1_lean != nullptr) x1_lean[k] = b.points[k].x1_lean;
      if (x1_rich != nullptr) x1_rich[k] = b.points[k].x1_rich;
    }
    put(evaluations, static_cast<int64_t>(b.evaluations));
    put(derivatives, code_of(b.derivatives));
  });
}

int corvane_lle_tie_lines(const corvane_model* model, double t, const double* from,
                          const double* to, int64_t feeds, int64_t* lines, double* feed,
                          double* x_a, double* x_b, double* fraction_a, int64_t* evaluations,
                          int* derivatives, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    const corvane::Model& m = model_of(model);
    if (feeds < 2) throw corvane::ModelError("the number of feeds must be 2..10001, got " + std::to_string(feeds), "feeds");
    if ((from == nullptr) != (to == nullptr))
      throw corvane::ModelError("give both ends of the line of feeds (from, to) or neither", from == nullptr ? "from" : "to");
    const auto count = static_cast<std::size_t>(feeds);
    const corvane::TieLines tl =
        from == nullptr ? corvane::tie_lines(m, t, count)
                        : corvane::tie_lines(m, t, std::span<const double>(from, 3), std::span<const double>(to, 3), count);
    put(lines, static_cast<int64_t>(tl.lines.size()));
    for (std::size_t k = 0; k < tl.lines.size(); ++k) {
      put_all(feed, tl.lines[k].feed, 3 * k);
      put_all(x_a, tl.lines[k].x_a, 3 * k);
      put_all(x_b, tl.lines[k].x_b, 3 * k);
      if (fraction_a != nullptr) fraction_a[k] = tl.lines[k].fraction_a;
    }
    put(evaluations, static_cast<int64_t>(tl.evaluations));
    put(derivatives, code_of(tl.derivatives));
  });
}

}  // extern "C"
