# Install rules and the two Debian packages, one for each program.
#
#   cmake --install <build dir> [--prefix <dir>]   the two programs, their manual
#                                                  pages, uniscan's window, menu
#                                                  entry and icon, README, license
#                                                  and Debian changelog
#   cpack --config <build dir>/CPackConfig.cmake   morlak_<version>_<arch>.deb and
#                                                  uniscan_<version>_<arch>.deb
#
# Each program is an install component and becomes a package of its own, so
# that the cipher comes without Qt. scripts/package builds both, installs them
# and runs both installed programs. The install folders come from
# GNUInstallDirs, included at the top level.

set(MORLAK_UNISCAN_COMPONENTS morlak uniscan)

install(TARGETS morlak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT morlak)
install(TARGETS uniscan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT uniscan)
if(UNISCAN_WINDOW)
  install(TARGETS uniscan_window_module
          LIBRARY DESTINATION ${UNISCAN_WINDOW_MODULE_DIR} COMPONENT uniscan)
endif()
# Qt's project set-up gives executables an $ORIGIN run path for libraries
# installed beside them; there are none, and Qt comes from the system.
set_target_properties(uniscan PROPERTIES INSTALL_RPATH "")

# Manual pages and the Debian changelog, compressed as Debian keeps them
# (gzip -9n: no name, no time stamp, so the same text always gives the same bytes).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(morlak_uniscan_compressed source copy)
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${copy}"
    VERBATIM)
endfunction()

set(compressed)
foreach(program IN LISTS MORLAK_UNISCAN_COMPONENTS)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/doc/${program}.1)
  morlak_uniscan_compressed(${CMAKE_CURRENT_SOURCE_DIR}/doc/${program}.1 ${page})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
  list(APPEND compressed ${page}.gz)
endforeach()

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian)
morlak_uniscan_compressed(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${changelog})
list(APPEND compressed ${changelog}.gz)
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

# Each package's documentation folder holds the README, the license and the changelog.
foreach(program IN LISTS MORLAK_UNISCAN_COMPONENTS)
  install(FILES README.md packaging/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${program} COMPONENT ${program})
endforeach()

# The menu entry and its icon belong to the window.
if(UNISCAN_WINDOW)
  install(FILES packaging/uniscan.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT uniscan)
  install(FILES packaging/uniscan.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT uniscan)
endif()

# --------------------------------------------------------------- the packages

set(MORLAK_UNISCAN_MAINTAINER "the morlak and uniscan developers <maintainers@morlak-uniscan.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
# The Debian revision: the packages carry a Debian changelog, which makes
# them non-native packages.
set(MORLAK_UNISCAN_DEBIAN_RELEASE 1)

# The changelog's newest entry must be the version being packaged.
set(changelog_source ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source})
file(STRINGS ${changelog_source} changelog_head LIMIT_COUNT 1)
set(package_version ${PROJECT_VERSION}-${MORLAK_UNISCAN_DEBIAN_RELEASE})
if(NOT changelog_head MATCHES "^morlak-uniscan \\(${package_version}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${package_version}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morlak-uniscan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the morlak and uniscan developers")
set(CPACK_PACKAGE_CONTACT ${MORLAK_UNISCAN_MAINTAINER})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${MORLAK_UNISCAN_COMPONENTS})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MORLAK_UNISCAN_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Both come from one source tree, named as in the changelog.
set(CPACK_DEBIAN_PACKAGE_SOURCE morlak-uniscan)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (Debian package dpkg-dev) declares the libraries the
# programs link to: the C and C++ run-times and, for uniscan's window, Qt.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The two packages take over the files of the one that held both programs
# until this version: Breaks and Replaces let either install over it.
set(CPACK_DEBIAN_PACKAGE_BREAKS "morlak-uniscan (<< ${package_version})")
set(CPACK_DEBIAN_PACKAGE_REPLACES "morlak-uniscan (<< ${package_version})")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_MORLAK_PACKAGE_NAME morlak)
string(CONCAT CPACK_DEBIAN_MORLAK_DESCRIPTION
    "file cipher with key and gamma files\n"
    "morlak enciphers and deciphers whole files with two secret files of any\n"
    "content, a key file and a gamma file. Block mode writes a header from\n"
    "which deciphering tells whether the right key, gamma and counts were\n"
    "given; stream mode keeps the file's length.")

set(CPACK_DEBIAN_UNISCAN_PACKAGE_NAME uniscan)
string(CONCAT CPACK_DEBIAN_UNISCAN_DESCRIPTION
    "byte-spread checker with a chart window\n"
    "uniscan counts the 256 byte values of a file, draws them as a bar chart\n"
    "and shows Pearson's chi-square statistic against an even spread. Started\n"
    "with a results file it runs without a window and appends the statistic\n"
    "to that file.")
if(UNISCAN_WINDOW)
  # Qt loads its display plug-ins at run time, so no library link names them.
  set(CPACK_DEBIAN_UNISCAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The window's captions are set in DejaVu Sans.
  set(CPACK_DEBIAN_UNISCAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
endif()

include(CPack)
