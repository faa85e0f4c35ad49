# Install rules and the Debian package.
#
#   cmake --install <build dir> [--prefix <dir>]   the two programs, their manual
#                                                  pages, uniscan's menu entry and
#                                                  icon, README and license
#   cpack --config <build dir>/CPackConfig.cmake   morlak-uniscan_<version>_<arch>.deb
#
# scripts/package builds the package, installs it and runs both installed programs.
# The install folders come from GNUInstallDirs, included at the top level.

set(MORLAK_UNISCAN_PACKAGE morlak-uniscan)
set(MORLAK_UNISCAN_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MORLAK_UNISCAN_PACKAGE})

install(TARGETS morlak uniscan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(UNISCAN_WINDOW)
  install(TARGETS uniscan_window_module LIBRARY DESTINATION ${UNISCAN_WINDOW_MODULE_DIR})
endif()
# Qt's project set-up gives executables an $ORIGIN run path for libraries
# installed beside them; there are none, and Qt comes from the system.
set_target_properties(uniscan PROPERTIES INSTALL_RPATH "")

# Manual pages, compressed as Debian keeps them (gzip -9n: no name, no time
# stamp, so the same page always gives the same bytes).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(manual_pages)
foreach(page IN ITEMS morlak.1 uniscan.1)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/doc/${page})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing manual page ${page}"
    VERBATIM)
  list(APPEND manual_pages ${copy}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The menu entry and its icon belong to the window.
if(UNISCAN_WINDOW)
  install(FILES packaging/uniscan.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES packaging/uniscan.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
endif()

install(FILES README.md packaging/copyright DESTINATION ${MORLAK_UNISCAN_DOCDIR})

# ---------------------------------------------------------------- the package

set(MORLAK_UNISCAN_MAINTAINER "the morlak and uniscan developers <maintainers@morlak-uniscan.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MORLAK_UNISCAN_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the morlak and uniscan developers")
set(CPACK_PACKAGE_CONTACT ${MORLAK_UNISCAN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file cipher with key and gamma files, and a byte-spread checker")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "morlak enciphers and deciphers whole files with two secret files of any\n"
    "content, a key file and a gamma file. Block mode writes a header from\n"
    "which deciphering tells whether the right key, gamma and counts were\n"
    "given; stream mode keeps the file's length.\n"
    "\n"
    "uniscan counts the 256 byte values of a file, draws them as a bar chart\n"
    "and shows Pearson's chi-square statistic against an even spread. Started\n"
    "with a results file it runs without a window and appends the statistic\n"
    "to that file.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (Debian package dpkg-dev) declares the libraries the
# programs link to: the C and C++ run-times and, for the window, Qt.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(UNISCAN_WINDOW)
  # Qt loads its display plug-ins at run time, so no library link names them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The window's captions are set in DejaVu Sans.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
