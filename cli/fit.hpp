// `corvane fit`: parameters of a model fitted to measured data, with the consistency tests
// of the VLE sets, as a table or JSON, the fitted case files and a plot written by the
// Python package.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace corvane::cli {

// The report of `corvane fit` from the JSON of corvane::fit_json.
void print_fit_table(std::ostream& out, const nlohmann::json& r);

// Writes the plot of a fit (the JSON of corvane::fit_json) to `file` through the Python
// package: 0 when written; otherwise the reason in `why`.
int plot_fit(const nlohmann::json& r, const std::string& file, const char* argv0, std::string& why);

}  // namespace corvane::cli
