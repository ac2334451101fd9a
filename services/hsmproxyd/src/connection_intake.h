// What the listener does with accepted connections until they have sent their application
// identifier: they all wait in one poll set of the listener's loop (a silent connection costs a
// descriptor, not a thread), each with 10 seconds to finish its TLS handshake on a tls://
// listener and to send the identifier. An identified connection is handed to its application's
// worker on a thread of its own, which on TLS then relays it.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <vector>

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

    // Takes a connection just accepted, its socket non-blocking.
    void add(UniqueFd connection);
    // Appends what each waiting connection waits for, in their order; gives the milliseconds
    // until the first of them runs out of time (-1: none waits).
    int addPollEntries(std::vector<pollfd>& events) const;
    // Moves on the first `count` waiting connections by their entries (as addPollEntries gave
    // them), hands over those that are identified and drops those that failed or ran out of time.
    void progress(const pollfd* events, size_t count);

  private:
    struct Waiting {
        UniqueFd socket;
        SslPtr tls;
        WorkerKey key;
        size_t received = 0;
        bool handshaken = false;
        short events = POLLIN;
        std::chrono::steady_clock::time_point deadline;
    };
    enum class Step { wait, identified, failed };

    Step advance(Waiting& connection) const;
    Step advanceTls(Waiting& connection) const;
    void start(Waiting connection);
    void handOver(Waiting& connection) const;

    Transport transport_;
    const TlsPskServer* tls_;
    WorkerSupervisor& workers_;
    ConnectionRegistry& registry_;
    std::vector<Waiting> waiting_;
};

}  // namespace hsmproxyd
