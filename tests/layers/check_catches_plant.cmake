# Fails unless a layer check refuses a tree with one planted line: src/ is
# copied to a scratch directory, LINE is put at the top of FILE there (a
# ";" of it written [semicolon]), and CHECK must then fail and name FILE.
#   cmake -DSOURCE_DIR=<project> -DSCRATCH=<dir> -DCHECK=<script>
#         -DFILE=<path under src/> -DLINE=<text> -P check_catches_plant.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(COPY "${SOURCE_DIR}/src" DESTINATION "${SCRATCH}")
if(NOT EXISTS "${SCRATCH}/src/${FILE}")
  message(FATAL_ERROR "src/${FILE} is not a file of the tree")
endif()
string(REPLACE "[semicolon]" ";" LINE "${LINE}")
file(READ "${SCRATCH}/src/${FILE}" text)
file(WRITE "${SCRATCH}/src/${FILE}" "${LINE}\n${text}")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SCRATCH} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with `${LINE}` in src/${FILE}:\n${out}${err}")
endif()
string(FIND "${err}" "src/${FILE}" named)
if(named LESS 0)
  message(FATAL_ERROR "the check failed without naming src/${FILE}:\n${err}")
endif()
message(STATUS "refused as it should: `${LINE}` in src/${FILE}")
