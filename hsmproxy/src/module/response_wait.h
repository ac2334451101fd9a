// How a call waits for its response: each connection keeps, per call, a learned wait
// (hsmproxy/rpc/learned_wait.h) that polls the socket only for the part of the wait in which the
// answer is expected: from the start for quick calls, only the tail of a slow one (an RSA
// signature) that it first sleeps through, not at all for irregular ones.
//
// The polling budget is HSMPROXY_SPIN_US microseconds (default 150, 0 never polls), read by
// C_Initialize: no wait polls for longer. Polling pays only while few calls are in flight: no call
// polls while more calls of the process wait than a quarter of the online processors
// (RpcPollGate, counting waiters): many threads on few cores all block, as they would without
// polling.
#pragma once

#include <chrono>
#include <cstdint>

#include "hsmproxy/rpc/learned_wait.h"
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
    // `learned` is the connection's record for the call being waited for.
    ResponseWait(const WaitPolicy& policy, RpcLearnedWait& learned);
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
    void stopWaiting();

    const WaitPolicy& policy_;
    RpcLearnedWait& learned_;
    std::chrono::microseconds doze_{0};
    bool waiting_ = true;  // counted among the waiters of the gate
};

}  // namespace hsmproxy
