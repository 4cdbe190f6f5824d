// `corvane screen`: the output forms of a screen (corvane/screen.hpp) on the tool's streams.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "corvane/screen.hpp"

namespace corvane::cli {

// The aligned table, with a heading line naming the model and the screen's shape.
void print_screen_table(std::ostream& out, const ScreenTable& t);
// A header line of the column names, then a line per row; numbers in the shortest form that
// reads back as the same double, "nan" for a value that is not finite.
void print_screen_csv(std::ostream& out, const ScreenTable& t);
// {"model", "compute", "columns", "rows": [[...] per row], "problems"}; a value that is not
// finite is null.
nlohmann::json screen_json(const ScreenTable& t);

}  // namespace corvane::cli
