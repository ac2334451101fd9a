#include "listener_process.h"

#include <poll.h>

#include <cstdio>
#include <thread>

#include "connection_intake.h"
#include "listener.h"
#include "log.h"
#include "pkcs11_module.h"
#include "signals.h"

namespace hsmproxyd {

namespace {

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
    if (Pkcs11Module::load(path, error)) {
        return true;
    }
    logMessage(LogLevel::error, "can't load %s: %s", path.c_str(), error.c_str());
    return false;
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
    auto listener = Listener::open(*address, error);
    if (!listener) {
        logMessage(LogLevel::error, "%s", error.c_str());
        return 1;
    }
    WorkerSupervisor workers(options);
    ConnectionRegistry registry;
    const ConnectionIntake intake(address->transport, tls.get(), workers, registry);

    const std::string bound = formatListenAddress(listener->boundAddress());
    std::printf("hsmproxyd: ready on %s\n", bound.c_str());
    std::fflush(stdout);
    logMessage(LogLevel::info, "serving %s on %s", options.modulePath.c_str(), bound.c_str());

    for (;;) {
        pollfd events[2] = {{listener->fd(), POLLIN, 0}, {stopSignal.get(), POLLIN, 0}};
        if (poll(events, 2, -1) < 0) {
            continue;
        }
        if ((events[1].revents & POLLIN) != 0) {
            break;
        }
        if ((events[0].revents & POLLIN) != 0) {
            UniqueFd connection = listener->accept();
            // Entered before its thread starts, so that a stop from now on waits for that thread.
            if (connection.valid() && registry.enter(connection.get())) {
                std::thread([&intake, owned = std::move(connection)]() mutable {
                    intake.serve(std::move(owned));
                }).detach();
            }
        }
    }
    logMessage(LogLevel::info, "stopping");
    listener.reset();
    registry.stopAll();
    workers.stopAll();
    return 0;
}

}  // namespace hsmproxyd
