// Sessions between the extended client and server over real loopback connections: the
// handshake, encryption, refusals, the answer kinds and the server's connection rules.
#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <baselib/sockerr.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/osslptr.h>

#include "loopback_peer.h"
#include "securelink/settings.h"
#include "session_test.h"

namespace {

const std::string kMarker = "СЕКРЕТНЫЙ-МАРКЕР-0123456789";

std::string patternOf(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += kMarker + std::to_string(text.size());
    }
    text.resize(size);
    return text;
}

// Forwards one connection to the server and keeps what the client sent.
class RecordingRelay {
  public:
    explicit RecordingRelay(std::uint16_t target) : target_(target) {
        thread_ = std::thread([this] { run(); });
    }
    ~RecordingRelay() { thread_.join(); }
    std::string address() const { return "127.0.0.1:" + listener_.service(); }
    std::string clientBytes() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    void run() {
        ScopedFd client = listener_.accept();
        ScopedFd server = connectLoopback(target_);
        pollfd ends[2] = {{client.get(), POLLIN, 0}, {server.get(), POLLIN, 0}};
        char buffer[65536];
        for (;;) {
            if (::poll(ends, 2, 10000) <= 0) {
                return;
            }
            for (int i = 0; i < 2; ++i) {
                if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                if (got <= 0 || !sendAll(ends[1 - i].fd, buffer, static_cast<std::size_t>(got))) {
                    return;
                }
                if (i == 0) {
                    std::lock_guard lock(mutex_);
                    sent_.append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
    }

    LoopbackListener listener_;
    std::uint16_t target_;
    std::mutex mutex_;
    std::string sent_;
    std::thread thread_;
};

// A certificate with the subject key identifier of another, on a fresh key: signatures it is
// said to make never verify.
std::unique_ptr<TLyX509> impostorOf(const TLyX509& original) {
    pkicore::EvpPkeyPtr key(EVP_EC_gen("P-256"));
    pkicore::X509Ptr cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 9999);
    X509_set_subject_name(cert.get(), X509_get_subject_name(original.handle()));
    X509_set_issuer_name(cert.get(), X509_get_subject_name(original.handle()));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    const std::vector<unsigned char> keyId = original.getKeyID();
    pkicore::Asn1OctetStringPtr id(ASN1_OCTET_STRING_new());
    ASN1_OCTET_STRING_set(id.get(), keyId.data(), static_cast<int>(keyId.size()));
    X509_add1_ext_i2d(cert.get(), NID_subject_key_identifier, id.get(), 0, 0);
    X509_sign(cert.get(), key.get(), EVP_sha256());
    return std::make_unique<TLyX509>(cert.get());
}

// Sends the client's signed block with one gamma byte changed (and signed again, so that only
// the gamma is wrong).
class GammaChangingSocket : public TLyXExtClientSocket {
  public:
    using TLyXExtClientSocket::TLyXExtClientSocket;

    TResult query(std::uint32_t code, const void* data, unsigned n, void* out,
                  unsigned outSize) override {
        if ((code & ~kQueryFlagBits) != cmAuthResponce) {
            return TLyXExtClientSocket::query(code, data, n, out, outSize);
        }
        TCMemoryIOStream in(data, n);
        TLyXAutificateInfo info;
        info.readFrom(in);
        info.data.gamma[0] ^= 0x5A;
        static_cast<TLyXExtClient*>(owner())->csp()->signData(&info.data, sizeof info.data,
                                                              info.sign);
        TCMemoryIOStream changed;
        info.writeTo(changed);
        return TLyXExtClientSocket::query(code, changed.data(),
                                          static_cast<unsigned>(changed.size()), out, outSize);
    }
};

// Connections that answer notification queries themselves, on their own thread.
class NotifyingConnection : public TLyXExtServerClient {
  public:
    using TLyXExtServerClient::TLyXExtServerClient;
    TResult doHandleNotificationQuery(TCVerdanSocketQuery* /*request*/, TCVerdanSocketQuery* answer,
                                      bool& handled) override {
        handled = true;
        return answer->setData("оповещение", sizeof "оповещение" - 1);
    }
};

class NotifyingSockets : public TLyExtSocketServ {
  public:
    std::unique_ptr<TCServerClientSocket> newClient() override {
        return std::make_unique<NotifyingConnection>(this);
    }
};

class NotifyingServer : public TestSessionServer {
  public:
    NotifyingServer() : TestSessionServer(std::make_unique<NotifyingSockets>()) {}
};

TEST_F(SessionTest, HandshakeAgreesOnAKeyThatEncryptsEveryFrameBothWays) {
    RunningServer server(pki().server);
    RecordingRelay relay(server.port());
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, relay.address().c_str()));
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(TCBaseMessagesServer::getServerRevision(), client.getSocket()->getServerRevision());

    // Sizes around the block and the key meshing (every 1024 bytes), and beyond one socket read.
    for (const std::size_t size : {0u, 1u, 7u, 8u, 9u, 1023u, 1024u, 1025u, 70000u}) {
        SCOPED_TRACE(size);
        const std::string payload = patternOf(size);
        std::string answer;
        ASSERT_EQ(kResultOk, client.echo(payload, answer));
        EXPECT_EQ(payload, answer);
    }
    EXPECT_EQ(std::string::npos, relay.clientBytes().find(kMarker));

    TCVector<TCClientRemoteInfo> list;
    ASSERT_EQ(kResultOk, server->getClientListInfo(&list));
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("Алиса Клиентка", list[0].clientName);
    EXPECT_STREQ("127.0.0.1", list[0].address);
    client.done();
}

TEST_F(SessionTest, AnAddressWithoutAPortKeepsTheClientsService) {
    RunningServer server(pki().server);
    auto csp = pki().bob.load();
    TLyXExtClient client(csp.get(), std::to_string(server.port()).c_str());
    ASSERT_EQ(kResultOk, client.connect(0, "127.0.0.1"));
    EXPECT_TRUE(client.connected());
}

TEST_F(SessionTest, TheServersSignatureMustVerifyUnlessTheClientSkipsTheCheck) {
    struct Case {
        const char* what;
        bool impostorListed;
        std::uint32_t options;
        TResult expected;
    };
    const Case cases[] = {
        {"server certificate unknown", false, 0, kLyXCertNotFound},
        {"listed certificate of another key", true, 0, kLyXBadSignature},
        {"check skipped", true, kLoginOptionSkipServerCheck, kResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDefCertList();
        pki().trust();
        if (c.impostorListed) {
            addCertToDefList(impostorOf(*pki().rogue.cert).release(), false);
        }
        RunningServer server(pki().rogue);
        TestClient client(pki().alice, c.options);
        EXPECT_EQ(c.expected, client.connect(0, server.address().c_str()));
        EXPECT_EQ(c.expected == kResultOk, client.connected());
        if (c.expected != kResultOk) {
            // No cmAuthResponce went out: the server never authenticated the connection.
            EXPECT_EQ(0, server->processed());
            continue;
        }
        std::string answer;
        EXPECT_EQ(kResultOk, client.echo("через непроверенный сервер", answer));
        EXPECT_EQ("через непроверенный сервер", answer);
    }
}

TEST_F(SessionTest, AResponseWithAnotherGammaIsRefusedAndLeavesTheConnectionUnauthenticated) {
    RunningServer server(pki().server);
    LogCapture log;
    TestClient client(pki().alice);
    client.setSocket(std::make_unique<GammaChangingSocket>(&client, nullptr));
    client.getSocket()->setService(std::to_string(server.port()).c_str());
    // establishConnection keeps the connection open after the refusal, unlike connect.
    EXPECT_EQ(kSrvErrBadAuthData, client.getSocket()->establishConnection("127.0.0.1"));
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(log.contains("Обработка аутентификационного отклика клиента"));
    // Without a payload, as the client already runs its ciphers and the server does not.
    EXPECT_EQ(kSrvErrNotAuthenticated,
              client.getSocket()->query(kEchoCode, nullptr, 0, nullptr, 0));
    EXPECT_EQ(0, server->processed());
}

TEST_F(SessionTest, QueriesBeforeTheHandshakeAreRefused) {
    RunningServer server(pki().server);
    // A plain client logs in without the handshake.
    TCVerdanBaseIOClient plain(std::to_string(server.port()).c_str(), "plain");
    ASSERT_EQ(kResultOk, plain.connect(7, "127.0.0.1"));
    for (const std::uint32_t code : {kEchoCode, static_cast<std::uint32_t>(cmGetNtfNotification)}) {
        SCOPED_TRACE(getQueryCodeName(code));
        EXPECT_EQ(kSrvErrNotAuthenticated, plain.dataQuery(code, "data", 4, nullptr, 0));
    }
    EXPECT_EQ(0, server->processed());
}

TEST_F(SessionTest, NotificationsAreAnsweredByTheConnectionThatHandlesThem) {
    const std::uint32_t code = cmGetNtfNotification;
    std::string answer;
    {
        BasicRunningServer<NotifyingServer> server(pki().server);
        TestClient client(pki().alice);
        ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
        ASSERT_EQ(kResultOk, client.echo("?", answer, code));
        EXPECT_EQ("оповещение", answer);
        EXPECT_EQ(0, server->processed());
    }
    // Not handled there, they reach the message thread, which knows no such kind.
    RunningServer server(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    EXPECT_EQ(kSrvErrBadQueryCode, client.echo("?", answer, code));
}

TEST_F(SessionTest, IntermediateAnswersGoToTheHandlerBeforeTheFinalOne) {
    RunningServer server(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    std::string answer;
    ASSERT_EQ(kResultOk, client.echo("итог", answer, kPartsCode));
    EXPECT_EQ("итог", answer);
    EXPECT_EQ((std::vector<std::string>{"part 1", "part 2", "part 3"}), client.parts);

    // The stream of each direction runs on after intermediate frames.
    ASSERT_EQ(kResultOk, client.echo(patternOf(3000), answer));
    EXPECT_EQ(patternOf(3000), answer);

    // A handler that fails ends the exchange and the connection.
    client.failParts = true;
    EXPECT_EQ(kSrvErrBadFormat, client.echo("итог", answer, kPartsCode));
    EXPECT_FALSE(client.connected());
}

TEST_F(SessionTest, AnAnswerOfAnUnknownKindEndsTheExchange) {
    RunningServer server(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    std::string answer;
    EXPECT_EQ(kSrvErrUnknownAnswer, client.echo("странный", answer, kOddKindCode));
}

TEST_F(SessionTest, ABrokenSessionIsReportedToTheTimeoutCallback) {
    struct Reported {
        static void record(int code, void* param) { static_cast<Reported*>(param)->code = code; }
        int code = 0;
    } reported;
    setOnLyXCilenTimeout(&Reported::record, &reported);
    RunningServer server(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    TCVector<TCClientRemoteInfo> list;
    ASSERT_EQ(kResultOk, server->getClientListInfo(&list));
    ASSERT_EQ(1u, list.size());
    ASSERT_TRUE(server->socketServer()->killClient(list[0].connectionId));
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 0; }));
    std::string answer;
    const TResult broken = client.echo("никого нет", answer);
    setOnLyXCilenTimeout(nullptr, nullptr);
    EXPECT_NE(0u, checkBreakConnection(broken));
    EXPECT_EQ(static_cast<int>(broken), reported.code);
}

TEST_F(SessionTest, AFlaggedRequestIsAcknowledgedAtOnceAndGetsNoAnswerLater) {
    RunningServer server(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    std::string answer = "unchanged";
    ASSERT_EQ(kResultOk, client.echo("в фоне", answer, kEchoCode | kQueryFlagAckAtOnce));
    EXPECT_EQ("", answer);
    ASSERT_TRUE(waitUntil([&] { return server->processed() == 1; }));
    // Had the processed request been answered too, this exchange would read that answer.
    ASSERT_EQ(kResultOk, client.echo("следующий", answer));
    EXPECT_EQ("следующий", answer);
}

TEST_F(SessionTest, ASecondLoginOfTheSameClientClosesTheFirstUnlessSwitchedOff) {
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "single connection" : "several connections");
        RunningServer server(pki().server);
        server->socketServer()->setSingleConnection(single);
        LogCapture log;
        TestClient first(pki().alice);
        TestClient second(pki().alice);
        ASSERT_EQ(kResultOk, first.connect(0, server.address().c_str()));
        ASSERT_EQ(kResultOk, second.connect(0, server.address().c_str()));
        std::string answer;
        EXPECT_EQ(kResultOk, second.echo("второй", answer));
        if (single) {
            EXPECT_TRUE(log.contains("Повторное подключение клиента \"Алиса Клиентка\""));
            EXPECT_TRUE(waitUntil([&] { return server.connections() == 1; }));
            EXPECT_TRUE(isErrorCode(first.echo("первый", answer)));
        } else {
            EXPECT_EQ(2u, server.connections());
            EXPECT_EQ(kResultOk, first.echo("первый", answer));
        }
    }
}

TEST_F(SessionTest, LogoutIsAnsweredByClosingTheConnection) {
    RunningServer server(pki().server);
    LogCapture log;
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, server.address().c_str()));
    EXPECT_EQ(kResultOk, client.getSocket()->logout());
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(log.waitFor("Окончание сеанса клиента \"Алиса Клиентка\""));
    EXPECT_TRUE(waitUntil([&] { return server.connections() == 0; }));
}

TEST_F(SessionTest, TheInactivitySweepSparesClientsLoggedInWithOption1) {
    struct CheckTimeout {
        CheckTimeout() { setClientCheckTimeout(1); }
        ~CheckTimeout() { setClientCheckTimeout(0); }
    } checkTimeout;
    RunningServer server(pki().server);
    server->socketServer()->setKillHanging(true);
    LogCapture log;
    TestClient idle(pki().alice);
    TestClient exempt(pki().bob, kLoginOptionNoInactivityCheck);
    ASSERT_EQ(kResultOk, idle.connect(0, server.address().c_str()));
    ASSERT_EQ(kResultOk, exempt.connect(0, server.address().c_str()));
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 1; }));
    EXPECT_TRUE(log.contains("Клиент Алиса Клиентка(127.0.0.1) неактивен"));
    std::string answer;
    EXPECT_EQ(kResultOk, exempt.echo("ещё здесь", answer));
    EXPECT_TRUE(isErrorCode(idle.echo("уже нет", answer)));
}

TEST_F(SessionTest, AClientKilledMidFrameLeavesTheServerServingOthers) {
    RunningServer server(pki().server);
    TestClient other(pki().bob);
    ASSERT_EQ(kResultOk, other.connect(0, server.address().c_str()));

    ScopedFd killed = connectLoopback(server.port());
    TCClientLoginInfo record("убитый", 0, 1, 0);
    TCVerdanSocketQuery login;
    login.setData(&record, sizeof record);
    login.data()->control.code = cmLogin | kQueryFlagLogged;
    login.init();
    ASSERT_TRUE(sendAll(killed.get(), login.queryPtr(), login.size()));
    TCVerdanSocketQueryData answer{};
    ASSERT_TRUE(recvAll(killed.get(), &answer, sizeof answer));
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2; }));

    // A frame announcing 64 KiB, of which a part arrives before the reset.
    TCVerdanSocketQuery big;
    big.setData(patternOf(65536).data(), 65536);
    big.data()->control.code = kEchoCode;
    big.init();
    ASSERT_TRUE(sendAll(killed.get(), big.queryPtr(), 1000));
    killed.abort();

    ASSERT_TRUE(waitUntil([&] { return server.connections() == 1; }));
    std::string echoed;
    EXPECT_EQ(kResultOk, other.echo("остальные обслуживаются", echoed));
    EXPECT_EQ("остальные обслуживаются", echoed);
}

TEST_F(SessionTest, AServerShutDownLeavesAnotherServerOfTheProcessServing) {
    RunningServer kept(pki().server);
    TestClient client(pki().alice);
    ASSERT_EQ(kResultOk, client.connect(0, kept.address().c_str()));
    TestClient other(pki().bob);
    {
        RunningServer stopped(pki().server);
        ASSERT_EQ(kResultOk, other.connect(0, stopped.address().c_str()));
    }  // shut down with its client still connected
    std::string echoed;
    EXPECT_EQ(kResultOk, client.echo("ещё обслуживается", echoed));
    EXPECT_EQ("ещё обслуживается", echoed);
    TestClient late(pki().bob);
    EXPECT_EQ(kResultOk, late.connect(0, kept.address().c_str()));
}

}  // namespace
