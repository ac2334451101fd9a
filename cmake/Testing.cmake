# pki_add_gtest(NAME name LABELS label... SOURCES file... LIBS target... [ENV VAR=VALUE...]
#               [INCLUDES dir...] [DEFINITIONS NAME=value...] [DEPENDS target...])
# Builds one GoogleTest program and registers each of its tests with CTest. DEPENDS: targets the
# tests run (programs, modules, data) that the program does not link.
include(GoogleTest)
function(pki_add_gtest)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "LABELS;SOURCES;LIBS;ENV;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  pki_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  set(env PKI_SOURCE_DIR=${PROJECT_SOURCE_DIR} PKI_BINARY_DIR=${PROJECT_BINARY_DIR} ${T_ENV})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${T_NAME}_TESTS
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests (CMake 3.25) flattens list-valued PROPERTIES, which loses every label
  # but the first and the whole ENVIRONMENT; set them once CTest knows the discovered tests.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(WRITE ${script}
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES\n"
    "    LABELS [==[${T_LABELS}]==] ENVIRONMENT [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# PKI_SANITIZER_PRELOAD: in a sanitized build, the sanitizer runtimes (':'-separated) that a
# program built without them (pkcs11-tool) needs first to load one of our modules.
set(PKI_SANITIZER_PRELOAD "")
set(pki_sanitizers address undefined thread)
set(pki_sanitizer_runtimes asan ubsan tsan)
foreach(sanitizer runtime IN ZIP_LISTS pki_sanitizers pki_sanitizer_runtimes)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize=[^ ]*${sanitizer}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND PKI_SANITIZER_PRELOAD ${runtime_path})
  endif()
endforeach()
list(JOIN PKI_SANITIZER_PRELOAD ":" PKI_SANITIZER_PRELOAD)
