# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# Fails unless EXE is a 32-bit x86 console program whose only imports are
# KERNEL32.dll, msvcrt.dll and ADVAPI32.dll, that Windows may load at a
# random address and whose data it will not execute, whose functions check
# a stack canary, and whose version resource says what it is, in English
# and in Hungarian. Run with cmake -DOBJDUMP=... -DWRESTOOL=... -DEXE=...
# -DVERSION=... -DDESCRIPTION=... -DDESCRIPTION_HU=... -DAUTHORS=...
# -DCOPYRIGHT=... -P; NYILVANTARTAS_TEST_PROGRAM in the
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
# A 16-bit number as the resource holds it: four hex digits, low byte first.
function(le16 number out)
    math(EXPR padded "${number} + 0x10000" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${padded}" 3 2 high)
    string(SUBSTRING "${padded}" 5 2 low)
    set(${out} "${low}${high}" PARENT_SCOPE)
endfunction()
# UTF-8 text (CMake's own) as UTF-16LE hex; a version resource here has no
# character beyond the Basic Multilingual Plane.
function(utf16 text out)
    string(HEX "${text}" hex)
    string(LENGTH "${hex}" end)
    set(result "")
    set(at 0)
    while(at LESS end)
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR at "${at} + 2")
        math(EXPR code "0x${byte}")
        if(code LESS 0x80)
            set(more 0)
        elseif(code GREATER_EQUAL 0xC0 AND code LESS 0xE0)
            set(more 1)
            math(EXPR code "${code} & 0x1F")
        elseif(code GREATER_EQUAL 0xE0 AND code LESS 0xF0)
            set(more 2)
            math(EXPR code "${code} & 0x0F")
        else()
            message(FATAL_ERROR "\"${text}\" is not UTF-8 of the Basic Multilingual Plane")
        endif()
        while(more GREATER 0)
            string(SUBSTRING "${hex}" ${at} 2 byte)
            math(EXPR at "${at} + 2")
            math(EXPR more "${more} - 1")
            math(EXPR next "0x0${byte}")
            if(NOT (next GREATER_EQUAL 0x80 AND next LESS 0xC0))
                message(FATAL_ERROR "\"${text}\" is not UTF-8")
            endif()
            math(EXPR code "(${code} << 6) | (${next} & 0x3F)")
        endwhile()
        le16(${code} unit)
        string(APPEND result "${unit}")
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# StringFileInfo holds a block for each language, LANGUAGE and code page as
# its key, after its length, value length and type (16 bits each); its
# strings follow within that length. VarFileInfo's Translation lists each
# language and code page, 16 bits each, as Explorer looks them up.
set(translation "")
foreach(block IN ITEMS "040904B0=${DESCRIPTION}" "040E04B0=${DESCRIPTION_HU}")
    string(REGEX MATCH "^((....)(....))=(.*)$" _ "${block}")
    set(key ${CMAKE_MATCH_1})
    set(description "${CMAKE_MATCH_4}")
    le16(0x${CMAKE_MATCH_2} hex_language)
    le16(0x${CMAKE_MATCH_3} hex_code_page)
    string(APPEND translation "${hex_language}${hex_code_page}")
    utf16("${key}" hex_key)
    string(FIND "${resource}" "${hex_key}0000" at)
    math(EXPR parity "${at} % 4")
    if(at LESS 12 OR NOT parity EQUAL 0)
        message(FATAL_ERROR "the version resource has no block ${key}")
    endif()
    math(EXPR at "${at} - 12")
    string(SUBSTRING "${resource}" ${at} 4 length)
    string(SUBSTRING "${length}" 2 2 high)
    string(SUBSTRING "${length}" 0 2 low)
    math(EXPR length "0x${high}${low} * 2")
    string(SUBSTRING "${resource}" ${at} ${length} strings)
    foreach(pair IN ITEMS "FileVersion=${VERSION}" "ProductVersion=${VERSION}"
                          "InternalName=nyilvantartas" "OriginalFilename=nyilvantartas.exe"
                          "ProductName=nyilvantartas" "FileDescription=${description}"
                          "CompanyName=${AUTHORS}" "LegalCopyright=${COPYRIGHT}")
        string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
        utf16("${CMAKE_MATCH_1}" name)
        utf16("${CMAKE_MATCH_2}" value)
        if(NOT strings MATCHES "${name}0000(0000)?${value}0000")
            message(FATAL_ERROR "the version resource's block ${key} lacks ${pair}")
        endif()
        message(STATUS "version resource, ${key}: ${pair}")
    endforeach()
endforeach()
utf16(Translation name)
string(LENGTH "${translation}" length)
math(EXPR length "${length} / 2")
le16(${length} value_length)
if(NOT resource MATCHES "${value_length}0000${name}0000(0000)?${translation}")
    message(FATAL_ERROR "the version resource's Translation is not ${translation} "
                        "(hex, 16 bits each, low byte first)")
endif()
message(STATUS "version resource: Translation ${translation}")
