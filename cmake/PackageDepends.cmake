# Read by cpack before it makes the packages (CPACK_PROJECT_CONFIG_FILE of
# cmake/Packaging.cmake): each package's Depends, from dpkg-shlibdeps run
# over the programs it holds.
#
# dpkg-shlibdeps names the packages the programs' shared libraries come
# from, with the lowest versions that provide every symbol they use. In a
# tree of another architecture than the host's (i386 on amd64) those are
# the host's multilib packages, built from the same sources as the tree's
# own: lib32stdc++6, lib32gcc-s1, libc6-i386. Their symbols and versions
# are those of the i386 packages libstdc++6, libgcc-s1 and libc6, which
# are the packages an i386 system installs the libraries with, so the
# names are turned into those.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
# Every time stamp of the packages is the sources' own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KELDRU_SOURCE_DATE})
endif()
include(${CPACK_KELDRU_PROGRAMS_FILE})

set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
if(NOT CPACK_TOPLEVEL_DIRECTORY)
    set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
endif()
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)

set(search)
foreach(dir IN LISTS CPACK_KELDRU_LIBRARY_DIRS)
    list(APPEND search -l${dir})
endforeach()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    execute_process(COMMAND dpkg-shlibdeps -O ${search} -e ${KELDRU_PROGRAMS_${component}}
                    WORKING_DIRECTORY ${work}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0 OR NOT out MATCHES "^shlibs:Depends=")
        message(FATAL_ERROR "dpkg-shlibdeps failed for ${component}: ${result}\n${out}${err}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${out}")
    string(STRIP "${depends}" depends)
    if(CPACK_KELDRU_LIBRARY_DIRS)
        string(REGEX REPLACE "(^|, )lib32" "\\1lib" depends "${depends}")
        string(REGEX REPLACE "-i386( |,|$)" "\\1" depends "${depends}")
    endif()
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}")
endforeach()
