// The tool's data commands: `corvane components` (the bundled vapour pressures) and
// `corvane groups` (UNIFAC subgroups from a SMILES string).
#pragma once

#include <iosfwd>
#include <string>

namespace corvane::cli {

// Lists the bundled components, or shows one (`name` not empty); JSON with as_json. Returns
// the exit status (0, or 2 for an unknown name, reported on `err`).
int run_components(const std::string& name, bool as_json, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
