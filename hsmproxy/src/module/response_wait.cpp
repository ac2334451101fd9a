#include "response_wait.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

#include "hsmproxy/rpc/spin_gate.h"

namespace hsmproxy {
namespace {

std::atomic<uint32_t> spin_budget_us{kDefaultSpinMicroseconds};
rpc_spin_gate spin_gate;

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
    spin_gate.set_places(rpc_spin_gate::default_places());
}

response_wait::response_wait(uint32_t& last_wait_us)
    : last_wait_us_(last_wait_us),
      start_(std::chrono::steady_clock::now()),
      budget_(spin_budget_us.load(std::memory_order_relaxed)) {
    if (budget_.count() == 0) {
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
    if (spin_gate.enter()) {
        polling_ = true;
        deadline_ = std::chrono::steady_clock::now() + length;
    }
}

response_wait::~response_wait() {
    stop_polling();
}

void response_wait::stop_polling() {
    if (polling_) {
        polling_ = false;
        spin_gate.leave();
    }
}

bool response_wait::poll_again() {
    if (polling_ && std::chrono::steady_clock::now() >= deadline_) {
        stop_polling();
    }
    return polling_;
}

void response_wait::arrived() {
    stop_polling();
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
    last_wait_us_ =
        static_cast<uint32_t>(std::min<long long>(waited, std::numeric_limits<uint32_t>::max()));
}

}  // namespace hsmproxy
