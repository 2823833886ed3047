# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Cross-compiles for 32-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-i686). The programs it builds run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(triple i686-w64-mingw32)
# Found here, before CMake tries them, so that a missing one names its
# package instead of CMake's "not found in the PATH".
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/find-tool.cmake)
foreach(tool IN ITEMS CXX:g++ C:gcc RC:windres)
    string(REGEX MATCH "^([^:]+):(.+)$" _ ${tool})
    nyilvantartas_find_tool(
        CMAKE_${CMAKE_MATCH_1}_COMPILER NAMES ${triple}-${CMAKE_MATCH_2} GROUP win32
        WHY "The Windows build compiles with MinGW-w64"
    )
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cache form, so that -DCMAKE_CROSSCOMPILING_EMULATOR=... still wins.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the Windows programs built here")
