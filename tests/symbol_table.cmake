# corvane_defined_symbols(LIB OUT): the names that the shared library LIB defines in its
# dynamic symbol table, without version nodes and without the loader's and the sanitizer
# runtimes' own symbols. Needs NM.
function(corvane_defined_symbols lib out)
  execute_process(COMMAND ${NM} -D --defined-only ${lib} OUTPUT_VARIABLE defined
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${lib}")
  endif()
  string(REPLACE "\n" ";" defined "${defined}")
  set(names "")
  foreach(line IN LISTS defined)
    if(line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.+)$")
      set(name "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_1 STREQUAL "A"
         OR name MATCHES "^(_init|_fini|__bss_start|_edata|_end|__odr_asan|__asan|__ubsan)")
        continue()
      endif()
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
