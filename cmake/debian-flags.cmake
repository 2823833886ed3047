# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The flags that Debian builds its own packages with, all hardening on, for
# the Debian package's program and the benchmark's hardened yardstick.
include(${CMAKE_CURRENT_LIST_DIR}/find-tool.cmake)

# Gives TARGET dpkg-buildflags' CPPFLAGS, CFLAGS or CXXFLAGS (by each
# source's language) and LDFLAGS. They go BEFORE the target's other options:
# still after CMake's build-type flags, so that -O2 -g win over -O3, but
# before the project's warnings, whose -Wformat=2 a later -Wformat would
# quietly lower to -Wformat=1.
function(nyilvantartas_debian_flags target)
    nyilvantartas_find_tool(DPKG_BUILDFLAGS NAMES dpkg-buildflags PACKAGE dpkg-dev GROUP deb
                            WHY "Debian's build flags come from dpkg-buildflags")
    foreach(kind IN ITEMS CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        # Run in the source directory, which -ffile-prefix-map then maps to
        # ".", so that no build's path reaches the program.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY
        )
        separate_arguments(${kind} UNIX_COMMAND "${flags}")
    endforeach()
    # dpkg 1.22 adds -fcf-protection (Intel CET) for x86 with hardening=+all;
    # Debian 12's dpkg 1.21 does not yet, so it is added here.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
        foreach(lang IN ITEMS C CXX)
            if(NOT "-fcf-protection" IN_LIST ${lang}FLAGS)
                list(APPEND ${lang}FLAGS -fcf-protection)
            endif()
        endforeach()
    endif()
    target_compile_options(
        ${target} BEFORE PRIVATE
        ${CPPFLAGS}
        "$<$<COMPILE_LANGUAGE:C>:${CFLAGS}>"
        "$<$<COMPILE_LANGUAGE:CXX>:${CXXFLAGS}>"
    )
    target_link_options(${target} PRIVATE ${LDFLAGS})
endfunction()
