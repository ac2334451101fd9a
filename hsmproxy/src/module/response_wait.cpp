#include "response_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace hsmproxy {
namespace {

uint32_t budget_from_environment() {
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
wait_policy::wait_policy() : budget_(budget_from_environment()), gate_(4) {}

response_wait::response_wait(const wait_policy& policy, uint32_t& last_wait_us)
    : policy_(policy),
      last_wait_us_(last_wait_us),
      start_(std::chrono::steady_clock::now()),
      budget_(policy.budget()) {
    rpc_poll_gate& gate = policy_.gate();
    gate.begin_wait();
    if (budget_.count() == 0 || !gate.few_waiting()) {
        return;
    }
    if (std::chrono::microseconds(last_wait_us_) <= budget_) {
        start_polling(budget_);
    } else {
        doze_ = std::chrono::microseconds(last_wait_us_) - budget_;
    }
}

void response_wait::doze(int socket) {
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
    start_polling(2 * budget_);
}

void response_wait::start_polling(std::chrono::microseconds length) {
    polling_ = policy_.gate().few_waiting();
    deadline_ = std::chrono::steady_clock::now() + length;
}

response_wait::~response_wait() {
    stop_waiting();
}

void response_wait::stop_waiting() {
    polling_ = false;
    if (waiting_) {
        waiting_ = false;
        policy_.gate().end_wait();
    }
}

bool response_wait::poll_again() {
    if (polling_ &&
        (std::chrono::steady_clock::now() >= deadline_ || !policy_.gate().few_waiting())) {
        polling_ = false;
    }
    return polling_;
}

void response_wait::arrived() {
    stop_waiting();
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
    last_wait_us_ =
        static_cast<uint32_t>(std::min<long long>(waited, std::numeric_limits<uint32_t>::max()));
}

}  // namespace hsmproxy
