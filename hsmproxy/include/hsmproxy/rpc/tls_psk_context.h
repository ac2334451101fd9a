// The TLS-PSK settings both ends use: TLS 1.2 only, no compression, the suites
// PSK-AES128-CBC-SHA and PSK-AES256-CBC-SHA. Each end adds its own key callback.
#pragma once

#include <openssl/ssl.h>

namespace hsmproxy {

// Loads the TLS library's error strings and makes a context for `method`
// (TLS_client_method() or TLS_server_method()) with those settings; null on failure.
SSL_CTX* rpcTlsPskContext(const SSL_METHOD* method);

}  // namespace hsmproxy
