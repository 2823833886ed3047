# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# How a configure finds a program that a build or its tests need, into a cache
# variable that -D<VAR>=... can set, or else names the Debian packages that
# bring it (their one home is tools/debian-packages).
include_guard(GLOBAL)

# nyilvantartas_find_tool(VAR NAMES name... GROUP group WHY sentence [PATHS dir...])
# PATHS replaces the search path.
function(nyilvantartas_find_tool var)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "GROUP;WHY" "NAMES;PATHS")
    if(arg_PATHS)
        find_program(${var} NAMES ${arg_NAMES} PATHS ${arg_PATHS} NO_DEFAULT_PATH)
    else()
        find_program(${var} NAMES ${arg_NAMES})
    endif()
    if(NOT ${var})
        list(JOIN arg_NAMES " or " names)
        nyilvantartas_missing_tool("${arg_WHY}, but ${names} was not found ${arg_PATHS}"
                                   GROUP ${arg_GROUP})
    endif()
endfunction()

# nyilvantartas_missing_tool(text... GROUP group): stops the configure.
function(nyilvantartas_missing_tool)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "GROUP" "")
    string(JOIN "" text ${arg_UNPARSED_ARGUMENTS})
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/debian-packages packages
         REGEX "^${arg_GROUP}:" ENCODING UTF-8 LIMIT_COUNT 1)
    string(REGEX REPLACE "^[^:]+: *" "" packages "${packages}")
    message(FATAL_ERROR "${text}. Install the Debian packages ${packages} "
            "(tools/install-packages ${arg_GROUP} installs those that are missing).")
endfunction()
