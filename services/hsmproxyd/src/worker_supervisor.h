// The listener's side of the workers: one worker process per application, found by the
// application identifier that opens every connection and, on a local socket, by the peer's user,
// so that no other user can join an application's sessions by sending its identifier.
#pragma once

#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "daemon_options.h"
#include "unique_fd.h"

namespace hsmproxyd {

struct WorkerKey {
    std::array<std::uint8_t, 8> applicationId{};
    // The peer's user on a local socket; kNetworkPeer for TCP and TLS.
    std::int64_t peerUser = kNetworkPeer;

    static constexpr std::int64_t kNetworkPeer = -1;
    auto operator<=>(const WorkerKey&) const = default;
};

class WorkerSupervisor {
  public:
    explicit WorkerSupervisor(DaemonOptions options) : options_(std::move(options)) {}
    ~WorkerSupervisor() { stopAll(); }
    WorkerSupervisor(const WorkerSupervisor&) = delete;
    WorkerSupervisor& operator=(const WorkerSupervisor&) = delete;

    // Passes the connection to the application's worker, starting one when it has none. The
    // supervisor's mutex is never held across the start of a worker or a send to one: a slow
    // worker holds up only its own application's connections.
    bool handOver(const WorkerKey& key, int connection);
    // Stops every worker (SIGTERM) and waits for them; no connection is handed over afterwards.
    void stopAll();

  private:
    struct Worker {
        // Held while the worker starts and while a connection or its retirement is sent to it.
        std::mutex channel;
        pid_t pid = -1;  // -1 until started, and for good when the start failed
        UniqueFd control;
        // Under the supervisor's mutex: connections counted on their way, and the count the
        // worker gave in its last idle report.
        std::uint32_t sent = 0;
        std::int64_t idleAt = -1;
    };

    bool spawn(Worker& worker, std::string& error);
    // Starts the worker and its watcher; false (and the worker forgotten) when either fails.
    bool start(const WorkerKey& key, const std::shared_ptr<Worker>& worker);
    // Under the mutex: true when everything sent has arrived, so that the worker may go now;
    // it is then forgotten and must be sent its retirement.
    bool mayRetire(const WorkerKey& key, const std::shared_ptr<Worker>& worker);
    void retire(Worker& worker);
    // Reads the worker's messages until it exits, then reaps it.
    void watch(WorkerKey key, std::shared_ptr<Worker> worker);
    void forget(const WorkerKey& key, const std::shared_ptr<Worker>& worker);

    DaemonOptions options_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::map<WorkerKey, std::shared_ptr<Worker>> byKey_;
    // Every worker not yet reaped, retired or not; each has a watcher thread.
    std::vector<std::shared_ptr<Worker>> running_;
    std::condition_variable allReaped_;
};

}  // namespace hsmproxyd
