# Installs the build tree BUILD_DIR below PREFIX and checks the layout an
# administrator gets: keldru in sbin, the simulator in bin with its preload
# library and presets where it looks for them, the manual pages and the
# documentation; then runs the installed keldru under the installed
# simulator, which finds its presets and its preload library only in their
# installed places.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path IN ITEMS sbin/keldru sbin/keldru-report sbin/keldru-capture lib/keldru/libkeldru-capture.so share/keldru-report/keldru-report.schema.json
                      share/keldru/prometheus/keldru-alerts.yml
                      lib/systemd/system/keldru-report-textfile.service
                      lib/systemd/system/keldru-report-textfile.timer
                      bin/qevsim lib/qevsim/libqevsim.so
                      share/qevsim/presets/default.json
                      share/man/man8/keldru.8.gz share/man/man8/keldru-report.8.gz
                      share/man/man1/qevsim.1.gz
                      share/doc/keldru/README.md share/doc/qevsim/README.md)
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

# The installed man pages are the repository's, as man reads them.
foreach(page IN ITEMS man8/keldru.8 man8/keldru-report.8 man1/qevsim.1)
    get_filename_component(name ${page} NAME)
    execute_process(COMMAND gzip -dc ${PREFIX}/share/man/${page}.gz OUTPUT_VARIABLE installed)
    file(READ ${SOURCE_DIR}/man/${name} source)
    if(NOT installed STREQUAL source)
        message(FATAL_ERROR "share/man/${page}.gz is not man/${name}")
    endif()
endforeach()

set(state ${PREFIX}/controller.json)
execute_process(COMMAND ${PREFIX}/bin/qevsim new default --state ${state}
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed qevsim finds no default preset: ${err}")
endif()
execute_process(COMMAND ${PREFIX}/bin/qevsim exec --state ${state} --trace ${PREFIX}/trace
                        -- ${PREFIX}/sbin/keldru 0 STATUS
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "Volume ID                               : 320\n"
   OR NOT err STREQUAL "")
    message(FATAL_ERROR "the installed keldru under the installed qevsim: ${result}\n${out}${err}")
endif()
file(READ ${PREFIX}/trace trace)
if(NOT trace MATCHES "ioctl /dev/qev3ctl IOC_INFO adapter=0 ok")
    message(FATAL_ERROR "the installed preload library served no request:\n${trace}")
endif()
file(REMOVE_RECURSE ${PREFIX})
