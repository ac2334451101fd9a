# pki_contract_library(name sources...): one of the imported libraries (baselib, pkicore, pkiapi,
# tokenstore). They are shared, so every program and securelink see one copy of their state, and
# export everything: they are the interfaces the programs are written against.
# Installed programs find the libraries from bin/, the libraries each other beside themselves.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR};$ORIGIN")
function(pki_contract_library name)
  add_library(${name} SHARED ${ARGN})
  pki_warnings(${name})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${name} EXPORT pkisuiteTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${name} NAMELINK_COMPONENT dev)
  install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
endfunction()

# An installed .pc file finds the prefix from its own folder, however deep the library folder is
# (lib/x86_64-linux-gnu), so the installed tree can be moved.
file(RELATIVE_PATH PKI_PC_PREFIX_FROM_PCFILEDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PKI_PC_PREFIX_FROM_PCFILEDIR "${PKI_PC_PREFIX_FROM_PCFILEDIR}")

# The CMake package of the imported libraries (pki::baselib, ...), which securelink's package
# uses too, and a pkg-config file for each: <library>|<modules it requires>.
function(pki_install_library_package)
  set(dir ${CMAKE_INSTALL_LIBDIR}/cmake/pkisuite)
  install(EXPORT pkisuiteTargets NAMESPACE pki:: DESTINATION ${dir} COMPONENT dev)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pkisuiteConfig.cmake.in
    ${PROJECT_BINARY_DIR}/pkisuiteConfig.cmake INSTALL_DESTINATION ${dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/pkisuiteConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/pkisuiteConfig.cmake
                ${PROJECT_BINARY_DIR}/pkisuiteConfigVersion.cmake
          DESTINATION ${dir} COMPONENT dev)
  foreach(entry IN ITEMS "baselib|" "tokenstore|baselib p11-kit-1" "pkicore|baselib libcrypto"
                         "pkiapi|pkicore tokenstore baselib libcrypto")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 pc_name)
    list(GET fields 1 pc_requires)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/contract_library.pc.in
                   ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
  endforeach()
endfunction()
