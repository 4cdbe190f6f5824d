// The presentation of a `corvane estimate` run as a table or as JSON. Parameters that are
// not finite print as nan, inf or -inf (text) and as {"non_finite": "nan"} and the like
// (JSON).
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "estimate.hpp"

namespace corvane::cli {

using model::EstimateOutput;

void print_estimate(std::ostream& out, const EstimateOutput& r);
nlohmann::json estimate_json(const EstimateOutput& r);

}  // namespace corvane::cli
