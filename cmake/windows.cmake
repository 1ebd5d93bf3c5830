# The Windows console host, cross-built with mingw-w64 (cmake/mingw-w64.cmake).
# The core above the platform layer is the same library as on POSIX; from here
# on the converter, the drives, the host and the wrapper are Windows' own.

# Unicode Win32 calls everywhere (the W functions), Windows 8 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                        _WIN32_WINNT=0x0602)

# The converter that platform/charset.h declares: code page 932 through
# MultiByteToWideChar and WideCharToMultiByte.
add_library(zukira_host_charset STATIC src/platform/charset-win32.cc
                                       src/platform/wide-win32.cc)
target_link_libraries(zukira_host_charset PUBLIC zukira_core)
target_link_libraries(zukira_core PUBLIC zukira_host_charset)

# The drive models: Windows' own, and the POSIX one, pure code, which the
# in-memory machine of the tests lays its tree out with on every host.
add_library(zukira_host_drives STATIC src/platform/posix_drives.cc
                                      src/platform/drives-win32.cc)
target_link_libraries(zukira_host_drives PUBLIC zukira_core)

# MS-DOS and the PC-9801 played on the Windows console.
set(zukira_win_host_sources
  src/platform/dos-win32.cc
  src/platform/exec-win32.cc
  src/platform/files-win32.cc
  src/platform/host_rules-win32.cc
  src/platform/keyboard-win32.cc
  src/platform/signals-win32.cc)
if(zukira_win_host_sources)
  add_library(zukira_host STATIC ${zukira_win_host_sources})
  # shell32: CommandLineToArgvW, which reads the program's arguments.
  target_link_libraries(zukira_host PUBLIC zukira_core zukira_host_drives shell32)
  add_executable(zukira src/flow/main.cc)
  target_link_libraries(zukira PRIVATE zukira_host)
endif()

include(cmake/windows_wrapper.cmake OPTIONAL)

if(ZUKIRA_TESTS)
  add_library(zukira_fake STATIC tests/support/fake_dos.cc)
  target_include_directories(zukira_fake PUBLIC tests)
  target_link_libraries(zukira_fake PUBLIC zukira_core zukira_host_drives)
  enable_testing()
  add_subdirectory(tests/windows)
  # The Windows host's own pieces have unit tests of their own.
  if(TARGET zukira_host AND TARGET zukira_unit_tests)
    target_link_libraries(zukira_unit_tests PRIVATE zukira_host)
  endif()
  # And so has the wrapper's (its run directory).
  if(TARGET zukira_wrapper_win AND TARGET zukira_unit_tests)
    target_link_libraries(zukira_unit_tests PRIVATE zukira_wrapper_win)
  endif()
endif()
