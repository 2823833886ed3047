# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# How a configure finds a program that a build or its tests need: into a
# cache variable that -D<VAR>=... can set, or else it names the Debian
# packages that bring it (their one home is tools/debian-packages).
include_guard(GLOBAL)

# nyilvantartas_find_tool(VAR NAMES name... GROUP group WHY sentence
#                         [PATHS dir...] [OPTIONAL what-happens-without])
# A missing program stops the configure; an OPTIONAL one only warns, except
# under CI, which must never skip a check. PATHS replaces the search path.
function(nyilvantartas_find_tool var)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "GROUP;WHY;OPTIONAL" "NAMES;PATHS")
    if(arg_PATHS)
        find_program(${var} NAMES ${arg_NAMES} PATHS ${arg_PATHS} NO_DEFAULT_PATH)
    else()
        find_program(${var} NAMES ${arg_NAMES})
    endif()
    if(NOT ${var})
        list(JOIN arg_NAMES " or " names)
        nyilvantartas_missing_tool("${arg_WHY}, but ${names} was not found ${arg_PATHS}"
                                   GROUP ${arg_GROUP} OPTIONAL "${arg_OPTIONAL}")
    endif()
endfunction()

# nyilvantartas_missing_tool(text... GROUP group [OPTIONAL what])
function(nyilvantartas_missing_tool)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "GROUP;OPTIONAL" "")
    string(JOIN "" text ${arg_UNPARSED_ARGUMENTS})
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/debian-packages packages
         REGEX "^${arg_GROUP}:" ENCODING UTF-8 LIMIT_COUNT 1)
    string(REGEX REPLACE "^[^:]+: *" "" packages "${packages}")
    string(APPEND text ". Install the Debian packages ${packages} (tools/install-packages "
           "${arg_GROUP} installs those that are missing).")
    if(arg_OPTIONAL AND NOT DEFINED ENV{CI})
        message(WARNING "${text} Until then, ${arg_OPTIONAL}.")
    else()
        message(FATAL_ERROR "${text}")
    endif()
endfunction()
