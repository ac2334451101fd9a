#include "response_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

namespace hsmproxy {
namespace {

std::atomic<uint32_t> spin_budget_us{kDefaultSpinMicroseconds};
std::atomic<int> calls_waiting{0};
// The most calls waiting at once that still poll.
std::atomic<int> polling_crowd{0};

int crowd_from_processors() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 2 ? 0 : std::max(1, static_cast<int>(online / 4));
}

bool may_poll() {
    return calls_waiting.load(std::memory_order_relaxed) <=
           polling_crowd.load(std::memory_order_relaxed);
}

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

void response_wait_configure() {
    spin_budget_us.store(budget_from_environment(), std::memory_order_relaxed);
    polling_crowd.store(crowd_from_processors(), std::memory_order_relaxed);
}

response_wait::response_wait(uint32_t& last_wait_us)
    : last_wait_us_(last_wait_us),
      start_(std::chrono::steady_clock::now()),
      budget_(spin_budget_us.load(std::memory_order_relaxed)) {
    calls_waiting.fetch_add(1, std::memory_order_relaxed);
    if (budget_.count() == 0 || !may_poll()) {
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
    polling_ = may_poll();
    deadline_ = std::chrono::steady_clock::now() + length;
}

response_wait::~response_wait() {
    stop_waiting();
}

void response_wait::stop_waiting() {
    polling_ = false;
    if (waiting_) {
        waiting_ = false;
        calls_waiting.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool response_wait::poll_again() {
    if (polling_ && (std::chrono::steady_clock::now() >= deadline_ || !may_poll())) {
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
