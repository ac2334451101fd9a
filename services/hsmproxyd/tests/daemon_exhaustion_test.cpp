// The daemon under exhaustion: out of descriptors the listener backs off instead of spinning;
// connections that have not sent their application identifier wait without a thread each; out
// of memory a worker ends only the connection whose call failed. The clients already served work
// on throughout.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "pkcs11_backend.h"
#include "process_stats.h"
#include "tools.h"
#include "unique_fd.h"

namespace hsmproxyd {
namespace {

using pkcs11test::Backend;
using pkcs11test::Pkcs11Backend;

// Returns an invalid descriptor on failure, so callers check valid(). Success means only that the
// connection entered the listener's backlog: a local connect completes without an accept, which is
// why the tests can connect while the listener can't take anyone.
UniqueFd connectSilently(const std::string& path) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the array is copied into the zeroed structure, so the path stays
    // terminated; a longer one is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        socket.reset();
    }
    return socket;
}

UniqueFd connectAs(const std::string& path, const std::array<unsigned char, 8>& identifier) {
    UniqueFd socket = connectSilently(path);
    // MSG_NOSIGNAL turns a peer that has already closed into a failed send; SIGPIPE would
    // otherwise end the whole test program.
    if (socket.valid() && send(socket.get(), identifier.data(), identifier.size(), MSG_NOSIGNAL) !=
                              static_cast<ssize_t>(identifier.size())) {
        socket.reset();
    }
    return socket;
}

// Moves only the soft limit, so it can be raised again up to the hard one. A request above the
// hard limit is clamped and still reported as failure: asking for 2200 under a hard limit of 1024
// sets 1024 and returns false.
bool setDescriptorLimit(pid_t pid, rlim_t soft) {
    rlimit limit{};
    if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0 && limit.rlim_cur == soft;
}

// Waits until the condition holds, checking it every few milliseconds.
template <typename Condition>
bool eventually(Condition&& condition) {
    // The condition is tested before the clock, so one that already holds returns at once and one
    // that never holds gives up after about 30 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test starts with one application already served: its session is opened before any limit is
// touched, and later calls on it show whether that client still works. The tests squeeze the
// listener, or a worker found among its children, from outside by pid.
class DaemonExhaustion : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto missing = pkcs11test::missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        backend_ = std::make_unique<Pkcs11Backend>(Backend::local);
        ASSERT_EQ("", backend_->error());
        session_ = backend_->openSession(false);
        ASSERT_NE(CK_INVALID_HANDLE, session_);
        listener_ = backend_->daemon().pid();
    }

    // Another application, which needs the listener to take its first connection: the result of
    // its C_Initialize, else of its C_GetInfo.
    CK_RV serveNewApplication() {
        // Failures go through ADD_FAILURE and a return value, since ASSERT_ macros need a void
        // function. One test also runs this on a second thread.
        std::string error;
        auto other = backend_->loadProxyInstance(error);
        if (!other) {
            ADD_FAILURE() << error;
            return CKR_GENERAL_ERROR;
        }
        CK_RV rv = backend_->initialize(other->functions());
        if (rv == CKR_OK) {
            CK_INFO info{};
            rv = other->functions()->C_GetInfo(&info);
            other->functions()->C_Finalize(nullptr);
        }
        return rv;
    }
    void expectNewApplicationServed() { EXPECT_EQ(CKR_OK, serveNewApplication()); }

    std::unique_ptr<Pkcs11Backend> backend_;
    CK_SESSION_HANDLE session_ = CK_INVALID_HANDLE;
    pid_t listener_ = -1;
};

TEST_F(DaemonExhaustion, OutOfDescriptorsTheListenerBacksOffAndLiveClientsWorkOn) {
    // A few descriptors to spare, then none: the connections beyond stay in the backlog.
    ASSERT_TRUE(setDescriptorLimit(listener_, pkcs11test::openDescriptors(listener_) + 4));
    // Kept in the vector so that the connections stay open and hold their descriptors: with 20
    // open the limit becomes 24, and sixteen connections can't all be accepted.
    std::vector<UniqueFd> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(connectSilently(backend_->daemon().address()));
        ASSERT_TRUE(silent.back().valid());
    }
    ASSERT_TRUE(backend_->daemon().waitForLog("can't accept connections"));

    // For a second of calls by the application already served, the listener stays idle.
    const double processorBefore = pkcs11test::processorSeconds(listener_);
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed{};
    int calls = 0;
    while (elapsed.count() < 1.0) {
        unsigned char random[32];
        ASSERT_EQ(CKR_OK, backend_->f()->C_GenerateRandom(session_, random, sizeof random));
        ++calls;
        elapsed = std::chrono::steady_clock::now() - start;
    }
    // Processor seconds per second of wall time: 0.05 s used over 1.0 s gives 0.05, while a loop
    // retrying accept without a pause would come near 1.
    const double share =
        (pkcs11test::processorSeconds(listener_) - processorBefore) / elapsed.count();
    EXPECT_LT(share, 0.2) << "the listener used " << share * 100 << "% of a processor";
    EXPECT_GT(calls, 100);

    // Closing the client ends lets the listener free its own. The limit stays lowered, so the new
    // application has to fit into what is released here.
    silent.clear();
    ASSERT_TRUE(backend_->daemon().waitForLog("accepting connections again"));
    expectNewApplicationServed();
}

TEST_F(DaemonExhaustion, SilentConnectionsWaitWithoutAThreadEach) {
    constexpr size_t kSilent = 2000;
    rlimit own{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &own));
    if (own.rlim_max < kSilent + 200) {
        GTEST_SKIP() << "the descriptor limit " << own.rlim_max << " is below " << kSilent + 200;
    }
    // This process holds the client end of every connection, so it needs the same room as the
    // listener.
    ASSERT_TRUE(setDescriptorLimit(getpid(), kSilent + 200));
    ASSERT_TRUE(setDescriptorLimit(listener_, kSilent + 200));
    const size_t threadsBefore = pkcs11test::threadCount(listener_);

    std::vector<UniqueFd> silent;
    for (size_t i = 0; i < kSilent; ++i) {
        silent.push_back(connectSilently(backend_->daemon().address()));
        ASSERT_TRUE(silent.back().valid()) << "connection " << i;
    }
    // A successful connect proves only a place in the backlog; the descriptor count shows that the
    // connections were accepted, without which the thread count below would mean nothing.
    ASSERT_TRUE(eventually([&] { return pkcs11test::openDescriptors(listener_) > kSilent; }))
        << "the listener took the connections";
    EXPECT_LE(pkcs11test::threadCount(listener_), threadsBefore + 2);

    CK_INFO info{};
    EXPECT_EQ(CKR_OK, backend_->f()->C_GetInfo(&info));
    expectNewApplicationServed();
}

TEST_F(DaemonExhaustion, AWorkerThatTakesNoConnectionHoldsUpOnlyItsOwnApplication) {
    const std::array<unsigned char, 8> stalledApplication = {5, 4, 3, 2, 1, 0, 1, 2};
    const size_t workersBefore = pkcs11test::childProcesses(listener_).size();
    std::vector<UniqueFd> stalledConnections;
    stalledConnections.push_back(connectAs(backend_->daemon().address(), stalledApplication));
    ASSERT_TRUE(eventually(
        [&] { return pkcs11test::childProcesses(listener_).size() == workersBefore + 1; }));
    // Relies on the newest child standing last in the list.
    const pid_t stalled = pkcs11test::childProcesses(listener_).back();
    ASSERT_EQ(0, kill(stalled, SIGSTOP));

    // More of its connections than its control channel buffers (some hundred passed descriptors):
    // the hand-overs beyond wait on it.
    const size_t threadsBefore = pkcs11test::threadCount(listener_);
    for (int i = 0; i < 500; ++i) {
        stalledConnections.push_back(connectAs(backend_->daemon().address(), stalledApplication));
        ASSERT_TRUE(stalledConnections.back().valid());
    }
    // Kept for later instead of asserted, since an early return here would leave the worker
    // stopped.
    const bool waiting =
        eventually([&] { return pkcs11test::threadCount(listener_) >= threadsBefore + 16; });

    auto served = std::async(std::launch::async, [this] { return serveNewApplication(); });
    const bool inTime = served.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Resumed before any check and before get(), which would otherwise block on a new application
    // that was held up by the stopped worker.
    kill(stalled, SIGCONT);
    EXPECT_TRUE(waiting) << "hand-overs to the stopped worker wait";
    EXPECT_TRUE(inTime) << "another application waited for the stopped worker";
    EXPECT_EQ(CKR_OK, served.get());
}

TEST_F(DaemonExhaustion, OutOfMemoryAWorkerEndsOnlyTheFailingConnection) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more memory than the limit leaves";
#endif
    const std::vector<pid_t> workers = pkcs11test::childProcesses(listener_);
    ASSERT_EQ(1u, workers.size());
    const pid_t worker = workers.front();
    rlimit unlimited{};
    ASSERT_EQ(0, prlimit(worker, RLIMIT_DATA, nullptr, &unlimited));
    // Room for small calls, none for a 16 MiB output buffer.
    const rlimit tight{pkcs11test::dataMemory(worker) + (4u << 20), unlimited.rlim_max};
    // With 30 MiB in use the limit becomes 34 MiB, too little for 16 MiB more. The hard limit is
    // kept, so the soft one can be raised again afterwards.
    ASSERT_EQ(0, prlimit(worker, RLIMIT_DATA, &tight, nullptr));

    std::vector<unsigned char> output(16u << 20);
    // The length announces the whole buffer as room for the result, which is what makes the worker
    // need that much memory for 16 bytes of input.
    CK_ULONG length = output.size();
    unsigned char data[16] = {};
    EXPECT_EQ(CKR_DEVICE_ERROR,
              backend_->f()->C_Encrypt(session_, data, sizeof data, output.data(), &length));
    ASSERT_TRUE(backend_->daemon().waitForLog("a connection ended: out of memory"));
    ASSERT_EQ(0, prlimit(worker, RLIMIT_DATA, &unlimited, nullptr));

    // The worker, and with it the application's session, is still there.
    EXPECT_EQ(workers, pkcs11test::childProcesses(listener_));
    // The session outlives the connection that failed because it belongs to the worker process; a
    // replacement worker would not know this handle.
    CK_SESSION_INFO info{};
    EXPECT_EQ(CKR_OK, backend_->f()->C_GetSessionInfo(session_, &info));
}

}  // namespace
}  // namespace hsmproxyd
