# Tests of what an administrator installs: the installed layout of this
# tree, the manual pages, the bash completion and the packages.

add_test(NAME InstallLayout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
                 -P ${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake)

add_test(NAME ManPages
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_pages_test.sh
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data $<TARGET_FILE:qevsim>)

# The alerting rules shipped with keldru: valid, and each alert firing on
# the series keldru-report writes when it should (promtool, from
# Debian's prometheus package).
add_test(NAME AlertRules
         COMMAND sh -c "promtool check rules '${PROJECT_SOURCE_DIR}/report/prometheus/keldru-alerts.yml' && cd '${PROJECT_SOURCE_DIR}/tests/prometheus' && promtool test rules keldru-alerts_test.yml")

add_test(NAME Completion
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh
                 ${PROJECT_SOURCE_DIR}/completion/keldru ${CMAKE_CURRENT_SOURCE_DIR}/data)

if(TARGET qevsim)
    # The completions in the real shells, bash, zsh and fish, each in a
    # pseudo-terminal.
    add_test(NAME ShellCompletion
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/shell_completion_test.sh ${PROJECT_SOURCE_DIR}/completion
                     $<TARGET_FILE:qevsim> $<TARGET_FILE:keldru-report>)
    # The textfile collection's units, their command lines run against the
    # simulator, and systemd-analyze's verdict on them.
    add_test(NAME TextfileCollection
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/textfile_test.sh ${PROJECT_SOURCE_DIR}/systemd
                     $<TARGET_FILE:keldru-report> $<TARGET_FILE:qevsim>)
    # keldru's audit trail, read from a syslog socket of its own.
    add_test(NAME AuditTrail
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/syslog_test.sh $<TARGET_FILE:keldru> $<TARGET_FILE:qevsim>)
    add_test(NAME Packages
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh
                     ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/packages
                     ${PROJECT_VERSION}-1 $<TARGET_FILE:keldru> $<TARGET_FILE:qevsim> ${KELDRU_HARDENED})
endif()

# Simulated runs write nothing into the host's log: every test but the
# audit trail's own runs keldru with its audit trail off.
foreach(test IN ITEMS InstallLayout ManPages Completion ShellCompletion TextfileCollection Packages)
    if(TEST ${test})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT KELDRU_SYSLOG=off)
    endif()
endforeach()
