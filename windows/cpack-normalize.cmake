# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Run by cpack on the zip it wrote (CPACK_PACKAGE_FILES, in its own
# directory, which it copies to CPACK_OUTPUT_FILE_PREFIX after this script,
# even when this script failed): strip-nondeterminism sets what still
# depends on the build (the members' times and order) from
# SOURCE_DATE_EPOCH, run as the configure found it; then the zip's bill of
# materials is written beside it (NAME.cdx.json), with the zip's final hash.

# A package that missed this step must not stay where the user looks for
# one: a failure removes each package and any earlier copy of it, so that
# cpack, which then has nothing to copy, fails too.
function(fail)
    string(JOIN "" text ${ARGN})
    foreach(package IN LISTS CPACK_PACKAGE_FILES)
        get_filename_component(name "${package}" NAME)
        file(REMOVE "${package}" "${CPACK_OUTPUT_FILE_PREFIX}/${name}")
    endforeach()
    message(FATAL_ERROR "${text} The package was removed.")
endfunction()

if(NOT CPACK_NYILVANTARTAS_STRIP_NONDETERMINISM)
    fail("The packages need strip-nondeterminism, which this build's configure did not look "
         "for: pack the win32 preset's build.")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(
        COMMAND ${CPACK_NYILVANTARTAS_STRIP_NONDETERMINISM} -t zip
                -T $ENV{SOURCE_DATE_EPOCH} ${package}
        RESULT_VARIABLE failed
    )
    if(failed)
        fail("${CPACK_NYILVANTARTAS_STRIP_NONDETERMINISM} failed (${failed}) on ${package}.")
    endif()
endforeach()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    string(REGEX REPLACE "\\.zip$" ".cdx.json" bom "${package}")
    get_filename_component(name "${bom}" NAME)
    execute_process(COMMAND ${CPACK_NYILVANTARTAS_BOM} ${package} ${CPACK_NYILVANTARTAS_VERSION}
                            ${CPACK_OUTPUT_FILE_PREFIX}/${name}
                    RESULT_VARIABLE failed)
    if(failed)
        fail("The bill of materials of ${package} was not written (${failed}).")
    endif()
endforeach()
