// pstorage-service held at its descriptor limit: the connections beyond it wait in the backlog,
// the clients already logged in are served, and the failing accepts back off instead of spinning.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <securelink/pstorage.h>

#include "pstorage_fixture.h"

namespace {

// The AddressSanitizer build's runtime needs descriptors of its own (UBSan probes memory through
// a pipe), so at the limit it reports faults that are not there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerNeedsDescriptors = true;
#else
constexpr bool kSanitizerNeedsDescriptors = false;
#endif

constexpr int kLiveClients = 8;
constexpr int kWaitingClients = 6;
constexpr rlim_t kSpareDescriptors = 2;

std::string procPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::size_t openDescriptors(pid_t pid) {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it(procPath(pid, "fd"), error), end;
         !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

bool setDescriptorLimit(pid_t pid, rlim_t soft) {
    rlimit limit{};
    if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0 || soft > limit.rlim_max) {
        return false;
    }
    limit.rlim_cur = soft;
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// User and system processor time of the process, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream stat(procPath(pid, "stat"));
    std::string line;
    std::getline(stat, line);
    // After "pid (name) " come the fields from the third on; utime and stime are 14 and 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string containerOf(int client) {
    return "exhaustion-" + std::to_string(client);
}

class PStorageExhaustionTest : public PStorageServiceTest {};

TEST_F(PStorageExhaustionTest, AtItsDescriptorLimitTheServiceServesItsClientsAndStaysIdle) {
    if (kSanitizerNeedsDescriptors) {
        GTEST_SKIP() << "the sanitizer runtime cannot work at the descriptor limit";
    }
    auto service = startService(identities().server, "exhaustion.db");
    ASSERT_TRUE(service->ready()) << service->output();
    const unsigned port = service->port();
    const pid_t pid = service->pid();

    std::vector<void*> live(kLiveClients, nullptr);
    for (int i = 0; i < kLiveClients; ++i) {
        ASSERT_EQ(kResultOk,
                  pstCreateClient(&live[i], static_cast<unsigned>(i), 0, "live-client", port));
        const std::string name = containerOf(i);
        ASSERT_EQ(kResultOk, pstCreateContainer(live[i], name.c_str(), 0, 0));
        ASSERT_EQ(kResultOk, pstSetContainerData(live[i], name.c_str(), name.data(),
                                                 static_cast<unsigned>(name.size())));
    }

    // The first waiting clients take the spare descriptors; the rest stay in the backlog.
    const rlim_t limit = openDescriptors(pid) + kSpareDescriptors;
    ASSERT_TRUE(setDescriptorLimit(pid, limit));
    std::atomic<int> admitted{0};
    std::vector<void*> waiting(kWaitingClients, nullptr);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaitingClients; ++i) {
        waiters.emplace_back([&, i] {
            if (pstCreateClient(&waiting[i], static_cast<unsigned>(100 + i), 0, "waiting-client",
                                port) == kResultOk) {
                admitted.fetch_add(1);
            }
        });
    }
    ASSERT_TRUE(eventually([&] { return openDescriptors(pid) >= limit; }));

    const double processorBefore = processorSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = (processorSeconds(pid) - processorBefore) / elapsed;
    EXPECT_LT(share, 0.25) << "the service used " << share * 100 << "% of a processor";

    for (int i = 0; i < kLiveClients; ++i) {
        EXPECT_TRUE(readsBack(live[i], containerOf(i), containerOf(i))) << "live client " << i;
    }
    EXPECT_LT(admitted.load(), kWaitingClients);

    // Descriptors given back: the clients in the backlog are taken in.
    for (void* handle : live) {
        pstDestroyClient(handle);
    }
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(kWaitingClients, admitted.load());
    for (void* handle : waiting) {
        if (handle != nullptr) {
            pstDestroyClient(handle);
        }
    }
    EXPECT_EQ(0, service->stop());
}

}  // namespace
