/*
 * Builds a TLS context held to version 1.2 and two PSK suites, with compression off. It returns
 * null if a step fails, after freeing the half-built context; otherwise the caller owns the
 * result.
 */
#include "hsmproxy/rpc/tls_psk_context.h"

namespace hsmproxy {

SSL_CTX* rpcTlsPskContext(const SSL_METHOD* method) {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    SSL_CTX* context = SSL_CTX_new(method);
    if (context == nullptr) {
        return nullptr;
    }
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context, "PSK-AES128-CBC-SHA:PSK-AES256-CBC-SHA") != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace hsmproxy
