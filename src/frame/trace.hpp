// Trace records: fixed-format lines written straight to a host output unit when the
// host's diagnostic level asks for them (independent of the message gate).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frame/messages.hpp"

namespace corvane::trace {

// The two trace rules in use: level outside 0..6, or outside 1..5.
inline bool wanted_outside_0_6(int64_t level) { return level < 0 || level > 6; }
inline bool wanted_outside_1_5(int64_t level) { return level <= 0 || level >= 6; }

// Writes one record to the unit.
void write_record(int64_t unit, std::string_view record);
// Writes every record of the form written with the items. The items may stop short of
// the form's (output stops at the first descriptor without one) or run on (the format
// reverts). A text that does not parse stops the process where msg::kStopOnBrokenText,
// and writes nothing otherwise.
void write(int64_t unit, const msg::Form& form, std::span<const msg::Item> items);

// Entry header: "(/,1X,2A4)" with the tag halves, then T and KCAL.
void header(int64_t unit, const char* tag16, double t, int64_t kcal);
// Exit records: one per listed component with X, GAMA, DGAMA and IDX as they stand.
void components(int64_t unit, int64_t n, const double* x, const double* gama,
                const double* dgama, const int64_t* idx);

}  // namespace corvane::trace
