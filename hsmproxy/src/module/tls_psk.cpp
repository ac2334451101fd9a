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

void free_path(void* /*parent*/, void* path, CRYPTO_EX_DATA* /*data*/, int /*index*/, long /*argl*/,
               void* /*argp*/) {
    OPENSSL_free(path);
}

// The context's own copy of the key file path, read during the handshake.
int psk_path_index() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, free_path);
    return index;
}

// Runs inside the TLS library: nothing may be thrown through it; no key fails the handshake.
unsigned int client_psk_callback(SSL* ssl, const char* /*hint*/, char* identity,
                                 unsigned int max_identity_length, unsigned char* psk,
                                 unsigned int max_psk_length) noexcept try {
    if (max_identity_length > 0) {
        identity[0] = '\0';  // the identity is always empty
    }
    const auto* path =
        static_cast<const char*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), psk_path_index()));
    if (path == nullptr) {
        return 0;
    }
    return static_cast<unsigned int>(read_psk_key_file(path, psk, max_psk_length));
} catch (...) {
    rv_of_current_exception();
    return 0;
}

bool set_up_context(rpc_connection& connection, const char* psk_file) {
    SSL_CTX* context = connection.tls_context;
    char* path = OPENSSL_strdup(psk_file);
    if (path == nullptr || SSL_CTX_set_ex_data(context, psk_path_index(), path) != 1) {
        OPENSSL_free(path);
        return false;
    }
    SSL_CTX_set_psk_client_callback(context, client_psk_callback);
    return true;
}

bool handshake(rpc_connection& connection) {
    connection.tls = SSL_new(connection.tls_context);
    if (connection.tls == nullptr) {
        rpc_log("can't initialize SSL");
        return false;
    }
    BIO* bio = BIO_new_socket(connection.socket, BIO_NOCLOSE);
    if (bio == nullptr) {
        rpc_log("can't initialize SSL BIO");
        return false;
    }
    SSL_set_bio(connection.tls, bio, bio);
    int result = 0;
    do {
        ERR_clear_error();
        result = SSL_connect(connection.tls);
    } while (result != 1 && tls_interrupted(connection.tls, result));
    if (result != 1) {
        rpc_log("can't start TLS : %i/%i (%s perhaps)", result,
                SSL_get_error(connection.tls, result), std::strerror(errno));
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        rpc_log("SSL ERR: %s", text);
        return false;
    }
    return true;
}

}  // namespace

bool tls_interrupted(SSL* tls, int result) {
    // On a blocking socket the TLS layer asks for a retry only after EINTR.
    const int error = SSL_get_error(tls, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

CK_RV tls_psk_start(rpc_connection& connection, const char* psk_file) {
    connection.tls_context = rpc_tls_psk_context(TLS_client_method());
    if (connection.tls_context == nullptr) {
        rpc_log("can't initialize SSL_CTX");
        rpc_log("can't allocate memory for TLS-PSK");
        return CKR_HOST_MEMORY;
    }
    if (!set_up_context(connection, psk_file)) {
        rpc_log("TLS-PSK initialization failed");
        return CKR_DEVICE_ERROR;
    }
    if (!handshake(connection)) {
        rpc_log("failed starting TLS");
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

}  // namespace hsmproxy
