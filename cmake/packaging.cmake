# Installation and the Debian package.
#
#   bin/stubsmith                   the builder
#   bin/orbit_tutor                 a launcher: starts the tutorial in the
#                                   private folder, so that its ./orbit.exe is
#                                   the installed simulation
#   lib/orbit-tools/orbit_tutor     the tutorial
#   lib/orbit-tools/orbit.exe       the simulation (target orbit_sim), started
#                                   by the tutorial, or alone by its full path
#   share/man/man1/*.1.gz           the manual pages, orbit.exe(1) included
#
# The simulation gets no command in bin: its name is the tutorial's, with a
# DOS extension that does not belong on the PATH, and it calls itself
# orbit.exe in its help and messages, so a renamed link would contradict
# them. Scripts and users who want it alone call
# /usr/lib/orbit-tools/orbit.exe, as its manual page says.
#
# `cmake --install BUILD` installs under CMAKE_INSTALL_PREFIX (/usr/local by
# default); `cpack` in the build folder makes the .deb, which installs under
# /usr. The launcher finds the private folder from its own place, so any
# prefix, DESTDIR staging or symbolic link to it works.
include(GNUInstallDirs)

set(OT_INSTALL_PRIVATEDIR "lib/orbit-tools" CACHE STRING
    "Folder (relative to the prefix) for the tutorial and the simulation it starts")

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbit-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "orbit-tools maintainers <orbit-tools@localhost>" CACHE STRING
    "Maintainer of the Debian package")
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
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Direct colour needs the -direct terminal entries.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gfortran)
set(CPACK_STRIP_FILES ON)
include(CPack)
