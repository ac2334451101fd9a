// How a thread waits for something it has waited for before: the module for the answer to one
// kind of call, the daemon for a connection's next request after one kind of call. Polling saves
// the wake-up of a sleeping thread, but it holds a processor for as long as it lasts; so it is
// spent only on the part of the wait in which the data is expected.
//
// A short running estimate of the time these waits take (an average and the spread around it)
// plans each wait:
// - short waits are polled for from the start, for a little longer than they usually take;
// - waits of 200 microseconds and more are slept through (on the socket, so data that comes
//   early still wakes the sleeper) until shortly before they are due, and only that tail is
//   polled;
// - short waits that mostly outlast the polling budget, and every wait under a budget of 0, are
//   not polled at all: the waiter blocks at once.
// No poll lasts longer than the budget; a wait that has not ended when its poll does blocks.
// Waits far from the estimate several times in a row on the same side restart it from the new
// time, so a change of speed is followed within a few waits; data found already there when a
// sleep ends says the sleeps are too long and shortens them.
#pragma once

#include <chrono>

namespace hsmproxy {

class RpcLearnedWait {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    explicit RpcLearnedWait(Now now = &Clock::now) : now_(now) {}

    // Starts one wait that may poll for at most `budget`; returns how long to sleep before
    // polling (0: none). Without a sleep, the polling window begins at once.
    std::chrono::microseconds start(std::chrono::microseconds budget);
    // The sleep is over: the polling window begins now.
    void awake();
    // Asked before each receive: true while the waiter should try once more without blocking;
    // false from the moment it should block.
    bool pollAgain();
    // What was waited for has come: its time goes into the estimate.
    void arrived();

  private:
    void learn(double waitedUs);
    void restart(double waitedUs);
    // How far from the average nearly every wait ends.
    double tailUs() const;

    Now now_;
    Clock::time_point started_{};
    Clock::time_point pollEnd_{};
    Clock::time_point sleepEnd_{};  // of this wait's planned sleep; its start when none
    int triesAwake_ = 0;            // receives tried since the sleep
    double windowUs_ = 0;           // this wait's polling window, 0 when it blocks
    bool polling_ = false;
    double averageUs_ = -1;  // none yet
    double spreadUs_ = 0;
    // Consecutive waits far from the estimate (> 0 longer, < 0 shorter), and the estimate's
    // average and tail when they began.
    int outliers_ = 0;
    double streakAverageUs_ = 0;
    double streakTailUs_ = 0;
};

}  // namespace hsmproxy
