#include "hsmproxy/rpc/learned_wait.h"

#include <algorithm>
#include <cmath>

namespace hsmproxy {
namespace {

// A sleep ends this much sooner than the earliest expected data: a timed sleep wakes up to about
// this late, and the data must not find the thread still asleep.
constexpr double kLeadUs = 12;
// A shorter sleep costs about what polling through it does: going to sleep and being woken by
// the timer take several microseconds of processor.
constexpr double kMinSleepUs = 10;
// Waits further than the tail from the average this many times in a row mean a new speed.
constexpr int kOutliersToRestart = 3;

}  // namespace

std::chrono::microseconds RpcLearnedWait::start(std::chrono::microseconds budget) {
    started_ = now_();
    polling_ = false;
    windowUs_ = 0;
    if (budget.count() <= 0) {
        return std::chrono::microseconds(0);
    }
    const double budgetUs = static_cast<double>(budget.count());
    if (averageUs_ < 0) {
        // Nothing learnt yet: as fast as a call can be.
        windowUs_ = budgetUs;
        awake();
        return std::chrono::microseconds(0);
    }
    // Nearly every wait ends within the tail around the average; a sleep ends before it.
    const double tailUs = 2 * spreadUs_ + kLeadUs;
    const double latestUs = averageUs_ + tailUs;
    double sleepUs = averageUs_ - tailUs;
    if (sleepUs < kMinSleepUs) {
        // Quick: polled from the start, unless most of these waits outlast the budget.
        if (averageUs_ + spreadUs_ > budgetUs) {
            return std::chrono::microseconds(0);
        }
        sleepUs = 0;
        windowUs_ = std::min(latestUs, budgetUs);
    } else {
        // The budget bounds the poll, which then covers the late end of the tail: an answer
        // that comes sooner ends the sleep.
        sleepUs = std::max(sleepUs, latestUs - budgetUs);
        windowUs_ = latestUs - sleepUs;
    }
    if (sleepUs == 0) {
        awake();
    }
    return std::chrono::microseconds(static_cast<long long>(sleepUs));
}

void RpcLearnedWait::awake() {
    polling_ = windowUs_ > 0;
    pollEnd_ = now_() + std::chrono::microseconds(static_cast<long long>(windowUs_));
}

bool RpcLearnedWait::pollAgain() {
    if (polling_ && now_() >= pollEnd_) {
        polling_ = false;
    }
    return polling_;
}

void RpcLearnedWait::arrived() {
    polling_ = false;
    learn(std::chrono::duration<double, std::micro>(now_() - started_).count());
}

void RpcLearnedWait::learn(double waitedUs) {
    if (averageUs_ < 0) {
        restart(waitedUs);
        return;
    }
    const double deviation = waitedUs - averageUs_;
    // Measured against the estimate from before the run of outliers, which they have widened.
    const double fromStreak = waitedUs - streakAverageUs_;
    const int side = outliers_ == 0 ? (deviation > 0 ? 1 : -1) : (outliers_ > 0 ? 1 : -1);
    if (outliers_ == 0 && std::fabs(deviation) > 2 * spreadUs_ + kLeadUs) {
        streakAverageUs_ = averageUs_;
        streakTailUs_ = 2 * spreadUs_ + kLeadUs;
        outliers_ = side;
    } else if (outliers_ != 0 && fromStreak * side > streakTailUs_) {
        outliers_ += side;
        if (outliers_ * side == kOutliersToRestart) {
            restart(waitedUs);
            return;
        }
    } else {
        outliers_ = 0;
    }
    // A wait far out (the thread was preempted, say) moves the estimate as if it had ended at
    // the tail: single ones hardly widen it, irregular ones soon do.
    const double tailUs = 2 * spreadUs_ + kLeadUs;
    const double counted = std::clamp(deviation, -tailUs, tailUs);
    averageUs_ += counted / 8;
    spreadUs_ += (std::fabs(counted) - spreadUs_) / 4;
}

void RpcLearnedWait::restart(double waitedUs) {
    outliers_ = 0;
    averageUs_ = waitedUs;
    spreadUs_ = waitedUs / 16;
}

}  // namespace hsmproxy
