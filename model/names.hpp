// Name matching for the case reader and the data tables: comparison without regard to case,
// and the "did you mean" hint that names the nearest known name for a near miss.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::model::names {

// a and b equal but for the case of ASCII letters.
bool iequal(std::string_view a, std::string_view b);

// Edit distance of a and b without regard to case: insertions, deletions, substitutions and
// transpositions of neighbouring characters count one each.
std::size_t distance(std::string_view a, std::string_view b);

// The known name nearest to given, if it is a near miss (within 1 edit for names of up to
// 3 characters, 2 up to 6, 3 beyond). Of names equally near, one of the given length is
// preferred ("CHCL4" is CHCL3 mistyped rather than CHCL with a digit added), then the first
// in the order given. Empty when none is near.
std::string nearest(std::string_view given, const std::vector<std::string>& known);

// "; did you mean 'X'?" for the nearest known name, or "" when none is near.
std::string hint(std::string_view given, const std::vector<std::string>& known);

}  // namespace corvane::model::names
