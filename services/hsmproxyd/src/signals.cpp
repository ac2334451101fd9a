#include "signals.h"

#include <signal.h>
#include <sys/signalfd.h>

namespace hsmproxyd {

UniqueFd blockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return UniqueFd(signalfd(-1, &stop, SFD_CLOEXEC));
}

}  // namespace hsmproxyd
