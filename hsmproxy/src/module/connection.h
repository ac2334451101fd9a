// rpc_connection: one connection to the daemon, its socket, TLS state and reused messages.
#pragma once

#include <openssl/ssl.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <memory>

#include "hsmproxy/rpc/message.h"
#include "response_wait.h"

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
    const wait_policy* wait = nullptr;  // its initialisation's
    // How long the last response of each call took to start arriving (response_wait.h).
    uint32_t response_wait_us[kRpcCallCount] = {};
};

using connection_ptr = std::unique_ptr<rpc_connection>;

class process_state;

// Connects to the daemon of the state's address and sends its application identifier.
CK_RV connection_open(const process_state& state, connection_ptr& connection);

// Sends every byte of the parts, in order; on a plain socket in one system call when it takes
// them all. The parts are used up.
CK_RV connection_send(rpc_connection& connection, iovec* parts, size_t count);
// Receives at least `minimum` bytes into the parts, and whatever more has already arrived up to
// their size; `received` gives the total. A non-null `wait` decides how the first bytes are
// awaited. The parts are used up.
CK_RV connection_receive(rpc_connection& connection, iovec* parts, size_t count, size_t minimum,
                         size_t& received, response_wait* wait);

}  // namespace hsmproxy
