// What the listener does with an accepted connection: runs the TLS handshake on a tls://
// listener, reads the application identifier that opens every connection, and hands the
// connection to that application's worker (through a relay for TLS).
#pragma once

#include "connection_registry.h"
#include "listen_address.h"
#include "tls_psk_server.h"
#include "unique_fd.h"
#include "worker_supervisor.h"

namespace hsmproxyd {

class ConnectionIntake {
  public:
    ConnectionIntake(Transport transport, const TlsPskServer* tls, WorkerSupervisor& workers,
                     ConnectionRegistry& registry)
        : transport_(transport), tls_(tls), workers_(workers), registry_(registry) {}

    // Runs on a thread of its own for each connection, which the caller has entered in the
    // registry before starting the thread; leaves it before the connection is closed.
    void serve(UniqueFd connection) const;

  private:
    void serveTls(int socket) const;
    void handOver(const WorkerKey& key, int connection) const;

    Transport transport_;
    const TlsPskServer* tls_;
    WorkerSupervisor& workers_;
    ConnectionRegistry& registry_;
};

}  // namespace hsmproxyd
