# What `cmake --install` puts below the prefix besides the programs
# themselves (keldru in sbin, the simulator in bin, lib/qevsim and
# share/qevsim): the manual pages, compressed as Debian ships them, and the
# documentation. Each file belongs to the component of the program it
# describes, which the packages (cmake/Packaging.cmake) are made of.

set(KELDRU_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${KELDRU_MAN_DIR})

# keldru_man_page(SOURCE SECTION COMPONENT): man/SOURCE, compressed into
# the build tree and installed into share/man/manSECTION.
function(keldru_man_page source section component)
    set(input ${PROJECT_SOURCE_DIR}/man/${source})
    set(output ${KELDRU_MAN_DIR}/${source}.gz)
    # -n: no name or time stamp in the header, so a rebuild is identical.
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${input} ${output}
        DEPENDS ${input}
        COMMENT "manual page ${source}"
        VERBATIM)
    add_custom_target(man_${source} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION share/man/man${section} COMPONENT ${component})
endfunction()

keldru_man_page(keldru.8 8 keldru)
keldru_man_page(keldru-capture.8 8 keldru)
install(FILES ${PROJECT_SOURCE_DIR}/capture/README.md DESTINATION share/doc/keldru RENAME capture.md COMPONENT keldru)
if(TARGET keldru-report)
    keldru_man_page(keldru-report.8 8 keldru)
    # The textfile collection's service and timer, installed and left
    # disabled: the administrator enables the timer.
    install(FILES ${PROJECT_SOURCE_DIR}/systemd/keldru-report-textfile.service
                  ${PROJECT_SOURCE_DIR}/systemd/keldru-report-textfile.timer
            DESTINATION lib/systemd/system COMPONENT keldru)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/keldru COMPONENT keldru)

if(TARGET qevsim)
    keldru_man_page(qevsim.1 1 qevsim)
    install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md DESTINATION share/doc/qevsim COMPONENT qevsim)
endif()

# The completions: bash-completion loads the bash file by the program's
# name on first use, zsh and fish find theirs in Debian's vendor
# directories; each asks keldru-words for the words.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/completion/keldru-words DESTINATION share/keldru COMPONENT keldru)
install(FILES ${PROJECT_SOURCE_DIR}/completion/keldru
        DESTINATION share/bash-completion/completions COMPONENT keldru)
install(FILES ${PROJECT_SOURCE_DIR}/completion/keldru
        DESTINATION share/bash-completion/completions RENAME keldru-report COMPONENT keldru)
install(FILES ${PROJECT_SOURCE_DIR}/completion/zsh/_keldru DESTINATION share/zsh/vendor-completions COMPONENT keldru)
install(FILES ${PROJECT_SOURCE_DIR}/completion/fish/__keldru_complete.fish
        DESTINATION share/fish/vendor_functions.d COMPONENT keldru)
install(FILES ${PROJECT_SOURCE_DIR}/completion/fish/keldru.fish ${PROJECT_SOURCE_DIR}/completion/fish/keldru-report.fish
        DESTINATION share/fish/vendor_completions.d COMPONENT keldru)
if(TARGET qevsim)
    install(FILES ${PROJECT_SOURCE_DIR}/completion/keldru
            DESTINATION share/bash-completion/completions RENAME qevsim COMPONENT qevsim)
    install(FILES ${PROJECT_SOURCE_DIR}/completion/fish/qevsim.fish
            DESTINATION share/fish/vendor_completions.d COMPONENT qevsim)
endif()
