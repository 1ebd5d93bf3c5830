# Installation of the host build, and its Debian package.
#
#   cmake --install build --prefix DIR
#     DIR/bin/zukira                    the wrapper that users type
#     DIR/libexec/zukira/zukira         the program, where the wrapper finds it
#     DIR/share/zukira/ZUKIRA.BAT       the wrapper batch file for MS-DOS
#     DIR/share/zukira/ZUKIRA.CFG       the example configuration (CP932, CR LF)
#     DIR/share/man/man1/zukira.1.gz    the manual page (gzip -9n)
#     DIR/share/man/ja/man1/zukira.1.gz the manual page in Japanese (UTF-8)
#     DIR/share/bash-completion/completions/zukira
#                                       bash's completion of its options and names
#     DIR/share/applications/zukira.desktop
#                                       the desktops' "Open with" entry
#     DIR/share/doc/zukira/copyright    the licence (Debian's machine-readable form)
#     DIR/share/doc/zukira/changelog.gz the release history (Debian format)
#
#   cd build && cpack -G DEB            zukira_<version>_<arch>.deb
#
# With --strip, and always in the package (but for a sanitizer build), both
# binaries lose their symbols and the sections that only the build needs.
include(GNUInstallDirs)

# The wrapper looks for the program in <its own directory>/../libexec/zukira,
# so the two directories must stay siblings.
cmake_path(GET CMAKE_INSTALL_FULL_BINDIR PARENT_PATH zukira_prefix)
cmake_path(APPEND zukira_prefix "libexec" OUTPUT_VARIABLE zukira_libexec_expected)
cmake_path(NORMAL_PATH zukira_libexec_expected)
cmake_path(SET zukira_libexec_given NORMALIZE "${CMAKE_INSTALL_FULL_LIBEXECDIR}")
if(NOT zukira_libexec_expected STREQUAL zukira_libexec_given)
  message(FATAL_ERROR
    "The wrapper finds the program in <bindir>/../libexec/zukira: "
    "CMAKE_INSTALL_LIBEXECDIR (${CMAKE_INSTALL_FULL_LIBEXECDIR}) must be "
    "${zukira_libexec_expected}.")
endif()

set(ZUKIRA_MAINTAINER "ZUKIRA Developers <zukira@example.org>")

# The wrapper target is installed under the name users type.
install(PROGRAMS "$<TARGET_FILE:zukira-run>"
        DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME zukira)
install(TARGETS zukira RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/zukira")
# install(PROGRAMS) leaves stripping to us, and install(TARGETS) keeps the
# .comment and .note sections (compiler versions) that no run needs: strip
# both as Debian's own tools do (cmake --install --strip, cpack).
if(CMAKE_STRIP)
  set(zukira_stripped "")
  foreach(zukira_file IN ITEMS "${CMAKE_INSTALL_BINDIR}/zukira"
                               "${CMAKE_INSTALL_LIBEXECDIR}/zukira/zukira")
    if(NOT IS_ABSOLUTE "${zukira_file}")
      set(zukira_file "\${CMAKE_INSTALL_PREFIX}/${zukira_file}")
    endif()
    string(APPEND zukira_stripped "
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              --remove-section=.note \"\$ENV{DESTDIR}${zukira_file}\"
                      RESULT_VARIABLE zukira_result)
      if(zukira_result)
        message(FATAL_ERROR \"${CMAKE_STRIP} failed on ${zukira_file}\")
      endif()")
  endforeach()
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)${zukira_stripped}
    endif()")
endif()
install(FILES
  "${PROJECT_SOURCE_DIR}/examples/ZUKIRA.BAT"
  "${PROJECT_SOURCE_DIR}/examples/ZUKIRA.CFG"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/zukira")

# The manual page and the release history are installed compressed, as man
# and Debian expect them: gzip -9n (no name, no time stamp) makes the same
# bytes from the same text, when the tree is installed.
find_program(ZUKIRA_GZIP gzip REQUIRED)
mark_as_advanced(ZUKIRA_GZIP)
foreach(zukira_text IN ITEMS zukira.1 zukira.ja.1 changelog)
  install(CODE "
    execute_process(COMMAND \"${ZUKIRA_GZIP}\" -9nc \"${PROJECT_SOURCE_DIR}/docs/${zukira_text}\"
                    OUTPUT_FILE \"${PROJECT_BINARY_DIR}/${zukira_text}.gz\"
                    RESULT_VARIABLE zukira_result)
    if(zukira_result)
      message(FATAL_ERROR \"gzip failed on docs/${zukira_text}\")
    endif()")
endforeach()
install(FILES "${PROJECT_BINARY_DIR}/zukira.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# man -L ja (or a Japanese locale) finds it in the ja/ tree under its own name.
install(FILES "${PROJECT_BINARY_DIR}/zukira.ja.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/ja/man1"
        RENAME zukira.1.gz)
install(FILES "${PROJECT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The bash completion goes where bash-completion loads it on demand (it looks
# in share/bash-completion/completions of each of XDG_DATA_DIRS), the desktop
# entry where desktops find the programs that open a file.
install(FILES "${PROJECT_SOURCE_DIR}/share/bash-completion/completions/zukira"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES "${PROJECT_SOURCE_DIR}/share/applications/zukira.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The copyright file in Debian's machine-readable form, the licence's text
# taken from LICENSE: the paragraphs after the copyright line, each line
# indented by one blank, an empty line as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" zukira_license)
string(FIND "${zukira_license}" "Permission is hereby granted" zukira_at)
if(zukira_at LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the text of the Expat licence")
endif()
string(SUBSTRING "${zukira_license}" ${zukira_at} -1 zukira_license)
string(STRIP "${zukira_license}" zukira_license)
string(REPLACE "\n\n" "\n.\n" zukira_license "${zukira_license}")
string(REPLACE "\n" "\n " zukira_license "${zukira_license}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/copyright" CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zukira
Upstream-Contact: @ZUKIRA_MAINTAINER@

Files: *
Copyright: 2026 ZUKIRA Developers
License: Expat
 @zukira_license@
]] @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# --- Debian package ----------------------------------------------------------

set(CPACK_PACKAGE_NAME "zukira")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ZUKIRA Developers")
set(CPACK_PACKAGE_CONTACT "${ZUKIRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "choose the command for a file by the head of its name")
set(CPACK_PACKAGE_DESCRIPTION
"ZUKIRA looks at how a file name begins, picks the command configured for
that head in ZUKIRA.CFG (or the catch-all entry !OTHER!) and runs it on the
file. It is the host build of a small Japanese console program of the NEC
PC-9801 under MS-DOS: its screen texts are Japanese, its configuration file
is CP932 text, and it plays the MS-DOS drives, command interpreter and
keyboard on a POSIX terminal.")
if(ZUKIRA_SANITIZE)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUKIRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
find_program(ZUKIRA_DPKG dpkg)
mark_as_advanced(ZUKIRA_DPKG)
if(ZUKIRA_DPKG)
  execute_process(COMMAND "${ZUKIRA_DPKG}" --print-architecture
                  OUTPUT_VARIABLE zukira_deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(zukira_deb_arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${zukira_deb_arch}")
  endif()
endif()

# Depends: libc6 and libstdc++6 at most. dpkg-shlibdeps would add libgcc-s1
# (which libstdc++6 already depends on), and the sanitizer runtimes in a
# sanitizer build, so it is not switched on for the package. Instead the
# entries it finds for those two libraries, from the binaries of this build,
# are taken when the package is made (a release build links the C++ runtime
# in, and then needs libc6 alone); the fixed minimums below stand in when it
# is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 11)")
if(NOT CMAKE_CONFIGURATION_TYPES)
  set(ZUKIRA_CPACK_OPTIONS "${PROJECT_BINARY_DIR}/ZukiraCPackOptions.cmake")
  file(GENERATE OUTPUT "${ZUKIRA_CPACK_OPTIONS}" CONTENT [==[
# Read by cpack: the Depends field from the libraries that the binaries use.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZUKIRA_SHLIBDEPS dpkg-shlibdeps)
  set(zukira_work "${CPACK_PACKAGE_DIRECTORY}")
  if(NOT zukira_work)
    set(zukira_work "$<TARGET_FILE_DIR:zukira>")
  endif()
  string(APPEND zukira_work "/_CPack_Packages/zukira-shlibdeps")
  if(ZUKIRA_SHLIBDEPS)
    file(MAKE_DIRECTORY "${zukira_work}/debian")
    file(WRITE "${zukira_work}/debian/control" "")
    execute_process(
      COMMAND "${ZUKIRA_SHLIBDEPS}" -O "$<TARGET_FILE:zukira>" "$<TARGET_FILE:zukira-run>"
      WORKING_DIRECTORY "${zukira_work}"
      OUTPUT_VARIABLE zukira_shlibs OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET RESULT_VARIABLE zukira_result)
    file(REMOVE_RECURSE "${zukira_work}")
    set(zukira_depends "")
    if(zukira_result EQUAL 0 AND zukira_shlibs MATCHES "shlibs:Depends=(.*)")
      string(REPLACE ", " ";" zukira_clauses "${CMAKE_MATCH_1}")
      foreach(zukira_clause IN LISTS zukira_clauses)
        if(zukira_clause MATCHES "^(libc6|libstdc\\+\\+6)( |$)")
          list(APPEND zukira_depends "${zukira_clause}")
        endif()
      endforeach()
    endif()
    list(LENGTH zukira_depends zukira_count)
    if(zukira_count GREATER 0)
      list(SORT zukira_depends)
      list(JOIN zukira_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    endif()
  endif()
endif()
]==])
  set(CPACK_PROJECT_CONFIG_FILE "${ZUKIRA_CPACK_OPTIONS}")
endif()

if(ZUKIRA_DPKG)
  set(CPACK_GENERATOR "DEB")
else()
  set(CPACK_GENERATOR "TGZ")
endif()
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/demo/")
include(CPack)
