// Sigma profiles from files, for the COSMO-SAC models.
//
//   corvane::SigmaProfile p = corvane::read_sigma_profile("profiles/ethanol.tsv");
//   p.total      // 51 segment areas (A^2) on sigma_k = (k - 26)/1000 e/A^2, k = 1..51
//   p.volume     // cavity volume (A^3), when the file's header gives it
//
// Two forms are read (the first lines decide which):
//  - text: header lines ("# volume: 70.2", "area = 98.5", "name<TAB>ethanol"; keys matched
//    without regard to case, a unit in brackets ignored), then rows "sigma<TAB>p(sigma)";
//  - JSON header: lines beginning with '#' whose text (after '#' and an optional "meta:")
//    is one JSON object with "volume" and "area" (keys such as "volume [A^3]" accepted),
//    then rows "sigma p" or "sigma p_nhb p_OH p_OT" (the three-profile form:
//    non-hydrogen-bonding, OH and other hydrogen-bonding segments).
// Columns are separated by tabs, blanks or commas; a row of column names is skipped. The
// rows must step by 0.001 e/A^2 over the whole grid -0.025..0.025 (points beyond it only
// with zero area). p(sigma) is read as segment areas (A^2); values summing to 1 are
// probabilities and are scaled by the header's area. When the header gives the area, the
// segment areas must sum to it (within 0.2 %). Every refusal names the file and the line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline constexpr std::size_t sigma_points = 51;
using SigmaValues = std::array<double, sigma_points>;

struct SigmaProfile {
  std::string file;              // as given, for messages
  std::string name;              // from the header, or empty
  std::optional<double> volume;  // cavity volume (A^3)
  double area = 0.0;             // A^2: the sum of total
  SigmaValues total{};           // segment areas (A^2) on the 51-point grid
  // The three-profile form: non-hydrogen-bonding, OH and other hydrogen-bonding segment
  // areas (their sum is total); empty for a one-profile file.
  std::vector<SigmaValues> parts;
};

// Reads a profile file (a regular file of at most 64 MiB). Throws ModelError (parameter
// "sigma_profile") with "FILE:LINE: what" when the file cannot be used.
SigmaProfile read_sigma_profile(const std::string& path);
// The same from text; `origin` stands for the file in messages.
SigmaProfile parse_sigma_profile(std::string_view text, const std::string& origin);
// The profile file of a component in a folder used as a database: the one regular file
// whose name without its extension is `name` (or, when none is, the one that matches it
// without regard to case). Throws ModelError when there is none or more than one.
std::string find_sigma_profile(const std::string& folder, const std::string& name);

}  // namespace corvane
