// The tool's data commands: `corvane components` (the bundled vapour pressures) and
// `corvane groups` (UNIFAC subgroups from a SMILES string).
#pragma once

#include <iosfwd>
#include <string>

namespace corvane::cli {

// Lists the bundled components, or shows one (`name` not empty); JSON with as_json. Returns
// the exit status (0, or 2 for an unknown name, reported on `err`).
int run_components(const std::string& name, bool as_json, std::ostream& out, std::ostream& err);

// The UNIFAC subgroups of the molecule `smiles` in the form `form` ("original" or
// "dortmund"), by the Python package (corvane.groups, with RDKit) run as a child process;
// with as_json the UFGRP entry of a case's parameters for the component `name` (default: the
// SMILES string). Returns the exit status: 0; 2 for a SMILES string or form the package
// refuses; 4 when python3, the package or RDKit cannot be used. argv0 locates the package.
int run_groups(const std::string& smiles, const std::string& form, const std::string& name,
               bool as_json, const char* argv0, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
