// The argument string of C_Initialize (pReserved): "socket" and "tls_psk_file" settings.
#pragma once

namespace hsmproxy {

// Applies each argument to the settings in order; logs what it cannot use.
void parseArgumentString(const char* text);

}  // namespace hsmproxy
