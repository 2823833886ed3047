# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Tests of the cross-built Windows exe. The test driver is a native program,
# so it is built as a project of its own with the host's compiler; its tests
# join this build's through TEST_INCLUDE_FILES.
include(ExternalProject)

# Debian's wine runs its 32-bit loader, or else the 64-bit one, which cannot
# make the tests' 32-bit prefix (wine.sh).
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_program)
nyilvantartas_find_tool(WINE NAMES ${wine_program} GROUP win32
                        WHY "The Windows tests run the exe under Wine")
nyilvantartas_find_tool(WINE32_LOADER NAMES wine PATHS /usr/lib/wine GROUP win32
                        WHY "The Windows tests run the exe under Wine's 32-bit loader")
execute_process(COMMAND ${PYTHON3} -c "import pefile" RESULT_VARIABLE pefile_missing
                OUTPUT_QUIET ERROR_QUIET)
if(pefile_missing)
    nyilvantartas_missing_tool("The exe's check reads it with python3-pefile, which "
                               "`${PYTHON3} -c \"import pefile\"` did not find" GROUP win32)
endif()

set(native_tests_dir ${CMAKE_CURRENT_BINARY_DIR}/native)
string(REPLACE ";" "|" wine "${CMAKE_CROSSCOMPILING_EMULATOR}")
ExternalProject_Add(
    native_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests
    BINARY_DIR ${native_tests_dir}
    LIST_SEPARATOR |
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Debug
        -DCMAKE_CXX_COMPILER=c++
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
        -DNYILVANTARTAS_TEST_PROGRAM=$<TARGET_FILE:nyilvantartas>
        -DNYILVANTARTAS_TEST_ARGS=--windows
        -DNYILVANTARTAS_WINE=${wine}
        -DNYILVANTARTAS_WINEPREFIX=${NYILVANTARTAS_WINEPREFIX}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND ""
    DEPENDS nyilvantartas
)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${native_tests_dir}/CTestTestfile.cmake)

# The files that the zip holds, which check-zip.sh also tests as taken out
# of it (label zip).
add_test(NAME windows.exe
         COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check-exe.py ${PROJECT_VERSION}
                 ${PROJECT_DESCRIPTION} ${NYILVANTARTAS_DESCRIPTION_HU}
                 ${NYILVANTARTAS_COPYRIGHT} $<TARGET_FILE:nyilvantartas>)
add_test(NAME windows.launcher
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check-launcher.sh
                 ${PROJECT_BINARY_DIR}/inditas.cmd $<TARGET_FILE:nyilvantartas>
                 sh ${CMAKE_CURRENT_SOURCE_DIR}/wine.sh ${NYILVANTARTAS_WINEPREFIX}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows.launcher PROPERTIES FIXTURES_REQUIRED wine)
set_tests_properties(windows.exe windows.launcher PROPERTIES LABELS zip)

# The guard refuses a link that takes a member the notices do not cover:
# the program linked, as the exe is, with a call of std::from_chars for a
# double.
add_executable(from_chars_probe ${PROJECT_SOURCE_DIR}/src/main.cpp from-chars-probe.cpp)
target_compile_features(from_chars_probe PRIVATE cxx_std_17)
target_compile_options(from_chars_probe PRIVATE ${hardening})
get_target_property(link_options nyilvantartas LINK_OPTIONS)
list(FILTER link_options EXCLUDE REGEX "-Map")
target_link_options(from_chars_probe PRIVATE ${link_options}
                    -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/from_chars_probe.map)
add_test(NAME windows.guard_refuses_new_member
         COMMAND ${guard} ${CMAKE_CURRENT_BINARY_DIR}/from_chars_probe.map ${notices}
                 ${CMAKE_CXX_COMPILER})
set_tests_properties(windows.guard_refuses_new_member PROPERTIES PASS_REGULAR_EXPRESSION "guard: libstdc\\+\\+\\.a\\(floating_from_chars\\) is linked in, [^\n]*: see HACKING\\.md, \"When the toolchain changes\"")
