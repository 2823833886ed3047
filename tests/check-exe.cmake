# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Fails unless EXE is a 32-bit x86 console program whose only imports are
# KERNEL32.dll, msvcrt.dll and ADVAPI32.dll, that Windows may load at a
# random address and whose data it will not execute, whose functions check
# a stack canary, and whose version resource says what it is.
# Run with cmake -DOBJDUMP=... -DWRESTOOL=... -DEXE=... -DVERSION=...
# -DDESCRIPTION=... -DAUTHORS=... -DCOPYRIGHT=... -P; NYILVANTARTAS_TEST_PROGRAM in the
# environment names another exe to check (one taken out of the zip).
if(DEFINED ENV{NYILVANTARTAS_TEST_PROGRAM})
    set(EXE "$ENV{NYILVANTARTAS_TEST_PROGRAM}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${rc}")
endif()
if(NOT dump MATCHES "file format pei-i386")
    message(FATAL_ERROR "not a PE32 x86 image:\n${dump}")
endif()
if(NOT dump MATCHES "Subsystem[ \t]+00000003")
    message(FATAL_ERROR "not a console (Windows CUI) program")
endif()

# DllCharacteristics: DYNAMIC_BASE (0x40), which needs the relocations, and
# NX_COMPAT (0x100).
if(NOT dump MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "no DllCharacteristics in the dump")
endif()
set(characteristics 0x${CMAKE_MATCH_1})
foreach(flag IN ITEMS DYNAMIC_BASE=0x40 NX_COMPAT=0x100)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${flag}")
    math(EXPR bit "${characteristics} & ${CMAKE_MATCH_2}")
    if(bit EQUAL 0)
        message(FATAL_ERROR "DllCharacteristics ${characteristics} lacks ${CMAKE_MATCH_1}")
    endif()
    message(STATUS "DllCharacteristics: ${CMAKE_MATCH_1}")
endforeach()
if(NOT dump MATCHES "Entry 5 [0-9a-fA-F]+ 0*[1-9a-fA-F][0-9a-fA-F]* Base Relocation Directory")
    message(FATAL_ERROR "no base relocations: Windows cannot load the exe at another address")
endif()

# libssp's message on a smashed canary: linked in only when a function of
# the program checks one, and kept by strip.
file(STRINGS ${EXE} smashing REGEX "\\*\\*\\* stack smashing detected \\*\\*\\*" LIMIT_COUNT 1)
if(NOT smashing)
    message(FATAL_ERROR "no stack protector: libssp's message is not in ${EXE}")
endif()
message(STATUS "stack protector: ${smashing}")

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
    message(FATAL_ERROR "no imports found in the dump")
endif()
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^ \t\r]+).*" "\\1" dll "${line}")
    string(TOUPPER "${dll}" upper)
    # ADVAPI32.dll seeds the stack protector's canary; like the other two, it
    # is a system library that every Windows has.
    if(NOT upper MATCHES "^(KERNEL32|MSVCRT|ADVAPI32)[.]DLL$")
        message(FATAL_ERROR "imports ${dll}, which a plain Windows machine may not have")
    endif()
    message(STATUS "imports ${dll}")
endforeach()

# The version resource (type 16) holds each string as its UTF-16LE key, a
# NUL, padding to 32 bits, and the UTF-16LE value.
get_filename_component(raw ${EXE}.version NAME)
execute_process(COMMAND ${WRESTOOL} -x --raw -t 16 ${EXE} OUTPUT_FILE ${raw} RESULT_VARIABLE rc)
file(READ ${raw} resource HEX)
file(REMOVE ${raw})
if(NOT rc EQUAL 0 OR resource STREQUAL "")
    message(FATAL_ERROR "no version resource in ${EXE}")
endif()
function(utf16 text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()
foreach(pair IN ITEMS "FileVersion=${VERSION}" "ProductVersion=${VERSION}"
                      "OriginalFilename=nyilvantartas.exe" "ProductName=nyilvantartas"
                      "FileDescription=${DESCRIPTION}" "CompanyName=${AUTHORS}"
                      "LegalCopyright=${COPYRIGHT}")
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
    utf16("${CMAKE_MATCH_1}" key)
    utf16("${CMAKE_MATCH_2}" value)
    if(NOT resource MATCHES "${key}0000(0000)?${value}0000")
        message(FATAL_ERROR "the version resource lacks ${pair}")
    endif()
    message(STATUS "version resource: ${pair}")
endforeach()
