# The wrapper's message catalogs: po/LANG.po compiled with msgfmt into
# <build>/locale/LANG/LC_MESSAGES/zukira.mo, where the build-tree wrapper
# looks, and installed into the locale directory, where the installed one
# looks (found from its own directory, so the tree may be moved).
include(GNUInstallDirs)
find_package(Gettext REQUIRED)  # msgfmt; tools/install-deps installs gettext
if(NOT WIN32)
  find_package(Intl REQUIRED)   # gettext(3): in the C library on glibc
endif()                         # (Windows: the wrapper reads the catalogs itself)

set(ZUKIRA_CATALOG_LANGUAGES ja)
set(zukira_catalogs "")
foreach(language IN LISTS ZUKIRA_CATALOG_LANGUAGES)
  set(po "${PROJECT_SOURCE_DIR}/po/${language}.po")
  set(mo "${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/zukira.mo")
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES"
    COMMAND "${GETTEXT_MSGFMT_EXECUTABLE}" --check -o "${mo}" "${po}"
    DEPENDS "${po}"
    COMMENT "Compiling the ${language} message catalog"
    VERBATIM)
  list(APPEND zukira_catalogs "${mo}")
  install(FILES "${mo}" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES")
endforeach()
add_custom_target(zukira-catalogs DEPENDS ${zukira_catalogs})

# Where the installed wrapper finds the catalogs, from its own directory.
file(RELATIVE_PATH ZUKIRA_LOCALEDIR_FROM_BINDIR
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LOCALEDIR}")
