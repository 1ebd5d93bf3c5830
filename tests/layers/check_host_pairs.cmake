# Fails when a host file does not keep to what its host-free header says.
# Beside a host-free X.h, X-posix.cc and X-win32.cc define the same names:
# each function that X.h declares (and each static member function of a
# class that X.h declares) is defined by X.cc or by the host's file, on each
# host that has a file of the family; and the host's file defines no other
# function outside an unnamed namespace but those that X-posix.h (or
# X-win32.h) declares for that host alone, or platform/host.h, which names
# the host's entry. Member functions of a class are its class's to declare.
# A host file with no X.h beside it is no pair.
#   cmake -DSOURCE_DIR=<project> -P check_host_pairs.cmake
cmake_minimum_required(VERSION 3.20)

# The functions that a file declares (DECLARED) and defines (DEFINED) where
# the whole program can see them: at namespace scope, outside an unnamed
# namespace, not static; a class's static member function as Class::Name.
# The code's own shape is relied on: an unnamed namespace opens with
# "namespace {" and closes with "}  // namespace", a declaration begins in
# the first column, and a class's members are indented by two.
function(zukira_functions file declared defined)
  file(STRINGS "${file}" lines)
  set(decls "")
  set(defs "")
  set(unnamed 0)
  set(class "")
  set(pending "")  # a name whose statement has not ended yet
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace {")
      math(EXPR unnamed "${unnamed} + 1")
      continue()
    elseif(line MATCHES "^}  // namespace$" AND unnamed GREATER 0)
      math(EXPR unnamed "${unnamed} - 1")
      continue()
    endif()
    if(line MATCHES "^(class|struct) ([A-Za-z_][A-Za-z0-9_]*)")
      set(class "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^}")
      set(class "")
    endif()
    if(pending STREQUAL "" AND unnamed EQUAL 0)
      set(name "")
      string(REGEX REPLACE "//.*" "" code "${line}")
      string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
      # Template arguments hold parentheses of their own (std::function<bool()>).
      foreach(pass RANGE 3)
        string(REGEX REPLACE "<[^<>]*>" "" code "${code}")
      endforeach()
      string(REGEX REPLACE "__attribute__\\(\\([^()]*(\\([^()]*\\))?[^()]*\\)\\)" "" code "${code}")
      if(code MATCHES "^[A-Za-z_]" AND
         NOT code MATCHES "^(return|using|namespace|template|typedef|static|extern|class|struct|enum|union|friend|case|default|if|for|while|switch|do|else)[ \t(]" AND
         code MATCHES "^[^(=;{]*[ \t*&]([A-Za-z_][A-Za-z0-9_:]*)[ \t]*\\(")
        set(name "${CMAKE_MATCH_1}")
      elseif(NOT class STREQUAL "" AND code MATCHES "^  static [^(=;{]*[ \t*&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
        set(name "${class}::${CMAKE_MATCH_1}")
      endif()
      if(NOT name STREQUAL "" AND NOT name MATCHES "^operator")
        set(pending "${name}")
        set(pending_line "${code}")
      endif()
    else()
      string(REGEX REPLACE "//.*" "" code "${line}")
      string(APPEND pending_line " ${code}")
    endif()
    if(NOT pending STREQUAL "")
      # The statement ends at its first ";" or "{" outside the parameters.
      string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" flat "${pending_line}")
      string(REGEX REPLACE "\\([^()]*\\)" "" flat "${flat}")
      string(REGEX REPLACE "\\([^()]*\\)" "" flat "${flat}")
      string(REGEX REPLACE "\\([^()]*\\)" "" flat "${flat}")
      if(flat MATCHES "[;{]")
        string(REGEX MATCH "[;{]" ends "${flat}")
        if(ends STREQUAL "{")
          list(APPEND defs "${pending}")
        elseif(NOT flat MATCHES "= *(default|delete|0)")
          list(APPEND decls "${pending}")
        endif()
        set(pending "")
      endif()
    endif()
  endforeach()
  set(${declared} "${decls}" PARENT_SCOPE)
  set(${defined} "${defs}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h")
zukira_functions("${SOURCE_DIR}/src/platform/host.h" entry ignored)
set(offences "")
set(pairs 0)
foreach(header IN LISTS headers)
  if(header MATCHES "-(posix|win32)\\.h$")
    continue()
  endif()
  string(REGEX REPLACE "\\.h$" "" stem "${header}")
  set(hosts "")
  foreach(host posix win32)
    if(EXISTS "${SOURCE_DIR}/src/${stem}-${host}.cc")
      list(APPEND hosts ${host})
    endif()
  endforeach()
  if(NOT hosts)
    continue()
  endif()
  math(EXPR pairs "${pairs} + 1")
  zukira_functions("${SOURCE_DIR}/src/${header}" declared defined_in_header)
  set(shared "")
  if(EXISTS "${SOURCE_DIR}/src/${stem}.cc")
    zukira_functions("${SOURCE_DIR}/src/${stem}.cc" ignored shared)
  endif()
  foreach(host IN LISTS hosts)
    set(source "${stem}-${host}.cc")
    zukira_functions("${SOURCE_DIR}/src/${source}" ignored defined)
    set(own "")
    if(EXISTS "${SOURCE_DIR}/src/${stem}-${host}.h")
      zukira_functions("${SOURCE_DIR}/src/${stem}-${host}.h" own ignored)
    endif()
    foreach(name IN LISTS declared)
      if(NOT name IN_LIST defined AND NOT name IN_LIST shared)
        string(APPEND offences
          "  src/${source}: does not define ${name}, which src/${header} declares\n")
      endif()
    endforeach()
    foreach(name IN LISTS defined)
      if(NOT name MATCHES "::" OR name MATCHES "^[A-Za-z0-9_]+::[A-Za-z0-9_]+$")
        # A member's definition (Class::Name) is its class's to declare,
        # unless src/${header} declares it as a static member.
        if(name MATCHES "::" AND NOT name IN_LIST declared)
          continue()
        endif()
        if(NOT name IN_LIST declared AND NOT name IN_LIST own AND NOT name IN_LIST entry)
          string(APPEND offences
            "  src/${source}: defines ${name}, which neither src/${header} nor "
            "src/${stem}-${host}.h declares\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Host files that do not keep to their host-free header:\n${offences}")
endif()
message(STATUS "host pairs: the host files of ${pairs} host-free headers define what they declare")
