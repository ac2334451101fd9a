// How many threads of a process may poll a socket instead of sleeping in the kernel, for both
// ends (the module's calls waiting for their answers, the daemon's connections waiting for their
// next request). Polling saves the wake-up of a sleeping thread, which costs more than a small
// call itself, but it holds a processor that the peer, and the token behind it, may need. So only
// a share of the processors polls; the other waiters block at once.
//
// Two ways of counting against the places. Pollers: a waiter polls while fewer than the places
// poll (the daemon, whose idle pooled connections wait too and must not stop the busy ones from
// polling). Waiters: no waiter polls while more wait than the places (the module, where every
// waiter is a call in flight: many threads on few cores all block and leave the processors to
// the daemon, which measures better than letting a few of them poll).
#pragma once

#include <atomic>

namespace hsmproxy {

class RpcPollGate {
  public:
    // Places for the online processors divided by `share`, at least one; none on a single
    // processor, which the peer needs.
    explicit RpcPollGate(int share);
    RpcPollGate(const RpcPollGate&) = delete;
    RpcPollGate& operator=(const RpcPollGate&) = delete;

    // True when the caller may poll; it must then call leave() once it stops.
    bool enter() {
        if (polling_.fetch_add(1, std::memory_order_relaxed) < places_) {
            return true;
        }
        polling_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    void leave() { polling_.fetch_sub(1, std::memory_order_relaxed); }

    // Counts the caller among the waiters until endWait().
    void beginWait() { waiting_.fetch_add(1, std::memory_order_relaxed); }
    void endWait() { waiting_.fetch_sub(1, std::memory_order_relaxed); }
    // True while no more wait than the places.
    bool fewWaiting() const { return waiting_.load(std::memory_order_relaxed) <= places_; }

  private:
    const int places_;
    std::atomic<int> polling_{0};
    std::atomic<int> waiting_{0};
};

}  // namespace hsmproxy
