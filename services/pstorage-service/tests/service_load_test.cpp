// pstorage-service under load and through a restart: many concurrent clients making encrypted
// queries, and clients that retry while the service is stopped and started again.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <securelink/pstorage.h>

#include "pstorage_fixture.h"

namespace {

// As many as the service is asked to carry; a Debug build takes seconds, ASan about 20.
constexpr int kConcurrentClients = 200;
constexpr int kQueriesPerClient = 1000;

std::string payloadOf(int client, int round) {
    std::string payload = "client " + std::to_string(client) + " round " + std::to_string(round);
    payload.resize(64, static_cast<char>('a' + client % 26));
    return payload;
}

class PStorageLoadTest : public PStorageServiceTest {};

TEST_F(PStorageLoadTest, ConcurrentClientsGetEveryAnswerRight) {
    auto service = startService(identities().server, "load.db");
    ASSERT_TRUE(service->ready()) << service->output();
    const unsigned port = service->port();

    std::atomic<int> connected{0}, correct{0}, wrong{0}, failed{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kConcurrentClients; ++i) {
        clients.emplace_back([&, i] {
            void* handle = nullptr;
            if (pstCreateClient(&handle, static_cast<unsigned>(i), 0, "load-test", port) !=
                kResultOk) {
                failed.fetch_add(1);
                return;
            }
            connected.fetch_add(1);
            const std::string name = "load-" + std::to_string(i);
            const std::string data = payloadOf(i, 0);
            if (pstCreateContainer(handle, name.c_str(), 0, 0) != kResultOk ||
                pstSetContainerData(handle, name.c_str(), data.data(),
                                    static_cast<unsigned>(data.size())) != kResultOk) {
                failed.fetch_add(1);
            } else {
                for (int q = 0; q < kQueriesPerClient; ++q) {
                    (readsBack(handle, name, data) ? correct : wrong).fetch_add(1);
                }
            }
            pstDestroyClient(handle);
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(kConcurrentClients, connected.load());
    EXPECT_EQ(0, failed.load());
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(kConcurrentClients * kQueriesPerClient, correct.load());
    EXPECT_EQ(0, service->stop());
}

// Counts the rounds the clients completed in each life of the service.
class TRounds {
  public:
    void completed(int life) {
        const std::lock_guard lock(mutex_);
        ++rounds_[life];
        changed_.notify_all();
    }
    // Waits until every client completed a round in that life; false after the time-out.
    bool waitFor(int life, int clients) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return rounds_[life] >= clients; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int rounds_[2] = {0, 0};
};

TEST_F(PStorageLoadTest, ClientsRetryThroughARestart) {
    constexpr int kClients = 8;
    auto service = startService(identities().server, "restart.db");
    ASSERT_TRUE(service->ready()) << service->output();
    const std::string port = std::to_string(service->port());

    std::atomic<int> life{0};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    TRounds rounds;
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            const std::string name = "restart-" + std::to_string(i);
            void* handle = nullptr;
            bool seen[2] = {false, false};
            for (int round = 0; !done.load(); ++round) {
                const int current = life.load();
                if (handle == nullptr &&
                    pstCreateClient(&handle, static_cast<unsigned>(i), 0, "restart-test",
                                    static_cast<unsigned>(std::stoi(port))) != kResultOk) {
                    // The service is away: the client's retry policy waits a moment.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                const std::string data = payloadOf(i, round);
                pstCreateContainer(handle, name.c_str(), 0, 0);
                if (pstSetContainerData(handle, name.c_str(), data.data(),
                                        static_cast<unsigned>(data.size())) != kResultOk) {
                    pstDestroyClient(handle);
                    handle = nullptr;
                    continue;
                }
                if (!readsBack(handle, name, data)) {
                    // A broken connection fails the read; a wrong answer would be a fault.
                    std::string probe(128, '\0');
                    unsigned size = static_cast<unsigned>(probe.size());
                    if (pstGetContainerData(handle, name.c_str(), probe.data(), &size) ==
                        kResultOk) {
                        wrong.fetch_add(1);
                    }
                    pstDestroyClient(handle);
                    handle = nullptr;
                    continue;
                }
                if (!seen[current]) {
                    seen[current] = true;
                    rounds.completed(current);
                }
            }
            if (handle != nullptr) {
                pstDestroyClient(handle);
            }
        });
    }
    EXPECT_TRUE(rounds.waitFor(0, kClients));
    EXPECT_EQ(0, service->stop());
    life.store(1);
    service = startService(identities().server, "restart.db", port);
    EXPECT_TRUE(service->ready()) << service->output();
    EXPECT_TRUE(rounds.waitFor(1, kClients));
    done.store(true);
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, service->stop());
}

}  // namespace
