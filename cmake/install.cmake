# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# What `cmake --install` puts where: the program, its manual pages and its
# documents. The Windows zip keeps everything beside the exe, with CR LF
# line ends for Notepad and cmd.exe, and a launcher to double-click; the
# Debian package wants compressed manual pages and changelog and a
# copyright file (NYILVANTARTAS_DEB).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    install(TARGETS nyilvantartas RUNTIME DESTINATION .)
    configure_file(windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(windows/inditas.cmd.in inditas.cmd @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
                  ${PROJECT_BINARY_DIR}/inditas.cmd DESTINATION .)
    return()
endif()

install(TARGETS nyilvantartas)

# The pages' date is the build's (cmake/reproducible.cmake).
string(TIMESTAMP NYILVANTARTAS_DATE "%Y-%m-%d" UTC)

# Writes the package's copyright file in Debian's machine-readable format:
# LICENSE's copyright line and, as the indented body of the Expat licence
# (Debian's name for this MIT text), the text that follows it.
function(nyilvantartas_debian_copyright out)
    # An edit of LICENSE configures again, as it would for configure_file.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
    file(READ LICENSE license)
    string(FIND "${license}" "${NYILVANTARTAS_COPYRIGHT}\n" at)
    string(LENGTH "${NYILVANTARTAS_COPYRIGHT}\n" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${license}" ${at} -1 body)
    string(STRIP "${body}" body)
    # Twice, as a run of blank lines overlaps; then every line indented.
    string(REPLACE "\n\n" "\n.\n" body "${body}")
    string(REPLACE "\n\n" "\n.\n" body "${body}")
    string(REPLACE "\n" "\n " NYILVANTARTAS_LICENSE_BODY " ${body}")
    configure_file(cmake/copyright.in ${out} @ONLY)
endfunction()

# Writes this version's entry of CHANGELOG.md as a Debian changelog, the
# format that Debian's tools read from a package's changelog.gz.
function(nyilvantartas_debian_changelog out)
    file(STRINGS CHANGELOG.md lines)
    set(entry "")
    set(in_version FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## (.*)")
            set(in_version FALSE)
            if(CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
                set(in_version TRUE)
            endif()
        elseif(in_version AND line MATCHES "^- (.*)")
            string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
        elseif(in_version AND line MATCHES "^  (.*)")
            string(APPEND entry "    ${CMAKE_MATCH_1}\n")
        elseif(in_version AND NOT line STREQUAL "")
            string(APPEND entry "  ${line}\n")
        endif()
    endforeach()
    if(entry STREQUAL "")
        message(FATAL_ERROR "CHANGELOG.md has no entry for ${PROJECT_VERSION}")
    endif()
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
    find_program(GZIP gzip REQUIRED)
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
