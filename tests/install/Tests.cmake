# Tests of what an administrator installs: the installed layout of this
# tree and the manual pages.

add_test(NAME InstallLayout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
                 -P ${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake)

add_test(NAME ManPages
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_pages_test.sh
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data $<TARGET_FILE:qevsim>)
