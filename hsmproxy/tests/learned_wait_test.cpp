// The learned wait on a scripted clock: which waits poll, which sleep first and poll only their
// tail, which block at once, and how fast a change of speed is followed.
#include "hsmproxy/rpc/learned_wait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace hsmproxy {
namespace {

using std::chrono::microseconds;

RpcLearnedWait::Clock::time_point g_now;

RpcLearnedWait::Clock::time_point scriptedNow() {
    return g_now;
}

constexpr microseconds kBudget{150};

class LearnedWaitTest : public ::testing::Test {
  protected:
    // One wait whose data comes `after` its start; the sleep it asks for is taken in full unless
    // the data comes first and wakes the thread `wakeUp` later. Returns the sleep and whether the
    // thread was still polling when the data came (false: it had blocked, or the data woke it).
    struct Outcome {
        microseconds sleep;
        bool awakeForIt;
    };
    Outcome waitFor(microseconds after, microseconds wakeUp = microseconds(0)) {
        const auto begin = g_now;
        const microseconds sleep = wait_.start(budget_);
        if (sleep.count() > 0) {
            if (sleep >= after) {
                g_now = begin + std::min(after + wakeUp, sleep);
                wait_.awake();
                wait_.arrived();
                return {sleep, false};
            }
            g_now = begin + sleep;
            wait_.awake();
        }
        // Polls every microsecond until the data comes or the window ends.
        while (g_now < begin + after && wait_.pollAgain()) {
            g_now += microseconds(1);
        }
        const bool awake = g_now >= begin + after && wait_.pollAgain();
        g_now = begin + after;
        wait_.arrived();
        return {sleep, awake};
    }
    // How long the thread polls in a wait that is never answered.
    microseconds pollLength(microseconds budget = kBudget) {
        const microseconds sleep = wait_.start(budget);
        g_now += sleep;
        wait_.awake();
        const auto begin = g_now;
        while (wait_.pollAgain()) {
            g_now += microseconds(1);
        }
        return std::chrono::duration_cast<microseconds>(g_now - begin);
    }
    void learn(microseconds after, int times) {
        for (int i = 0; i < times; ++i) {
            waitFor(after);
        }
    }

    RpcLearnedWait wait_{&scriptedNow};
    microseconds budget_ = kBudget;
};

TEST_F(LearnedWaitTest, FastAnswersKeepPolling) {
    for (int i = 0; i < 50; ++i) {
        const Outcome outcome = waitFor(microseconds(5 + i % 3));
        EXPECT_EQ(outcome.sleep.count(), 0) << "wait " << i;
        EXPECT_TRUE(outcome.awakeForIt) << "wait " << i;
    }
    // One late answer (a preempted daemon, say) does not stop the polling.
    waitFor(microseconds(2000));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(waitFor(microseconds(6)).awakeForIt) << "wait " << i << " after the late one";
    }
    // A late answer is not polled for the whole budget: the window follows the estimate.
    const microseconds polled = pollLength();
    EXPECT_GT(polled.count(), 7);
    EXPECT_LT(polled.count(), kBudget.count() / 2);
}

TEST_F(LearnedWaitTest, NothingLearntPollsTheBudget) {
    EXPECT_EQ(pollLength(), kBudget);
}

TEST_F(LearnedWaitTest, ZeroBudgetNeverPollsNorSleeps) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(wait_.start(microseconds(0)).count(), 0);
        EXPECT_FALSE(wait_.pollAgain());
        g_now += microseconds(5);
        wait_.arrived();
    }
}

// Regular answers of 200 microseconds and more are slept through, and only their tail is polled;
// the sleep ends before the answer.
TEST_F(LearnedWaitTest, SlowAnswersSleepAndPollOnlyTheTail) {
    for (const int answerUs : {300, 1000, 20000}) {
        SCOPED_TRACE(answerUs);
        wait_ = RpcLearnedWait(&scriptedNow);
        learn(microseconds(answerUs), 20);
        const Outcome outcome = waitFor(microseconds(answerUs));
        EXPECT_GT(outcome.sleep.count(), answerUs / 2);
        EXPECT_LT(outcome.sleep.count(), answerUs);
        EXPECT_TRUE(outcome.awakeForIt);
        const microseconds polled = pollLength();
        EXPECT_GT(polled.count(), answerUs - outcome.sleep.count());
        EXPECT_LE(polled.count(), kBudget.count());
    }
}

// A connection whose client comes back after 20 to 45 microseconds, under a short budget: most
// of its waits end within the budget, so it polls for the budget rather than block.
TEST_F(LearnedWaitTest, NoisyQuickWaitsPollForTheBudget) {
    budget_ = microseconds(50);
    for (int i = 0; i < 40; ++i) {
        waitFor(microseconds(i % 2 == 0 ? 20 : 45));
    }
    EXPECT_TRUE(waitFor(microseconds(45)).awakeForIt);
    EXPECT_EQ(pollLength(budget_), budget_);
}

// Answers that come while the thread still sleeps are seen only once it has woken up: by the
// data after a wake-up's delay, or by the timer with the data already there. The sleeps must
// still shorten until the thread is awake for them.
TEST_F(LearnedWaitTest, AnswersWithinTheSleepShortenIt) {
    for (const int wakeUpUs : {70, 100000}) {
        SCOPED_TRACE(wakeUpUs);
        wait_ = RpcLearnedWait(&scriptedNow);
        learn(microseconds(1000), 30);
        int waits = 0;
        while (!waitFor(microseconds(700), microseconds(wakeUpUs)).awakeForIt && waits < 50) {
            ++waits;
        }
        EXPECT_LE(waits, 8);
    }
}

TEST_F(LearnedWaitTest, IrregularAnswersBlockAtOnce) {
    for (int i = 0; i < 40; ++i) {
        waitFor(microseconds(i % 2 == 0 ? 400 : 1600));
    }
    EXPECT_EQ(wait_.start(kBudget).count(), 0);
    EXPECT_FALSE(wait_.pollAgain());
}

// The budget bounds every poll, however the estimate plans it.
TEST_F(LearnedWaitTest, NoWaitPollsLongerThanTheBudget) {
    for (const int answerUs : {5, 80, 1000}) {
        SCOPED_TRACE(answerUs);
        wait_ = RpcLearnedWait(&scriptedNow);
        learn(microseconds(answerUs), 20);
        EXPECT_LE(pollLength(microseconds(10)).count(), 10);
    }
}

// After a change of speed the plan follows within a few waits, both ways.
TEST_F(LearnedWaitTest, ChangeOfSpeedIsFollowed) {
    learn(microseconds(5), 30);
    learn(microseconds(1000), 3);
    int waits = 0;
    while (waitFor(microseconds(1000)).sleep.count() == 0 && waits < 50) {
        ++waits;
    }
    EXPECT_LE(waits, 8) << "waits until the slow answers are slept through";
    EXPECT_TRUE(waitFor(microseconds(1000)).awakeForIt);

    waits = 0;
    while (!waitFor(microseconds(5), microseconds(50)).awakeForIt && waits < 50) {
        ++waits;
    }
    EXPECT_LE(waits, 8) << "waits until the fast answers are polled for again";
    const Outcome fast = waitFor(microseconds(5));
    EXPECT_EQ(fast.sleep.count(), 0);
    EXPECT_TRUE(fast.awakeForIt);
}

}  // namespace
}  // namespace hsmproxy
