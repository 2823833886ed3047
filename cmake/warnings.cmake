# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The warning set of every target of the project: the program, the test
# driver and the benchmark's C yardsticks. The presets make warnings errors.
# Beside each flag: why the project wants it, by the slip it catches here.
function(nyilvantartas_warnings target)
    target_compile_options(
        ${target} PRIVATE
        -Wall               # slips that are nearly always bugs: uninitialised reads, unused results
        -Wextra             # signed/unsigned comparisons, which counts and sizes invite
        -Wpedantic          # one source for GCC, MinGW-w64 and clang-tidy: standard code only
        -Wconversion        # the count narrowed from long long (or a size to int) must be a cast
        -Wshadow            # a hidden name makes a loop read the wrong variable, silently
        -Wcast-align        # the qsort comparator's casts stay sound where misalignment traps
        -Wnull-dereference  # a crash the optimiser can prove fails the build, not a user's run
        -Wdouble-promotion  # the benchmark times in double: a float mixed in lost precision
        -Wformat=2          # printf formats are literals, checked against their arguments
        # C casts can drop const or reinterpret bytes unseen; a named cast says
        # which conversion is meant.
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    )
endfunction()
