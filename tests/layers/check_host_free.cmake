# Fails when a file of the core includes anything but the C++ standard library
# and other files of the core, or asks which host it is built for. The core is
# every file of src/ but the host files, whose names end in -posix or -win32
# (dos-posix.cc, run_dir-win32.cc): so no POSIX, iconv, Windows or other host
# header reaches the core, a file that needs one says so in its name, and a
# second host needs only host files of its own. platform/host.h, which names
# the host's entry, is the one core file that may ask for the host.
#   cmake -DSOURCE_DIR=<project> -P check_host_free.cmake
cmake_minimum_required(VERSION 3.20)

# The headers of the C++20 standard library, and the compiler's x86 vector
# intrinsics and processor questions, which every x86 host's compiler has
# (the code that uses them is chosen when the machine has the unit).
set(allowed
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare
  complex concepts condition_variable coroutine deque exception execution
  filesystem format forward_list fstream functional future initializer_list
  iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue
  random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex
  typeinfo unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp
  csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype
  cpuid.h emmintrin.h immintrin.h)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc")
set(core "")
foreach(source IN LISTS sources)
  if(NOT source MATCHES "-(posix|win32)\\.(h|cc)$")
    list(APPEND core "${source}")
  endif()
endforeach()
# The texts that the build makes of src/<folder>/texts.def are the core's too.
set(made "")
file(GLOB_RECURSE text_files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*/texts.def")
foreach(text_file IN LISTS text_files)
  string(REGEX REPLACE "\\.def$" ".h" header "${text_file}")
  list(APPEND made "${header}")
endforeach()

set(offences "")
foreach(source IN LISTS core)
  if(NOT source STREQUAL "platform/host.h")
    file(STRINGS "${SOURCE_DIR}/src/${source}" asks REGEX "_WIN32|__unix__|__linux__|__APPLE__")
    foreach(ask IN LISTS asks)
      string(STRIP "${ask}" ask)
      string(APPEND offences "  src/${source}: `${ask}`: a core file asks which host it is built for\n")
    endforeach()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(include IN LISTS includes)
    if(include MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header IN_LIST allowed)
        string(APPEND offences
          "  src/${source}: #include <${header}> is not a C++ standard header\n")
      endif()
    elseif(include MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header IN_LIST core AND NOT header IN_LIST made)
        string(APPEND offences
          "  src/${source}: #include \"${header}\" is not a file of the core\n")
      endif()
    else()
      string(APPEND offences "  src/${source}: ${include}: an include this check cannot read\n")
    endif()
  endforeach()
endforeach()

# A host file includes the other host's headers nowhere: a -posix file no
# Windows header, a -win32 file no header that only a POSIX system has.
set(windows_only windows.h shellapi.h bcrypt.h io.h)
set(posix_only unistd.h termios.h poll.h sys/wait.h dirent.h sys/file.h langinfo.h
    iconv.h libintl.h)
foreach(source IN LISTS sources)
  if(source MATCHES "-posix\\.(h|cc)$")
    set(foreign ${windows_only})
  elseif(source MATCHES "-win32\\.(h|cc)$")
    set(foreign ${posix_only})
  else()
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${include}")
    if(header IN_LIST foreign)
      string(APPEND offences "  src/${source}: #include <${header}> is the other host's\n")
    endif()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR
    "The core includes what is not its own or the C++ standard library's, or a host file the other host's headers:\n${offences}")
endif()
list(LENGTH core count)
message(STATUS "core: ${count} files of src/ include only the C++ standard library and the core")
