# Fails unless EXE is a 32-bit x86 console program whose only imports are
# KERNEL32.dll and msvcrt.dll. Run with cmake -DOBJDUMP=... -DEXE=... -P.
execute_process(
    COMMAND ${OBJDUMP} -p ${EXE}
    OUTPUT_VARIABLE dump
    RESULT_VARIABLE rc
)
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
