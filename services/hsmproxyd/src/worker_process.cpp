#include "worker_process.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "connection_server.h"
#include "guarded.h"
#include "log.h"
#include "pkcs11_module.h"
#include "signals.h"
#include "worker_control.h"

namespace hsmproxyd {

namespace {

// The connection threads; a finished thread is joined by the worker's main loop.
class ConnectionThreads {
  public:
    // Half of the processors poll for requests: the module's callers poll on a quarter.
    ConnectionThreads() : wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), spinGate_(2) {}

    int wakeUpFd() const { return wakeUp_.get(); }

    // A connection whose thread cannot be had is refused (closed); the others go on.
    void start(UniqueFd connection, RequestDispatcher& dispatcher, std::uint32_t maxFrameSize,
               std::chrono::microseconds spin) {
        std::lock_guard lock(mutex_);
        const int id = nextId_++;
        auto& entry = running_[id];
        entry.fd = connection.get();
        // Owned by the thread once it runs; until then here, so that a failed start closes it.
        auto owned = std::make_unique<UniqueFd>(std::move(connection));
        UniqueFd* handed = owned.get();
        try {
            entry.thread = std::thread([this, id, &dispatcher, maxFrameSize, spin, handed] {
                std::unique_ptr<UniqueFd> mine(handed);
                runGuarded("a connection", [&] {
                    serveConnection(mine->get(), dispatcher, maxFrameSize, spin, spinGate_);
                });
                finished(id, std::move(*mine));
            });
            owned.release();
        } catch (const std::system_error& failure) {
            logMessage(LogLevel::warning, "connection refused: can't start its thread: %s",
                       failure.what());
            running_.erase(id);
        }
    }

    // Joins the threads that have ended; returns how many are still running.
    size_t reap() {
        std::uint64_t ignored;
        [[maybe_unused]] const auto drained = read(wakeUp_.get(), &ignored, sizeof ignored);
        std::vector<std::thread> done;
        {
            std::lock_guard lock(mutex_);
            for (const int id : finished_) {
                done.push_back(std::move(running_[id].thread));
                running_.erase(id);
            }
            finished_.clear();
        }
        for (auto& thread : done) {
            thread.join();
        }
        std::lock_guard lock(mutex_);
        return running_.size();
    }

    // Ends every connection at once; threads in the middle of a call go on with it.
    void shutdownAll() {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : running_) {
            if (entry.fd >= 0) {
                shutdown(entry.fd, SHUT_RDWR);
            }
        }
    }

    // Ends every connection and waits for the threads.
    void stopAll() {
        shutdownAll();
        while (reap() > 0) {
            pollfd wait{wakeUp_.get(), POLLIN, 0};
            poll(&wait, 1, -1);
        }
    }

  private:
    struct Entry {
        int fd = -1;
        std::thread thread;
    };

    void finished(int id, UniqueFd connection) {
        std::lock_guard lock(mutex_);
        connection.reset();
        running_[id].fd = -1;
        finished_.push_back(id);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeUp_.get(), &one, sizeof one);
    }

    UniqueFd wakeUp_;
    hsmproxy::RpcPollGate spinGate_;
    std::mutex mutex_;
    std::map<int, Entry> running_;
    std::vector<int> finished_;
    int nextId_ = 0;
};

}  // namespace

int runWorker(const DaemonOptions& options) {
    const int control = kWorkerControlFd;
    UniqueFd stopSignal = blockStopSignals();

    std::string error;
    auto module = Pkcs11Module::load(options.modulePath, error);
    if (!module) {
        logMessage(LogLevel::error, "can't load %s: %s", options.modulePath.c_str(), error.c_str());
        return 1;
    }
    ModuleState state(module->functions());
    if (const CK_RV rv = state.initialize(); rv != CKR_OK) {
        logMessage(LogLevel::error, "C_Initialize of %s failed: 0x%lx", options.modulePath.c_str(),
                   static_cast<unsigned long>(rv));
    }
    RequestDispatcher dispatcher(state, options.maxFrameSize);
    ConnectionThreads threads;

    std::uint32_t received = 0;
    bool retiring = false;
    bool idleReported = false;
    const int lingerMs = options.workerLingerSeconds * 1000;
    for (;;) {
        const size_t active = threads.reap();
        if (retiring && active == 0) {
            break;
        }
        // Once retired the listener may close the channel at any time; that is no longer news.
        pollfd events[3] = {{retiring ? -1 : control, POLLIN, 0},
                            {stopSignal.get(), POLLIN, 0},
                            {threads.wakeUpFd(), POLLIN, 0}};
        const bool idle = active == 0 && !retiring && !idleReported;
        const int ready = poll(events, 3, idle ? lingerMs : -1);
        if (ready == 0 && idle) {
            // Idle for the whole linger: offer to go. The listener answers with retire only if
            // no connection is on its way here.
            sendControl(control, {ControlKind::idle, received});
            idleReported = true;
            continue;
        }
        if ((events[1].revents & POLLIN) != 0) {
            logMessage(LogLevel::info, "worker stopping");
            break;
        }
        if ((events[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ControlMessage message{};
            UniqueFd connection;
            if (!receiveControl(control, message, connection)) {
                // The listener is gone without retiring us: a killed daemon leaves no worker.
                // Calls still running in the module are abandoned with the process.
                logMessage(LogLevel::warning, "listener gone, worker ends");
                threads.shutdownAll();
                _exit(1);
            }
            if (message.kind == ControlKind::connection && connection.valid()) {
                ++received;
                idleReported = false;
                threads.start(std::move(connection), dispatcher, options.maxFrameSize,
                              std::chrono::microseconds(options.spinMicroseconds));
            } else if (message.kind == ControlKind::retire) {
                retiring = true;
            }
        }
    }
    threads.stopAll();
    state.finalize();
    return 0;
}

}  // namespace hsmproxyd
