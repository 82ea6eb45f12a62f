# Run by CPack after it built the package: takes the entry of /opt itself out
# of the package's files, so that removing the package never removes /opt.
# The programs' own folder /opt/vantorel stays the package's.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(work ${deb}.unpacked)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(COMMAND ar x ${deb} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB data RELATIVE ${work} ${work}/data.tar.*)
    if(NOT data STREQUAL "data.tar.gz")
        message(FATAL_ERROR "unown_opt: expected data.tar.gz in ${deb}, found ${data}")
    endif()
    execute_process(COMMAND gzip -d data.tar.gz
                    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
    execute_process(COMMAND tar --delete --no-recursion -f data.tar ./opt/
                    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
    execute_process(COMMAND gzip -9n data.tar COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
    file(GLOB control RELATIVE ${work} ${work}/control.tar.*)
    file(REMOVE ${deb})
    execute_process(COMMAND ar rcD ${deb} debian-binary ${control} data.tar.gz
                    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
    file(REMOVE_RECURSE ${work})
endforeach()
