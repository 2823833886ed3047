# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Tests of the cross-built Windows exe. The test driver is a native program,
# so it is built as a project of its own with the host's compiler; its tests
# join this build's through TEST_INCLUDE_FILES.
include(ExternalProject)

# Every test runs the exe under Wine, in a 32-bit prefix (wine.sh):
# Debian's wine runs its 32-bit loader, or else the 64-bit one, which
# cannot make such a prefix, so that every test would fail behind
# wine.start. The loader runs here to show that its i386 libraries are in.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_program)
nyilvantartas_find_tool(WINE NAMES ${wine_program} GROUP win32
                        WHY "The Windows tests run the exe under Wine")
nyilvantartas_find_tool(WINE32_LOADER NAMES wine PATHS /usr/lib/wine GROUP win32
                        WHY "The Windows tests run the exe under Wine's 32-bit loader")
execute_process(COMMAND ${WINE32_LOADER} --version RESULT_VARIABLE wine32_failed
                OUTPUT_QUIET ERROR_QUIET)
if(wine32_failed)
    nyilvantartas_missing_tool(
        "The Windows tests run the exe under Wine's 32-bit loader, but "
        "`${WINE32_LOADER} --version` failed (${wine32_failed})" GROUP win32
    )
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

# A plain Windows machine must run the exe with nothing else installed: a
# 32-bit console program that needs only Windows' own DLLs. Explorer shows
# its version resource.
execute_process(COMMAND ${PYTHON3} -c "import pefile, debian.copyright"
                RESULT_VARIABLE modules_missing OUTPUT_QUIET ERROR_QUIET)
if(modules_missing)
    nyilvantartas_missing_tool(
        "The Windows tests read the exe with pefile and Debian's copyright files with "
        "python3-debian, but `${PYTHON3} -c \"import pefile, debian.copyright\"` failed "
        "(${modules_missing})" GROUP win32
    )
endif()
add_test(
    NAME windows.exe_imports_and_version
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check-exe.py
            --version ${PROJECT_VERSION} --description "${PROJECT_DESCRIPTION}"
            --description-hu "${NYILVANTARTAS_DESCRIPTION_HU}"
            --authors "${NYILVANTARTAS_AUTHORS}" --copyright "${NYILVANTARTAS_COPYRIGHT}"
            $<TARGET_FILE:nyilvantartas>
)

# The launcher that a double-click in Explorer starts, run under Wine with
# the exe beside it.
add_test(
    NAME windows.launcher
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check-launcher.sh
            ${PROJECT_BINARY_DIR}/inditas.cmd $<TARGET_FILE:nyilvantartas>
            sh ${CMAKE_CURRENT_SOURCE_DIR}/wine.sh ${NYILVANTARTAS_WINEPREFIX}
            ${CMAKE_CROSSCOMPILING_EMULATOR}
)
set_tests_properties(windows.launcher PROPERTIES FIXTURES_REQUIRED wine)
# The tests of the files that the zip holds, which check-zip.sh also
# runs against the files taken out of it.
set_tests_properties(windows.exe_imports_and_version windows.launcher PROPERTIES LABELS zip)

# The guard of the reviewed data, as the build runs it. Then the zip that
# cpack makes, packed here, and its bill: held against the link map, the
# archives, the Debian copyright files and the installed versions, apart
# from the data (tools/bom/check.py), with each fault of its table of
# plants refused; and the strict validator of the CycloneDX library
# (installed from package-lock.json by npm ci into the build folder, with
# npm's cache there too: the home stays untouched).
add_test(NAME windows.third_party_guard COMMAND ${bills} guard ${NYILVANTARTAS_MAP})
set(pack ${CMAKE_CURRENT_BINARY_DIR}/pack)
set(zip ${pack}/${NYILVANTARTAS_ZIP_NAME}.zip)
add_test(NAME windows.pack
         COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${pack})
set_tests_properties(windows.pack PROPERTIES FIXTURES_SETUP zip)
set(check ${PYTHON3} ${PROJECT_SOURCE_DIR}/tools/bom/check.py)
add_test(NAME windows.bill_check
         COMMAND ${check} zip ${pack}/${NYILVANTARTAS_ZIP_NAME}.cdx.json ${zip}
                 ${NYILVANTARTAS_MAP} ${CMAKE_OBJDUMP} ${CMAKE_NM})
add_test(NAME windows.bill_plants
         COMMAND ${check} plants zip ${pack}/${NYILVANTARTAS_ZIP_NAME}.cdx.json ${zip}
                 ${NYILVANTARTAS_MAP} ${CMAKE_OBJDUMP} ${CMAKE_NM})
nyilvantartas_find_tool(NODE NAMES node GROUP bom
                        WHY "The bills of materials are validated with node")
nyilvantartas_find_tool(NPM NAMES npm GROUP bom
                        WHY "The validator of the bills of materials is installed with npm")
set(validator ${PROJECT_BINARY_DIR}/bom-validator)
add_custom_command(
    OUTPUT ${validator}/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/bom/package.json
            ${PROJECT_SOURCE_DIR}/tools/bom/package-lock.json ${validator}
    COMMAND ${CMAKE_COMMAND} -E env npm_config_cache=${validator}/npm-cache
            npm_config_update_notifier=false
            ${NPM} ci --ignore-scripts --no-audit --no-fund --prefix ${validator}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/bom/package.json
            ${PROJECT_SOURCE_DIR}/tools/bom/package-lock.json
    VERBATIM
)
add_custom_target(bom_validator ALL DEPENDS ${validator}/node_modules/.package-lock.json)
add_test(NAME windows.bill_valid
         COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${validator}/node_modules
                 ${NODE} ${PROJECT_SOURCE_DIR}/tools/bom/validate.js
                 ${pack}/${NYILVANTARTAS_ZIP_NAME}.cdx.json)
set_tests_properties(windows.bill_check windows.bill_plants windows.bill_valid
                     PROPERTIES FIXTURES_REQUIRED zip LABELS zip)
