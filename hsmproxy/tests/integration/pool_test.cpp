// The module's pool across the daemon's life and its own: pooled connections that a restarted
// daemon closed are replaced before use, so no call fails for them, and C_Finalize leaves no
// socket open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <thread>
#include <vector>

#include "pkcs11_backend.h"
#include "process_stats.h"
#include "token_objects.h"
#include "tools.h"

namespace pkcs11test {
namespace {

#define ASSERT_CKR(expected, call) ASSERT_EQ(rvName(expected), rvName(call))
#define EXPECT_CKR(expected, call) EXPECT_EQ(rvName(expected), rvName(call))

constexpr int kThreads = 6;

// Calls from several threads started together, each long enough (a large random request) to
// overlap the others: each thread holds a connection of its own, and all go to the pool.
std::vector<CK_RV> overlappingCalls(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session) {
    std::vector<CK_RV> results(kThreads, CKR_GENERAL_ERROR);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Bytes random(4u << 20);
            start.arrive_and_wait();
            CK_INFO info{};
            results[i] = f->C_GenerateRandom(session, random.data(), random.size());
            if (results[i] == CKR_OK) {
                results[i] = f->C_GetInfo(&info);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return results;
}

class PoolCases : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto missing = missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        socketsBefore_ = openSockets(getpid());
        backend_ = std::make_unique<Pkcs11Backend>(Backend::local);
        ASSERT_EQ("", backend_->error());
        session_ = backend_->openSession(false);
        ASSERT_NE(CK_INVALID_HANDLE, session_);
    }

    size_t socketsBefore_ = 0;
    std::unique_ptr<Pkcs11Backend> backend_;
    CK_SESSION_HANDLE session_ = CK_INVALID_HANDLE;
};

TEST_F(PoolCases, RestartedDaemonFailsNoCall) {
    CK_FUNCTION_LIST* f = backend_->f();
    for (const CK_RV rv : overlappingCalls(f, session_)) {
        ASSERT_CKR(CKR_OK, rv);
    }
    ASSERT_GT(openSockets(getpid()), socketsBefore_ + 1) << "several connections are pooled";

    ASSERT_EQ(0, backend_->daemon().stop());
    ASSERT_TRUE(backend_->restartDaemon()) << backend_->daemon().log();
    // The new daemon knows no session of before: ask for one again, then the same calls.
    CK_SESSION_HANDLE session = backend_->openSession(false);
    ASSERT_NE(CK_INVALID_HANDLE, session);
    for (const CK_RV rv : overlappingCalls(f, session)) {
        EXPECT_CKR(CKR_OK, rv);
    }
}

TEST_F(PoolCases, FinalizeLeavesNoSocket) {
    CK_FUNCTION_LIST* f = backend_->f();
    for (const CK_RV rv : overlappingCalls(f, session_)) {
        ASSERT_CKR(CKR_OK, rv);
    }
    ASSERT_GT(openSockets(getpid()), socketsBefore_ + 1);
    ASSERT_CKR(CKR_OK, f->C_Finalize(nullptr));
    EXPECT_EQ(socketsBefore_, openSockets(getpid()));
}

}  // namespace
}  // namespace pkcs11test
