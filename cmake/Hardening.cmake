# Debian's hardening for the trees whose programs go into packages: the
# flags dpkg-buildflags gives a package build of the tree's architecture
# with every hardening feature (fortified functions, the strong stack
# protector, format checks, full RELRO and immediate binding; PIE is the
# compiler's default) and large-file support (64-bit file offsets and inode
# numbers on i386, so that a file keldru writes on a large file system
# opens). The
# sanitized and fuzz trees go without: their programs are never packaged,
# and the fortified functions stand in the sanitizers' way.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR KELDRU_FUZZ)
    set(KELDRU_HARDENED OFF)
    return()
endif()
find_program(KELDRU_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KELDRU_DPKG_BUILDFLAGS)
    set(KELDRU_HARDENED OFF)
    return()
endif()
set(KELDRU_HARDENED ON)
set(architecture)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(architecture DEB_HOST_ARCH=i386)
endif()
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${architecture}
                            "DEB_BUILD_MAINT_OPTIONS=hardening=+all future=+lfs"
                            ${KELDRU_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type gives the optimisation and the debugging information.
    list(FILTER flags EXCLUDE REGEX "^(-O[0-9s]?|-g)$")
    if(kind STREQUAL LDFLAGS)
        add_link_options(${flags})
    else()
        add_compile_options(${flags})
    endif()
endforeach()
