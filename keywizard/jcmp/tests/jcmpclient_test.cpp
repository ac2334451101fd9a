// The registration-service protocol against a real HTTP server on 127.0.0.1.
#include "jcmp/jcmpclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <baselib/messages.h>
#include <baselib/types.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "jcmptestlog.h"
#include "scriptedserver.h"
#include "testpki.h"

namespace {

using ::testing::HasSubstr;

// Expected whenever a reply cannot be interpreted: a body that is not a JSON object, an absent
// result or code, a code that is not a number, or undecodable base64. A field missing from an
// otherwise good reply gives 0xC0C00322 instead.
constexpr TResult kParseError = 0xC0C00321u;
// Tests depend on two properties of these bytes: there are five of them, the size quoted in the
// short-buffer message, and they do not decode as a certificate.
const unsigned char kObject[] = {0x30, 0x03, 0x02, 0x01, 0x05};
// Must stay the base64 form of kObject, since request bodies are compared with it and scripted
// replies carry it. Change both together.
constexpr const char* kObjectBase64 = "MAMCAQU=";

// Makes a failed comparison print codes in the hexadecimal form used in the tables, not as decimal
// numbers.
std::string hexCode(TResult code) {
    return tcs::format("0x%08X", code);
}

class JcmpClientTest : public JcmpTestBase {
  protected:
    // Type 8 travels in the request body, not in the path, so each call goes to /api/register
    // whatever the arguments.
    TResult registerSample(bool ignoreSimilar = false) {
        return client_.registerObject(kObject, sizeof kObject, 8, ignoreSimilar);
    }

    // Declared before client_, whose initializer asks the server for its URL and so needs the port
    // already chosen. Destruction runs in reverse, so the client goes before the server.
    TCScriptedServer server_;
    TCjCMPClient client_{server_.url("/api")};
};

// A base without a final slash gains one and a base that has it is left alone, so an operation
// path can simply be appended. After a call url() gives the full address of that request.
TEST_F(JcmpClientTest, BaseUrlEndsWithOneSlashAndOperationsFollowIt) {
    EXPECT_EQ(client_.baseUrl(), server_.url("/api/"));
    client_.setBaseUrl(server_.url("/api/"));
    EXPECT_EQ(client_.baseUrl(), server_.url("/api/"));

    server_.script("/api/status/8/00AB", {200, resultReply("0", "ok",
                                                           ",\"objInfo\":{\"status\":{\"value\":"
                                                           "4104,\"description\":\"готов\"}}")});
    int value = 0;
    TCString description;
    // The type and the identifier become path segments, giving status/8/00AB. The value is a JSON
    // number here; StatusDescriptionMayBeNullButValueIsRequired sends it as text, and both forms
    // are accepted.
    EXPECT_EQ(client_.getStatus(8, "00AB", value, &description), 0u);
    EXPECT_EQ(client_.url(), server_.url("/api/status/8/00AB"));
    EXPECT_EQ(value, 4104);
    EXPECT_EQ(description, "готов");
    ASSERT_EQ(server_.receivedFor("/api/status/8/00AB").size(), 1u);
    EXPECT_EQ(server_.receivedFor("/api/status/8/00AB")[0].method, "GET");
}

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    TResult code;
    std::string message;
};

// The code comes from the body unless the HTTP status is itself a failure: 404 is 0x194 and gives
// 0xC0C00194, and 500 with code 0 inside still gives 0xC0C001F4 but keeps the body's message. A
// service code may be written unsigned or signed: 3233808401 and -1061158895 are the same 32 bits,
// 0xC0C00011. A missing message does not turn success into an error.
TEST_F(JcmpClientTest, ReplyGivesCodeAndMessage) {
    const ReplyCase cases[] = {
        {"empty object", 200, "{}", kParseError, "Ошибка разбора JSON-объекта в отклике сервера"},
        {"not JSON", 200, "<html></html>", kParseError,
         "Ошибка разбора JSON-объекта в отклике сервера"},
        {"code as text", 200, resultReply("\"0\"", "принят"), 0, "принят"},
        {"code as number", 200, resultReply("0", "принят"), 0, "принят"},
        {"code abc", 200, resultReply("\"abc\"", "x"), kParseError,
         "Ошибка преобразования кода операции в отклике сервера"},
        {"service error, unsigned", 200, resultReply("3233808401", "отказ"), 0xC0C00011u, "отказ"},
        {"service error, signed", 200, resultReply("-1061158895", "отказ"), 0xC0C00011u, "отказ"},
        {"no result", 200, "{\"x\":1}", kParseError, "В отклике отсутсвует результат операции"},
        {"result not an object", 200, "{\"result\":5}", kParseError,
         "В отклике отсутсвует результат операции"},
        {"no code", 200, "{\"result\":{\"message\":\"m\"}}", kParseError,
         "В отклике отсутсвует код операции"},
        {"no message", 200, "{\"result\":{\"code\":0}}", 0,
         "В отклике отсутствует текст сообщения"},
        {"404 empty", 404, "", 0xC0C00194u, "Cервер вернул пустую строку"},
        {"500 with success", 500, resultReply("0", "сбой после записи"), 0xC0C001F4u,
         "сбой после записи"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting the path again replaces the previous reply. The same client serves all the
        // cases, so a code or message left over from the case before would show up as a mismatch.
        server_.script("/api/register", {c.status, c.body});
        EXPECT_EQ(hexCode(registerSample()), hexCode(c.code));
        EXPECT_EQ(client_.lastCode(), c.code);
        EXPECT_EQ(client_.lastMessage(), c.message);
    }
    EXPECT_EQ(jcmpCodeText(0xC0C00194u), "Ресурс не найден");
    EXPECT_EQ(BLIB_GetTextMessage(0xC0C001F4u), "Внутренняя ошибка сервера");
}

// A failure is logged with default options, under the operation's Russian title. A success is
// logged only with kJcmpLogSuccess, with code 0 and the HTTP method and path in place of the
// title.
TEST_F(JcmpClientTest, ErrorsAreLoggedAndSuccessesOnlyWhenAsked) {
    server_.script("/api/register", {200, resultReply("\"abc\"", "")});
    registerSample();
    EXPECT_TRUE(TCCapturedLog::has(kParseError,
                                   "Ошибка выполнения запроса 'Зарегистрировать запрос': Ошибка "
                                   "преобразования кода операции в отклике сервера"));

    server_.script("/api/register", {200, resultReply("0", "принят")});
    // The captured lines are static and still hold the failure above; without clearing them the
    // check for silence would fail.
    TCCapturedLog::lines().clear();
    registerSample();
    EXPECT_TRUE(TCCapturedLog::lines().empty());
    client_.setOptionsWord(kJcmpLogSuccess);
    registerSample();
    EXPECT_TRUE(TCCapturedLog::has(0, "Результат выполнения запроса 'POST register': принят"));
}

// Bodies are compared byte for byte, so member order, quoting of numbers and flags, and even the
// odd spaces are part of what is fixed here.
TEST_F(JcmpClientTest, RequestBodiesAreSentExactly) {
    // The dates are written in local time with its offset: pin the zone.
    const char* zone = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string previousZone = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    server_.script("/api/register", {200, resultReply("0", "")});
    server_.script("/api/issue", {200, resultReply("0", "",
                                                   ",\"x509object\":{\"type\":2,"
                                                   "\"base64object\":\"MAMCAQU=\"}")});
    // Common to both operations. The type is sent as text, and the spaces around the second member
    // are the ones the client writes.
    const std::string object = std::string("\"x509object\":{\"type\":\"8\", \"base64object\" :\"") +
                               kObjectBase64 + "\" }";
    registerSample(false);
    registerSample(true);
    unsigned char buffer[64];
    int outType = 0;
    // The length is the buffer's capacity on entry and the object's size on return, so it has to
    // be set again before each call.
    int length = sizeof buffer;
    client_.issueObject(8, kObject, sizeof kObject, outType, buffer, length, nullptr);
    // Default options are not the same as a null pointer: null leaves the options member out,
    // while this one sends an empty options object.
    TCIssueOptions none;
    length = sizeof buffer;
    client_.issueObject(8, kObject, sizeof kObject, outType, buffer, length, &none);
    // 1700000000 is 2023-11-14 22:13:20 UTC and the second date is 86400 seconds, one day, later.
    // The two are written differently: notBefore with a zone offset, notAfter with milliseconds
    // and a Z.
    TCIssueOptions all{kIssueFullChain | kIssueIncludeServiceCerts | kIssueIgnoreSimilar,
                       1700000000u, 1700086400u};
    length = sizeof buffer;
    client_.issueObject(8, kObject, sizeof kObject, outType, buffer, length, &all);
    // Zero dates are left out of the body, so only fullChain remains.
    TCIssueOptions chainOnly{kIssueFullChain, 0, 0};
    length = sizeof buffer;
    client_.issueObject(8, kObject, sizeof kObject, outType, buffer, length, &chainOnly);
    // Restored before the assertions, since a failed ASSERT returns at once and would leave the
    // zone changed for later tests. A variable that was absent is removed again, not left empty.
    if (zone != nullptr) {
        setenv("TZ", previousZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    const std::vector<TCReceivedRequest> received = server_.received();
    // In the order of the calls above: two registrations, then four issues. The path check below
    // relies on that split at index 2.
    const std::vector<std::string> expected = {
        "{" + object + "}",
        "{" + object + ",\"options\":{\"ignoreSimilar\":\"true\"}}",
        "{" + object + "}",
        "{" + object + ",\"options\":{}}",
        "{" + object +
            ",\"options\":{\"fullChain\":\"true\",\"includeServiceCerts\":\"true\","
            "\"ignoreSimilar\":\"true\",\"notBefore\":\"2023-11-14T22:13:20+00:00\","
            "\"notAfter\":\"2023-11-15T22:13:20.000Z\"}}",
        "{" + object + ",\"options\":{\"fullChain\":\"true\"}}",
    };
    // Stops the test on a count mismatch, because the loop indexes received by the size of
    // expected.
    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].method, "POST");
        EXPECT_EQ(received[i].path, i < 2 ? "/api/register" : "/api/issue");
        EXPECT_EQ(received[i].body, expected[i]);
        EXPECT_EQ(received[i].header("Content-Type"), "application/json; charset=utf-8");
        // header() gives an empty string for an absent header, so this checks that no Expect value
        // was sent.
        EXPECT_EQ(received[i].header("Expect"), "");
    }
}

// Follows a caller through the two-step protocol: a buffer of 32768 bytes is too small for 40000,
// so the call fails with 0xC0C00324 and reports the size needed, and a second call with that size
// succeeds.
TEST_F(JcmpClientTest, IssuedObjectIsCopiedOrMeasured) {
    const std::string large(40000, '\x5A');
    server_.script("/api/issue",
                   {200, resultReply("0", "",
                                     ",\"x509object\":{\"type\":\"20\",\"base64object\":\"" +
                                         tcs::toBase64(large) + "\"}")});
    std::vector<unsigned char> buffer(32768);
    int outType = 0;
    int length = static_cast<int>(buffer.size());
    EXPECT_EQ(
        client_.issueObject(8, kObject, sizeof kObject, outType, buffer.data(), length, nullptr),
        0xC0C00324u);
    EXPECT_EQ(length, 40000);
    EXPECT_THAT(client_.lastMessage(), HasSubstr("(40000)"));

    length = 40000;
    buffer.resize(40000);
    EXPECT_EQ(
        client_.issueObject(8, kObject, sizeof kObject, outType, buffer.data(), length, nullptr),
        0u);
    EXPECT_EQ(outType, 20);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), large);

    // Each reply reports success in its result but carries a broken object. Absent fields are
    // named in the message, while undecodable data counts as a parse error.
    const struct {
        const char* x509object;
        TResult code;
        const char* message;
    } faults[] = {
        {"{\"base64object\":\"MAMCAQU=\"}", 0xC0C00322u,
         "Ошибка получения значения поля 'x509object.type'!"},
        {"{\"type\":2}", 0xC0C00322u, "Ошибка получения значения поля 'x509object.base64object'!"},
        {"{\"type\":2,\"base64object\":\"*not base64*\"}", kParseError,
         "Ошибка декодирования принятых данных!"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.x509object);
        server_.script(
            "/api/issue",
            {200, resultReply("0", "", std::string(",\"x509object\":") + fault.x509object)});
        // The earlier calls have changed the length, so each case starts from a known capacity
        // well within the real buffer.
        length = 64;
        EXPECT_EQ(client_.issueObject(8, kObject, sizeof kObject, outType, buffer.data(), length,
                                      nullptr),
                  fault.code);
        EXPECT_THAT(client_.lastMessage(), HasSubstr(fault.message));
    }
}

TEST_F(JcmpClientTest, StatusDescriptionMayBeNullButValueIsRequired) {
    server_.script("/api/status/8/01", {200, resultReply("0", "",
                                                         ",\"objInfo\":{\"status\":{"
                                                         "\"value\":\"4097\","
                                                         "\"description\":null}}")});
    server_.script("/api/status/8/02", {200, resultReply("0", "",
                                                         ",\"objInfo\":{\"status\":{"
                                                         "\"description\":\"x\"}}")});
    int value = 0;
    // Starts with old text so that the check below proves a JSON null overwrites it with an empty
    // string instead of leaving it untouched.
    TCString description = "прежнее";
    EXPECT_EQ(client_.getStatus(8, "01", value, &description), 0u);
    EXPECT_EQ(value, 4097);
    EXPECT_EQ(description, "");

    // A null pointer means the caller does not want the description. The missing value is an error
    // even though the service's own code is 0.
    EXPECT_EQ(client_.getStatus(8, "02", value, nullptr), 0xC0C00322u);
    EXPECT_EQ(client_.lastMessage(), "Ошибка получения значения поля 'objInfo.status.value'!");
}

// The reply has no type, which loading does not require, unlike issuing. Five decoded bytes do not
// fit into four, so the call returns the size and a message naming the identifier.
TEST_F(JcmpClientTest, LoadedObjectLargerThanBufferIsMeasured) {
    server_.script("/api/load/2/0A", {200, resultReply("0", "",
                                                       std::string(",\"x509object\":{"
                                                                   "\"base64object\":\"") +
                                                           kObjectBase64 + "\"}")});
    unsigned char buffer[4];
    int length = sizeof buffer;
    EXPECT_EQ(client_.loadObject(2, "0A", buffer, length), 0xC0C00324u);
    EXPECT_EQ(length, static_cast<int>(sizeof kObject));
    EXPECT_THAT(client_.lastMessage(),
                HasSubstr("id:0A. Размер буфера данных меньше требуемого (5)!"));
}

// The call passes no type, yet the request goes to load/2, so the type follows from the object
// being filled. The status comes from a separate status.code member beside x509object, here as
// text.
TEST_F(JcmpClientTest, LoadIntoDecodesTheObjectAndTakesItsStatus) {
    const testpki::Issued issued = testpki::makeCert({});
    const std::vector<unsigned char> der = issued.lyx().der();
    server_.script("/api/load/2/01", {200, resultReply("0", "",
                                                       ",\"x509object\":{\"base64object\":\"" +
                                                           tcs::toBase64(der.data(), der.size()) +
                                                           "\"},\"status\":{\"code\":\"8193\"}")});
    server_.script("/api/load/2/02",
                   {200, resultReply("0", "",
                                     std::string(",\"x509object\":{\"base64object\":\"") +
                                         kObjectBase64 + "\"}")});
    TLyX509 certificate;
    EXPECT_EQ(client_.loadInto(certificate, "01"), 0u);
    EXPECT_TRUE(certificate.sameAs(issued.lyx()));
    EXPECT_EQ(certificate.status(), 8193);

    TLyX509 garbage;
    // The base64 is valid but the bytes are no certificate, so the decoder's own code is returned
    // and also kept as the last code.
    EXPECT_EQ(client_.loadInto(garbage, "02"), kLyXBadDer);
    EXPECT_EQ(client_.lastCode(), kLyXBadDer);
    EXPECT_THAT(client_.lastMessage(),
                HasSubstr("id:02. Ошибка DER-кодирования принятого объекта!"));
}

// The word is both input and output. In the flags case the acceptance bits set beforehand are
// cleared, one by an explicit false and one by absence, while 0x30001 outside the flags survives.
// The text "True" counts as true. In the failing cases no flag gets set, even when a 503 body says
// enabled.
TEST_F(JcmpClientTest, IssuingRestrictionsSetTheirBitsOnly) {
    const struct {
        const char* name;
        int status;
        std::string body;
        TResult code;
        std::uint32_t word;
    } cases[] = {
        {"empty body", 200, "", 0xC0C000C8u, 0x30001},
        {"flags", 200,
         "{\"enabled\":true,\"acceptStartConfirmed\":\"True\",\"acceptSelfConfirmed\":false}", 0,
         0x30000 | kJcmpIssuingEnabled | kJcmpAcceptStartConfirmed | 1},
        {"not an object", 200, "[1]", kParseError, 0x30001},
        {"service unavailable", 503, "{\"enabled\":true}", 0xC0C001F7u, 0x30001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.script("/api/issuingRestrictions", {c.status, c.body});
        std::uint32_t word = 0x30001 | kJcmpAcceptSelfConfirmed | kJcmpAcceptPretermChanged;
        // Failing cases start without flag bits, so a bit found afterwards could only have been
        // set by the failed call.
        if (isErrorCode(c.code)) {
            word = 0x30001;
        }
        EXPECT_EQ(hexCode(client_.getIssuingRestrictions(word)), hexCode(c.code));
        EXPECT_EQ(word, c.word);
    }
    // Refers to the last case of the table, the 503, so that case has to stay last.
    EXPECT_EQ(client_.lastMessage(), "Ошибка выполнения запроса на сервере");
}

// 302 is 0x12E, which gives 0xC0C0012E. The target is scripted to succeed, so a client that
// followed the redirect would return 0 and leave a request there.
TEST_F(JcmpClientTest, RedirectIsNotFollowed) {
    TCScriptedReply redirect{302, ""};
    redirect.headers.emplace("Location", server_.url("/api/elsewhere"));
    server_.script("/api/register", redirect);
    server_.script("/api/elsewhere", {200, resultReply("0", "")});
    EXPECT_EQ(registerSample(), 0xC0C0012Eu);
    EXPECT_TRUE(server_.receivedFor("/api/elsewhere").empty());
}

TEST_F(JcmpClientTest, DumpWritesEveryExchangeToTheWorkingFolder) {
    testpki::TempDir folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The dump goes to the process's current folder, so the test moves into a temporary one. It
    // moves back before the checks, so a failed ASSERT cannot leave the process in a folder that
    // is about to be deleted.
    std::filesystem::current_path(folder.path());
    server_.script("/api/register", {200, resultReply("0", "принят")});
    client_.setOptionsWord(kJcmpDumpExchange);
    registerSample();
    std::filesystem::current_path(previous);

    std::vector<std::filesystem::path> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        dumps.push_back(entry.path());
    }
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_THAT(dumps[0].filename().string(), ::testing::StartsWith("cwsDump_"));
    const std::string dump = testpki::readFile(dumps[0].string());
    EXPECT_THAT(dump, ::testing::StartsWith("==================================="));
    EXPECT_THAT(dump, HasSubstr("** URL:" + server_.url("/api/register") + "\n"));
    EXPECT_THAT(dump, HasSubstr("** Request:\nPOST register\nPOST /api/register HTTP/1.1\n"));
    EXPECT_THAT(dump, HasSubstr("Content-Type: application/json; charset=utf-8\n"));
    EXPECT_THAT(dump, HasSubstr("\"base64object\" :\"" + std::string(kObjectBase64) + "\" }}\n"));
    EXPECT_THAT(dump, HasSubstr("\n** Response:\nHTTP/1.1 200 OK\n"));
    EXPECT_THAT(dump, HasSubstr(resultReply("0", "принят") + "\n"));
    EXPECT_THAT(dump, ::testing::EndsWith("HTTP/1.1 200 OK\n=================================End"
                                          "=================================\n \n"));
}

// A port that is bound but not listening refuses every connection.
class RefusingPort {
  public:
    // The zeroed address asks for port 0, which lets the system choose; getsockname then reads the
    // chosen port back. Holding the socket open keeps others from binding the port and answering
    // on it.
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no port to refuse connections on";
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(socket_); }
    int port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

// The socket error number sits in the low bits of the code: 0x274D is 10061, connection refused.
// The base URL has no path here.
TEST_F(JcmpClientTest, RefusedConnectionIsSocketError) {
    RefusingPort refusing;
    TCjCMPClient client("http://127.0.0.1:" + std::to_string(refusing.port()));
    EXPECT_EQ(hexCode(client.registerObject(kObject, sizeof kObject, 8, false)),
              hexCode(0xC0C0274Du));
    EXPECT_EQ(BLIB_GetTextMessage(client.lastCode()),
              "WSAECONNREFUSED:В соединении отказано (возможно, не загружен сервер)");
    EXPECT_FALSE(client.lastMessage().empty());
    EXPECT_TRUE(
        TCCapturedLog::has(0xC0C0274Du, "Ошибка выполнения запроса 'Зарегистрировать запрос'"));
}

// A server that reads the request and then drops the connection, with a reset or a plain close.
class DroppingServer {
  public:
    explicit DroppingServer(bool reset) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(socket_, 1) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "the dropping server could not listen";
        }
        port_ = ntohs(address.sin_port);
        // Listening already: the thread only takes the one connection.
        thread_ = std::thread([this, reset] {
            const int connection = ::accept(socket_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            char buffer[4096];
            // Read before closing, because closing a socket with unread data can itself cause a
            // reset and blur the difference between the two cases.
            [[maybe_unused]] const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
            if (reset) {
                // Lingering switched on with a timeout of zero makes close send a reset instead of
                // the normal end of the connection.
                const linger abort{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            ::close(connection);
        });
    }
    ~DroppingServer() {
        // The thread uses the listening socket, so it must finish before that is closed. The join
        // waits for accept to return, so a test has to connect once to every instance.
        thread_.join();
        ::close(socket_);
    }
    int port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(JcmpClientTest, DroppedConnectionIsResetOrHttpFailure) {
    const struct {
        const char* name;
        bool reset;
        TResult code;
    } cases[] = {
        {"reset", true, 0xC0C02746u},  // 10054
        {"closed without an answer", false, 0xC0C00327u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each server takes a single connection, so every case needs its own.
        DroppingServer dropping(c.reset);
        TCjCMPClient client("http://127.0.0.1:" + std::to_string(dropping.port()) + "/api");
        EXPECT_EQ(hexCode(client.registerObject(kObject, sizeof kObject, 8, false)),
                  hexCode(c.code));
        EXPECT_FALSE(client.lastMessage().empty());
    }
}

// The .invalid domain is reserved and never resolves, so the test does not depend on a real host.
// The code carries 0x2AF9, which is 11001, host not found.
TEST_F(JcmpClientTest, UnresolvableHostIsHostNotFound) {
    TCjCMPClient client("http://host.invalid/api");
    EXPECT_EQ(hexCode(client.registerObject(kObject, sizeof kObject, 8, false)),
              hexCode(0xC0C02AF9u));
    EXPECT_EQ(jcmpCodeText(client.lastCode()), "WSAHOST_NOT_FOUND:Хост соединения не найден");
}

}  // namespace
