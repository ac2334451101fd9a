// The exported clients' handles when threads meet on one of them: a destroy while a call still
// uses the client, and two destroys of the same handle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <pkicore/lyxcodes.h>

#include "handle_registry.h"
#include "securelink/casadm.h"

namespace {

TEST(ClientHandles, ACallInFlightKeepsItsObjectAfterTheHandleIsTaken) {
    struct Probe {
        explicit Probe(bool& ended) : ended_(ended) {}
        ~Probe() { ended_ = true; }
        bool& ended_;
    };
    bool ended = false;
    THandleRegistry<Probe> registry(0x1234u);
    const std::uint32_t value = registry.add(std::make_shared<Probe>(ended));

    std::shared_ptr<Probe> inUse = registry.find(value);
    ASSERT_NE(nullptr, inUse);
    EXPECT_NE(nullptr, registry.take(value));
    EXPECT_EQ(nullptr, registry.find(value));
    EXPECT_EQ(nullptr, registry.take(value));
    EXPECT_FALSE(ended);
    inUse.reset();
    EXPECT_TRUE(ended);
}

// Both threads find the client; before the registry decided who takes it, both deleted it.
TEST(ClientHandles, OfTwoDestroysOfOneHandleOneSucceeds) {
    for (int round = 0; round < 200; ++round) {
        void* handle = nullptr;
        ASSERT_EQ(kResultOk, CAS_CreateClient(&handle, 0, 0));
        std::atomic<bool> go{false};
        std::atomic<int> destroyed{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&] {
                while (!go) {
                }
                const std::uint32_t result = CAS_DestroyClient(handle);
                (result == kResultOk ? destroyed : refused) += 1;
                EXPECT_TRUE(result == kResultOk || result == kLyXBadHandle) << std::hex << result;
            });
        }
        go = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(1, destroyed.load()) << "round " << round;
        ASSERT_EQ(1, refused.load()) << "round " << round;
    }
}

}  // namespace
