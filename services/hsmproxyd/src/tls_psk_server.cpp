#include "tls_psk_server.h"

#include <openssl/err.h>

#include <cstring>

#include "hsmproxy/rpc/tls_psk_context.h"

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
    SSL_CTX* context = hsmproxy::rpcTlsPskContext(TLS_server_method());
    if (context == nullptr) {
        error = "can't set up TLS-PSK: " + takeTlsErrors();
        return nullptr;
    }
    auto server = std::unique_ptr<TlsPskServer>(new TlsPskServer(context, std::move(key)));
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_app_data(context, server.get());
    SSL_CTX_set_psk_server_callback(context, &TlsPskServer::findPsk);
    return server;
}

TlsPskServer::~TlsPskServer() {
    SSL_CTX_free(context_);
    OPENSSL_cleanse(key_.key.data(), key_.key.size());
}

unsigned int TlsPskServer::findPsk(SSL* ssl, const char* /*identity*/, unsigned char* psk,
                                   unsigned int maxLength) noexcept {
    // The module always sends the empty identity: the key alone authenticates the peer.
    const auto* server =
        static_cast<const TlsPskServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (server == nullptr || server->key_.key.size() > maxLength) {
        return 0;
    }
    std::memcpy(psk, server->key_.key.data(), server->key_.key.size());
    return static_cast<unsigned int>(server->key_.key.size());
}

SslPtr TlsPskServer::prepare(int socket, std::string& error) const {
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
    SSL_set_accept_state(ssl.get());
    return ssl;
}

std::string TlsPskServer::failure(SSL* ssl, int result) {
    return "TLS handshake failed (" + std::to_string(SSL_get_error(ssl, result)) +
           "): " + takeTlsErrors();
}

}  // namespace hsmproxyd
