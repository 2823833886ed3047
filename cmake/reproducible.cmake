# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Every build of a commit makes the same bytes. Its time is the commit's: the
# manual pages' date, the Debian changelog's and every packaged file's come
# from SOURCE_DATE_EPOCH (string(TIMESTAMP) and CPack honour it), taken
# from the last commit unless the caller sets it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_failed ERROR_QUIET
    )
    if(NOT git_failed AND epoch)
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
