// The wait policy's decisions to poll or to block; nothing here measures time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "response_wait.h"

namespace hsmproxy {
namespace {

// The most calls waiting at once that still poll: a quarter of the online processors, at least
// one, none on a single processor.
int pollingPlaces() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 2 ? 0 : static_cast<int>(std::max(1L, online / 4));
}

class ResponseWaitTest : public ::testing::Test {
  protected:
    // The budget is read when a policy is made, as by C_Initialize.
    void useBudget(const char* microseconds) {
        ::setenv("HSMPROXY_SPIN_US", microseconds, 1);
        policy_ = std::make_unique<WaitPolicy>();
    }
    void TearDown() override { ::unsetenv("HSMPROXY_SPIN_US"); }
    std::unique_ptr<WaitPolicy> policy_;
    // Nothing learnt about any call yet, so each may poll from the start.
    RpcLearnedWait records_[64];
};

TEST_F(ResponseWaitTest, ZeroBudgetNeverPolls) {
    useBudget("0");
    ResponseWait alone(*policy_, records_[0]);
    EXPECT_FALSE(alone.pollAgain());
}

TEST_F(ResponseWaitTest, NoCallPollsWhileTooManyWait) {
    // The longest budget, so that a call checked right after it starts is still inside it.
    useBudget("10000");
    const int places = pollingPlaces();
    ASSERT_LT(places + 2, 64);
    std::vector<std::unique_ptr<ResponseWait>> waiting;
    for (int i = 0; i < places; ++i) {
        waiting.push_back(std::make_unique<ResponseWait>(*policy_, records_[i]));
        EXPECT_TRUE(waiting.back()->pollAgain()) << "call " << i << " of " << places;
    }
    {
        ResponseWait oneTooMany(*policy_, records_[places]);
        EXPECT_FALSE(oneTooMany.pollAgain());
        if (places > 0) {
            EXPECT_FALSE(waiting.front()->pollAgain()) << "a poller blocks once the crowd grows";
        }
        // An answered call no longer counts, nor does one that is gone: one place is free.
        oneTooMany.arrived();
        if (!waiting.empty()) {
            waiting.pop_back();
        }
        ResponseWait next(*policy_, records_[places + 1]);
        EXPECT_EQ(next.pollAgain(), places > 0);
    }
    waiting.clear();
    ResponseWait after(*policy_, records_[0]);
    EXPECT_EQ(after.pollAgain(), places > 0);
}

}  // namespace
}  // namespace hsmproxy
