# Build options of the program, applied to its target only.

option(NYILVANTARTAS_STATIC "Link the program statically: one self-contained file that starts without loading shared libraries" OFF)
option(NYILVANTARTAS_SANITIZE "Build the program with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NYILVANTARTAS_COVERAGE "Instrument the program for gcov and report its coverage after the tests" OFF)
option(NYILVANTARTAS_MEMCHECK "Run every test's program under valgrind memcheck" OFF)

# The warning set for every target of the project.
function(nyilvantartas_set_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(
            ${target} PRIVATE
            -Wall        # the commonly useful warnings
            -Wextra      # and more of them
            -Wpedantic   # non-standard extensions
            -Wconversion # implicit conversions that may change a value
            -Wshadow     # a local hiding another name
            -Wold-style-cast
            -Wcast-align
            -Wnull-dereference
            -Wdouble-promotion
            -Wformat=2
        )
    endif()
endfunction()

function(nyilvantartas_apply_options target)
    nyilvantartas_set_warnings(${target})

    if(NYILVANTARTAS_STATIC)
        target_link_options(${target} PRIVATE -static)
    endif()

    if(NYILVANTARTAS_COVERAGE)
        target_compile_options(${target} PRIVATE --coverage -O0)
        target_link_options(${target} PRIVATE --coverage)
    endif()

    if(NYILVANTARTAS_SANITIZE)
        # Halt on the first report of either sanitizer: a test that provokes
        # one fails instead of carrying on.
        set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_compile_options(${target} PRIVATE ${flags})
        target_link_options(${target} PRIVATE ${flags})
    endif()
endfunction()
