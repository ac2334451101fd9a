/*
 * Waits until the socket is readable or the time is up, with the thread's timer slack lowered
 * meanwhile so that short waits end closer to their time. The old slack is restored only if it was
 * lowered.
 */
#include "hsmproxy/rpc/socket_sleep.h"

#include <poll.h>
#include <sys/prctl.h>

#include <ctime>

namespace hsmproxy {
namespace {

constexpr unsigned long kSleepSlackNs = 1000;

}  // namespace

void rpcSleepOnSocket(int socket, std::chrono::microseconds length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    // 1,500,000 microseconds become 1 second and 500,000,000 nanoseconds.
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((length - seconds).count() * 1000)};
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    const bool lowered = slack > 0 && static_cast<unsigned long>(slack) > kSleepSlackNs &&
                         prctl(PR_SET_TIMERSLACK, kSleepSlackNs, 0, 0, 0) == 0;
    pollfd readable{socket, POLLIN, 0};
    ppoll(&readable, 1, &timeout, nullptr);
    if (lowered) {
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
    }
}

}  // namespace hsmproxy
