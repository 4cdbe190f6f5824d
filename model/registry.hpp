// The models the model layer can evaluate. Each adapter reads its parameters from the case,
// lays out the arrays a host would pass, and calls the exported routine.
//
// An adapter comes in one of two forms:
//  - `run`: reads the parameters and calls the routine in one go. The layer calls it on every
//    evaluation, after a fresh reset of the reference host (simple, and slower).
//  - `prepare`: reads the parameters once, when a model object is made, and returns what the
//    evaluations need: `configure` lays out the model's host data after a reset of the
//    reference host (it runs again whenever another model has used the host meanwhile), and
//    `call` evaluates once on the frame of an Evaluation. Both run with the host held by the
//    calling thread; `call` must not change host state that `configure` did not lay out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "case.hpp"

namespace corvane::model {

// The frame arguments and outputs of one evaluation: components are global numbers
// 1..N in the order listed, and the pair matrices span every listed component when asked
// for (NROW = NCOL = N; otherwise NROW = 1, NCOL = 0 and one-word pair arrays).
struct Evaluation {
  double t = 0.0;
  std::vector<double> x;
  int64_t n = 0;
  int64_t nrow = 0;
  int64_t ncol = 0;
  std::vector<int64_t> idx, irow, icol;
  int64_t kcal = 0;
  int64_t iprint = 4;
  std::vector<double> gama, dgama, gpair, dgpair;
  bool pairs_filled = false;  // set by adapters whose routine fills the pair matrices
  // Set when the routine marks DGAMA as "no analytic derivative" with this value.
  bool has_derivative_marker = false;
  double derivative_marker = 0.0;
  // Set by adapters whose routine has no temperature derivative at all (DGAMA untouched).
  bool no_derivative = false;
  // Composition derivatives: asked for (dn), the N x N matrix d ln gamma_i / d n_j at
  // i + N j that the routine writes on request, and the request's status (1 written).
  bool dn = false;
  std::vector<double> dgdn;
  int64_t dn_status = 0;
  std::vector<std::string> notes;  // shown under the table
  // Work storage an adapter may use for its routine's work arrays: it lives with the
  // evaluation's frame (one per thread in the model objects' evaluations), so it is reused
  // from one call to the next without a thread-local look-up.
  std::vector<double> work;
};

struct Prepared {
  std::function<void()> configure;        // may be empty: the model needs no host data
  std::function<void(Evaluation&)> call;  // one evaluation
};

struct ModelAdapter {
  std::string name;     // as written in the case file
  std::string routine;  // exported routine it calls
  std::string summary;
  std::function<void(ParamReader&, Evaluation&)> run;   // the one-step form, or empty
  std::function<Prepared(ParamReader&)> prepare = {};  // the two-step form, or empty
  std::vector<std::string> aliases = {};               // other names accepted in a case
};

// Registers an adapter at static-initialisation time.
struct Register {
  explicit Register(ModelAdapter adapter);
};

// Every registered model, sorted by name: the single list of what the layer evaluates.
const std::vector<ModelAdapter>& models();
// The model of that name or alias, or nullptr.
const ModelAdapter* find_model(const std::string& name);
// "; did you mean 'X'?" naming the model or alias nearest to an unknown name, or "".
std::string model_hint(const std::string& name);

}  // namespace corvane::model
