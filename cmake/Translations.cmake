# Catalogs: translations/<domain>.<lang>.po, compiled with msgfmt to
# <build>/share/pkisuite/locale/<lang>/LC_MESSAGES/<domain>.mo and installed the same way.
set(PKI_DATA_DIR_NAME pkisuite)
set(PKI_BUILD_DATA_DIR ${PROJECT_BINARY_DIR}/share/${PKI_DATA_DIR_NAME})
set(PKI_INSTALL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/${PKI_DATA_DIR_NAME})

function(pki_compile_catalogs target)
  file(GLOB po_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.po)
  set(outputs)
  foreach(po IN LISTS po_files)
    get_filename_component(stem ${po} NAME_WE)      # domain
    get_filename_component(full ${po} NAME)
    string(REGEX REPLACE "^[^.]+\\.([^.]+)\\.po$" "\\1" lang ${full})
    set(out ${PKI_BUILD_DATA_DIR}/locale/${lang}/LC_MESSAGES/${stem}.mo)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PKI_BUILD_DATA_DIR}/locale/${lang}/LC_MESSAGES
      COMMAND ${MSGFMT_EXECUTABLE} --check-format -o ${out} ${po}
      DEPENDS ${po} VERBATIM)
    list(APPEND outputs ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PKI_DATA_DIR_NAME}/locale/${lang}/LC_MESSAGES
            COMPONENT data)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
