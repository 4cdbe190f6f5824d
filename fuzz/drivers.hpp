// Fuzz drivers: each turns the fuzzer's bytes into one in-range call of an exported routine
// (component counts, global numbers, positions and codes inside the routine's
// preconditions; parameters over ranges wider than physical ones, with the missing-value
// marker now and then) with every array sized exactly by the routine's argument table, so
// that AddressSanitizer sees any access beyond it. The library is built with its
// precondition checks on: a stop with a precondition message is a fault of the driver, any
// other report one of the routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::fuzz {

// Whether `routine` (e.g. "CRVN_GM05") has a driver.
bool has_driver(std::string_view routine);

// Runs the driver of `routine` on the bytes; false when there is none.
bool run(std::string_view routine, const uint8_t* data, std::size_t size);

}  // namespace corvane::fuzz
