# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Every build of a commit makes the same bytes. Its time is the commit's: the
# manual pages' date and the time of every file in the zip come from
# SOURCE_DATE_EPOCH (string(TIMESTAMP) and CPack honour it), unless the
# caller sets it. A source tree that git archive made (a release tarball, a
# forge's download) carries that time in cmake/source-date-epoch.cmake,
# where git writes it; a checkout has it from git log. A distribution's
# package build sets SOURCE_DATE_EPOCH itself.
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
            # A package must be the same from every build; the program alone
            # may carry the day of its build in its manual pages.
            set(mode WARNING)
            if(WIN32)
                set(mode FATAL_ERROR)
            endif()
            message(${mode}
                "The build's time is the commit's, and this tree has neither git's record of "
                "it (a checkout, with the Debian package git) nor the time that git archive "
                "writes into cmake/source-date-epoch.cmake: set SOURCE_DATE_EPOCH to the commit's "
                "time in seconds.")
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
