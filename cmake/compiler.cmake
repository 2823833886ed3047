# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The toolchain file of the presets that compile with another compiler
# (NYILVANTARTAS_CXX, of the group NYILVANTARTAS_CXX_GROUP): one that is
# missing names its packages. CMake's checks read this file again, without
# the setting.
include(${CMAKE_CURRENT_LIST_DIR}/find-tool.cmake)
if(NYILVANTARTAS_CXX)
    nyilvantartas_find_tool(CMAKE_CXX_COMPILER NAMES ${NYILVANTARTAS_CXX}
                            GROUP ${NYILVANTARTAS_CXX_GROUP}
                            WHY "This preset compiles with ${NYILVANTARTAS_CXX}")
endif()
