// Helpers of the fit code shared with its C interface and tests of the build tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::fit_detail {

// Element `element` (1-based) of the named parameter at a target ({} the parameter itself,
// {component} or {component, component}) in a case's "parameters"; nullopt when not given.
std::optional<double> read_value(const nlohmann::json& parameters, const std::string& name,
                                 const std::vector<std::string>& target, int element);
// Sets that element, adding the pair, component or elements (0) the case does not give.
void write_value(nlohmann::json& parameters, const std::string& name,
                 const std::vector<std::string>& target, int element, double value);

}  // namespace corvane::fit_detail
