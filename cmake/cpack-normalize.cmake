# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Run by cpack on each package it wrote: strip-nondeterminism sets what
# still depends on the build (times, the ar members' modes) from
# SOURCE_DATE_EPOCH.
find_program(STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT STRIP_NONDETERMINISM)
    message(FATAL_ERROR "The packages need strip-nondeterminism: install the Debian package "
                        "strip-nondeterminism.")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    # A .deb is an ar archive, which strip-nondeterminism does not guess.
    if(package MATCHES "[.]deb$")
        set(type ar)
    else()
        set(type zip)
    endif()
    execute_process(
        COMMAND ${STRIP_NONDETERMINISM} --normalizers=+ar -t ${type}
                -T $ENV{SOURCE_DATE_EPOCH} ${package}
        COMMAND_ERROR_IS_FATAL ANY
    )
endforeach()
