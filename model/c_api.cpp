// The C interface of include/corvane/model.h over the C++ model objects. Nothing thrown
// crosses it: every failure becomes a status and a text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "corvane/model.h"
#include "corvane/model.hpp"

#include "c_handle.hpp"
#include "c_text.hpp"

namespace {

using corvane::capi::set_text;

void clear_error(char* err, size_t errlen) {
  if (err != nullptr && errlen > 0) err[0] = '\0';
}

std::string joined(const corvane::ModelError& e) {
  if (e.messages().empty()) return e.what();
  std::string s = e.what();
  for (const auto& m : e.messages()) s += "\n" + m;
  return s;
}

int status_of(const corvane::ModelError& e) {
  switch (e.kind()) {
    case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
    case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
    default: return CORVANE_MODEL_BAD_INPUT;
  }
}

template <class F>
corvane_model* make(F&& f, char* err, size_t errlen) {
  clear_error(err, errlen);
  try {
    return new corvane_model{f()};
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return nullptr;
}

}  // namespace

extern "C" {

int corvane_model_api_version(void) { return CORVANE_MODEL_API_VERSION; }

double corvane_model_gas_constant(void) { return corvane::gas_constant; }

const char* corvane_model_library_version(void) {
  static const std::string v = corvane::version();
  return v.c_str();
}

int64_t corvane_model_registry_count(void) {
  return static_cast<int64_t>(corvane::models().size());
}

const char* corvane_model_registry_name(int64_t i) {
  static const std::vector<corvane::ModelInfo> list = corvane::models();
  if (i < 0 || i >= static_cast<int64_t>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(i)].name.c_str();
}

corvane_model* corvane_model_from_json(const char* json_text, char* err, size_t errlen) {
  if (json_text == nullptr) {
    set_text(err, errlen, "no JSON text (NULL)");
    return nullptr;
  }
  return make([&] { return corvane::Model::from_json(json_text); }, err, errlen);
}

corvane_model* corvane_model_from_file(const char* path, char* err, size_t errlen) {
  if (path == nullptr) {
    set_text(err, errlen, "no file name (NULL)");
    return nullptr;
  }
  return make([&] { return corvane::Model::from_file(path); }, err, errlen);
}

void corvane_model_free(corvane_model* model) { delete model; }

int64_t corvane_model_size(const corvane_model* model) {
  return model == nullptr ? 0 : static_cast<int64_t>(model->model.size());
}

const char* corvane_model_component(const corvane_model* model, int64_t i) {
  if (model == nullptr || i < 0 || i >= static_cast<int64_t>(model->model.size())) return nullptr;
  return model->model.components()[static_cast<std::size_t>(i)].c_str();
}

const char* corvane_model_name(const corvane_model* model) {
  return model == nullptr ? nullptr : model->model.name().c_str();
}

int corvane_model_evaluate(const corvane_model* model, double t, const double* x,
                           double* ln_gamma, double* dln_gamma_dt, double* ln_gamma_inf,
                           double* dln_gamma_inf_dt, int* available, char* err, size_t errlen) {
  return corvane_model_evaluate_dn(model, t, x, ln_gamma, dln_gamma_dt, ln_gamma_inf,
                                   dln_gamma_inf_dt, nullptr, available, err, errlen);
}

int corvane_model_evaluate_dn(const corvane_model* model, double t, const double* x,
                              double* ln_gamma, double* dln_gamma_dt, double* ln_gamma_inf,
                              double* dln_gamma_inf_dt, double* dln_gamma_dn, int* available,
                              char* err, size_t errlen) {
  clear_error(err, errlen);
  if (available != nullptr) *available = 0;
  if (model == nullptr || x == nullptr) {
    set_text(err, errlen, model == nullptr ? "no model (NULL)" : "no mole fractions (NULL)");
    return CORVANE_MODEL_BAD_INPUT;
  }
  const std::size_t n = model->model.size();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Outputs not given (by failure, or because the model has none) read NaN.
  const auto blank = [&] {
    for (double* out : {ln_gamma, dln_gamma_dt})
      if (out != nullptr) std::fill(out, out + n, nan);
    for (double* out : {ln_gamma_inf, dln_gamma_inf_dt, dln_gamma_dn})
      if (out != nullptr) std::fill(out, out + n * n, nan);
  };
  try {
    corvane::Request req;
    req.dn = dln_gamma_dn != nullptr;
    req.gamma = ln_gamma != nullptr || ln_gamma_inf != nullptr || req.dn;
    req.derivative = dln_gamma_dt != nullptr || dln_gamma_inf_dt != nullptr;
    req.pairs = ln_gamma_inf != nullptr || dln_gamma_inf_dt != nullptr;
    if (!req.gamma && !req.derivative) {
      blank();
      return CORVANE_MODEL_OK;
    }
    thread_local corvane::Result r;  // reused: no allocation once it has the sizes
    model->model.evaluate(t, std::span<const double>(x, n), r, req);
    const auto copy = [&](const std::vector<double>& from, double* to, std::size_t size) {
      if (to == nullptr) return;
      if (from.empty())
        std::fill(to, to + size, nan);
      else
        std::copy(from.begin(), from.end(), to);
    };
    copy(r.ln_gamma, ln_gamma, n);
    copy(r.dln_gamma_dT, dln_gamma_dt, n);
    copy(r.ln_gamma_inf, ln_gamma_inf, n * n);
    copy(r.dln_gamma_inf_dT, dln_gamma_inf_dt, n * n);
    copy(r.dln_gamma_dn, dln_gamma_dn, n * n);
    if (available != nullptr)
      *available = (r.has_derivative ? CORVANE_MODEL_HAS_DERIVATIVE : 0) |
                   (!r.ln_gamma_inf.empty() || !r.dln_gamma_inf_dT.empty() ? CORVANE_MODEL_HAS_PAIRS
                                                                            : 0) |
                   (!r.dln_gamma_dn.empty() ? CORVANE_MODEL_HAS_DN : 0);
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    blank();
    set_text(err, errlen, joined(e));
    return status_of(e);
  } catch (const std::bad_alloc&) {
    blank();
    set_text(err, errlen, "out of memory");
  } catch (const std::exception& e) {
    blank();
    set_text(err, errlen, e.what());
  } catch (...) {
    blank();
    set_text(err, errlen, "unknown failure");
  }
  return CORVANE_MODEL_BAD_INPUT;
}

int corvane_model_evaluate_many(const corvane_model* model, int64_t count, const double* t,
                                const double* x, double* ln_gamma, double* dln_gamma_dt,
                                int* status, int threads, char* err, size_t errlen) {
  clear_error(err, errlen);
  const auto refuse = [&](const std::string& why) {
    if (status != nullptr && count > 0)
      std::fill(status, status + count, CORVANE_MODEL_BAD_INPUT);
    set_text(err, errlen, why);
    return CORVANE_MODEL_BAD_INPUT;
  };
  if (count < 0) return refuse("count must not be negative (got " + std::to_string(count) + ")");
  if (threads < 0)
    return refuse("threads must be 0 (one per core) or positive (got " +
                  std::to_string(threads) + ")");
  if (count == 0) return CORVANE_MODEL_OK;
  if (model == nullptr) return refuse("no model (NULL)");
  if (t == nullptr || x == nullptr)
    return refuse(t == nullptr ? "no temperatures (NULL)" : "no mole fractions (NULL)");
  const auto m = static_cast<std::size_t>(count);
  const std::size_t n = model->model.size();
  if (m > std::numeric_limits<std::size_t>::max() / (n * sizeof(double)))
    return refuse("count is too large (" + std::to_string(count) + " states)");
  if (ln_gamma == nullptr && dln_gamma_dt == nullptr) {
    if (status != nullptr) std::fill(status, status + count, CORVANE_MODEL_OK);
    return CORVANE_MODEL_OK;
  }
  try {
    corvane::Request req;
    req.gamma = ln_gamma != nullptr;
    req.derivative = dln_gamma_dt != nullptr;
    req.pairs = false;
    const corvane::Batch b = model->model.evaluate_many(
        std::span<const double>(t, m), std::span<const double>(x, m * n), req, threads);
    if (ln_gamma != nullptr) std::copy(b.ln_gamma.begin(), b.ln_gamma.end(), ln_gamma);
    if (dln_gamma_dt != nullptr)
      std::copy(b.dln_gamma_dT.begin(), b.dln_gamma_dT.end(), dln_gamma_dt);
    if (status != nullptr) std::copy(b.status.begin(), b.status.end(), status);
    const std::size_t k = b.first_failure();
    if (k == m) return CORVANE_MODEL_OK;
    std::string why = b.error[k];
    set_text(err, errlen, "state " + std::to_string(k) + ": " + why);
    return b.status[k];
  } catch (const corvane::ModelError& e) {
    return refuse(joined(e));
  } catch (const std::bad_alloc&) {
    return refuse("out of memory");
  } catch (const std::exception& e) {
    return refuse(e.what());
  } catch (...) {
    return refuse("unknown failure");
  }
}

int corvane_model_excess(const corvane_model* model, double t, const double* x, double out[4],
                         char* err, size_t errlen) {
  clear_error(err, errlen);
  if (model == nullptr || x == nullptr || out == nullptr) {
    set_text(err, errlen, "no model, mole fractions or output (NULL)");
    return CORVANE_MODEL_BAD_INPUT;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::fill(out, out + 4, nan);
  try {
    const corvane::Excess e = model->model.excess(t, std::span<const double>(x, model->model.size()));
    out[0] = e.ge_rt;
    out[1] = e.ge;
    out[2] = e.he.value_or(nan);
    out[3] = e.se.value_or(nan);
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    set_text(err, errlen, joined(e));
    return status_of(e);
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return CORVANE_MODEL_BAD_INPUT;
}

}  // extern "C"
