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
int polling_places() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 2 ? 0 : static_cast<int>(std::max(1L, online / 4));
}

class ResponseWaitTest : public ::testing::Test {
  protected:
    // The budget is read when a policy is made, as by C_Initialize.
    void use_budget(const char* microseconds) {
        ::setenv("HSMPROXY_SPIN_US", microseconds, 1);
        policy_ = std::make_unique<wait_policy>();
    }
    void TearDown() override { ::unsetenv("HSMPROXY_SPIN_US"); }
    std::unique_ptr<wait_policy> policy_;
    // Each call's last answer came at once, so it may poll from the start.
    uint32_t records_[64] = {};
};

TEST_F(ResponseWaitTest, ZeroBudgetNeverPolls) {
    use_budget("0");
    response_wait alone(*policy_, records_[0]);
    EXPECT_FALSE(alone.poll_again());
}

TEST_F(ResponseWaitTest, NoCallPollsWhileTooManyWait) {
    // The longest budget, so that a call checked right after it starts is still inside it.
    use_budget("10000");
    const int places = polling_places();
    ASSERT_LT(places + 2, 64);
    std::vector<std::unique_ptr<response_wait>> waiting;
    for (int i = 0; i < places; ++i) {
        waiting.push_back(std::make_unique<response_wait>(*policy_, records_[i]));
        EXPECT_TRUE(waiting.back()->poll_again()) << "call " << i << " of " << places;
    }
    {
        response_wait one_too_many(*policy_, records_[places]);
        EXPECT_FALSE(one_too_many.poll_again());
        if (places > 0) {
            EXPECT_FALSE(waiting.front()->poll_again()) << "a poller blocks once the crowd grows";
        }
        // An answered call no longer counts, nor does one that is gone: one place is free.
        one_too_many.arrived();
        if (!waiting.empty()) {
            waiting.pop_back();
        }
        response_wait next(*policy_, records_[places + 1]);
        EXPECT_EQ(next.poll_again(), places > 0);
    }
    waiting.clear();
    response_wait after(*policy_, records_[0]);
    EXPECT_EQ(after.poll_again(), places > 0);
}

}  // namespace
}  // namespace hsmproxy
