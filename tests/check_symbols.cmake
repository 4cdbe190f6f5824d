# Checks the dynamic symbol table of libcorvane: defined symbols are CRVN_* only;
# undefined ones are HOST_* or belong to the C/C++ runtime (versioned GLIBC/GCC/CXXABI
# symbols, weak runtime hooks, and the sanitizer runtimes and the fuzzers' coverage hooks in
# a sanitizer build).
include(${CMAKE_CURRENT_LIST_DIR}/symbol_table.cmake)
corvane_defined_symbols(${LIB} defined)
set(exported 0)
foreach(name IN LISTS defined)
  if(name MATCHES "^CRVN_")
    math(EXPR exported "${exported} + 1")
  else()
    message(FATAL_ERROR "libcorvane exports a symbol that is not a CRVN_ routine: ${name}")
  endif()
endforeach()
if(exported EQUAL 0)
  message(FATAL_ERROR "libcorvane exports no CRVN_ routine")
endif()

execute_process(COMMAND ${NM} -D --undefined-only ${LIB} OUTPUT_VARIABLE undefined)
string(REPLACE "\n" ";" undefined "${undefined}")
foreach(line IN LISTS undefined)
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[A-Za-z] (.+)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^HOST_" OR name MATCHES "@(GLIBC|GLIBCXX|CXXABI|GCC)_"
       OR name MATCHES "^(__gmon_start__|_ITM_|__cxa_finalize|__asan|__ubsan|__sanitizer|__lsan|__sancov|__tsan)"
       OR name MATCHES "^_Z(nw|na|dl|da)" OR name MATCHES "^(__cxa_|__tls_get_addr$|mem|str)")
    # (operator new/delete and the C runtime functions the sanitizer runtimes intercept
    # appear without a version there)
    else()
      message(FATAL_ERROR "libcorvane leaves an unexpected symbol undefined: ${name}")
    endif()
  endif()
endforeach()
message(STATUS "libcorvane exports ${exported} CRVN_ routines")
