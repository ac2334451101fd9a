#include "tls_psk_server.h"

#include <openssl/err.h>

#include <cstring>

namespace hsmproxyd {

namespace {

std::string takeTlsErrors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty()) {
            text += "; ";
        }
        text += line;
    }
    return text.empty() ? "no TLS error queued" : text;
}

}  // namespace

std::unique_ptr<TlsPskServer> TlsPskServer::create(PskKey key, std::string& error) {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        error = "can't initialize SSL_CTX: " + takeTlsErrors();
        return nullptr;
    }
    auto server = std::unique_ptr<TlsPskServer>(new TlsPskServer(context, std::move(key)));
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context, "PSK-AES128-CBC-SHA:PSK-AES256-CBC-SHA") != 1) {
        error = "can't set up TLS-PSK: " + takeTlsErrors();
        return nullptr;
    }
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_app_data(context, server.get());
    SSL_CTX_set_psk_server_callback(context, &TlsPskServer::findPsk);
    return server;
}

TlsPskServer::~TlsPskServer() {
    SSL_CTX_free(context_);
    OPENSSL_cleanse(key_.key.data(), key_.key.size());
}

unsigned int TlsPskServer::findPsk(SSL* ssl, const char* /*identity*/, unsigned char* psk,
                                   unsigned int maxLength) {
    // The module always sends the empty identity: the key alone authenticates the peer.
    const auto* server =
        static_cast<const TlsPskServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (server == nullptr || server->key_.key.size() > maxLength) {
        return 0;
    }
    std::memcpy(psk, server->key_.key.data(), server->key_.key.size());
    return static_cast<unsigned int>(server->key_.key.size());
}

SslPtr TlsPskServer::accept(int socket, std::string& error) const {
    SslPtr ssl(SSL_new(context_));
    if (!ssl) {
        error = "can't initialize SSL: " + takeTlsErrors();
        return nullptr;
    }
    BIO* bio = BIO_new_socket(socket, BIO_NOCLOSE);
    if (bio == nullptr) {
        error = "can't initialize SSL BIO: " + takeTlsErrors();
        return nullptr;
    }
    SSL_set_bio(ssl.get(), bio, bio);
    const int result = SSL_accept(ssl.get());
    if (result != 1) {
        error = "TLS handshake failed (" + std::to_string(SSL_get_error(ssl.get(), result)) +
                "): " + takeTlsErrors();
        return nullptr;
    }
    return ssl;
}

}  // namespace hsmproxyd
