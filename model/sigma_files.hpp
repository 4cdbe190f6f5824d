// The "sigma_profiles" of a case: profile files read into the COSMO-SAC parameters.
#pragma once

#include <nlohmann/json.hpp>

#include "case.hpp"
#include "corvane/sigma_profile.hpp"

namespace corvane::model {

// As corvane::parse_sigma_profile, throwing CaseError.
SigmaProfile parse_profile_text(std::string_view text, const std::string& origin);
SigmaProfile read_profile_file(const std::string& path);
std::string find_profile_file(const std::string& folder, const std::string& name);

// Reads the profiles that `spec` names into c.parameters: the profile parameter of the
// model (SGPRF of cosmosac, SGA of cosmosac-electrolyte) and CSACVL, for each component the
// case does not already give them. `spec` is a folder (a string) or
// {"folder": "...", "files": {"component": "file", ...}}; paths are taken relative to the
// folder of c.file. Throws CaseError.
void apply_sigma_profiles(Case& c, const nlohmann::json& spec);

}  // namespace corvane::model
