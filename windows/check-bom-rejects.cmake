# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# cmake -DBOM=... -DOUT=... -DVALIDATE=command -P check-bom-rejects.cmake:
# fails unless the validator refuses BOM with its first licence id changed
# to one that SPDX's list lacks, and says which field is wrong.
file(READ ${BOM} bom)
string(REGEX MATCH "\"id\": \"[^\"]+\"" first "${bom}")
if(NOT first)
    message(FATAL_ERROR "${BOM} has no licence id")
endif()
string(REPLACE "${first}" "\"id\": \"No-Such-Licence-1.0\"" wrong "${bom}")
file(WRITE ${OUT} "${wrong}")
execute_process(COMMAND ${VALIDATE} ${OUT} RESULT_VARIABLE failed OUTPUT_VARIABLE said)
if(NOT failed OR NOT said MATCHES "license/id")
    message(FATAL_ERROR "The validator did not refuse a licence id that SPDX lacks "
                        "(${failed}): ${said}")
endif()
