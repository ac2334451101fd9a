// The proxy under stress and failure: the daemon killed in the middle of a call, many threads
// signing at once, and applications kept apart by the daemon.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "pkcs11_backend.h"
#include "token_objects.h"
#include "tools.h"

namespace pkcs11test {
namespace {

#define ASSERT_CKR(expected, call) ASSERT_EQ(rvName(expected), rvName(call))
#define EXPECT_CKR(expected, call) EXPECT_EQ(rvName(expected), rvName(call))

TEST(DaemonFaults, KilledDuringACallGivesDeviceErrorAndTheNextCallReconnects) {
    if (const auto missing = missingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    // Debug logging names every call: the test waits for the one it kills the daemon in.
    Pkcs11Backend backend(Backend::local, {"--log-level", "debug"});
    ASSERT_EQ("", backend.error());
    CK_FUNCTION_LIST* f = backend.f();
    const CK_SESSION_HANDLE session = backend.openSession(true);
    ASSERT_NE(CK_INVALID_HANDLE, session);

    // A key pair this large takes the token long enough to be killed under it.
    std::atomic<CK_RV> result{CKR_OK};
    std::thread call([&] {
        KeyPair pair;
        result = generateRsaKeyPair(f, session, 8192, pair);
    });
    ASSERT_TRUE(backend.daemon().waitForLog("call C_GenerateKeyPair"));
    backend.daemon().kill();
    call.join();
    EXPECT_CKR(CKR_DEVICE_ERROR, result.load());

    CK_INFO info{};
    EXPECT_CKR(CKR_DEVICE_ERROR, f->C_GetInfo(&info));
    ASSERT_TRUE(backend.restartDaemon()) << backend.daemon().log();
    // A broken connection left in the pool would fail here.
    EXPECT_CKR(CKR_OK, f->C_GetInfo(&info)) << backend.daemon().log();
    EXPECT_CKR(CKR_SESSION_HANDLE_INVALID, f->C_CloseSession(session));

    // Finalizing without a daemon still succeeds.
    backend.daemon().stop();
    EXPECT_CKR(CKR_OK, f->C_Finalize(nullptr));
}

void ignoreSignal(int) {}

// Installs a handler without SA_RESTART, as host applications do for their timers, so that a
// blocking receive in the module ends with EINTR while the handler runs.
class InterruptingSignal {
  public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  private:
    struct sigaction previous_ {};
};

class InterruptedCall : public ::testing::TestWithParam<Backend> {};

TEST_P(InterruptedCall, SignalWhileWaitingForTheDaemonDoesNotBreakTheCall) {
    if (const auto missing = missingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    Pkcs11Backend backend(GetParam(), {"--log-level", "debug"});
    ASSERT_EQ("", backend.error());
    CK_FUNCTION_LIST* f = backend.f();
    const CK_SESSION_HANDLE session = backend.openSession(true);
    ASSERT_NE(CK_INVALID_HANDLE, session);
    const InterruptingSignal signal;

    std::atomic<CK_RV> result{CKR_GENERAL_ERROR};
    std::thread call([&] {
        KeyPair pair;
        result = generateRsaKeyPair(f, session, 4096, pair);
    });
    ASSERT_TRUE(backend.daemon().waitForLog("call C_GenerateKeyPair"));
    pthread_kill(call.native_handle(), SIGUSR1);
    call.join();
    EXPECT_CKR(CKR_OK, result.load()) << backend.daemon().log();
}

INSTANTIATE_TEST_SUITE_P(Backends, InterruptedCall, ::testing::Values(Backend::local, Backend::tls),
                         [](const auto& instance) { return backendName(instance.param); });

// An application that finalizes while its other threads are still in calls: the worker that
// serves it must not crash under the calls still running in its module.
TEST(DaemonFaults, FinalizeWhileOtherThreadsSignLeavesTheWorkerRunning) {
    if (const auto missing = missingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    Pkcs11Backend backend(Backend::local);
    ASSERT_EQ("", backend.error());
    CK_FUNCTION_LIST* f = backend.f();
    const CK_SESSION_HANDLE setup = backend.openSession(true);
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateEcKeyPair(f, setup, pair));

    constexpr int kThreads = 8;
    std::atomic<int> signatures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            const CK_SESSION_HANDLE session = backend.openSession(false);
            const Bytes digest = sha256(bytesOf("data"));
            Bytes signature;
            while (signData(f, session, {CKM_ECDSA, nullptr, 0}, pair.privateKey, digest,
                            signature) == CKR_OK) {
                ++signatures;
            }
        });
    }
    while (signatures.load() < 200) {
        std::this_thread::yield();
    }
    EXPECT_CKR(CKR_OK, f->C_Finalize(nullptr));
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_CKR(CKR_OK, backend.initialize(f));
    CK_INFO info{};
    EXPECT_CKR(CKR_OK, f->C_GetInfo(&info));
    EXPECT_EQ(std::string::npos, backend.daemon().log().find("ended abnormally"))
        << backend.daemon().log();
}

class ConcurrentSigning : public ::testing::TestWithParam<Backend> {};

TEST_P(ConcurrentSigning, ThirtyTwoThreadsGetCorrectSignatures) {
    if (const auto missing = missingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    Pkcs11Backend backend(GetParam());
    ASSERT_EQ("", backend.error());
    CK_FUNCTION_LIST* f = backend.f();
    const CK_SESSION_HANDLE setup = backend.openSession(true);
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateEcKeyPair(f, setup, pair));
    const Bytes point = attributeValue(f, setup, pair.publicKey, CKA_EC_POINT);

    constexpr int kThreads = 32;
    constexpr int kRounds = 40;
    std::atomic<int> errors{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own session, opened on whichever connection it gets; the key
            // was made on another.
            const CK_SESSION_HANDLE session = backend.openSession(false);
            if (session == CK_INVALID_HANDLE) {
                ++errors;
                return;
            }
            for (int round = 0; round < kRounds; ++round) {
                const Bytes digest = sha256(
                    bytesOf("thread " + std::to_string(t) + " round " + std::to_string(round)));
                Bytes signature;
                if (signData(f, session, {CKM_ECDSA, nullptr, 0}, pair.privateKey, digest,
                             signature) != CKR_OK) {
                    ++errors;
                } else if (!opensslVerifyEcdsa(point, digest, signature)) {
                    ++wrong;
                }
            }
            f->C_CloseSession(session);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, errors.load());
    EXPECT_EQ(0, wrong.load());
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentSigning,
                         ::testing::Values(Backend::direct, Backend::local, Backend::tcp,
                                           Backend::tls),
                         [](const auto& instance) { return backendName(instance.param); });

TEST(DaemonIsolation, ApplicationsDoNotShareLoginsSessionsOrSessionObjects) {
    if (const auto missing = missingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    Pkcs11Backend backend(Backend::local);
    ASSERT_EQ("", backend.error());
    CK_FUNCTION_LIST* first = backend.f();
    const CK_SESSION_HANDLE firstSession = backend.openSession(true);
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    ASSERT_CKR(CKR_OK, createAesKey(first, firstSession, Bytes(16, 1), key));

    std::string error;
    auto secondLibrary = backend.loadProxyInstance(error);
    ASSERT_TRUE(secondLibrary) << error;
    CK_FUNCTION_LIST* second = secondLibrary->functions();
    ASSERT_CKR(CKR_OK, backend.initialize(second));
    CK_SESSION_HANDLE secondSession = CK_INVALID_HANDLE;
    ASSERT_CKR(CKR_OK, second->C_OpenSession(backend.slot(), CKF_SERIAL_SESSION, nullptr, nullptr,
                                             &secondSession));
    CK_SESSION_INFO info{};
    ASSERT_CKR(CKR_OK, second->C_GetSessionInfo(secondSession, &info));
    EXPECT_EQ(CKS_RO_PUBLIC_SESSION, info.state);
    // The first application's session and session key are not the second's.
    if (secondSession != firstSession) {
        EXPECT_CKR(CKR_SESSION_HANDLE_INVALID, second->C_GetSessionInfo(firstSession, &info));
    }
    CK_ULONG size = 0;
    EXPECT_CKR(CKR_OBJECT_HANDLE_INVALID, second->C_GetObjectSize(secondSession, key, &size));
    ASSERT_CKR(CKR_OK, first->C_GetSessionInfo(firstSession, &info));
    EXPECT_EQ(CKS_RW_USER_FUNCTIONS, info.state);
    EXPECT_CKR(CKR_OK, second->C_Finalize(nullptr));
}

}  // namespace
}  // namespace pkcs11test
