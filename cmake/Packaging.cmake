# Debian packages of the suite: CPack's DEB generator makes one package of each install component.
#   cpack -G DEB --config <build>/CPackConfig.cmake     (scripts/ci-packages.sh does it all)
# Build the packages from a tree configured with CMAKE_INSTALL_PREFIX=/usr,
# CMAKE_INSTALL_SYSCONFDIR=/etc (the configuration files land in /etc) and
# CMAKE_SKIP_INSTALL_RPATH=ON (the libraries are on the system's search path there).

set(PKI_DEB_MAINTAINER "pkisuite developers <pkisuite@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(PKI_DEB_RELEASE 1 CACHE STRING "Debian revision of the packages")
set(PKI_HSMPROXYD_SOCKET /run/hsmproxyd/hsmproxyd.sock
    CACHE STRING "Socket of the packaged hsmproxyd, also named in the p11-kit module file")
set(PKI_DEB_VERSION ${PROJECT_VERSION}-${PKI_DEB_RELEASE})

# pki_debian_package(COMPONENT c NAME pkg SECTION s SUMMARY text DESCRIPTION text
#                    [ARCH all] [COMPONENT_DEPENDS c...] [DEPENDS text] [RECOMMENDS text]
#                    [SUGGESTS text])
# COMPONENT_DEPENDS name the suite's own packages, which are asked for in exactly this version.
set(PKI_DEB_COMPONENTS)
function(pki_debian_package)
  cmake_parse_arguments(
    P "" "COMPONENT;NAME;SECTION;SUMMARY;DESCRIPTION;ARCH;DEPENDS;RECOMMENDS;SUGGESTS"
    "COMPONENT_DEPENDS" ${ARGN})
  string(TOUPPER ${P_COMPONENT} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${P_NAME} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_SECTION ${P_SECTION} PARENT_SCOPE)
  set(CPACK_COMPONENT_${C}_DESCRIPTION "${P_SUMMARY}\n${P_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${C}_DEPENDS ${P_COMPONENT_DEPENDS} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_DEPENDS "${P_DEPENDS}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_RECOMMENDS "${P_RECOMMENDS}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_SUGGESTS "${P_SUGGESTS}" PARENT_SCOPE)
  if(P_ARCH)
    set(CPACK_DEBIAN_${C}_PACKAGE_ARCHITECTURE ${P_ARCH} PARENT_SCOPE)
  endif()
  set(PKI_DEB_PACKAGE_${P_COMPONENT} ${P_NAME} PARENT_SCOPE)
  set(PKI_DEB_COMPONENTS ${PKI_DEB_COMPONENTS} ${P_COMPONENT} PARENT_SCOPE)
endfunction()

set(pki_libraries_text "They are the interfaces that keywizard, securelink and the services
of the suite are written against.")
pki_debian_package(COMPONENT baselib NAME libbaselib0 SECTION libs
  SUMMARY "PKI suite base run-time library"
  DESCRIPTION "Strings, lists, ini files, translation, message catalogue, logging, password
rules, time and file helpers and the worker-thread base of the PKI suite.
${pki_libraries_text}")
pki_debian_package(COMPONENT pkicore NAME libpkicore0 SECTION libs COMPONENT_DEPENDS baselib
  SUMMARY "PKI suite core library: certificates, requests, signatures"
  DESCRIPTION "X.509 certificates and lists, certificate requests, signed objects, key
agreement and XML configuration of the PKI suite.
${pki_libraries_text}")
pki_debian_package(COMPONENT tokenstore NAME libtokenstore0 SECTION libs COMPONENT_DEPENDS baselib
  SUMMARY "PKI suite PKCS#11 token library"
  DESCRIPTION "The PKCS#11 libraries, slots and tokens that keep the keys of the suite's
key containers, and their settings.
${pki_libraries_text}")
pki_debian_package(COMPONENT pkiapi NAME libpkiapi0 SECTION libs
  COMPONENT_DEPENDS baselib pkicore tokenstore
  SUMMARY "PKI suite key-container library"
  DESCRIPTION "Key containers: their keys, certificates and requests, the key change and
the demo certification authority of the PKI suite.
${pki_libraries_text}")
pki_debian_package(COMPONENT securelink NAME libsecurelink1 SECTION libs
  COMPONENT_DEPENDS baselib pkicore pkiapi
  SUMMARY "Secure TCP sessions of the PKI suite"
  DESCRIPTION "securelink: the signed handshake and encrypted sessions between the suite's
clients and servers, with the clients of the protected storage and CA
administration services.")
pki_debian_package(COMPONENT dev NAME pkisuite-dev SECTION libdevel
  COMPONENT_DEPENDS baselib pkicore tokenstore pkiapi securelink
  SUMMARY "PKI suite libraries: development files"
  DESCRIPTION "Headers, pkg-config files and CMake packages of baselib, pkicore,
tokenstore, pkiapi and securelink.")
pki_debian_package(COMPONENT data NAME pkisuite-data SECTION misc ARCH all
  SUMMARY "PKI suite shared data: message catalogues"
  DESCRIPTION "The Ukrainian and English catalogues of the suite's Russian texts and the
data its programs share.")
pki_debian_package(COMPONENT keywizard NAME keywizard SECTION utils
  COMPONENT_DEPENDS baselib pkicore tokenstore pkiapi data
  SUMMARY "Key change wizard for X.509 key containers"
  DESCRIPTION "keywizard walks the holder of a key container through the replacement of
their keys: new keys and requests, sent to a registration service or saved
to files, and the certificates registered in the container.")
pki_debian_package(COMPONENT tools NAME pkisuite-tools SECTION utils
  COMPONENT_DEPENDS baselib pkicore tokenstore pkiapi securelink data
  SUMMARY "PKI suite command-line tools"
  DESCRIPTION "lyx-container (demo containers, container contents, demo certificates),
jcmp-client (the registration service from the command line), securelink-
ping and securelink-echo (a securelink client and server for trying
connections).")
pki_debian_package(COMPONENT hsmproxy NAME hsmproxy SECTION libs
  RECOMMENDS "p11-kit" SUGGESTS "hsmproxyd"
  SUMMARY "PKCS#11 module that forwards every call to hsmproxyd"
  DESCRIPTION "libhsmproxy.so owns no token: it sends each PKCS#11 call to hsmproxyd,
locally or over TLS with a pre-shared key. Its p11-kit module file offers
the tokens of the packaged daemon to every PKCS#11 application.")
pki_debian_package(COMPONENT hsmproxyd NAME hsmproxyd SECTION net
  DEPENDS "systemd | systemd-sysusers" RECOMMENDS "hsmproxy" SUGGESTS "softhsm2"
  SUMMARY "Daemon that serves a PKCS#11 token to hsmproxy clients"
  DESCRIPTION "hsmproxyd loads a PKCS#11 module and serves it to the hsmproxy module over a
local socket, TCP or TLS with a pre-shared key, each application in a
process of its own. Started by systemd on its socket, as a user of its own.")
pki_debian_package(COMPONENT jcmp-service NAME jcmp-service SECTION net
  COMPONENT_DEPENDS baselib pkicore tokenstore pkiapi data DEPENDS "systemd | systemd-sysusers"
  SUMMARY "jCMP registration service for key-change requests"
  DESCRIPTION "A local registration service for keywizard: it checks signed requests,
registers them for the operator or issues their certificates from its own
CA.")
pki_debian_package(COMPONENT pstorage-service NAME pstorage-service SECTION net
  COMPONENT_DEPENDS baselib pkicore tokenstore pkiapi securelink data
  SUMMARY "Protected storage service of the PKI suite"
  DESCRIPTION "A securelink server that keeps named containers of data for the protected
storage client of securelink, for clients of this computer signed by one
trusted certificate.")

add_subdirectory(packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pkisuite)
set(CPACK_PACKAGE_VENDOR "pkisuite developers")
set(CPACK_PACKAGE_CONTACT "${PKI_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${PKI_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PKI_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PKI_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the suite's own libraries in the build tree; the dependencies on their
# packages come from the components' dependencies above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
foreach(library baselib pkicore tokenstore pkiapi securelink)
  get_target_property(library_dir ${library} BINARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dir})
endforeach()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
