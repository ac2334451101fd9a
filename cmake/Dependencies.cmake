# Third-party libraries and programs, found once for every module. Each one is required: a missing
# one stops the configure step with the Debian package that provides it
# (scripts/debian-packages.txt lists them all).

# Every package named here is one that scripts/install-deps.sh installs.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/debian-packages.txt PKI_DEBIAN_PACKAGES
     REGEX "^[^#]")
function(pki_check_listed package)
  if(NOT package IN_LIST PKI_DEBIAN_PACKAGES)
    message(FATAL_ERROR "${package} is not in scripts/debian-packages.txt")
  endif()
endfunction()

function(pki_missing_dependency what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                      "(apt-get install ${package})")
endfunction()

# pki_require_package(<name> PACKAGE <debian package> [VERSION <v>] [COMPONENTS <c>...])
# find_package(<name>); a macro, so the package's variables reach the caller.
macro(pki_require_package pki_require_name)
  cmake_parse_arguments(pki_require "" "PACKAGE;VERSION" "COMPONENTS" ${ARGN})
  pki_check_listed(${pki_require_PACKAGE})
  if(pki_require_COMPONENTS)
    find_package(${pki_require_name} ${pki_require_VERSION} QUIET
                 COMPONENTS ${pki_require_COMPONENTS})
  else()
    find_package(${pki_require_name} ${pki_require_VERSION} QUIET)
  endif()
  if(NOT ${pki_require_name}_FOUND)
    string(JOIN " " pki_require_what ${pki_require_name} ${pki_require_VERSION}
                ${pki_require_COMPONENTS})
    pki_missing_dependency("${pki_require_what}" ${pki_require_PACKAGE})
  endif()
endmacro()

# pki_require_pkgconfig(<prefix> <module> PACKAGE <debian package>): PkgConfig::<prefix>.
macro(pki_require_pkgconfig pki_require_prefix pki_require_module)
  cmake_parse_arguments(pki_require "" "PACKAGE" "" ${ARGN})
  pki_check_listed(${pki_require_PACKAGE})
  pkg_check_modules(${pki_require_prefix} QUIET IMPORTED_TARGET ${pki_require_module})
  if(NOT ${pki_require_prefix}_FOUND)
    pki_missing_dependency("pkg-config module ${pki_require_module}" ${pki_require_PACKAGE})
  endif()
endmacro()

# pki_require_path(PROGRAM|FILE <variable> <name> PACKAGE <debian package> [PATHS <dir>...]): the
# path of a program (looked for as find_program does) or of a file (looked for in PATHS only) in
# the cache variable. A variable set beforehand (-D<variable>=...) must name an existing file.
function(pki_require_path kind variable name)
  cmake_parse_arguments(pki_require "" "PACKAGE" "PATHS" ${ARGN})
  pki_check_listed(${pki_require_PACKAGE})
  if(kind STREQUAL "PROGRAM")
    find_program(${variable} ${name})
  else()
    find_file(${variable} ${name} PATHS ${pki_require_PATHS} NO_DEFAULT_PATH)
  endif()
  if(NOT ${variable} OR NOT EXISTS "${${variable}}")
    string(TOLOWER ${kind} what)
    pki_missing_dependency("${what} ${name} (${variable}=${${variable}})" ${pki_require_PACKAGE})
  endif()
endfunction()

pki_require_package(PkgConfig PACKAGE pkg-config)
pki_require_package(Threads PACKAGE build-essential)
pki_require_package(OpenSSL VERSION 3 PACKAGE libssl-dev)
pki_require_package(ZLIB PACKAGE zlib1g-dev)
pki_require_package(SQLite3 PACKAGE libsqlite3-dev)
pki_require_package(CURL PACKAGE libcurl4-openssl-dev)
pki_require_package(pugixml PACKAGE libpugixml-dev)
pki_require_package(nlohmann_json VERSION 3 PACKAGE nlohmann-json3-dev)
pki_require_package(Qt6 PACKAGE qt6-base-dev COMPONENTS Core Widgets PrintSupport Test)
pki_require_pkgconfig(GCRYPT libgcrypt PACKAGE libgcrypt20-dev)
pki_require_pkgconfig(P11KIT p11-kit-1 PACKAGE libp11-kit-dev)
pki_require_pkgconfig(CPPHTTPLIB cpp-httplib PACKAGE libcpp-httplib-dev)
if(BUILD_TESTING)
  pki_require_package(GTest PACKAGE libgtest-dev)
  pki_check_listed(libgmock-dev)
  if(NOT TARGET GTest::gmock)
    pki_missing_dependency("GMock" libgmock-dev)
  endif()
  pki_require_package(Python3 PACKAGE python3 COMPONENTS Interpreter)
endif()
if(PKI_BUILD_BENCH)
  pki_require_package(benchmark PACKAGE libbenchmark-dev)
  pki_require_path(PROGRAM CURL_PROGRAM curl PACKAGE curl)
endif()
pki_require_path(PROGRAM MSGFMT_EXECUTABLE msgfmt PACKAGE gettext)
pki_require_path(PROGRAM SOFTHSM2_UTIL softhsm2-util PACKAGE softhsm2)
pki_require_path(PROGRAM PKCS11_TOOL pkcs11-tool PACKAGE opensc)
pki_require_path(PROGRAM OPENSSL_EXECUTABLE openssl PACKAGE openssl)
pki_require_path(FILE SOFTHSM2_MODULE libsofthsm2.so PACKAGE softhsm2
                 PATHS /usr/lib/softhsm /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/softhsm)
