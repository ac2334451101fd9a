// Many concurrent sessions against one server: every client logs in and gets every encrypted
// answer right.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "session_test.h"

namespace {

constexpr int kClients = 200;
constexpr int kQueriesEach = 5;

TEST_F(SessionTest, TwoHundredConcurrentClientsGetEveryAnswerRight) {
    RunningServer server(pki().server);
    // Every client logs in with one of two identities from one address: the single-connection
    // rule would close all but the newest of each.
    server->socketServer()->setSingleConnection(false);
    std::atomic<int> loggedIn{0};
    std::atomic<int> correct{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            TestClient client(i % 2 == 0 ? pki().alice : pki().bob);
            if (isErrorCode(client.connect(0, server.address().c_str()))) {
                return;
            }
            loggedIn.fetch_add(1);
            for (int q = 0; q < kQueriesEach; ++q) {
                // Sizes from empty to beyond a meshing period, different for every client.
                const std::string payload((i * 131 + q * 977) % 3000, static_cast<char>('a' + q));
                std::string answer;
                if (client.echo(payload, answer) == kResultOk && answer == payload) {
                    correct.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(kClients, loggedIn.load());
    EXPECT_EQ(kClients * kQueriesEach, correct.load());
    EXPECT_EQ(kClients * kQueriesEach, server->processed());
}

}  // namespace
