// How a call waits for its response: it polls the socket for a short, bounded while before it
// blocks in the kernel. On a local socket a sleeping thread's wake-up costs more than a small
// call itself; a thread that is still awake when the answer comes saves it.
//
// The budget is HSMPROXY_SPIN_US microseconds (default 150, 0 never polls), read by C_Initialize.
// Each connection remembers how long the last answer to each call took. A call whose last answer
// came within the budget polls for at most the budget. A call that took longer (an RSA signature)
// first sleeps until a budget before its answer is due, waking early if the answer comes, and then
// polls for at most twice the budget: the wake-up of the sleeper then falls into the time the
// token works. Polling pays only while few calls are in flight: no call polls while more calls
// of the process wait than a quarter of the online processors (RpcPollGate, counting waiters):
// many threads on few cores all block, as they would without polling.
#pragma once

#include <chrono>
#include <cstdint>

#include "hsmproxy/rpc/poll_gate.h"

namespace hsmproxy {

inline constexpr uint32_t kDefaultSpinMicroseconds = 150;
inline constexpr uint32_t kMaxSpinMicroseconds = 10000;

// The policy of one initialisation: the budget from the environment and the polling places from
// the processors, both taken when it is made.
class WaitPolicy {
  public:
    WaitPolicy();
    WaitPolicy(const WaitPolicy&) = delete;
    WaitPolicy& operator=(const WaitPolicy&) = delete;

    std::chrono::microseconds budget() const { return budget_; }
    RpcPollGate& gate() const { return gate_; }

  private:
    std::chrono::microseconds budget_;
    mutable RpcPollGate gate_;
};

class ResponseWait {
  public:
    // `lastWaitUs` is the connection's record for the call being waited for.
    ResponseWait(const WaitPolicy& policy, uint32_t& lastWaitUs);
    ~ResponseWait();
    ResponseWait(const ResponseWait&) = delete;
    ResponseWait& operator=(const ResponseWait&) = delete;

    // Before the first receive: sleeps on the socket while the answer is not due yet.
    void doze(int socket);
    // True while the caller should try once more without blocking; false from the moment it
    // should block.
    bool pollAgain();
    // The first bytes of the response are in: remembers how long they took.
    void arrived();

  private:
    void startPolling(std::chrono::microseconds length);
    void stopWaiting();

    const WaitPolicy& policy_;
    uint32_t& lastWaitUs_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::microseconds budget_;
    std::chrono::microseconds doze_{0};
    bool polling_ = false;
    bool waiting_ = true;  // counted among the waiters of the gate
};

}  // namespace hsmproxy
