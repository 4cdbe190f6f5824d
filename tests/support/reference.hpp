// The shared reference folder of independent implementations' cases, beside the source tree
// by default. ctest hands its path to the peer-reference tests (label "peer-reference") as the
// environment variable CORVANE_REFERENCE_DIR, set from the CMake cache variable of that name.
// A test opens a file of it with CORVANE_OPEN_REFERENCE_OR_SKIP, which skips the test with the
// reason when the variable is not set or the file is not there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane_test {

// Opens `name` in the reference folder into `in`; returns "" or why it could not.
inline std::string open_reference(std::ifstream& in, const std::string& name) {
  const char* dir = std::getenv("CORVANE_REFERENCE_DIR");
  if (dir == nullptr || *dir == '\0')
    return "CORVANE_REFERENCE_DIR is not set (ctest sets it for the tests labelled "
           "peer-reference)";
  const std::filesystem::path path = std::filesystem::path(dir) / name;
  in.open(path);
  if (!in) return "no reference file " + path.string() + " (CORVANE_REFERENCE_DIR=" + dir + ")";
  return "";
}

}  // namespace corvane_test

// Declares the std::ifstream `stream` open on the reference file `name`, or skips the test.
#define CORVANE_OPEN_REFERENCE_OR_SKIP(stream, name)                                    \
  std::ifstream stream;                                                                 \
  if (const std::string why_##stream = ::corvane_test::open_reference(stream, name);    \
      !why_##stream.empty())                                                            \
  GTEST_SKIP() << why_##stream
