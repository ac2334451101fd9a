#include "tls_psk.h"

#include <openssl/err.h>

#include <cerrno>
#include <cstring>

#include "c_boundary.h"
#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/tls_psk_context.h"
#include "psk_key_file.h"

namespace hsmproxy {
namespace {

void freePath(void* /*parent*/, void* path, CRYPTO_EX_DATA* /*data*/, int /*index*/, long /*argl*/,
              void* /*argp*/) {
    OPENSSL_free(path);
}

// The context's own copy of the key file path, read during the handshake.
int pskPathIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freePath);
    return index;
}

// Runs inside the TLS library: nothing may be thrown through it; no key fails the handshake.
unsigned int clientPskCallback(SSL* ssl, const char* /*hint*/, char* identity,
                               unsigned int maxIdentityLength, unsigned char* psk,
                               unsigned int maxPskLength) noexcept try {
    if (maxIdentityLength > 0) {
        identity[0] = '\0';  // the identity is always empty
    }
    const auto* path =
        static_cast<const char*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), pskPathIndex()));
    if (path == nullptr) {
        return 0;
    }
    return static_cast<unsigned int>(readPskKeyFile(path, psk, maxPskLength));
} catch (...) {
    rvOfCurrentException();
    return 0;
}

bool setUpContext(RpcConnection& connection, const char* pskFile) {
    SSL_CTX* context = connection.tlsContext;
    char* path = OPENSSL_strdup(pskFile);
    if (path == nullptr || SSL_CTX_set_ex_data(context, pskPathIndex(), path) != 1) {
        OPENSSL_free(path);
        return false;
    }
    SSL_CTX_set_psk_client_callback(context, clientPskCallback);
    return true;
}

bool handshake(RpcConnection& connection) {
    connection.tls = SSL_new(connection.tlsContext);
    if (connection.tls == nullptr) {
        rpcLog("can't initialize SSL");
        return false;
    }
    BIO* bio = BIO_new_socket(connection.socket, BIO_NOCLOSE);
    if (bio == nullptr) {
        rpcLog("can't initialize SSL BIO");
        return false;
    }
    SSL_set_bio(connection.tls, bio, bio);
    int result = 0;
    do {
        ERR_clear_error();
        result = SSL_connect(connection.tls);
    } while (result != 1 && tlsInterrupted(connection.tls, result));
    if (result != 1) {
        rpcLog("can't start TLS : %i/%i (%s perhaps)", result,
               SSL_get_error(connection.tls, result), std::strerror(errno));
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        rpcLog("SSL ERR: %s", text);
        return false;
    }
    return true;
}

}  // namespace

bool tlsInterrupted(SSL* tls, int result) {
    // On a blocking socket the TLS layer asks for a retry only after EINTR.
    const int error = SSL_get_error(tls, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

CK_RV tlsPskStart(RpcConnection& connection, const char* pskFile) {
    connection.tlsContext = rpcTlsPskContext(TLS_client_method());
    if (connection.tlsContext == nullptr) {
        rpcLog("can't initialize SSL_CTX");
        rpcLog("can't allocate memory for TLS-PSK");
        return CKR_HOST_MEMORY;
    }
    if (!setUpContext(connection, pskFile)) {
        rpcLog("TLS-PSK initialization failed");
        return CKR_DEVICE_ERROR;
    }
    if (!handshake(connection)) {
        rpcLog("failed starting TLS");
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

}  // namespace hsmproxy
