// One libFuzzer harness: the driver of the routine named by CORVANE_FUZZ_ROUTINE. A routine
// listed for fuzzing without a driver stops the run at once, so it cannot pass unfuzzed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "drivers.hpp"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!corvane::fuzz::has_driver(CORVANE_FUZZ_ROUTINE)) {
    std::fprintf(stderr, "%s has no fuzz driver (fuzz/drivers.cpp)\n", CORVANE_FUZZ_ROUTINE);
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (!corvane::fuzz::run(CORVANE_FUZZ_ROUTINE, data, size)) std::abort();
  return 0;
}
