# Debian packages of this tree, for its architecture: `cpack` in build/
# makes them for the host's architecture, in build-32/ for i386.
#
#   keldru   the administrator's tool: sbin/keldru and sbin/keldru-report,
#            their manual pages, completions and collection units, and the
#            README;
#   qevsim   the simulated controller: bin/qevsim, its preload library and
#            presets, qevsim(1) and its README.
#
# The dependencies are the shared libraries the programs need, found by
# dpkg-shlibdeps from the built programs when cpack runs
# (cmake/PackageDepends.cmake). The programs are built with Debian's
# hardening (cmake/Hardening.cmake); the packages come out the same from
# the same sources (SOURCE_DATE_EPOCH).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldru)
set(CPACK_PACKAGE_VENDOR "Orvane Technologies")
set(CPACK_PACKAGE_CONTACT "keldru maintainers <keldru@orvane.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL keldru)
if(TARGET qevsim)
    list(APPEND CPACK_COMPONENTS_ALL qevsim)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The tree's architecture: i386 for the 32-bit x86 tree, else the host's.
execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE KELDRU_HOST_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELDRU_HOST_ARCHITECTURE})
endif()
# A tree of another architecture than the host's is built against the
# host's multilib libraries: dpkg-shlibdeps looks there, and their package
# names are turned into those of the tree's architecture.
set(CPACK_KELDRU_HOST_ARCHITECTURE ${KELDRU_HOST_ARCHITECTURE})
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL KELDRU_HOST_ARCHITECTURE)
    set(CPACK_KELDRU_LIBRARY_DIRS /usr/lib32 /lib32)
endif()

set(CPACK_DEBIAN_KELDRU_PACKAGE_NAME keldru)
set(CPACK_DEBIAN_KELDRU_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_KELDRU_PACKAGE_SUGGESTS qevsim)
set(CPACK_COMPONENT_KELDRU_DESCRIPTION
"configure and inspect integrated RAID on Orvane SAS3 host bus adapters
keldru lists the SAS3 host bus adapters of the Orvane Technologies
controller family, shows their integrated RAID configuration and the state
of their volumes and disks, and changes it: RAID0, RAID1, RAID1E and RAID10
volumes, global hot spares, members offline and online, consistency checks,
the locate indicator, the IR event log and the BIOS boot devices. It talks
to the adapters through the adapter driver's control device only.")

set(CPACK_DEBIAN_QEVSIM_PACKAGE_NAME qevsim)
set(CPACK_DEBIAN_QEVSIM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_QEVSIM_PACKAGE_SUGGESTS keldru)
set(CPACK_COMPONENT_QEVSIM_DESCRIPTION
"simulated Orvane SAS3 controller to run keldru against
qevsim models the adapter driver's control nodes and the adapter firmware
in software, kept in a JSON state file, and runs keldru (unchanged) against
them through a preload library: every command can be tried without an
adapter. Ready-made controllers, a simulated clock for background
operations, fault rules and a trace of every request.")

# The binaries each package holds, for dpkg-shlibdeps: those its install
# rules name (keldru_install_binary).
set(CPACK_KELDRU_PROGRAMS_FILE ${CMAKE_BINARY_DIR}/CPackPrograms.cmake)
set(programs "")
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    get_property(binaries GLOBAL PROPERTY KELDRU_BINARIES_${component})
    string(APPEND programs "set(KELDRU_PROGRAMS_${component} \"${binaries}\")\n")
endforeach()
file(GENERATE OUTPUT ${CPACK_KELDRU_PROGRAMS_FILE} CONTENT "${programs}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageDepends.cmake)

# The same packages from the same sources: every time stamp in them is the
# last commit's (SOURCE_DATE_EPOCH, when the environment gives none).
execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE KELDRU_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE dated)
if(NOT dated EQUAL 0 OR NOT KELDRU_SOURCE_DATE MATCHES "^[0-9]+$")
    set(KELDRU_SOURCE_DATE 1798761600)
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(KELDRU_SOURCE_DATE $ENV{SOURCE_DATE_EPOCH})
endif()
set(CPACK_KELDRU_SOURCE_DATE ${KELDRU_SOURCE_DATE})

# Each package's changelog (the release's entry, dated as above), its
# copyright file (DEP-5) and, where a tag of lintian is answered by design,
# its overrides.
execute_process(COMMAND env LC_ALL=C date -u -R -d @${KELDRU_SOURCE_DATE}
                OUTPUT_VARIABLE KELDRU_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KELDRU_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_BINARY_DIR}/packaging/changelog
            ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
    COMMENT "changelog.Debian.gz"
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
            DESTINATION share/doc/${component} COMPONENT ${component})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian/${component}
            DESTINATION share/lintian/overrides COMPONENT ${component})
endforeach()

include(CPack)
