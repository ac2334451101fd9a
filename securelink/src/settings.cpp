// Process-wide settings of the socket layer.
#include "securelink/settings.h"

#include <atomic>

#include "securelink/errors.h"

namespace {

// The starts not yet undone: every user of the layer (the library itself, each server) holds
// one, so that one of them stopping leaves the others working.
std::atomic<int> socketsStarts{0};
std::atomic<int> dataTimeOutMs{kDefaultDataTimeOutMs};
std::atomic<long> clientCheckTimeoutSeconds{0};

}  // namespace

TResult KSStartSockets() {
    // POSIX sockets need no start-up; writes use MSG_NOSIGNAL, so a closed peer never raises
    // SIGPIPE in the caller's process.
    socketsStarts.fetch_add(1);
    return kResultOk;
}

TResult KSDoneSockets() {
    int starts = socketsStarts.load();
    while (starts > 0 && !socketsStarts.compare_exchange_weak(starts, starts - 1)) {
    }
    return kResultOk;
}

bool KSSocketsStarted() {
    return socketsStarts.load() > 0;
}

int KSGetDataTimeOut() {
    return dataTimeOutMs.load();
}

void KSSetDataTimeOut(int timeoutMs) {
    dataTimeOutMs.store(timeoutMs);
}

long getClientCheckTimeout() {
    return clientCheckTimeoutSeconds.load();
}

void setClientCheckTimeout(long seconds) {
    clientCheckTimeoutSeconds.store(seconds);
}

bool killHanging() {
    return clientCheckTimeoutSeconds.load() > 0;
}
