// `corvane screen`: one model family over the product of component lists and temperatures
// (docs/screening.md; the same case format as the Python package's corvane.screen).
//
// A system is one choice from each list of "screen.components" (the first list varies
// slowest; a choice naming a component twice is left out); its model gets the case's
// parameters restricted to its components (an object whose keys all name components of the
// screen keeps the system's keys, a list of {"pair": [a, b], ...} the pairs inside the
// system; anything else is passed as it is). Rows run over the systems, then "T", then "x".
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::cli {

struct ScreenCase {
  std::string file;
  nlohmann::json model;  // the case without "screen", "T", "x" and "compute"
  std::vector<std::vector<std::string>> lists;
  std::vector<double> T;
  bool ln_gamma = false;  // compute "ln_gamma" (else "infinite_dilution")
  std::vector<std::vector<double>> x;  // {{0, 1}} for infinite dilution
  bool derivative = false;
  std::vector<std::vector<std::string>> systems;
  std::set<std::string> pool;  // every component of the lists

  [[nodiscard]] std::size_t per_system() const { return T.size() * x.size(); }
  [[nodiscard]] std::size_t rows() const { return systems.size() * per_system(); }
  // The model description of system s.
  [[nodiscard]] nlohmann::json description(std::size_t s) const;
  // "row 3 (solute a, solvent b, T = 298.15 K)" or "row 3 (a + b, T = ..., x = [...])".
  [[nodiscard]] std::string describe(std::size_t row) const;
};

// Reads and checks a screening case; model::CaseError (one line) when it cannot be used.
ScreenCase load_screen_case(const std::string& path);

struct ScreenOutput {
  const ScreenCase* input = nullptr;
  std::vector<std::string> columns;
  std::size_t width = 0;       // ln gamma values per row: 1 (infinite dilution) or k
  std::vector<double> values;  // rows x width ln gamma, then (with derivative) rows x width d/dT
  std::vector<int> status;     // per row: 0, or the C interface's status of the failure
  std::vector<std::string> problems;  // "row r (...): reason", in row order
};

// Evaluates every row on `threads` threads (0: every core). A system whose model cannot be
// made throws model::CaseError naming it; a state that fails is kept (NaN, its status, a
// problem).
ScreenOutput run_screen(const ScreenCase& c, unsigned threads);

void print_screen_table(std::ostream& out, const ScreenOutput& r);
void print_screen_csv(std::ostream& out, const ScreenOutput& r);
// {"model", "compute", "columns", "rows": [[...] per row], "problems"}; a value that is not
// finite is null.
nlohmann::json screen_json(const ScreenOutput& r);

}  // namespace corvane::cli
