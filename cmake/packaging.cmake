# Installation and the Debian package.
#
#   bin/stubsmith                   the builder
#   bin/orbit_tutor                 a launcher: starts the tutorial in the
#                                   private folder, so that its ./orbit.exe is
#                                   the installed simulation
#   libexec/orbit-tools/orbit_tutor the tutorial
#   libexec/orbit-tools/orbit.exe   the simulation (target orbit_sim), started
#                                   by the tutorial, or alone by its full path
#   share/man/man1/*.1.gz           the manual pages, orbit.exe(1) included
#   share/doc/orbit-tools/          copyright (the licences of the program and
#                                   of the data built into it), and in the
#                                   package changelog.Debian.gz
#
# The simulation gets no command in bin: its name is the tutorial's, with a
# DOS extension that does not belong on the PATH, and it calls itself
# orbit.exe in its help and messages, so a renamed link would contradict
# them. Scripts and users who want it alone call
# /usr/libexec/orbit-tools/orbit.exe, as its manual page says: programs
# that are not run from the PATH belong in libexec.
#
# `cmake --install BUILD` installs under CMAKE_INSTALL_PREFIX (/usr/local by
# default); `cpack` in the build folder makes the .deb, which installs under
# /usr. The launcher finds the private folder from its own place, so any
# prefix, DESTDIR staging or symbolic link to it works.
include(GNUInstallDirs)

# The tutorial and the simulation it starts, relative to the prefix
# (CMAKE_INSTALL_LIBEXECDIR is the setting to move it).
set(OT_INSTALL_PRIVATEDIR "${CMAKE_INSTALL_LIBEXECDIR}/orbit-tools")

install(TARGETS stubsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orbit_tutor orbit_sim RUNTIME DESTINATION ${OT_INSTALL_PRIVATEDIR})

# The launcher's path from its own folder to the private folder.
file(RELATIVE_PATH OT_LAUNCHER_TO_PRIVATE /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${OT_INSTALL_PRIVATEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/orbit_tutor-launcher.sh.in ${PROJECT_BINARY_DIR}/launcher/orbit_tutor @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/orbit_tutor DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed as Debian keeps them.
set(OT_MAN_PAGES "")
foreach(page stubsmith.1 orbit_tutor.1 orbit.exe.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND OT_MAN_PAGES ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${OT_MAN_PAGES})
install(FILES ${OT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's maintainer: a packager sets their own address; the default
# names the project, at a domain reserved for examples, so that it reaches
# nobody by accident and lintian still takes it as an address.
set(CPACK_PACKAGE_CONTACT "orbit-tools developers <orbit-tools@example.org>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")
set(OT_DEBIAN_RELEASE 1)
set(OT_DEBIAN_VERSION ${PROJECT_VERSION}-${OT_DEBIAN_RELEASE})
set(OT_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbit-tools)

# The machine-readable copyright file: the program's licence (the text of
# LICENSE) and the notices of the data built into the programs.
set(OT_COPYRIGHT_PARTS orbit-tools.txt hershey.txt coastline.txt)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ot_licence)
string(REGEX REPLACE "^.*\n(Permission is hereby)" "\\1" ot_licence "${ot_licence}")
string(REGEX REPLACE "\n+$" "" ot_licence "${ot_licence}")
string(REPLACE "\n\n" "\n.\n" ot_licence "${ot_licence}")
string(REPLACE "\n" "\n " ot_licence "${ot_licence}")
set(ot_copyright "")
foreach(part ${OT_COPYRIGHT_PARTS})
  file(READ ${CMAKE_CURRENT_LIST_DIR}/copyright/${part} ot_part)
  string(APPEND ot_copyright "${ot_part}")
  if(part STREQUAL "orbit-tools.txt")
    string(APPEND ot_copyright " ${ot_licence}\n")
  endif()
  string(APPEND ot_copyright "\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/copyright/${part})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "\n+$" "\n" ot_copyright "${ot_copyright}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright CONTENT "${ot_copyright}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${OT_DOCDIR})

# The Debian changelog, compressed without a time stamp.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${PROJECT_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/doc/changelog.Debian > ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${OT_DOCDIR})

# What lintian reports that is so on purpose, each with its reason.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME orbit-tools)

# The time of every file in the package: SOURCE_DATE_EPOCH when it is set,
# else the time of the source's last commit, found when cpack runs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in ${PROJECT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbit-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "orbits tutorial, orbit simulation and FORTRAN shell builder for the terminal")
# CPack puts the summary first and indents the lines as Debian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "orbit_tutor teaches the fundamentals of orbits in text and graphics lessons
(ellipses, the geocentric equatorial coordinate system, the vectors r, v, h
and n, the classical orbital elements) and starts orbit.exe, a graphic orbit
simulation: an orbit defined by its elements or state vectors is shown in
three views and propagated with Kepler's equation or with the J2 term;
orbit.exe also converts and propagates orbits for scripts.
stubsmith lays out a FORTRAN program's modules, variables and calls and
writes its documented source shell, interactively or from a script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OT_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Direct colour needs the -direct terminal entries.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gfortran)
set(CPACK_STRIP_FILES ON)
include(CPack)
