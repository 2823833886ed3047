# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# What `cmake --install` puts where: the program, its manual pages and its
# documents. The Windows zip keeps everything beside the exe, with CR LF
# line ends for Notepad and cmd.exe, and a launcher to double-click; the
# Debian package wants compressed manual pages and changelog and a
# copyright file (NYILVANTARTAS_DEB).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/find-tool.cmake)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    install(TARGETS nyilvantartas RUNTIME DESTINATION .)
    configure_file(windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(windows/inditas.cmd.in inditas.cmd @ONLY NEWLINE_STYLE CRLF)
    # The notices that the licences of the toolchain's code in the exe ask
    # for, from this machine's copyright files, for the code that the link
    # map shows was taken. The licences below were read and accepted for the
    # program; code under any other is left out, and the notices test fails
    # naming it.
    nyilvantartas_find_tool(PYTHON3 NAMES python3 PACKAGE python3 GROUP win32
                            WHY "The exe's third-party notices are made with python3")
    set(accepted ZPL-2.1 public-domain Lucent David-Gay Keith-Marshall
                 "GPL-3+ with GCC-exception-3.1")
    set(NYILVANTARTAS_NOTICES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
    add_custom_command(
        OUTPUT ${NYILVANTARTAS_NOTICES}
        COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.py notices
                ${PROJECT_BINARY_DIR}/nyilvantartas.map ${CMAKE_OBJDUMP} ${NYILVANTARTAS_NOTICES}
                nyilvantartas.exe ${accepted}
        DEPENDS nyilvantartas ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.py
        VERBATIM
    )
    add_custom_target(third_party_notices ALL DEPENDS ${NYILVANTARTAS_NOTICES})
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
                  ${PROJECT_BINARY_DIR}/inditas.cmd ${NYILVANTARTAS_NOTICES} DESTINATION .)
    return()
endif()

install(TARGETS nyilvantartas)

# The pages' date is the build's (cmake/reproducible.cmake).
string(TIMESTAMP NYILVANTARTAS_DATE "%Y-%m-%d" UTC)

# Writes the package's copyright file in Debian's machine-readable format:
# LICENSE's copyright line and, as the indented body of the Expat licence
# (Debian's name for this MIT text), the text that follows it; then the terms
# of GCC's C++ runtime and libgcc, which the program links statically, as the
# copyright file of the package that holds libstdc++.a on this machine has
# them.
function(nyilvantartas_debian_copyright out)
    # An edit of LICENSE configures again, as it would for configure_file.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
    file(READ LICENSE license)
    string(FIND "${license}" "${NYILVANTARTAS_COPYRIGHT}\n" at)
    string(LENGTH "${NYILVANTARTAS_COPYRIGHT}\n" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${license}" ${at} -1 body)
    nyilvantartas_dep5_text("${body}" NYILVANTARTAS_LICENSE_BODY)

    nyilvantartas_find_tool(PYTHON3 NAMES python3 PACKAGE python3 GROUP deb
                            WHY "The package's copyright file is made with python3")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                    OUTPUT_VARIABLE archive OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(
        COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.py gcc-terms ${archive}
        OUTPUT_VARIABLE terms ERROR_VARIABLE why RESULT_VARIABLE failed
    )
    if(failed)
        message(FATAL_ERROR "No terms of GCC's runtime for the copyright file: ${why}")
    endif()
    string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n(.*)$" _ "${terms}")
    set(NYILVANTARTAS_GCC_PACKAGE "${CMAKE_MATCH_1}")
    set(NYILVANTARTAS_GCC_YEARS "${CMAKE_MATCH_2}")
    nyilvantartas_dep5_text("${CMAKE_MATCH_3}" NYILVANTARTAS_GCC_TERMS)
    configure_file(cmake/copyright.in ${out} @ONLY)
endfunction()

# The text of a DEP-5 field's continuation lines: every line indented by one
# blank, each empty line a lone period.
function(nyilvantartas_dep5_text text out)
    string(STRIP "${text}" text)
    # Twice, as a run of blank lines overlaps.
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes this version's entry of CHANGELOG.md as a Debian changelog, the
# format that Debian's tools read from a package's changelog.gz: each item
# "- " becomes "  * ", its further lines are indented to match, and any other
# line is indented by two blanks. The file is read whole, since reading it
# by lines would split them at a semicolon or a multibyte letter.
function(nyilvantartas_debian_changelog out)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
    file(READ CHANGELOG.md changelog)
    string(FIND "${changelog}" "\n## ${PROJECT_VERSION}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "CHANGELOG.md has no entry for ${PROJECT_VERSION}")
    endif()
    string(LENGTH "\n## ${PROJECT_VERSION}\n" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${changelog}" ${at} -1 entry)
    string(FIND "${entry}" "\n## " end)
    string(SUBSTRING "${entry}" 0 ${end} entry)
    string(STRIP "${entry}" entry)
    # Blank lines go: Debian's changelog has none within an entry.
    string(REGEX REPLACE "\n\n+" "\n" entry "\n${entry}\n")
    string(REPLACE "\n  " "\n    " entry "${entry}")
    string(REPLACE "\n- " "\n  * " entry "${entry}")
    string(REGEX REPLACE "\n([^ \n])" "\n  \\1" entry "${entry}")
    string(SUBSTRING "${entry}" 1 -1 entry)
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${out}
         "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n${entry}\n"
         " -- ${NYILVANTARTAS_MAINTAINER}  ${date}\n")
endfunction()

set(man_pages man/nyilvantartas.1 man/hu/nyilvantartas.1)
set(docs README.md LICENSE CHANGELOG.md)
foreach(page IN LISTS man_pages)
    configure_file(${page}.in ${page} @ONLY)
endforeach()

if(NYILVANTARTAS_DEB)
    # gzip -n: no name or time stored, so the package's bytes do not depend
    # on when it was built.
    nyilvantartas_find_tool(GZIP NAMES gzip PACKAGE gzip GROUP deb
                            WHY "The package's manual pages and changelog are compressed with gzip")
    nyilvantartas_debian_changelog(${PROJECT_BINARY_DIR}/changelog)
    set(compressed "")
    foreach(file IN LISTS man_pages ITEMS changelog)
        add_custom_command(
            OUTPUT ${file}.gz
            COMMAND ${GZIP} -9nkf ${file}
            DEPENDS ${PROJECT_BINARY_DIR}/${file}
            WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
            VERBATIM
        )
        list(APPEND compressed ${PROJECT_BINARY_DIR}/${file}.gz)
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${compressed})
    set(man_suffix .gz)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    nyilvantartas_debian_copyright(${PROJECT_BINARY_DIR}/copyright)
    install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES cmake/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
else()
    set(man_suffix "")
    install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_BINARY_DIR}/man/nyilvantartas.1${man_suffix}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/hu/nyilvantartas.1${man_suffix}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/hu/man1)
