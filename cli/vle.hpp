// `corvane vle`: bubble and dew points, sweeps, azeotropes and flashes of a VLE case,
// liquid-liquid splits, binodals and tie lines, as a table, CSV or JSON, and a plot written
// by the Python package.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvane/lle.hpp"
#include "corvane/vle.hpp"

namespace corvane::cli {

struct VleOutput {
  VleCase input;
  VleRequest request;
  std::string model, routine;
  std::vector<BubblePoint> points;  // one for a bubble or dew point, one per x1 for a sweep
  std::vector<Azeotrope> azeotropes;  // of an azeotrope search, or on a sweep's diagram
  std::optional<Flash> flash;
  std::vector<std::string> warnings;
  // Liquid-liquid requests: the liquids of "lle", the points of "binodal", the tie lines.
  std::vector<LiquidPhase> phases;
  Binodal binodal;
  TieLines tie_lines;
  [[nodiscard]] bool sweep() const {
    return request.type == VleRequest::Type::txy || request.type == VleRequest::Type::pxy;
  }
  // A request with a diagram for --plot.
  [[nodiscard]] bool plottable() const {
    return sweep() || request.type == VleRequest::Type::binodal ||
           request.type == VleRequest::Type::tie_lines;
  }
};

// Runs the case's request (ModelError when it has none or it fails). threads other than 1
// (0: one per core) lets a sweep's azeotrope search run beside its bubble points; the
// results are the same.
VleOutput run_vle(VleCase c, int threads = 1);

void print_vle_table(std::ostream& out, const VleOutput& r);
void print_vle_csv(std::ostream& out, const VleOutput& r);
nlohmann::json vle_json(const VleOutput& r);

// The liquid-liquid requests (cli/lle.cpp): run into r, and their table, CSV and JSON.
void run_liquid_liquid(VleOutput& r);
void print_lle_table(std::ostream& out, const VleOutput& r);
void print_lle_csv(std::ostream& out, const VleOutput& r);
nlohmann::json lle_json(const VleOutput& r);

// Writes the plot of a sweep, binodal or tie lines to `file` (SVG or PNG by its extension) through the Python
// package: 0 when written; otherwise the reason in `why`.
int plot_sweep(const VleOutput& r, const std::string& file, const char* argv0, std::string& why);

}  // namespace corvane::cli
