#include "hsmproxy/rpc/learned_wait.h"

#include <algorithm>
#include <cmath>

namespace hsmproxy {
namespace {

// A sleep ends this much sooner than the earliest expected data: a timed sleep wakes up to about
// this late, and the data must not find the thread still asleep.
constexpr double kLeadUs = 12;
// Only waits this long are slept through. A sleep that ends too late, or an answer that comes
// within it, costs a wake-up by the data, which takes tens of microseconds on a loaded or
// virtual machine: a small share of such a wait, but more than a short one lasts.
constexpr double kMinSleepWaitUs = 200;
// Waits further than the tail from the average this many times in a row mean a new speed.
constexpr int kOutliersToRestart = 3;

}  // namespace

std::chrono::microseconds RpcLearnedWait::start(std::chrono::microseconds budget) {
    started_ = now_();
    sleepEnd_ = started_;
    polling_ = false;
    windowUs_ = 0;
    if (budget.count() <= 0) {
        return std::chrono::microseconds(0);
    }
    const double budgetUs = static_cast<double>(budget.count());
    if (averageUs_ < 0) {
        // Nothing learnt yet: taken for a quick one.
        windowUs_ = budgetUs;
        awake();
        return std::chrono::microseconds(0);
    }
    // Nearly every wait ends within the tail around the average; a sleep ends before it.
    const double latestUs = averageUs_ + tailUs();
    double sleepUs = averageUs_ - tailUs();
    if (averageUs_ < kMinSleepWaitUs || sleepUs <= 0) {
        // Quick: polled from the start, unless most of these waits outlast the budget. Polling
        // costs nothing beyond the wait itself until the tail's end; a while longer is cheaper
        // than the wake-up a late one would need.
        if (averageUs_ + spreadUs_ > budgetUs) {
            return std::chrono::microseconds(0);
        }
        windowUs_ = std::min(2 * latestUs, budgetUs);
        awake();
        return std::chrono::microseconds(0);
    }
    // The budget bounds the poll; a tail wider than that is polled around the average. The
    // sleep stays above 0: the budget is then under twice the tail, the tail under the average.
    if (latestUs - sleepUs > budgetUs) {
        sleepUs = averageUs_ - budgetUs / 2;
    }
    windowUs_ = std::min(latestUs - sleepUs, budgetUs);
    const std::chrono::microseconds sleep(static_cast<long long>(sleepUs));
    sleepEnd_ = started_ + sleep;
    return sleep;
}

double RpcLearnedWait::tailUs() const {
    return 2 * spreadUs_ + kLeadUs;
}

void RpcLearnedWait::awake() {
    const auto now = now_();
    triesAwake_ = 0;
    polling_ = windowUs_ > 0;
    pollEnd_ = now + std::chrono::microseconds(static_cast<long long>(windowUs_));
}

bool RpcLearnedWait::pollAgain() {
    ++triesAwake_;
    if (polling_ && now_() >= pollEnd_) {
        polling_ = false;
    }
    return polling_;
}

void RpcLearnedWait::arrived() {
    polling_ = false;
    auto waited = now_() - started_;
    if (sleepEnd_ > started_ && triesAwake_ <= 1) {
        // It was there when the thread woke up, so it came sooner than that by an unknown
        // while: learning the time of the wake-up would make the next sleep as long, and so
        // on. Taken for a tail before the sleep's end at the latest, the sleeps come down.
        const auto tail = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::micro>(tailUs()));
        waited = std::min(waited, sleepEnd_ - started_ - tail);
    }
    learn(std::chrono::duration<double, std::micro>(waited).count());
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
    if (outliers_ == 0 && std::fabs(deviation) > tailUs()) {
        streakAverageUs_ = averageUs_;
        streakTailUs_ = tailUs();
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
    const double counted = std::clamp(deviation, -tailUs(), tailUs());
    averageUs_ += counted / 8;
    spreadUs_ += (std::fabs(counted) - spreadUs_) / 4;
}

void RpcLearnedWait::restart(double waitedUs) {
    outliers_ = 0;
    averageUs_ = waitedUs;
    spreadUs_ = waitedUs / 16;
}

}  // namespace hsmproxy
