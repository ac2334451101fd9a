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

    // Runs on a thread of its own for each connection.
    void serve(UniqueFd connection) const;

  private:
    void serveTls(UniqueFd connection) const;
    void handOver(const WorkerKey& key, UniqueFd connection) const;

    Transport transport_;
    const TlsPskServer* tls_;
    WorkerSupervisor& workers_;
    ConnectionRegistry& registry_;
};

}  // namespace hsmproxyd
