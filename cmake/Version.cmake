# A generated header with the suite's version and its data folders, for every module.
configure_file(${CMAKE_CURRENT_LIST_DIR}/pki_version.h.in
               ${PROJECT_BINARY_DIR}/generated/pki_version.h @ONLY)
add_library(pki_version INTERFACE)
target_include_directories(pki_version INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS pki_version EXPORT pkisuiteTargets COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/generated/pki_version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT dev)
