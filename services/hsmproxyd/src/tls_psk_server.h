// TLS 1.2 with a pre-shared key, server side, for tls:// listeners: the suites the module offers
// (PSK-AES128-CBC-SHA, PSK-AES256-CBC-SHA), no compression, the key of the daemon's key file.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "psk_key_file.h"

namespace hsmproxyd {

struct SslDeleter {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslPtr = std::unique_ptr<SSL, SslDeleter>;

class TlsPskServer {
  public:
    static std::unique_ptr<TlsPskServer> create(PskKey key, std::string& error);
    ~TlsPskServer();
    TlsPskServer(const TlsPskServer&) = delete;
    TlsPskServer& operator=(const TlsPskServer&) = delete;

    // A TLS object in the server state on a connected socket, which stays owned by the caller;
    // the caller runs the handshake (SSL_do_handshake), on a non-blocking socket step by step.
    SslPtr prepare(int socket, std::string& error) const;
    // Why a TLS operation gave `result`, with the TLS library's queued errors.
    static std::string failure(SSL* ssl, int result);

  private:
    TlsPskServer(SSL_CTX* context, PskKey key) : context_(context), key_(std::move(key)) {}
    static unsigned int findPsk(SSL* ssl, const char* identity, unsigned char* psk,
                                unsigned int maxLength) noexcept;

    SSL_CTX* context_;
    PskKey key_;
};

}  // namespace hsmproxyd
