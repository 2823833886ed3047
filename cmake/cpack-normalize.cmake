# Run by cpack on each package it wrote: strip-nondeterminism sets what
# still depends on the build (times, the ar members' modes) from
# SOURCE_DATE_EPOCH.
find_program(STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT STRIP_NONDETERMINISM)
    message(FATAL_ERROR "The packages need strip-nondeterminism: install the Debian package "
                        "strip-nondeterminism.")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(type ${package} LAST_EXT)
    string(REPLACE ".deb" ".ar" type ${type})
    string(SUBSTRING ${type} 1 -1 type)
    execute_process(
        COMMAND ${STRIP_NONDETERMINISM} --normalizers=+ar -t ${type}
                -T $ENV{SOURCE_DATE_EPOCH} ${package}
        COMMAND_ERROR_IS_FATAL ANY
    )
endforeach()
