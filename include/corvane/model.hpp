// corvane model objects: activity-coefficient models built from named parameters, evaluated
// at a temperature and a liquid composition, with excess properties.
//
//   auto m = corvane::Model::from_file("examples/nrtl_methanol_water.json");
//   corvane::Result r = m.evaluate(298.15, std::vector<double>{0.3, 0.7});
//   double lng1 = r.ln_gamma[0];
//   corvane::Excess e = corvane::excess(r);        // GE/RT, GE, HE, SE
//
// A model is described by the same JSON as a case file of the corvane tool ("model",
// "components", "parameters", "options", "iprint", "diagnostic_level"; a case file's "T",
// "x" and "compute" are accepted and ignored, and so are the "vle" request and the
// "vapour_pressure" of a phase-equilibrium case), or from C++ values through Parameters.
// Every model of `corvane models` is available.
//
// Units: T in K; d ln gamma/dT in 1/K; GE and HE in J/mol; SE in J/(mol K); R is
// corvane::gas_constant (J/(mol K)).
//
// Concurrency: a Model is immutable once made; copies share it. Any number of threads may
// evaluate the same or different models at once, without waiting for each other: each
// thread evaluates on reference-host contexts of its own (reference_host.h), which hold the
// host data of the models it evaluated last, its messages and its error state, so
// concurrent evaluations give the results of serial ones, bit for bit. Evaluations do not
// touch the process-wide reference host, nor any context a program bound itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Molar gas constant, J/(mol K): N_A k, exact in the SI since 2019. The one definition: the
// C interface (corvane_model_gas_constant) and the Python package read it from here.
inline constexpr double gas_constant = 8.31446261815324;

// The version of this interface and of the C interface in model.h.
inline constexpr int model_api_version = 3;
// The library's version, "major.minor.patch".
std::string version();

// A model could not be made or evaluated. what() is one line; parameter() names the
// offending parameter or value when one is known ("VLPAR", "T", "x", "ln_gamma[water]",
// empty otherwise); messages() holds the records the routine printed, trailing blanks removed.
class ModelError : public std::runtime_error {
 public:
  enum class Kind {
    input,       // the description, T, x or the request is unusable
    reported,    // the routine reported a problem through the host's message gate
    not_finite,  // a requested value is not finite, or the routine did not write it
  };
  ModelError(const std::string& what, std::string parameter,
             std::vector<std::string> messages = {}, Kind kind = Kind::input);
  [[nodiscard]] const std::string& parameter() const noexcept { return parameter_; }
  [[nodiscard]] const std::vector<std::string>& messages() const noexcept { return messages_; }
  [[nodiscard]] Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
  std::string parameter_;
  std::vector<std::string> messages_;
};

// What one evaluation computes.
struct Request {
  bool gamma = true;       // ln gamma
  bool derivative = true;  // d ln gamma/dT, where the model has it
  bool pairs = true;       // the infinite-dilution matrices, where the model gives them
  // d ln gamma_i / d n_j, the composition derivatives (off by default: they cost a little;
  // they need ln gamma).
  bool dn = false;
};

// The result of one evaluation, components in the model's order (n of them).
struct Result {
  double T = 0.0;
  std::vector<double> x;
  std::vector<double> ln_gamma;      // n; empty when not requested
  std::vector<double> dln_gamma_dT;  // n, 1/K; empty when not requested or has_derivative false
  bool has_derivative = false;       // the model gives an analytic d ln gamma/dT
  // ln gamma of solute j infinitely dilute in solvent i at [j * n + i] (a row per solute;
  // the routines' column-major layout), and its temperature derivative (1/K); empty when not
  // requested or when the model gives no such matrix.
  std::vector<double> ln_gamma_inf;
  std::vector<double> dln_gamma_inf_dT;
  // d ln gamma_i / d n_j at constant T, P and the other mole numbers, for a mixture of total
  // amount 1 (so also the derivative at the given mole fractions), at [j * n + i]; empty
  // when not requested. Zero in the row of a ln gamma the model caps or floors. It is the
  // Hessian of n GE/RT in the mole numbers (symmetric), and sum_i x_i of column j is 0.
  std::vector<double> dln_gamma_dn;
  std::vector<std::string> notes;     // remarks of the model's adapter
  std::vector<std::string> messages;  // records the routine printed (only from Model::run)
  std::vector<std::string> problems;  // why evaluate() would throw (only from Model::run)

  [[nodiscard]] std::size_t size() const { return x.size(); }
  [[nodiscard]] double ln_gamma_infinite(std::size_t solvent, std::size_t solute) const {
    return ln_gamma_inf.at(solute * x.size() + solvent);
  }
  // d ln gamma_i / d n_j.
  [[nodiscard]] double dln_gamma_dn_at(std::size_t i, std::size_t j) const {
    return dln_gamma_dn.at(j * x.size() + i);
  }
};

// Excess properties of the liquid: GE/RT = sum x ln gamma, GE = R T (GE/RT) in J/mol,
// HE = -R T^2 sum x d ln gamma/dT in J/mol and SE = (HE - GE)/T in J/(mol K); HE and SE only
// where the model has the derivative.
struct Excess {
  double ge_rt = 0.0;
  double ge = 0.0;
  std::optional<double> he;
  std::optional<double> se;
};
// From a result with ln gamma (and d ln gamma/dT for HE and SE). Throws ModelError when ln
// gamma was not computed.
Excess excess(const Result& r);

// Named parameters from C++ values, in the shapes of a case file's "parameters".
class Parameters {
 public:
  Parameters();
  ~Parameters();
  Parameters(const Parameters&);
  Parameters& operator=(const Parameters&);
  Parameters(Parameters&&) noexcept;
  Parameters& operator=(Parameters&&) noexcept;

  struct Pair {
    std::string first, second;
    std::vector<double> values;
  };
  // Per component: {"water": {1.4}, ...} (one value or a list).
  Parameters& per_component(const std::string& name,
                            const std::map<std::string, std::vector<double>>& values);
  // Per ordered pair: {{"ethanol", "water", {1.68}}, ...}.
  Parameters& per_pair(const std::string& name, const std::vector<Pair>& values);
  // A number or a list of numbers.
  Parameters& scalar(const std::string& name, double value);
  Parameters& list(const std::string& name, const std::vector<double>& values);
  // Component -> {group: count} (UFGRP).
  Parameters& groups(const std::string& name,
                     const std::map<std::string, std::map<std::string, double>>& values);
  // Any other shape, as JSON text (for instance the UNIFAC "interactions").
  Parameters& json(const std::string& name, std::string_view json_text);
  // An integer switch of "options".
  Parameters& option(const std::string& name, int64_t value);

 private:
  friend class Model;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct Batch;

class Model {
 public:
  // From the JSON text of a model description or case file; `origin` names it in messages.
  static Model from_json(std::string_view text, const std::string& origin = "model");
  // A regular file of at most 64 MiB; a FIFO, a device or a larger file is refused at once.
  static Model from_file(const std::string& path);
  // From C++ values: the model's registry name, the component names and the parameters.
  Model(const std::string& model, const std::vector<std::string>& components,
        const Parameters& parameters = {});

  [[nodiscard]] const std::string& name() const;     // as in the registry
  [[nodiscard]] const std::string& routine() const;  // the exported routine evaluated
  [[nodiscard]] const std::vector<std::string>& components() const;
  [[nodiscard]] std::size_t size() const { return components().size(); }
  // Parameters that are legal but look like mistakes (a pair given in one direction only).
  [[nodiscard]] const std::vector<std::string>& warnings() const;

  // ln gamma, d ln gamma/dT and the infinite-dilution matrices at T (K) and mole fractions x
  // (one per component). Throws ModelError when T or x is unusable, when the routine reported
  // a problem (its message text in what(), the records in messages()), or when a requested
  // value is not finite.
  [[nodiscard]] Result evaluate(double T, std::span<const double> x,
                                const Request& request = {}) const;
  // The same into `out`, reusing its storage (no allocation once it has the sizes).
  void evaluate(double T, std::span<const double> x, Result& out,
                const Request& request = {}) const;
  // The same without the checks of the results: what the routine gave, its messages and the
  // problems evaluate() would have thrown for. Still throws for an unusable T or x.
  [[nodiscard]] Result run(double T, std::span<const double> x,
                           const Request& request = {}) const;
  // evaluate() and excess() in one.
  [[nodiscard]] Excess excess(double T, std::span<const double> x) const;

  // Many states at once: T[m] and x row-major (m rows of size() mole fractions), each state
  // evaluated as evaluate(T[k], row k, request) would, on `threads` threads (0: one per
  // hardware core, 1: the calling thread only, k: at most k: the calling thread and helper
  // threads that the process keeps, with their host contexts, for later batches), the
  // results equal bit for bit to those of the m single calls whatever the number of threads. A state that fails does
  // not stop the others: its status says why. Throws ModelError (Kind::input) only when
  // x.size() is not T.size() * size() or threads is negative.
  [[nodiscard]] Batch evaluate_many(std::span<const double> T, std::span<const double> x,
                                    const Request& request = {}, int threads = 1) const;

  struct Impl;

 private:
  explicit Model(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
};

// The results of Model::evaluate_many, row-major with a row per state (n = the model's size).
struct Batch {
  std::size_t count = 0, n = 0;
  std::vector<double> ln_gamma;      // count * n; empty when not requested
  std::vector<double> dln_gamma_dT;  // count * n; empty when not requested; NaN in a row of a
                                     // state without the derivative
  std::vector<double> dln_gamma_dn;  // count * n * n, state k's [j * n + i] at k n n + j n + i
                                     // (with request.dn)
  // Per state: 0 for a sound result, else 1 + the ModelError::Kind of evaluate()'s failure
  // (1 input, 2 reported, 3 not finite: the CORVANE_MODEL_* codes); a failed state's values
  // are NaN, and error[k] holds the failure's what() (empty for a sound state).
  std::vector<int> status;
  std::vector<std::string> error;
  // The first failed state (count when none).
  [[nodiscard]] std::size_t first_failure() const;
};

// The registry: every model's name, routine and one-line summary of its parameters.
struct ModelInfo {
  std::string name, routine, summary;
  std::vector<std::string> aliases;
};
std::vector<ModelInfo> models();

}  // namespace corvane
