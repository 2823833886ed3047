# Fails unless EXE is a 32-bit x86 console program whose only imports are
# KERNEL32.dll and msvcrt.dll, and whose version resource says what it is.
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
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
    message(FATAL_ERROR "no imports found in the dump")
endif()
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^ \t\r]+).*" "\\1" dll "${line}")
    string(TOUPPER "${dll}" upper)
    if(NOT upper STREQUAL "KERNEL32.DLL" AND NOT upper STREQUAL "MSVCRT.DLL")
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
