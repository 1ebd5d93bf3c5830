# Fails when a test file of tests/ (X_test.cc) is in no test target: the
# targets list their sources by name, so a new file must be named there.
#   cmake -DSOURCE_DIR=<project> -P check_tests_listed.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${SOURCE_DIR}/tests/CMakeLists.txt" lists)
file(GLOB_RECURSE tests RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/*_test.cc")
set(missing "")
foreach(test IN LISTS tests)
  string(FIND "${lists}" "  ${test}\n" at)
  if(at LESS 0)
    string(APPEND missing "  tests/${test}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Test files that no target of tests/CMakeLists.txt lists:\n${missing}")
endif()
list(LENGTH tests count)
message(STATUS "tests: all ${count} test files are in a test target")
