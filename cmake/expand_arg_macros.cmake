# corvane_expand_arg_macros(VAR): in the text of corvane.h held in VAR, joins continued lines
# and replaces each argument-list macro (CRVN_FRAME_ARGS and the like) by its expansion where
# it is used, dropping the #define itself. Shared by the scripts that read the declarations.
function(corvane_expand_arg_macros var)
  set(text "${${var}}")
  string(REPLACE "\\\n" " " text "${text}")
  string(REGEX MATCHALL "#define[ \t]+CRVN_[A-Z0-9_]+_ARGS[^\n]*" macros "${text}")
  foreach(m IN LISTS macros)
    string(REGEX REPLACE "#define[ \t]+(CRVN_[A-Z0-9_]+_ARGS)[ \t]+(.*)$" "\\1" macro "${m}")
    string(REGEX REPLACE "#define[ \t]+(CRVN_[A-Z0-9_]+_ARGS)[ \t]+(.*)$" "\\2" expansion "${m}")
    string(REPLACE "${m}" "" text "${text}")
    string(REPLACE "${macro}" "${expansion}" text "${text}")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
