# Installs the build into a fresh prefix and starts the installed game from a folder that has
# no scenes, as a player would: it must find its scene in the installed data folder.
# Needs BUILD_DIR and WORK_DIR.
set(prefix ${WORK_DIR}/prefix)
set(elsewhere ${WORK_DIR}/elsewhere)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${elsewhere})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/loopline share/loopline/scenes/main.json share/doc/loopline/README.md
             share/applications/loopline.desktop)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "the install has no ${file}")
    endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/loopline --headless --seconds 2
                WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "t=2 distance=")
    message(FATAL_ERROR "the installed game did not run from another folder (${status}):\n${out}${err}")
endif()
