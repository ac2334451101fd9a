// Process-wide settings of the socket layer.
#include "securelink/settings.h"

#include <atomic>

#include "securelink/errors.h"

namespace {

// Set before connections are made and read by every connection's thread.
std::atomic<bool> socketsStarted{false};
std::atomic<int> dataTimeOutMs{kDefaultDataTimeOutMs};
std::atomic<long> clientCheckTimeoutSeconds{0};

}  // namespace

TResult KSStartSockets() {
    // POSIX sockets need no start-up; writes use MSG_NOSIGNAL, so a closed peer never raises
    // SIGPIPE in the caller's process.
    socketsStarted.store(true);
    return kResultOk;
}

TResult KSDoneSockets() {
    socketsStarted.store(false);
    return kResultOk;
}

bool KSSocketsStarted() {
    return socketsStarted.load();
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
