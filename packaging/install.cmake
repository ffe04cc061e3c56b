# SPDX-License-Identifier: GPL-2.0-or-later
# Installation and the Debian package: the binary, the manual page, the
# desktop entry and the icons in their usual places under the prefix, then
# CPack's DEB settings.  Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)

set(TREVALO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS trevalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are kept compressed, without a name or time stamp in the
# gzip header so that the same page always gives the same bytes.  The page
# names the project's version.
configure_file(${TREVALO_PACKAGING_DIR}/trevalo.1 ${CMAKE_BINARY_DIR}/trevalo.1 @ONLY)
set(TREVALO_MANPAGE ${CMAKE_BINARY_DIR}/trevalo.1.gz)
add_custom_command(OUTPUT ${TREVALO_MANPAGE}
  COMMAND sh -c "gzip -9 -n -c \"$1\" >\"$2\"" sh ${CMAKE_BINARY_DIR}/trevalo.1 ${TREVALO_MANPAGE}
  DEPENDS ${CMAKE_BINARY_DIR}/trevalo.1
  COMMENT "Compressing the manual page" VERBATIM)
add_custom_target(trevalo_manpage ALL DEPENDS ${TREVALO_MANPAGE})
install(FILES ${TREVALO_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${TREVALO_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${TREVALO_PACKAGING_DIR}/trevalo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TREVALO_PACKAGING_DIR}/icons/trevalo-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME trevalo.png)
install(FILES ${TREVALO_PACKAGING_DIR}/icons/trevalo-32.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME trevalo.png)

# The icons are made from the browse buttons' folder art; the committed
# PNGs are checked against it, and `trevalo_mkicon OUT48 OUT32` remakes them.
add_executable(trevalo_mkicon ${TREVALO_PACKAGING_DIR}/mkicon.cxx)
target_link_libraries(trevalo_mkicon PRIVATE trevalo_app)

if(TREVALO_TESTS)
  add_test(NAME package_icons COMMAND trevalo_mkicon --check
    ${TREVALO_PACKAGING_DIR}/icons/trevalo-48.png ${TREVALO_PACKAGING_DIR}/icons/trevalo-32.png)
  add_test(NAME package_deb
    COMMAND bash ${TREVALO_PACKAGING_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(package_icons package_deb PROPERTIES LABELS package TIMEOUT 300)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevalo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trevalo developers")
set(CPACK_PACKAGE_CONTACT "Trevalo developers <trevalo@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and compare the copies of files shared by two directory trees")
set(CPACK_PACKAGE_DESCRIPTION "Trevalo walks two directory trees and tells, for every file of the first,
where the second holds a file of the same name (anywhere, or at the same
relative path) and whether the two copies are identical, using diff.
A double click on a result shows the pair side by side with the changes
highlighted; two directories, or a file or directory of a CVS, Subversion
or git working copy against a revision, can be compared in the same viewer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cvs, subversion, git")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# diff is run, never linked.  The libraries (FLTK, C, C++) come from the
# binary itself where dpkg-shlibdeps can tell them, with their versions
# (xxhash among them).
find_program(TREVALO_SHLIBDEPS dpkg-shlibdeps)
if(TREVALO_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "diffutils")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfltk1.3, libxxhash0, diffutils")
endif()
include(CPack)
