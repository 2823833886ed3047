# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The packages, made by CPack from what install() puts in place: a Debian
# package (the `deb` preset) and a zip for Windows (the `win32` preset).
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${NYILVANTARTAS_AUTHORS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

# The same package from every build of a commit: cpack takes the build's
# time and a fixed time zone from its own environment (cpack-config.cmake;
# the zip stores local times), the staged directories get fixed modes
# whatever the umask (cpack-stage.cmake), and strip-nondeterminism clears
# what CPack leaves, such as the ar members' modes in the .deb
# (cpack-normalize.cmake).
configure_file(cmake/cpack-config.cmake.in cpack-config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-config.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-normalize.cmake)

# What packing runs, found by the presets that pack, so that a missing tool
# stops their configure instead of their last step. CPack finds
# dpkg-shlibdeps and file again itself, and without dpkg-shlibdeps would
# quietly leave the Depends line out.
include(${CMAKE_CURRENT_LIST_DIR}/find-tool.cmake)
if(WIN32)
    set(pack_group win32)
else()
    set(pack_group deb)
endif()
if(WIN32 OR NYILVANTARTAS_DEB)
    nyilvantartas_find_tool(STRIP_NONDETERMINISM NAMES strip-nondeterminism
                            PACKAGE strip-nondeterminism GROUP ${pack_group}
                            WHY "Packing makes the package reproducible with strip-nondeterminism")
endif()
if(NYILVANTARTAS_DEB)
    nyilvantartas_find_tool(DPKG_SHLIBDEPS NAMES dpkg-shlibdeps PACKAGE dpkg-dev GROUP deb
                            WHY "The Debian package's Depends line comes from dpkg-shlibdeps")
    nyilvantartas_find_tool(FILE_COMMAND NAMES file PACKAGE file GROUP deb
                            WHY "CPack picks the Debian package's programs out with file")
endif()
set(CPACK_NYILVANTARTAS_STRIP_NONDETERMINISM "${STRIP_NONDETERMINISM}")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
    # Explorer's "Extract All" already proposes a folder named after the
    # zip: the files sit at the zip's top, not in a folder of that name.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NYILVANTARTAS_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # CPack puts the summary first and keeps these lines as they are.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
An interactive console dialog, in Hungarian, that builds a register of up
to 100 people for one run: it asks how many people there are, then each
person's personal identification number. It then reports whether the
register holds a man (a number that begins with the digit 1), the ordinal
of the first man, and how many men it holds.
.
It reads only standard input and writes only standard output, so answers
can be typed at a terminal or piped in from a file.]])
endif()

include(CPack)
