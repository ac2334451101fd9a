// How a call waits for its response: it polls the socket for a short, bounded while before it
// blocks in the kernel. On a local socket a sleeping thread's wake-up costs more than a small
// call itself; a thread that is still awake when the answer comes saves it.
//
// The budget is HSMPROXY_SPIN_US microseconds (default 150, 0 never polls), read by C_Initialize.
// A call polls only when the last answer to the same call on the same connection came within the
// budget, so calls that take the token longer (an RSA signature) block at once instead of burning
// the budget every time; and only as many threads as rpc_spin_gate allows poll at once.
#pragma once

#include <chrono>
#include <cstdint>

namespace hsmproxy {

inline constexpr uint32_t kDefaultSpinMicroseconds = 150;
inline constexpr uint32_t kMaxSpinMicroseconds = 10000;

// Takes the budget from the environment and the polling places from the processors.
void response_wait_configure();

class response_wait {
  public:
    // `last_wait_us` is the connection's record for the call being waited for.
    explicit response_wait(uint32_t& last_wait_us);
    ~response_wait();
    response_wait(const response_wait&) = delete;
    response_wait& operator=(const response_wait&) = delete;

    // True while the caller should try once more without blocking; false from the moment it
    // should block (the polling place is then given back).
    bool poll_again();
    // The first bytes of the response are in: remembers how long they took.
    void arrived();

  private:
    void stop_polling();

    uint32_t& last_wait_us_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    bool polling_ = false;
};

}  // namespace hsmproxy
