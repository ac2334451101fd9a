// Bounds how many threads of a process may poll a socket at the same time instead of sleeping in
// the kernel. Polling saves the wake-up of a sleeping thread, which costs more than a small call
// itself, but it holds a processor: with more waiting threads than processors it would take the
// time the peer needs to answer. So only a share of the processors may poll at once; the other
// waiters block at once.
#pragma once

#include <unistd.h>

#include <atomic>

namespace hsmproxyd {

class SpinGate {
  public:
    // Half of the online processors: one processor alone never polls, the peer needs it.
    static int defaultPlaces() {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 1 ? static_cast<int>(online / 2) : 0;
    }

    void setPlaces(int places) { places_.store(places, std::memory_order_relaxed); }

    // True when the caller may poll; it must then call leave().
    bool enter() {
        if (spinning_.fetch_add(1, std::memory_order_relaxed) <
            places_.load(std::memory_order_relaxed)) {
            return true;
        }
        spinning_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    void leave() { spinning_.fetch_sub(1, std::memory_order_relaxed); }

  private:
    std::atomic<int> places_{0};
    std::atomic<int> spinning_{0};
};

}  // namespace hsmproxyd
