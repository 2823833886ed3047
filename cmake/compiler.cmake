# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The toolchain file of the presets that compile with another C++ compiler
# than the default (NYILVANTARTAS_CXX, found in the group
# NYILVANTARTAS_CXX_GROUP of tools/debian-packages): found here, before CMake
# tries it, so that a missing one names what installs it instead of CMake's
# "not found in the PATH".
include(${CMAKE_CURRENT_LIST_DIR}/find-tool.cmake)
# The checks that CMake compiles read this file again, without the settings
# and with the compiler known already.
if(NYILVANTARTAS_CXX)
    nyilvantartas_find_tool(CMAKE_CXX_COMPILER NAMES ${NYILVANTARTAS_CXX}
                            GROUP ${NYILVANTARTAS_CXX_GROUP}
                            WHY "This preset compiles with ${NYILVANTARTAS_CXX}")
endif()
