# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The warning set of every target of the project: the program, the test
# driver and the benchmark's C yardsticks. The presets make warnings errors.
function(nyilvantartas_warnings target)
    target_compile_options(
        ${target} PRIVATE
        -Wall               # the commonly useful warnings
        -Wextra             # and more of them
        -Wpedantic          # extensions outside the language standard
        -Wconversion        # implicit conversions that may change a value
        -Wshadow            # a local that hides another name
        -Wcast-align        # casts to a pointer of stricter alignment
        -Wnull-dereference  # paths on which the optimiser sees a null pointer used
        -Wdouble-promotion  # a float silently widened to double
        -Wformat=2          # printf formats that are not literals or not checked
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>  # C casts, which hide what they convert
    )
endfunction()
