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
  install(TARGETS ${name} EXPORT pkisuiteTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

# The CMake package of the imported libraries (pki::baselib, ...), which securelink's package uses.
function(pki_install_library_package)
  if(TARGET baselib)
    install(EXPORT pkisuiteTargets NAMESPACE pki:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pkisuite)
  endif()
endfunction()
