// RpcConnection: one connection to the daemon, its socket, TLS state and reused messages.
#pragma once

#include <openssl/ssl.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <memory>

#include "hsmproxy/rpc/message.h"
#include "response_wait.h"

namespace hsmproxy {

enum class ConnectionStatus { fresh, ready, preparing, inTransit, parsing };

struct RpcConnection {
    RpcConnection() = default;
    RpcConnection(const RpcConnection&) = delete;
    RpcConnection& operator=(const RpcConnection&) = delete;
    // Closes the socket and frees the TLS state without a close alert.
    ~RpcConnection();

    void closeSocket();

    int socket = -1;
    SSL_CTX* tlsContext = nullptr;
    SSL* tls = nullptr;  // owns its socket BIO, which does not own the socket
    ConnectionStatus status = ConnectionStatus::fresh;
    RpcMessagePtr request;
    RpcMessagePtr response;
    RpcConnection* next = nullptr;
    pid_t owner = 0;                   // the process that opened it; a forked child never reuses it
    const WaitPolicy* wait = nullptr;  // its initialisation's
    // How long the responses of each call take to start arriving (response_wait.h).
    RpcLearnedWait responseWaits[kRpcCallCount];
};

using ConnectionPtr = std::unique_ptr<RpcConnection>;

class ProcessState;

// Connects to the daemon of the state's address and sends its application identifier.
CK_RV connectionOpen(const ProcessState& state, ConnectionPtr& connection);

// Sends every byte of the parts, in order; on a plain socket in one system call when it takes
// them all. The parts are used up.
CK_RV connectionSend(RpcConnection& connection, iovec* parts, size_t count);
// Receives at least `minimum` bytes into the parts, and whatever more has already arrived up to
// their size; `received` gives the total. A non-null `wait` decides how the first bytes are
// awaited. The parts are used up.
CK_RV connectionReceive(RpcConnection& connection, iovec* parts, size_t count, size_t minimum,
                        size_t& received, ResponseWait* wait);

}  // namespace hsmproxy
