# Fails when the wrapper's rules call a function that only the wrapper's host
# library defines: the rules reach the host through the WrapperHost they are
# given (wrapper/run/wrapper_host.h), never at link time. A symbol that the
# rules' library leaves undefined must not be one that the host's library
# defines as its own (a weak definition, which an inline function of a
# header gives every library that uses it, is no host function).
#   cmake -DNM=<nm> -DRULES=<libzukira_wrapper_rules.a>
#         -DHOST=<libzukira_wrapper_host.a> -P check_rules_alone.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${NM}" --defined-only "${HOST}" OUTPUT_VARIABLE host_out
                RESULT_VARIABLE host_result)
execute_process(COMMAND "${NM}" --undefined-only "${RULES}" OUTPUT_VARIABLE rules_out
                RESULT_VARIABLE rules_result)
if(NOT host_result EQUAL 0 OR NOT rules_result EQUAL 0)
  message(FATAL_ERROR "nm could not read ${HOST} or ${RULES}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDBR] [^\n]+" host_lines "${host_out}")
set(host_symbols "")
foreach(line IN LISTS host_lines)
  string(REGEX REPLACE "^[0-9a-f]+ [TDBR] " "" symbol "${line}")
  list(APPEND host_symbols "${symbol}")
endforeach()
string(REGEX MATCHALL " U [^\n]+" rules_lines "${rules_out}")
set(offences "")
set(count 0)
foreach(line IN LISTS rules_lines)
  string(REGEX REPLACE "^ U " "" symbol "${line}")
  math(EXPR count "${count} + 1")
  if(symbol IN_LIST host_symbols)
    execute_process(COMMAND c++filt "${symbol}" OUTPUT_VARIABLE shown
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT shown)
      set(shown "${symbol}")
    endif()
    string(APPEND offences "  ${shown}\n")
  endif()
endforeach()
if(offences)
  message(FATAL_ERROR "The wrapper's rules call what only its host library defines:\n${offences}")
endif()
list(LENGTH host_symbols defined)
message(STATUS "rules: none of ${count} symbols that the rules leave undefined is one of the "
               "host library's ${defined}")
