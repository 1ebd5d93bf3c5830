# Fails when a file of src/ includes a header of a folder that stands after
# its own in src/LAYERS, or of a folder that the list does not name. A
# folder is a layer of its own, a sub-folder too (wrapper/text is not
# wrapper/check): a file's layer is the folder that holds it.
#   cmake -DSOURCE_DIR=<project> -P check_layers.cmake
file(STRINGS "${SOURCE_DIR}/src/LAYERS" lines)
set(layers "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  list(APPEND layers "${line}")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc")
set(offences "")
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  list(FIND layers "${folder}" own)
  if(own LESS 0)
    string(APPEND offences "  src/${source}: its folder ${folder}/ is not in src/LAYERS\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${include}")
    if(NOT header MATCHES "/")
      continue()
    endif()
    get_filename_component(target "${header}" DIRECTORY)
    list(FIND layers "${target}" rank)
    if(rank LESS 0)
      string(APPEND offences "  src/${source}: #include \"${header}\": ${target}/ is not in src/LAYERS\n")
    elseif(rank GREATER own)
      string(APPEND offences
        "  src/${source}: #include \"${header}\" points up (${folder}/ is below ${target}/)\n")
    endif()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes against the order of src/LAYERS:\n${offences}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files of src/ include only their own or lower folders")
