// The listening socket's accept loop, its connection threads and its sweep of hanging clients.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <baselib/logging.h>

#include "loopback_peer.h"
#include "securelink/errors.h"
#include "securelink/serversocket.h"
#include "securelink/settings.h"

namespace {

// A count that tests wait for.
class Counter {
  public:
    void increment() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    void waitFor(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return count_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Answers every record with the same record.
class EchoClient : public TCServerClientSocket {
  public:
    explicit EchoClient(Counter& broken) : broken_(broken) {}
    std::atomic<bool> hanging{false};

    TResult processData() override { return doWrite(readBuffer(), readLength()); }
    bool isHanging() override { return hanging.load(); }
    void breakConnection() override {
        TCServerClientSocket::breakConnection();
        broken_.increment();
    }

  private:
    Counter& broken_;
};

// Counts added, broken and removed clients for the test to wait on.
class EchoServer : public TCSServerSocket {
  public:
    explicit EchoServer(Counter& broken) : broken_(broken) {}
    // The accept thread calls into this class: it ends before this part of the object goes.
    ~EchoServer() override { stop(kStopTimeoutMs); }

    std::unique_ptr<TCServerClientSocket> newClient() override {
        return std::make_unique<EchoClient>(broken_);
    }
    TCServerClientSocket* addClient(std::unique_ptr<TCServerClientSocket> client,
                                    TResult& result) override {
        TCServerClientSocket* added = TCSServerSocket::addClient(std::move(client), result);
        added_.increment();
        return added;
    }
    void clientRemoved(TCServerClientSocket* client) override {
        TCSServerSocket::clientRemoved(client);
        removed_.increment();
    }
    void waitAdded(int count) { added_.waitFor(count); }
    void waitRemoved(int count) { removed_.waitFor(count); }

  private:
    Counter& broken_;
    Counter added_;
    Counter removed_;
};

std::vector<std::uint8_t> record(const std::string& text) {
    std::vector<std::uint8_t> bytes(4 + text.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, text.data(), text.size());
    return bytes;
}

class ServerSocketLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kResultOk, server.initialize("0"));
        ASSERT_NE(0, server.port());
        ASSERT_EQ(kResultOk, server.start());  // listening once start returns
    }
    std::size_t connectionCount() {
        EXPECT_TRUE(server.connectionsList().lock());
        const std::size_t count = server.connectionsList().count();
        server.connectionsList().unlock();
        return count;
    }

    Counter broken;  // outlives the server, whose clients count into it
    EchoServer server{broken};
};

TEST_F(ServerSocketLoopback, AcceptLoopServesSeveralClients) {
    constexpr int kClients = 6;
    std::vector<ScopedFd> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(connectLoopback(server.port()));
        ASSERT_GE(clients.back().get(), 0);
    }
    server.waitAdded(kClients);
    ASSERT_TRUE(server.connectionsList().lock());
    EXPECT_EQ(static_cast<std::size_t>(kClients), server.connectionsList().count());
    const TCServerClientSocket* first = server.connectionsList().getClient(0);
    EXPECT_EQ("127.0.0.1", first->address());
    EXPECT_TRUE(first->hasState(kSocketConnected));
    server.connectionsList().unlock();

    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kClients; ++i) {
            const std::vector<std::uint8_t> sent = record("client " + std::to_string(i));
            ASSERT_TRUE(sendAll(clients[i].get(), sent.data(), sent.size()));
        }
        for (int i = 0; i < kClients; ++i) {
            const std::vector<std::uint8_t> expected = record("client " + std::to_string(i));
            std::vector<std::uint8_t> echoed(expected.size());
            ASSERT_TRUE(recvAll(clients[i].get(), echoed.data(), echoed.size()));
            EXPECT_EQ(expected, echoed);
        }
    }
}

TEST_F(ServerSocketLoopback, PeerCloseBreaksItsConnection) {
    ScopedFd client = connectLoopback(server.port());
    server.waitAdded(1);
    ASSERT_TRUE(server.connectionsList().lock());
    TCServerClientSocket* accepted = server.connectionsList().getClient(0);
    server.connectionsList().unlock();
    client.reset();
    // The connection's thread finds the closed peer and breaks its own connection; its
    // socket stays in the list until removed.
    broken.waitFor(1);
    EXPECT_FALSE(accepted->isActive());
    EXPECT_EQ(kNoSocket, accepted->getSocket());
    server.removeClient(accepted);
    server.waitRemoved(1);
    EXPECT_EQ(0u, connectionCount());
}

std::atomic<int> eventLogLines{0};
void countEventLogLine(TResult, const char*) {
    ++eventLogLines;
}

TEST_F(ServerSocketLoopback, IdleConnectionWritesNoEventLogLines) {
    eventLogLines = 0;
    const TLogOutFunc previous = csSetZQ_HLogOutFunc(countEventLogLine);
    ScopedFd client = connectLoopback(server.port());
    server.waitAdded(1);
    // Ten of the connection's 20 ms waits for data run out meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<std::uint8_t> sent = record("still served");
    ASSERT_TRUE(sendAll(client.get(), sent.data(), sent.size()));
    std::vector<std::uint8_t> echoed(sent.size());
    ASSERT_TRUE(recvAll(client.get(), echoed.data(), echoed.size()));
    csSetZQ_HLogOutFunc(previous);
    EXPECT_EQ(sent, echoed);
    EXPECT_EQ(0, eventLogLines.load());
}

TEST_F(ServerSocketLoopback, SweepRemovesHangingClientsOnlyWhenSwitchedOn) {
    ScopedFd quiet = connectLoopback(server.port());
    ScopedFd busy = connectLoopback(server.port());
    server.waitAdded(2);
    ASSERT_TRUE(server.connectionsList().lock());
    auto* hanging = static_cast<EchoClient*>(server.connectionsList().getClient(0));
    hanging->hanging = true;
    server.connectionsList().unlock();

    server.updateConnectionLists();  // the switch is off
    EXPECT_EQ(2u, connectionCount());

    server.setKillHanging(true);
    server.waitRemoved(1);
    EXPECT_EQ(1u, connectionCount());
    std::uint8_t byte;
    EXPECT_FALSE(recvAll(quiet.get(), &byte, 1));  // the server closed it
}

TEST_F(ServerSocketLoopback, StopEndsTheLoopAndTheConnections) {
    ScopedFd client = connectLoopback(server.port());
    server.waitAdded(1);
    EXPECT_TRUE(server.stop(TCSServerSocket::kStopTimeoutMs));
    EXPECT_FALSE(server.isRunning());
    std::uint8_t byte;
    EXPECT_FALSE(recvAll(client.get(), &byte, 1));
}

// Logs a client in only after the stop has terminated the connection list, as an accept that
// races with stop() does.
class LateLoginServer : public EchoServer {
  public:
    using EchoServer::EchoServer;
    ~LateLoginServer() override { stop(kStopTimeoutMs); }
    TCEvent loginStarted{true};

    TResult doLoginClient(TCServerClientSocket* client) override {
        loginStarted.set();
        listTerminated_.wait();
        return EchoServer::doLoginClient(client);
    }

  protected:
    void doTerminate() override {
        EchoServer::doTerminate();
        listTerminated_.set();
    }

  private:
    TCEvent listTerminated_{true};
};

TEST(ServerSocketStop, ClientAcceptedDuringTheStopIsNotLeftRunning) {
    Counter broken;
    LateLoginServer server(broken);
    ASSERT_EQ(kResultOk, server.initialize("0"));
    ASSERT_EQ(kResultOk, server.start());
    ScopedFd client = connectLoopback(server.port());
    ASSERT_GE(client.get(), 0);
    ASSERT_TRUE(server.loginStarted.wait());

    EXPECT_TRUE(server.stop(TCSServerSocket::kStopTimeoutMs));
    ASSERT_TRUE(server.connectionsList().lock());
    bool anyServed = false;
    for (std::size_t i = 0; i < server.connectionsList().count(); ++i) {
        const TCServerClientSocket* accepted = server.connectionsList().getClient(i);
        anyServed = anyServed || accepted->isRunning() || accepted->getSocket() != kNoSocket;
    }
    server.connectionsList().unlock();
    ASSERT_FALSE(anyServed);
    std::uint8_t byte;
    EXPECT_FALSE(recvAll(client.get(), &byte, 1));
}

// Holds its first close inside doClose, after the handle has been closed, until released.
class HeldCloseClient : public TCServerClientSocket {
  public:
    TCEvent inClose{true};
    TCEvent release{true};

  protected:
    void doClose() override {
        TCServerClientSocket::doClose();
        if (!inClose.isSet()) {
            inClose.set();
            release.wait();
        }
    }
};

// The connection's thread and another one (a sweep, a kill) may both close it: the second close
// must not close a handle the system has meanwhile given to a new connection.
TEST(SocketObjectClose, ConcurrentCloseLeavesAReusedHandleAlone) {
    int ends[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
    ScopedFd peer(ends[1]);
    HeldCloseClient client;
    client.setSocket(ends[0]);
    std::thread first([&] { client.close(); });
    ASSERT_TRUE(client.inClose.wait());
    ScopedFd reused(::dup(peer.get()));  // the lowest free handle: the one just closed
    ASSERT_EQ(ends[0], reused.get());

    client.close();
    client.release.set();
    first.join();
    EXPECT_NE(-1, ::fcntl(reused.get(), F_GETFD));
    EXPECT_EQ(kNoSocket, client.getSocket());
}

}  // namespace
