# Shared libraries refuse undefined symbols at link time; clang's sanitizer builds leave their
# runtime's symbols to the program, so they go without.
set(PKI_NO_UNDEFINED $<$<CXX_COMPILER_ID:GNU>:-Wl,--no-undefined>)

# Warnings for our own targets: call pki_warnings(target) on each.
function(pki_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()
