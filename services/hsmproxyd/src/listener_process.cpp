/*
 * Runs the daemon's main process: it checks the options, obtains the listening socket and then
 * serves everything from one poll loop. Each turn looks at the stop signal first, then accepts
 * waiting connections, then lets the intake progress with those it still holds. The checks come
 * before the socket is opened, so a bad setup never appears ready to clients. The result is 2 for
 * an address or TLS key that can't be used, 1 when the module or the socket fails, and 0 after a
 * stop signal.
 */
#include "listener_process.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "connection_intake.h"
#include "guarded.h"
#include "listener.h"
#include "log.h"
#include "pkcs11_module.h"
#include "signals.h"
#include "socket_activation.h"

namespace hsmproxyd {

namespace {

// Logs the reason for each failure itself, so runListener only has to return.
std::unique_ptr<TlsPskServer> makeTls(const DaemonOptions& options) {
    if (options.pskFile.empty()) {
        logMessage(LogLevel::error, "a tls:// address needs --psk-file");
        return nullptr;
    }
    std::string error;
    auto key = readPskKeyFile(options.pskFile, error);
    if (!key) {
        logMessage(LogLevel::error, "%s", error.c_str());
        return nullptr;
    }
    auto tls = TlsPskServer::create(std::move(*key), error);
    if (!tls) {
        logMessage(LogLevel::error, "%s", error.c_str());
    }
    return tls;
}

// Fails early on a module path that would make every worker fail.
bool moduleLoads(const std::string& path) {
    std::string error;
    // The loaded module is a temporary that is dropped right after the test; only whether it loads
    // matters here.
    if (Pkcs11Module::load(path, error)) {
        return true;
    }
    logMessage(LogLevel::error, "can't load %s: %s", path.c_str(), error.c_str());
    return false;
}

// The stop signal and the listening socket come first in the poll set.
constexpr size_t kFixedEntries = 2;
// Accepts taken in one turn of the loop, so that waiting connections get their turn too.
constexpr int kAcceptsPerTurn = 64;

// Out of descriptors, accept fails at once for as long as the backlog holds a connection: the
// listening socket is left out of the poll set for a while instead of being polled in a spin.
class AcceptGate {
  public:
    // closedUntil_ starts at the clock's epoch, so a new gate is open.
    bool open() const { return std::chrono::steady_clock::now() >= closedUntil_; }
    // Milliseconds until it opens again, -1 when open.
    int closedFor() const {
        // Rounded up: with 0.4 ms left, rounding down would give 0, and poll would return at once
        // again and again until the gate opens.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            closedUntil_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : -1;
    }
    void close(int error) {
        // closed_ outlasts the back-off and is cleared only by a successful accept, so a long
        // shortage logs one warning instead of one for every retry.
        if (!closed_) {
            logMessage(LogLevel::warning, "can't accept connections (%s): retrying every %d ms",
                       std::strerror(error), static_cast<int>(kBackOff.count()));
        }
        closed_ = true;
        closedUntil_ = std::chrono::steady_clock::now() + kBackOff;
    }
    void accepted() {
        if (closed_) {
            logMessage(LogLevel::info, "accepting connections again");
        }
        closed_ = false;
    }

  private:
    static constexpr std::chrono::milliseconds kBackOff{100};
    std::chrono::steady_clock::time_point closedUntil_{};
    bool closed_ = false;
};

// The sooner of two poll time-outs (-1: none).
int earlier(int a, int b) {
    // A plain minimum would let -1 win and wait without limit: earlier(-1, 40) is 40, earlier(250,
    // 40) is 40, and earlier(-1, -1) stays -1.
    if (a < 0) {
        return b;
    }
    return b < 0 ? a : std::min(a, b);
}

// Accepts until none is waiting, an error ends the turn or the limit is reached. What remains in
// the backlog keeps the socket readable, so the next poll reports it at once.
void acceptWaiting(const Listener& listener, ConnectionIntake& intake, AcceptGate& gate) {
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        UniqueFd connection = listener.accept();
        if (connection.valid()) {
            gate.accepted();
            // An exception here costs only this connection: the guard logs it and the loop takes
            // the next one.
            runGuarded("a new connection", [&] { intake.add(std::move(connection)); });
            continue;
        }
        // Kept at once, because logging may change errno.
        const int error = errno;
        // An interrupted call, or a client that left before it was accepted, says nothing about
        // the next connection, so the loop goes on.
        if (error == EINTR || error == ECONNABORTED) {
            continue;
        }
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            gate.close(error);
        } else if (error != EAGAIN && error != EWOULDBLOCK) {
            logMessage(LogLevel::warning, "accept failed: %s", std::strerror(error));
        }
        return;
    }
}

}  // namespace

int runListener(const DaemonOptions& options) {
    std::string error;
    const auto address = parseListenAddress(options.listenAddress, error);
    if (!address) {
        logMessage(LogLevel::error, "bad --listen address '%s': %s", options.listenAddress.c_str(),
                   error.c_str());
        return 2;
    }
    std::unique_ptr<TlsPskServer> tls;
    if (address->transport == Transport::tls && !(tls = makeTls(options))) {
        return 2;
    }
    if (!moduleLoads(options.modulePath)) {
        return 1;
    }
    UniqueFd stopSignal = blockStopSignals();
    std::unique_ptr<Listener> listener;
    // Three outcomes: a descriptor is adopted; none and no error means the daemon opens its own
    // socket; none with `error` set skips both and ends at the check below.
    if (const auto activated = takeActivatedSocket(error)) {
        listener = Listener::adopt(*activated, address->transport, error);
    } else if (error.empty()) {
        listener = Listener::open(*address, error);
    }
    if (!listener) {
        logMessage(LogLevel::error, "%s", error.c_str());
        return 1;
    }
    // The intake is given the supervisor and the registry, so it is declared last and destroyed
    // first.
    WorkerSupervisor workers(options);
    ConnectionRegistry registry;
    ConnectionIntake intake(address->transport, tls.get(), workers, registry);

    const std::string bound = formatListenAddress(listener->boundAddress());
    std::printf("hsmproxyd: ready on %s\n", bound.c_str());
    // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
    // for this line would not see it. The address is the bound one, with the real port.
    std::fflush(stdout);
    logMessage(LogLevel::info, "serving %s on %s", options.modulePath.c_str(), bound.c_str());

    AcceptGate gate;
    std::vector<pollfd> events;
    for (;;) {
        events.clear();
        events.push_back({stopSignal.get(), POLLIN, 0});
        // poll ignores a negative descriptor and reports no events for it, so the entry keeps its
        // place while the gate is closed and kFixedEntries stays right.
        events.push_back({gate.open() ? listener->fd() : -1, POLLIN, 0});
        const int timeout = earlier(intake.addPollEntries(events), gate.closedFor());
        if (poll(events.data(), events.size(), timeout) < 0) {
            if (errno != EINTR) {
                // Out of kernel memory, say: neither spin on it nor give up serving.
                logMessage(LogLevel::warning, "poll failed: %s", std::strerror(errno));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            continue;
        }
        if ((events[0].revents & POLLIN) != 0) {
            break;
        }
        if ((events[1].revents & POLLIN) != 0) {
            acceptWaiting(*listener, intake, gate);
        }
        runGuarded("the connections' intake", [&] {
            // Gets exactly the entries that addPollEntries appended, and also runs when poll timed
            // out without an event. Nothing may be added to `events` between poll and here, or the
            // results would no longer match.
            intake.progress(events.data() + kFixedEntries, events.size() - kFixedEntries);
        });
    }
    logMessage(LogLevel::info, "stopping");
    // From the outside in: no new connections first, which also removes a socket file made here,
    // then the registered connections, then the workers.
    listener.reset();
    registry.stopAll();
    workers.stopAll();
    return 0;
}

}  // namespace hsmproxyd
