# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Run by cpack before it copies the zip out: its members' times (in UTC, as the zip stores local
# times) and order. A zip that missed it is removed, so that cpack fails too.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_NYILVANTARTAS_NORMALIZE} ${zip}
                    RESULT_VARIABLE failed)
    if(failed)
        get_filename_component(name ${zip} NAME)
        file(REMOVE ${zip} ${CPACK_OUTPUT_FILE_PREFIX}/${name})
        message(FATAL_ERROR "strip-nondeterminism failed (${failed}) on ${zip}; removed")
    endif()
endforeach()
