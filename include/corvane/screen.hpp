// Screening: one model family evaluated over the product of component lists and a list of
// temperatures (docs/screening.md), on a pool of threads.
//
//   auto c = corvane::ScreenCase::from_file("examples/screen_cosmosac_illustrative.json");
//   corvane::ScreenTable t = corvane::screen(c, 8);        // every row, on 8 threads
//   t.columns;             // "solute", "solvent", "T", "ln_gamma_inf", ..., "status"
//   t.value(row, 3);       // a numeric cell; t.text(row, 0) a component name
//   t.status[row], t.error[row], t.problems()
//
// A case is a model description whose "parameters" cover every component of the screen, plus
// a "screen" object: "components" (a list of lists of names), "T" (a list in K), "compute"
// ("infinite_dilution", the default, or "ln_gamma"), "x" (ln_gamma: compositions, one mole
// fraction per list) and "derivative" (adds d ln gamma/dT).
//
// A system is one choice from each list (the first list varies slowest; a choice naming a
// component twice is left out); its model gets the case's parameters restricted to its
// components (an object whose keys all name components of the screen, or that has a key for
// every component of the screen, keeps the system's keys; a list of {"pair": [a, b], ...} the
// pairs inside the system; anything else is passed as it is). Rows run over the systems, then "T", then "x": row = (s * |T| + t) * |x| + k.
//
// Each system's model is built once per case object (copies share them) and kept for later
// runs; a model that cannot be made does not stop the others: its rows fail with status 1 and
// the error "system a + b: reason". A state that fails is kept: NaN values, its status (the
// CORVANE_MODEL_* codes of corvane/model.h) and its error (ModelError::what(), one line).
// The values are those of Model::evaluate, bit for bit, whatever the number of threads.
//
// Concurrency: a case may be screened from any number of threads at once.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/model.hpp"

namespace corvane {

struct ScreenTable;
class ScreenCase;
ScreenTable screen(const ScreenCase& c, unsigned threads, std::size_t first, std::size_t count);

class ScreenCase {
 public:
  // From JSON text (comments allowed) or a file. ModelError (Kind::input, one line without
  // the file's name; parameter() names the key) when the case cannot be used.
  static ScreenCase from_json(std::string_view text);
  static ScreenCase from_file(const std::string& path);

  [[nodiscard]] const std::string& model_name() const;
  [[nodiscard]] bool ln_gamma() const;    // compute "ln_gamma" (else "infinite_dilution")
  [[nodiscard]] bool derivative() const;
  [[nodiscard]] const std::vector<std::vector<std::string>>& lists() const;
  [[nodiscard]] const std::vector<double>& temperatures() const;
  // {{0, 1}} for infinite dilution.
  [[nodiscard]] const std::vector<std::vector<double>>& compositions() const;
  [[nodiscard]] const std::vector<std::vector<std::string>>& systems() const;
  [[nodiscard]] std::size_t per_system() const;  // |T| * |x|
  [[nodiscard]] std::size_t rows() const;
  // infinite_dilution: solute, solvent, T, ln_gamma_inf, (dln_gamma_inf_dT), status;
  // ln_gamma: component_1..k, T, x_1..k, ln_gamma_1..k, (dln_gamma_dT_1..k), status. The
  // first lists().size() columns hold names, the others numbers.
  [[nodiscard]] std::vector<std::string> columns() const;
  // The model description (JSON text) of system s.
  [[nodiscard]] std::string description(std::size_t system) const;
  // "row 3 (solute a, solvent b, T = 298.15 K)" or "row 3 (a + b, T = ..., x = [...])".
  [[nodiscard]] std::string describe(std::size_t row) const;

  // The same case with other compositions (ln_gamma only; rows of lists().size() values, any
  // doubles: a composition that cannot be evaluated fails in its rows). It shares the built
  // models. ModelError (Kind::input) for infinite dilution or rows of the wrong size.
  [[nodiscard]] ScreenCase with_compositions(std::vector<std::vector<double>> x) const;

  // Models built so far for this case and its copies.
  [[nodiscard]] std::size_t models_built() const;

  struct Impl;

 private:
  explicit ScreenCase(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
  friend ScreenTable screen(const ScreenCase&, unsigned, std::size_t, std::size_t);
};

// The rows first .. first + count - 1 of a screen.
struct ScreenTable {
  std::size_t first = 0, count = 0;
  std::size_t width = 0;             // values per row: 1 (infinite dilution) or k
  std::vector<std::string> columns;  // ScreenCase::columns()
  std::vector<double> ln_gamma;      // count * width
  std::vector<double> dln_gamma_dT;  // count * width with derivative, else empty
  std::vector<int> status;           // per row: 0 or a CORVANE_MODEL_* code
  std::vector<std::string> error;    // per row: the reason ("" for a sound row)
  // Systems of these rows whose model could not be made: (system, "system a + b: reason"),
  // in system order.
  std::vector<std::pair<std::size_t, std::string>> system_errors;

  // Cells by table row (0 .. count - 1) and column: a name column's text, a numeric
  // column's value (status as a double); text() is "" for a numeric column and value() NaN
  // for a name column.
  [[nodiscard]] bool is_text(std::size_t column) const;
  [[nodiscard]] const std::string& text(std::size_t row, std::size_t column) const;
  [[nodiscard]] double value(std::size_t row, std::size_t column) const;
  // The first failed row (count when none), and "row r (...): reason" per failed row.
  [[nodiscard]] std::size_t first_failure() const;
  [[nodiscard]] std::vector<std::string> problems() const;
  [[nodiscard]] const ScreenCase& input() const;

 private:
  std::shared_ptr<const ScreenCase> case_;
  friend ScreenTable screen(const ScreenCase&, unsigned, std::size_t, std::size_t);
};

// Evaluates rows first .. first + count - 1 (clamped to the case's rows) on `threads`
// threads (0: one per hardware core). Throws ModelError (Kind::input) only when first is
// beyond the last row.
ScreenTable screen(const ScreenCase& c, unsigned threads = 0, std::size_t first = 0,
                   std::size_t count = std::numeric_limits<std::size_t>::max());

}  // namespace corvane
