// `corvane eval CASE --states FILE`: the case's model at every state of a CSV file (a
// header "T,<component>,...", then one state per line), evaluated as a batch on --threads
// threads, as CSV or JSON.
#pragma once

#include <ostream>
#include <string>

namespace corvane::cli {

// Evaluates the states; writes the results to out and one line per failed state to err.
// Returns the tool's exit status: 0, 2 (the case or the states cannot be used) or 3 (a state
// failed; its values are left empty).
int run_states(const std::string& case_file, const std::string& states_file, int threads,
               bool as_json, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
