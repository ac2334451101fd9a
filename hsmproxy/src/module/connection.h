// rpc_connection: one connection to the daemon, its socket, TLS state and reused messages.
#pragma once

#include <openssl/ssl.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "hsmproxy/rpc/message.h"

namespace hsmproxy {

enum class connection_status { fresh, ready, preparing, in_transit, parsing };

struct rpc_connection {
    rpc_connection() = default;
    rpc_connection(const rpc_connection&) = delete;
    rpc_connection& operator=(const rpc_connection&) = delete;
    // Closes the socket and frees the TLS state without a close alert.
    ~rpc_connection();

    void close_socket();

    int socket = -1;
    SSL_CTX* tls_context = nullptr;
    SSL* tls = nullptr;  // owns its socket BIO, which does not own the socket
    connection_status status = connection_status::fresh;
    rpc_message_ptr request;
    rpc_message_ptr response;
    rpc_connection* next = nullptr;
    pid_t owner = 0;  // the process that opened it; a forked child never reuses it
    unsigned char application_id[8] = {};  // the identifier it sent
};

using connection_ptr = std::unique_ptr<rpc_connection>;

// Connects to the daemon of the socket address setting and sends the application identifier.
CK_RV connection_open(connection_ptr& connection);

CK_RV connection_send(rpc_connection& connection, const unsigned char* data, size_t length);
CK_RV connection_receive(rpc_connection& connection, unsigned char* data, size_t length);

}  // namespace hsmproxy
