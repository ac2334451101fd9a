# cmake -DPROGRAM=path -DNAME=name -DVERSION=x.y.z -DUSAGE_STATUS=n -P check_options.cmake
# A program as a user first meets it, with no display and in English: --help prints its usage on
# standard output, --version its name and the suite's version, and an unknown option ends with
# USAGE_STATUS and a message on standard error only.
string(RANDOM LENGTH 12 suffix)
set(config "$ENV{TMPDIR}")
if(NOT config)
  set(config /tmp)
endif()
set(config "${config}/pki-options-${NAME}-${suffix}")
file(WRITE "${config}/verdan/language" "3\n")

set(failures "")
function(run_program)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM XDG_CONFIG_HOME=${config} ${PROGRAM} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_program(--help)
if(NOT status EQUAL 0)
  string(APPEND failures "--help exits ${status}, not 0\n")
endif()
if(NOT out MATCHES "Usage:[ \t\n]+${NAME} ")
  string(APPEND failures "--help prints no line \"Usage: ${NAME} ...\":\n${out}\n")
endif()
foreach(option --help --version)
  string(FIND "${out}" "${option}" at)
  if(at EQUAL -1)
    string(APPEND failures "--help does not name ${option}\n")
  endif()
endforeach()
if(NOT err STREQUAL "")
  string(APPEND failures "--help writes on standard error:\n${err}\n")
endif()

run_program(--version)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${NAME} ${VERSION}\n" OR NOT err STREQUAL "")
  string(APPEND failures "--version: status ${status}, stdout \"${out}\", stderr \"${err}\"; "
         "expected 0 and \"${NAME} ${VERSION}\"\n")
endif()

run_program(--no-such-option)
string(FIND "${err}" "--no-such-option" namedOption)
string(FIND "${err}" "${NAME}" namedProgram)
if(NOT status EQUAL USAGE_STATUS OR NOT out STREQUAL "" OR namedOption EQUAL -1
   OR namedProgram EQUAL -1)
  string(APPEND failures "--no-such-option: status ${status} (expected ${USAGE_STATUS}), "
         "stdout \"${out}\", stderr \"${err}\" (expected to name the program and the option)\n")
endif()

file(REMOVE_RECURSE "${config}")
if(failures)
  message(FATAL_ERROR "${NAME}:\n${failures}")
endif()
