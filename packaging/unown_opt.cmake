# Run by CPack after it built the package: takes the entry of /opt itself out
# of the package's files, so that removing the package never removes /opt.
# The programs' own folder /opt/vantorel stays the package's.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(work ${deb}.unpacked)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work}/data)
    execute_process(COMMAND ar x ${deb} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB control RELATIVE ${work} ${work}/control.tar.*)
    if(NOT EXISTS ${work}/data.tar.gz)
        message(FATAL_ERROR "unown_opt: expected data.tar.gz in ${deb}")
    endif()
    # The same entries in the same order, as root, less ./opt/.
    execute_process(COMMAND tar -tzf ../data.tar.gz OUTPUT_VARIABLE entries
                    WORKING_DIRECTORY ${work}/data COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "(^|\n)\\./opt/\n" "\\1" entries "${entries}")
    file(WRITE ${work}/entries "${entries}")
    execute_process(COMMAND tar -xpzf ../data.tar.gz WORKING_DIRECTORY ${work}/data
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND tar -czf ../data.tar.gz --no-recursion --owner=0 --group=0
                            --numeric-owner -T ../entries
                    WORKING_DIRECTORY ${work}/data COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${deb})
    execute_process(COMMAND ar rcD ${deb} debian-binary ${control} data.tar.gz
                    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
    file(REMOVE_RECURSE ${work})
endforeach()
