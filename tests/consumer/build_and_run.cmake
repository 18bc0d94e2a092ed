# Configures, builds and runs the consumer project in a fresh directory with GENERATOR, the
# generator the main build does not use, so that both build; then builds the programs
# there too (the window where WITH_GUI), as a newcomer's plain `cmake --build` would.
file(REMOVE_RECURSE ${BINARY})

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${what} failed")
    endif()
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                -DVRU_SOURCE_DIR=${VRU_SOURCE_DIR})
run("build" ${CMAKE_COMMAND} --build ${BINARY} --parallel ${JOBS})
string(RANDOM LENGTH 8 tag)
set(file /tmp/vru-consumer-${tag}.vlt)
execute_process(COMMAND ${BINARY}/consumer ${file} RESULT_VARIABLE failed)
file(REMOVE ${file})
if(failed)
    message(FATAL_ERROR "the consumer could not write and read back a rate")
endif()

run("configure with the programs" ${CMAKE_COMMAND} ${BINARY} -DWITH_PROGRAMS=ON
                                  -DWITH_GUI=${WITH_GUI})
run("build of the programs" ${CMAKE_COMMAND} --build ${BINARY} --parallel ${JOBS})
