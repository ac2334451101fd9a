/*
 * Blocks SIGTERM and SIGINT and later takes one of them synchronously with sigwait, both from the
 * same signal set. Being blocked, a signal that comes before the wait stays pending and is not
 * lost.
 */
#include "servicebase/termination.h"

#include <pthread.h>
#include <signal.h>

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A client that vanishes mid-write must not end the service.
    signal(SIGPIPE, SIG_IGN);
}

int waitForTermination() {
    const sigset_t set = terminationSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    return signal;
}
