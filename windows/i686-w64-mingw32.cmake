# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# 32-bit Windows with Debian's MinGW-w64; the programs run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Found here, so that a missing compiler names its package.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/find-tool.cmake)
set(why GROUP win32 WHY "The Windows build compiles with MinGW-w64")
nyilvantartas_find_tool(CMAKE_CXX_COMPILER NAMES i686-w64-mingw32-g++ ${why})
nyilvantartas_find_tool(CMAKE_RC_COMPILER NAMES i686-w64-mingw32-windres ${why})
# The cache form, so that -DCMAKE_CROSSCOMPILING_EMULATOR=... still wins.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the Windows programs built here")
