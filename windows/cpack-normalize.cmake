# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Run by cpack on the zip it wrote, before it copies it out: the members'
# times and order from SOURCE_DATE_EPOCH. A zip that missed this step is
# removed, so that cpack, with nothing to copy, fails too.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${CPACK_NYILVANTARTAS_STRIP_NONDETERMINISM} -t zip
                            -T $ENV{SOURCE_DATE_EPOCH} ${package} RESULT_VARIABLE failed)
    if(failed)
        get_filename_component(name "${package}" NAME)
        file(REMOVE "${package}" "${CPACK_OUTPUT_FILE_PREFIX}/${name}")
        message(FATAL_ERROR "strip-nondeterminism failed (${failed}) on ${package}; removed.")
    endif()
endforeach()
