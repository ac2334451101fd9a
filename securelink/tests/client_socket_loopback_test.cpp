// The client socket over real loopback connections.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <baselib/sockerr.h>

#include "loopback_peer.h"
#include "securelink/errors.h"
#include "securelink/query.h"
#include "securelink/settings.h"
#include "securelink/socket.h"

namespace {

class ClientSocketLoopback : public ::testing::Test {
  protected:
    void TearDown() override { KSSetDataTimeOut(kDefaultDataTimeOutMs); }

    // A client connected to the listener, and the listener's end of the connection.
    ScopedFd connectClient(TCClientSocket& client) {
        EXPECT_EQ(kResultOk, client.connect("127.0.0.1", listener.service().c_str()));
        return listener.accept();
    }

    LoopbackListener listener;
};

TEST_F(ClientSocketLoopback, ConnectSetsPeerAndState) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    ASSERT_GE(peer.get(), 0);
    EXPECT_TRUE(client.hasState(kSocketConnected));
    EXPECT_EQ("127.0.0.1", client.address());
    EXPECT_EQ("127.0.0.1(Host detection disabled)", client.getName());
    EXPECT_EQ(listener.service(), std::to_string(client.port()));

    client.close();
    EXPECT_EQ(kNoSocket, client.getSocket());
    EXPECT_FALSE(client.hasState(kSocketConnected));
    // A closed object connects again.
    ScopedFd again = connectClient(client);
    EXPECT_GE(again.get(), 0);
}

TEST_F(ClientSocketLoopback, RefusedPortAndBadService) {
    const LoopbackListener notListening(false);
    TCClientSocket client;
    EXPECT_EQ(0xC050274Du, client.connect("127.0.0.1", notListening.service().c_str()));
    EXPECT_EQ(0xC050274Du, client.lastError());
    EXPECT_EQ(kSrvErrBadAddress, client.connect("127.0.0.1", "no-such-service-name"));
}

TEST_F(ClientSocketLoopback, PeerResetAndPeerClose) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    peer.abort();
    std::uint8_t byte = 0;
    EXPECT_EQ(0xC0502746u, client.streamableRead(&byte, 1, kTransferSlices, false));

    ScopedFd second = connectClient(client);
    second.reset();  // orderly close: not logged in, so it reads as a reset
    EXPECT_EQ(0xC0502746u, client.streamableRead(&byte, 1, kTransferSlices, false));

    ScopedFd third = connectClient(client);
    third.reset();
    client.setState(kSocketLoggedIn);
    EXPECT_EQ(kResultOk, client.streamableRead(&byte, 1, kTransferSlices, false));
}

TEST_F(ClientSocketLoopback, StalledPeerEndsInTheTimeOutCode) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    KSSetDataTimeOut(1000);  // 1000 passes of at most 1 ms: a one-second budget
    std::uint8_t buffer[4];
    ASSERT_TRUE(sendAll(peer.get(), "ab", 2));  // a partial record, then nothing
    EXPECT_EQ(0xC050274Cu, client.streamableRead(buffer, sizeof buffer, 1000, false));
    EXPECT_EQ(0xC050274Cu, client.lastError());
    EXPECT_EQ(kSrvErrWaitTimeout, client.waitForDataTime(20));
}

TEST_F(ClientSocketLoopback, WriteWaitOnAFullSendBufferEndsInTheTimeOutCode) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    ASSERT_EQ(kResultOk, client.waitForDataWrite(20));
    // The peer reads nothing: fill both socket buffers until the kernel takes no more.
    const int small = 4096;
    ::setsockopt(client.getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::vector<char> chunk(4096, 'x');
    while (::send(client.getSocket(), chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >
           0) {
    }
    ASSERT_EQ(EAGAIN, errno);
    EXPECT_EQ(0xC050274Cu, client.waitForDataWrite(20));  // WSAETIMEDOUT, 10060
}

TEST_F(ClientSocketLoopback, LengthPrefixedRecordsBothWays) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    ASSERT_EQ(kResultOk, client.doWriteTime("hello", 5, 1000));
    std::uint8_t record[9];
    ASSERT_TRUE(recvAll(peer.get(), record, sizeof record));
    const std::uint8_t expected[9] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(0, std::memcmp(record, expected, sizeof record));

    std::vector<std::uint8_t> big(4 + 300000);
    const std::uint32_t length = 300000;
    std::memcpy(big.data(), &length, 4);
    for (std::size_t i = 4; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 7);
    }
    ASSERT_TRUE(sendAll(peer.get(), big.data(), big.size()));
    ASSERT_EQ(kResultOk, client.doRead());
    ASSERT_EQ(length, client.readLength());
    EXPECT_EQ(0, std::memcmp(client.readBuffer(), big.data() + 4, length));
}

TEST_F(ClientSocketLoopback, OversizedRecordIsRefusedBeforeAllocating) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    const std::uint32_t huge = 0xFFFFFFF0u;
    ASSERT_TRUE(sendAll(peer.get(), &huge, 4));
    EXPECT_EQ(kSrvErrRead, client.doRead());
    EXPECT_EQ(0u, client.readBufferSize());
}

TEST_F(ClientSocketLoopback, FramesAreWrittenAndReadWhole) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    TCVerdanSocketQuery request;
    ASSERT_EQ(kResultOk, request.setData("0123456789", 10));
    request.data()->control.code = 0x20012;
    request.init();
    ASSERT_EQ(kResultOk, client.write(&request.data()->header));

    std::vector<std::uint8_t> wire(request.size());
    ASSERT_TRUE(recvAll(peer.get(), wire.data(), wire.size()));
    EXPECT_EQ(0, std::memcmp(wire.data(), request.queryPtr(), wire.size()));

    ASSERT_TRUE(sendAll(peer.get(), wire.data(), wire.size()));  // echoed back
    TCVerdanSocketQuery answer;
    ASSERT_EQ(kResultOk, client.readQuery(&answer));
    EXPECT_EQ(kResultOk, answer.check());
    EXPECT_EQ(&client, answer.connection());
    EXPECT_EQ(0, std::memcmp(answer.queryPtr(), request.queryPtr(), request.size()));
}

// The checked read hashes each piece as it comes: a frame sent in uneven pieces with pauses
// between them checks as a whole one does, and a damaged one fails as check() fails.
TEST_F(ClientSocketLoopback, CheckedReadHashesTheFrameAsItArrives) {
    std::vector<std::uint8_t> payload(200000);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    TCVerdanSocketQuery frame;
    ASSERT_EQ(kResultOk, frame.setData(payload.data(), static_cast<unsigned>(payload.size())));
    frame.data()->control.code = 0x20012;
    frame.init();
    const std::vector<std::uint8_t> good(frame.queryPtr(), frame.queryPtr() + frame.size());
    std::vector<std::uint8_t> damaged = good;
    damaged[kQueryFrameHeadSize + 150000] ^= 0x01;
    std::vector<std::uint8_t> lying = good;
    lying[28] ^= 0x01;  // dataSize no longer matches the frame size

    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& wire;
        TResult expected;
    };
    const Case cases[] = {{"good", good, kResultOk},
                          {"damaged payload", damaged, kSrvErrBadCrc},
                          {"lying data size", lying, kSrvErrBadFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCClientSocket client;
        ScopedFd peer = connectClient(client);
        std::thread sender([&] {
            std::size_t sent = 0;
            for (const std::size_t piece : {std::size_t{9}, std::size_t{1000}, std::size_t{7},
                                            std::size_t{50001}, c.wire.size()}) {
                const std::size_t n = std::min(piece, c.wire.size() - sent);
                ASSERT_TRUE(sendAll(peer.get(), c.wire.data() + sent, n));
                sent += n;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        TCVerdanSocketQuery answer;
        EXPECT_EQ(c.expected, client.readCheckedQuery(&answer));
        sender.join();
        EXPECT_EQ(0, std::memcmp(answer.queryPtr(), c.wire.data(), c.wire.size()));
        EXPECT_EQ(c.expected, answer.check());  // the same verdict as a check afterwards
    }
}

TEST_F(ClientSocketLoopback, WriteCutShortByAStopIsNoSuccess) {
    KSSetDataTimeOut(30000);
    TCClientSocket client;
    ScopedFd peer = connectClient(client);  // it never reads: the write stalls once buffers fill
    const std::vector<std::uint8_t> data(64 << 20, 0x42);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.requestStop();
    });
    EXPECT_EQ(0xC0502746u, client.streamableWrite(data.data(), static_cast<unsigned>(data.size()),
                                                  kTransferSlices));
    stopper.join();
}

TEST_F(ClientSocketLoopback, BadHeadersAreRefusedBeforeTheFrameIsRead) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    TCSSocketsDataHeader header;
    header.size = kMaxQueryFrameSize + 8;
    ASSERT_TRUE(sendAll(peer.get(), &header, sizeof header));
    TCVerdanSocketQuery answer;
    EXPECT_EQ(kSrvErrBadFormat, client.readQuery(&answer));
    EXPECT_EQ(32u, answer.bufferSize());
    TCSSocketsDataHeader peeked;
    EXPECT_EQ(kSrvErrBadFormat, client.readHeader(&peeked));  // still waiting: only peeked
}

TEST_F(ClientSocketLoopback, PreconditionsComeFirst) {
    TCClientSocket client;
    EXPECT_EQ(kSrvErrBadHandle, client.waitForDataTime(10));
    EXPECT_EQ(kSrvErrBadHandle, client.streamableWrite("x", 1, 10));
    ScopedFd peer = connectClient(client);
    // Starts are counted: one undone leaves the library's own start in force.
    KSStartSockets();
    KSDoneSockets();
    EXPECT_EQ(kSrvErrWaitTimeout, client.waitForDataTime(10));
    int undone = 0;
    for (; KSSocketsStarted(); ++undone) {
        KSDoneSockets();
    }
    EXPECT_EQ(kSrvErrSocketsInit, client.waitForDataTime(10));
    EXPECT_EQ(kSrvErrSocketsInit, client.connect("127.0.0.1", listener.service().c_str()));
    KSDoneSockets();  // never below none
    KSStartSockets();
    EXPECT_TRUE(KSSocketsStarted());
    for (; undone > 1; --undone) {
        KSStartSockets();
    }
}

TEST_F(ClientSocketLoopback, WriteFailureBreaksTheConnection) {
    TCClientSocket client;
    ScopedFd peer = connectClient(client);
    client.TCThreadObject::setActive(true);
    peer.abort();
    // The reset reaches the client with its first write or the next one.
    TResult result = client.doWrite("x", 1);
    if (result == kResultOk) {
        std::uint8_t byte;
        client.streamableRead(&byte, 1, kTransferSlices, false);
        result = client.doWrite("x", 1);
    }
    EXPECT_TRUE(isErrorCode(result));
    EXPECT_EQ(kNoSocket, client.getSocket());
    EXPECT_FALSE(client.isActive());
}

}  // namespace
