# Cross build for the Windows console with mingw-w64, from a Debian machine:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The binaries are static (no DLL of the toolchain to ship), and the tests
# run under wine (tools/windows-tests sets up its prefix and server).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZUKIRA_MINGW_PREFIX x86_64-w64-mingw32)
# The -posix variants carry std::thread and the other threads support of
# C++20; the -win32 ones do not.
set(CMAKE_C_COMPILER ${ZUKIRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUKIRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUKIRA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZUKIRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ZUKIRA_WINE NAMES wine wine64)
if(ZUKIRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUKIRA_WINE})
endif()
