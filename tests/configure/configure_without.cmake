# cmake -DSOURCE_DIR=... -DGENERATOR=... -DARGUMENT=... -DPACKAGE=... -P configure_without.cmake
# Configures SOURCE_DIR in a temporary folder with ARGUMENT; passes when configure fails and its
# message names the Debian package PACKAGE.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "@ABSENT@" "${work}/absent" argument "${ARGUMENT}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work}/build -G ${GENERATOR}
                        ${argument}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${work})
if(result EQUAL 0)
  message(FATAL_ERROR "configure with ${argument} succeeded:\n${output}")
endif()
# The message is wrapped at any space.
string(REGEX REPLACE "[ \t\r\n]+" " " message "${errors}")
string(FIND "${message}" "install the Debian package ${PACKAGE} " named)
if(named EQUAL -1)
  message(FATAL_ERROR "configure with ${argument} failed without naming ${PACKAGE}:\n${errors}")
endif()
