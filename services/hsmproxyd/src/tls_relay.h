// Carries a TLS client's bytes to and from its worker: the worker serves a plain local stream,
// the listener keeps the TLS session (its state cannot move to another process).
#pragma once

#include <openssl/ssl.h>

namespace hsmproxyd {

// Returns when either side closes or fails.
void relayTls(SSL* tls, int tlsSocket, int plainSocket);

}  // namespace hsmproxyd
