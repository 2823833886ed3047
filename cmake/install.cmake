# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# What `cmake --install` puts where on Linux: the program, its manual pages
# and its documents, under the GNUInstallDirs folders that a caller may set.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS nyilvantartas)

# The pages' date is the build's (cmake/reproducible.cmake).
string(TIMESTAMP NYILVANTARTAS_DATE "%Y-%m-%d" UTC)
configure_file(man/nyilvantartas.1.in man/nyilvantartas.1 @ONLY)
configure_file(man/hu/nyilvantartas.1.in man/hu/nyilvantartas.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/man/nyilvantartas.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/hu/nyilvantartas.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/hu/man1)

install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
