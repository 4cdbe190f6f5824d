# Every routine declared in include/corvane/corvane.h has the places a routine needs
# (docs/adding-a-model.md lists them): a seed corpus for its fuzz harness, a test that calls
# it, and, for a model routine (one that returns GAMA and DGAMA), a case of the consistency
# suite. The exported symbols, the fuzz drivers and the documentation are checked by
# check_symbols.cmake, the harnesses themselves and check_docs.cmake.
# -DSOURCE=<source tree>
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/cmake/expand_arg_macros.cmake)
file(READ "${SOURCE}/include/corvane/corvane.h" header)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" header "${header}")
corvane_expand_arg_macros(header)
string(REGEX MATCHALL "CORVANE_API[ \t\n]+void[ \t\n]+CRVN_[A-Z0-9]+[ \t\n]*\\([^;]*\\)" decls "${header}")

# Model routines that have no consistency case of their own, and why.
set(no_consistency_case
  CRVN_CSMOSG  # the profile check in front of CRVN_GMCSAC, whose cases cover the model
  CRVN_ECOSM2  # the long-range ion term alone (its values are checked in test_cosmosac_electrolyte)
)

# Every C and C++ source of the tests' tree (tests/<folder>/, tests/consistency/, tests/support/).
file(GLOB_RECURSE test_sources "${SOURCE}/tests/*.cpp" "${SOURCE}/tests/*.c")
set(tests_text "")
foreach(f IN LISTS test_sources)
  file(READ "${f}" t)
  string(APPEND tests_text "${t}\n")
endforeach()
file(GLOB consistency_sources "${SOURCE}/tests/consistency/*.cpp")
set(consistency_text "")
foreach(f IN LISTS consistency_sources)
  file(READ "${f}" t)
  string(APPEND consistency_text "${t}\n")
endforeach()

set(problems "")
set(n 0)
foreach(d IN LISTS decls)
  string(REGEX MATCH "CRVN_[A-Z0-9]+" name "${d}")
  math(EXPR n "${n} + 1")
  string(TOLOWER "${name}" lname)
  # (The two that set up a thread's calls are not fuzzed on their own: fuzz/CMakeLists.txt.)
  if(NOT name MATCHES "^CRVN_(XDGDN|HBIND)$" AND NOT IS_DIRECTORY "${SOURCE}/fuzz/corpus/${lname}")
    list(APPEND problems "${name}: no seed corpus fuzz/corpus/${lname}/")
  endif()
  # A test calls the routine by its name or through its call builder (tests/support/calls.hpp:
  # corvane_test::Gm05 for CRVN_GM05).
  string(SUBSTRING "${name}" 5 1 first)
  string(SUBSTRING "${name}" 6 -1 rest)
  string(TOLOWER "${rest}" rest)
  set(calls "(${name}|corvane_test::${first}${rest})[^A-Za-z0-9_]")
  if(NOT tests_text MATCHES "${calls}")
    list(APPEND problems "${name}: no test under tests/ calls it")
  endif()
  if(d MATCHES "double GAMA\\[\\]" AND d MATCHES "double DGAMA\\[\\]"
     AND NOT name IN_LIST no_consistency_case AND NOT consistency_text MATCHES "${calls}")
    list(APPEND problems "${name}: a model routine without a case in tests/consistency/")
  endif()
endforeach()
if(n EQUAL 0)
  message(FATAL_ERROR "no routine found in corvane.h")
endif()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "routines without the places they need:\n  ${text}")
endif()
message(STATUS "the ${n} routines of corvane.h have their corpus, tests and consistency cases")
