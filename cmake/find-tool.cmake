# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The one way a configure finds a program that a build, its tests or its
# packing need: found once, into a cache variable that -D<VAR>=... can set,
# or else the configure names the Debian package that brings it.
include_guard(GLOBAL)

# nyilvantartas_find_tool(VAR NAMES name... GROUP group WHY sentence
#                         [PATHS dir...] [OPTIONAL what-happens-without])
# Sets VAR to the program's full path; WHY says what runs it. A missing
# program stops the configure; an OPTIONAL one only warns, saying what
# happens without it, but under CI, which must never skip a check, it stops
# the configure too. GROUP is the group of tools/debian-packages that brings
# it, the one home of which package brings what.
function(nyilvantartas_find_tool var)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "GROUP;WHY;OPTIONAL" "NAMES;PATHS")
    if(arg_PATHS)
        find_program(${var} NAMES ${arg_NAMES} PATHS ${arg_PATHS} NO_DEFAULT_PATH)
    else()
        find_program(${var} NAMES ${arg_NAMES})
    endif()
    if(${var})
        return()
    endif()
    list(JOIN arg_NAMES " or " names)
    set(where "")
    if(arg_PATHS)
        list(JOIN arg_PATHS " or " where)
        set(where " in ${where}")
    endif()
    nyilvantartas_missing_tool("${arg_WHY}, but ${names} was not found${where}"
                               GROUP ${arg_GROUP} OPTIONAL "${arg_OPTIONAL}")
endfunction()

# nyilvantartas_missing_tool(text... GROUP group [OPTIONAL what])
# Stops the configure (or warns, for an OPTIONAL tool outside CI) with the
# TEXT pieces joined and the packages of GROUP, read from
# tools/debian-packages, with the command that installs them.
function(nyilvantartas_missing_tool)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "GROUP;OPTIONAL" "")
    string(JOIN "" text ${arg_UNPARSED_ARGUMENTS})
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/debian-packages packages
         REGEX "^${arg_GROUP}:" ENCODING UTF-8 LIMIT_COUNT 1)
    if(NOT packages)
        message(FATAL_ERROR "tools/debian-packages has no group ${arg_GROUP}")
    endif()
    string(REGEX REPLACE "^[^:]+: *" "" packages "${packages}")
    string(APPEND text ": run tools/install-packages ${arg_GROUP}, which installs the Debian "
           "packages of its group in tools/debian-packages that are missing (${packages}).")
    if(arg_OPTIONAL AND NOT DEFINED ENV{CI})
        message(WARNING "${text} Until then, ${arg_OPTIONAL}.")
    else()
        message(FATAL_ERROR "${text}")
    endif()
endfunction()
