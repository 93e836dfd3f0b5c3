# Installs the build tree BUILD_DIR below PREFIX and checks the layout an
# administrator gets: keldru in sbin, the simulator in bin with its presets,
# and an installed keldru that runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path IN ITEMS sbin/keldru sbin/keldru-report share/man/man8/keldru-report.8
                     share/keldru-report/keldru-report.schema.json bin/qevsim share/qevsim/presets/default.json)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "${path} is not installed")
    endif()
endforeach()
if(EXISTS ${PREFIX}/bin/keldru)
    message(FATAL_ERROR "keldru is installed into bin, not sbin")
endif()

execute_process(COMMAND ${PREFIX}/sbin/keldru HELP LIST
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "keldru LIST" OR NOT err STREQUAL "")
    message(FATAL_ERROR "the installed keldru does not run: ${result}\n${out}${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
