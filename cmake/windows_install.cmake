# What the Windows build installs, and the ZIP package.
#
# In the build tree it is zukira-run.exe beside the program zukira.exe;
# installed (and in the ZIP) it is bin\zukira.exe, and the program is
# libexec\zukira\zukira.exe, where the wrapper finds it:
#   bin\zukira.exe                            the wrapper that users type
#   libexec\zukira\zukira.exe                 the program
#   share\zukira\ZUKIRA.BAT                   the wrapper batch file for MS-DOS
#   share\zukira\ZUKIRA.CFG                   the example configuration, with
#                                             commands of Windows (examples/windows)
#   share\locale\ja\LC_MESSAGES\zukira.mo     the wrapper's Japanese messages
#   README-Windows.txt                        for the Windows user (made from
#                                             docs/README-Windows.txt.in: UTF-8
#                                             with a byte order mark, CR LF)
#   LICENSE
#
#   cd build-win && cpack -G ZIP              zukira-<version>-win64.zip
include(GNUInstallDirs)

set_target_properties(zukira-run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# --init in the build tree takes the example from beside the wrapper.
configure_file(${PROJECT_SOURCE_DIR}/examples/windows/ZUKIRA.CFG
               ${PROJECT_BINARY_DIR}/examples/ZUKIRA.CFG COPYONLY)

install(PROGRAMS "$<TARGET_FILE:zukira-run>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
        RENAME zukira.exe)
# install(PROGRAMS) leaves stripping to us: cmake --install --strip and cpack
# strip the wrapper as install(TARGETS) strips the program.
if(CMAKE_STRIP)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zukira.exe\"
        RESULT_VARIABLE zukira_result)
      if(zukira_result)
        message(FATAL_ERROR \"${CMAKE_STRIP} failed on zukira.exe\")
      endif()
    endif()")
endif()
if(TARGET zukira)
  install(TARGETS zukira RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/zukira")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/examples/ZUKIRA.BAT" "${PROJECT_SOURCE_DIR}/examples/windows/ZUKIRA.CFG"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zukira")
# Notepad, and every other Windows editor, reads UTF-8 with a byte order mark
# and CR LF line ends; the source keeps its mark and LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-Windows.txt.in
               ${PROJECT_BINARY_DIR}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES "${PROJECT_BINARY_DIR}/README-Windows.txt" "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION .)

set(CPACK_PACKAGE_NAME "zukira")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ZUKIRA Developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "choose the command for a file by the head of its name")
set(CPACK_SYSTEM_NAME "win64")
set(CPACK_GENERATOR "ZIP")
set(CPACK_STRIP_FILES ON)
include(CPack)
