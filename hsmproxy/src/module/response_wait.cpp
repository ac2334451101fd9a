#include "response_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace hsmproxy {
namespace {

uint32_t budgetFromEnvironment() {
    const char* text = std::getenv("HSMPROXY_SPIN_US");
    if (text == nullptr || *text == '\0') {
        return kDefaultSpinMicroseconds;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > kMaxSpinMicroseconds) {
        return kDefaultSpinMicroseconds;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

// A quarter of the processors: the daemon's connections poll on another share of them.
WaitPolicy::WaitPolicy() : budget_(budgetFromEnvironment()), gate_(4) {}

ResponseWait::ResponseWait(const WaitPolicy& policy, uint32_t& lastWaitUs)
    : policy_(policy),
      lastWaitUs_(lastWaitUs),
      start_(std::chrono::steady_clock::now()),
      budget_(policy.budget()) {
    RpcPollGate& gate = policy_.gate();
    gate.beginWait();
    if (budget_.count() == 0 || !gate.fewWaiting()) {
        return;
    }
    if (std::chrono::microseconds(lastWaitUs_) <= budget_) {
        startPolling(budget_);
    } else {
        doze_ = std::chrono::microseconds(lastWaitUs_) - budget_;
    }
}

void ResponseWait::doze(int socket) {
    if (doze_.count() == 0) {
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(doze_);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((doze_ - seconds).count() * 1000)};
    pollfd readable{socket, POLLIN, 0};
    // Whatever ends the sleep (the answer, the time, a signal), the receive follows.
    ppoll(&readable, 1, &timeout, nullptr);
    doze_ = std::chrono::microseconds(0);
    startPolling(2 * budget_);
}

void ResponseWait::startPolling(std::chrono::microseconds length) {
    polling_ = policy_.gate().fewWaiting();
    deadline_ = std::chrono::steady_clock::now() + length;
}

ResponseWait::~ResponseWait() {
    stopWaiting();
}

void ResponseWait::stopWaiting() {
    polling_ = false;
    if (waiting_) {
        waiting_ = false;
        policy_.gate().endWait();
    }
}

bool ResponseWait::pollAgain() {
    if (polling_ &&
        (std::chrono::steady_clock::now() >= deadline_ || !policy_.gate().fewWaiting())) {
        polling_ = false;
    }
    return polling_;
}

void ResponseWait::arrived() {
    stopWaiting();
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
    lastWaitUs_ =
        static_cast<uint32_t>(std::min<long long>(waited, std::numeric_limits<uint32_t>::max()));
}

}  // namespace hsmproxy
