#include "response_wait.h"

#include <cstdlib>

#include "hsmproxy/rpc/socket_sleep.h"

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

ResponseWait::ResponseWait(const WaitPolicy& policy, RpcLearnedWait& learned)
    : policy_(policy), learned_(learned) {
    RpcPollGate& gate = policy_.gate();
    gate.beginWait();
    // A crowd blocks at once; its times are learnt all the same.
    doze_ = learned_.start(gate.fewWaiting() ? policy_.budget() : std::chrono::microseconds(0));
}

void ResponseWait::doze(int socket) {
    if (doze_.count() == 0) {
        return;
    }
    // Whatever ends the sleep (the answer, the time, a signal), the receive follows.
    rpcSleepOnSocket(socket, doze_);
    doze_ = std::chrono::microseconds(0);
    learned_.awake();
}

ResponseWait::~ResponseWait() {
    stopWaiting();
}

void ResponseWait::stopWaiting() {
    if (waiting_) {
        waiting_ = false;
        policy_.gate().endWait();
    }
}

bool ResponseWait::pollAgain() {
    return learned_.pollAgain() && policy_.gate().fewWaiting();
}

void ResponseWait::arrived() {
    stopWaiting();
    learned_.arrived();
}

}  // namespace hsmproxy
