// TLS 1.2 with a pre-shared key on a connected socket (OpenSSL 3).
#pragma once

#include "connection.h"

namespace hsmproxy {

// Creates the TLS state of the connection and runs the client handshake. CKR_HOST_MEMORY when the
// state cannot be made, CKR_DEVICE_ERROR when set-up or handshake fail.
CK_RV tlsPskStart(RpcConnection& connection, const char* pskFile);

// True when a TLS read, write or handshake on the blocking socket gave `result` only because a
// signal interrupted it: the same call is to be made again.
bool tlsInterrupted(SSL* tls, int result);

}  // namespace hsmproxy
