# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Every build of a commit makes the same bytes, dated by the commit's time
# (the manual pages' date, the zip's file times): SOURCE_DATE_EPOCH if the
# caller sets it, else what git archive wrote into source-date-epoch.cmake
# (a tarball), else git log (a checkout).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
    set(epoch "${NYILVANTARTAS_ARCHIVE_EPOCH}")
    if(NOT epoch MATCHES "^[0-9]+$")
        execute_process(
            COMMAND git log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_failed ERROR_QUIET
        )
        if(git_failed OR NOT epoch MATCHES "^[0-9]+$")
            # The program alone may carry its build's day; a package may not.
            set(mode WARNING)
            if(WIN32)
                set(mode FATAL_ERROR)
            endif()
            message(${mode} "This tree has neither git's record of the commit's time nor the "
                    "time that git archive writes: set SOURCE_DATE_EPOCH to it.")
            set(epoch "")
        endif()
    endif()
    if(epoch)
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
endif()
set(NYILVANTARTAS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")

# The PE header of a Windows exe holds a link time unless told otherwise.
function(nyilvantartas_reproducible target)
    if(WIN32)
        target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    endif()
endfunction()
