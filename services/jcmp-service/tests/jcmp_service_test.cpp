// jcmp-service as the key-change wizard meets it: the program started on 127.0.0.1 port 0, real
// requests made by the key-container library on demo containers of the service's own CA, plain
// HTTP from the test, and the operator's commands on the same data folder.
#include "service_process.h"
#include "testpki.h"

#include <pkiapi/pkiapi.h>

#include <pkicore/certchain.h>
#include <pkicore/signedreq.h>
#include <pkicore/x509list.h>

#include <baselib/timeutil.h>
#include <baselib/types.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pkcs12.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;

// The codes travel in JSON as signed 32-bit numbers, hence the casts: 0xC0900007 arrives as
// -1064304633. They are repeated here as numbers, so a changed value in the service makes these
// tests fail.
constexpr std::int32_t kAlreadyRegistered = static_cast<std::int32_t>(0xC0900007u);
constexpr std::int32_t kUnsupportedType = static_cast<std::int32_t>(0xC0900008u);
constexpr std::int32_t kRejectedCode = static_cast<std::int32_t>(0xC0900019u);
constexpr std::int32_t kNotFound = static_cast<std::int32_t>(0xC090001Fu);
constexpr std::int32_t kBadRequest = static_cast<std::int32_t>(0xC0900258u);
constexpr std::int32_t kForbidden = static_cast<std::int32_t>(0xC090025Bu);
constexpr std::int32_t kUnknownPath = static_cast<std::int32_t>(0xC090025Cu);
constexpr std::int32_t kTooLarge = static_cast<std::int32_t>(0xC0900265u);
constexpr int kWaiting = 4097;
constexpr int kRejected = 4099;
constexpr int kReady = 4104;

// What a test sees of one exchange. When no reply came, http stays 0, body stays null and error
// tells why.
struct Reply {
    int http = 0;
    json body;
    std::string error;  // why no reply came
    // The value() lookup throws on anything but an object, so that is tested first. A missing code
    // also gives -1, which cannot pass for the success value 0.
    std::int32_t code() const {
        return body.is_object() ? body.value(json::json_pointer("/result/code"), std::int32_t{-1})
                                : -1;
    }
    std::string message() const {
        return body.is_object() ? body.value(json::json_pointer("/result/message"), std::string())
                                : std::string();
    }
};

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

using testpki::readFile;

// The requests of one key change, with the ids and class the container gives them.
struct KeyChange {
    std::vector<unsigned char> signature;
    std::vector<unsigned char> keyAgreement;
    // In the container's own order. The tests do not assume which id belongs to the signature
    // request and which to the key agreement request.
    std::vector<std::string> ids;
    int requestClass = -1;
};

// Loads a container, changes its keys and collects the requests this produces. Failures are
// recorded with EXPECT because the ASSERT macros cannot be used in a function that returns a
// value; the caller checks what it got.
KeyChange changeKeys(const std::string& path, const std::string& password) {
    KeyChange change;
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(path, password.c_str()), 0u) << path;
    change.signature.resize(0x4000);
    change.keyAgreement.resize(0x4000);
    // The lengths go in as the room available, 16384 bytes each, and come back as the bytes used,
    // to which the buffers are then cut.
    unsigned signLength = 0x4000, kaLength = 0x4000;
    EXPECT_FALSE(isErrorCode(csp.LyX_ChangeDefaultKeysEx(0, change.signature.data(), &signLength,
                                                         change.keyAgreement.data(), &kaLength)));
    change.signature.resize(signLength);
    change.keyAgreement.resize(kaLength);
    TCStringList ids;
    csp.getReqsIDList(ids);
    for (std::size_t i = 0; i < ids.count(); ++i) {
        change.ids.push_back(ids[i]);
        // Overwritten in each round, so the class of the last request stands for all of them. It
        // stays -1 when there are none.
        change.requestClass = csp.container()->getRequestClass(ids[i]);
    }
    return change;
}

// The signature key and certificate of a container, for requests the library would not make.
struct HolderKey {
    pkicore::EvpPkeyPtr key;
    TLyX509 certificate;
};

// Opens the PKCS#12 file directly with OpenSSL, which gives the test the private key itself. With
// it confirmedRequest can sign a request whose subject is freely chosen.
HolderKey holderKeyOf(const std::string& path, const std::string& password) {
    const std::string image = readFile(path);
    // d2i_PKCS12 moves this pointer forward as it reads, so it is a separate variable. It points
    // into image, which must live until the parsing is done.
    const auto* cursor = reinterpret_cast<const unsigned char*>(image.data());
    std::unique_ptr<PKCS12, pkicore::OsslDeleter<PKCS12_free>> p12(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(image.size())));
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    EXPECT_TRUE(p12 && PKCS12_parse(p12.get(), password.c_str(), &key, &cert, nullptr) == 1);
    // PKCS12_parse hands over both objects. The key is owned by EvpPkeyPtr from here on, while the
    // certificate is released below, so TLyX509 has to hold its own copy or reference.
    HolderKey holder{pkicore::EvpPkeyPtr(key), TLyX509(cert)};
    X509_free(cert);
    return holder;
}

// A signed request for a new key with the given subject, confirmed by the holder's key.
std::vector<unsigned char> confirmedRequest(const HolderKey& holder,
                                            const std::string& commonName) {
    // A fresh key pair per call gives each request its own key identifier, even when the names are
    // equal. The concurrent test relies on this to register many requests of one holder.
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    TLyXReqParams params;
    params.subject = {{"CN", commonName}, {"C", "UA"}};
    TLyX509Req request;
    EXPECT_EQ(makeX509Req(key.get(), params, request), 0u);
    TLyXSignedReq signedRequest;
    EXPECT_EQ(makeSignedReq(request, holder.key.get(), holder.certificate, signedRequest), 0u);
    return signedRequest.der();
}

// Sends the type as a string and keeps the odd space before the colon, so the service must accept
// both. The options text is pasted in after the x509object member and has to begin with its own
// comma, as in ,"options":{}.
std::string requestBody(int type, const std::vector<unsigned char>& der,
                        const std::string& options = "") {
    return "{\"x509object\":{\"type\":\"" + std::to_string(type) + "\", \"base64object\" :\"" +
           tcs::toBase64(der.data(), der.size()) + "\" }" + options + "}";
}

// Computes the identifier from the request itself, for cases where no container lists the ids or
// where the test must know which request an id belongs to.
std::string keyIdOf(const std::vector<unsigned char>& signedRequest) {
    TLyXSignedReq request;
    EXPECT_EQ(request.fromDER(signedRequest.data(), signedRequest.size()), 0u);
    return request.getKeyIDStr();
}

// Gives each test a temporary folder, a running service with its own data folder in it, and demo
// holders made by the same program. Tests talk to the service through post() and get() and act as
// the operator through command(), which starts a second process on the same data.
class JcmpServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = programFromEnv("JCMP_SERVICE");
        ASSERT_FALSE(program_.empty()) << "JCMP_SERVICE is not set";
        root_ = dir_.path().string();
        data_ = root_ + "/data";
        demo_ = root_ + "/demo";
        ASSERT_TRUE(service_.start(program_, data_)) << service_.output();
        const ProgramRun demo = command({"demo", demo_});
        ASSERT_EQ(demo.exitStatus, 0) << demo.err;
    }

    // This runs before the members are destroyed, so the service has stopped using the data folder
    // by the time dir_ goes away.
    void TearDown() override { service_.stop(); }

    // Runs the program to its end as a separate process while the service keeps the same database
    // open, so each call also exercises sharing the file between processes.
    ProgramRun command(const std::vector<std::string>& words) const {
        std::vector<std::string> argv = {program_, "--data", data_};
        argv.insert(argv.end(), words.begin(), words.end());
        return runProgram(argv);
    }

    std::string list() const { return command({"list"}).out; }

    KeyChange changeDemoKeys(const std::string& name) const {
        return changeKeys(demo_ + "/" + name + ".pfx", readFile(demo_ + "/" + name + ".password"));
    }

    HolderKey demoHolderKey(const std::string& name) const {
        return holderKeyOf(demo_ + "/" + name + ".pfx", readFile(demo_ + "/" + name + ".password"));
    }

    static Reply replyOf(const httplib::Result& result) {
        Reply reply;
        if (result) {
            reply.http = result->status;
            // The false argument makes a body that is not JSON come back as a discarded value
            // instead of an exception. It is not an object, so code() then gives -1.
            reply.body = json::parse(result->body, nullptr, false);
        } else {
            reply.error = httplib::to_string(result.error());
        }
        return reply;
    }

    // Every call makes its own client and changes no member, which lets the concurrent test call
    // it from many threads on one fixture.
    Reply post(const std::string& path, const std::string& body) const {
        httplib::Client client(service_.host(), service_.port());
        return replyOf(client.Post(path, body, "application/json; charset=utf-8"));
    }

    Reply get(const std::string& path) const {
        httplib::Client client(service_.host(), service_.port());
        return replyOf(client.Get(path));
    }

    TLyX509 caCertificate() const {
        const ProgramRun run = command({"ca-cert"});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        TLyX509 ca;
        const std::string path = root_ + "/ca.pem";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when it is loaded on the next line.
        std::ofstream(path) << run.out;
        EXPECT_EQ(ca.loadFromFile(path), 0u);
        return ca;
    }

    // The chain verifies up to the service's CA, and its end certificate has the key id.
    void expectChainToCa(const std::string& base64, const std::string& id) const {
        std::string der;
        ASSERT_TRUE(tcs::fromBase64(base64, der));
        TCXCertsChain chain;
        ASSERT_EQ(chain.fromBin(der.data(), der.size()), 0u);
        TLyX509List roots;
        // The service's CA is the one trusted root here, so a chain that leads to another CA does
        // not verify.
        roots.addCopy(caCertificate());
        chain.setTrustedRoots(roots);
        int index = 0;
        EXPECT_EQ(chain.verify(index), 0u) << index;
        EXPECT_NE(chain.byKeyIDStr(id), nullptr);
    }

    testpki::TempDir dir_;
    std::string program_, root_, data_, demo_;
    ServiceProcess service_;
};

// Follows two requests of one key change from registration through the waiting state to opposite
// decisions, and checks after each step what the client is told.
TEST_F(JcmpServiceTest, RegisteredRequestWaitsUntilTheOperatorApprovesIt) {
    const KeyChange change = changeDemoKeys("due");
    ASSERT_EQ(change.ids.size(), 2u);
    for (const auto* der : {&change.signature, &change.keyAgreement}) {
        const Reply registered = post("/register", requestBody(8, *der));
        EXPECT_EQ(registered.http, 200);
        EXPECT_EQ(registered.code(), 0) << registered.message();
    }
    const std::string path = "/status/" + std::to_string(change.requestClass) + "/";
    for (const std::string& id : change.ids) {
        const Reply status = get(path + id);
        EXPECT_EQ(status.code(), 0);
        EXPECT_EQ(status.body["objInfo"]["status"]["value"], kWaiting);
        EXPECT_FALSE(status.body["objInfo"]["status"]["description"].get<std::string>().empty());
    }
    // While the request waits there is no certificate to load, and the reply is HTTP 409.
    EXPECT_EQ(get("/load/20/" + change.ids[0]).http, 409);
    // Repeating a registration is an error by default, but with ignoreSimilar the very same body
    // succeeds.
    const Reply again = post("/register", requestBody(8, change.signature));
    EXPECT_EQ(again.code(), kAlreadyRegistered);
    EXPECT_EQ(post("/register",
                   requestBody(8, change.signature, ",\"options\":{\"ignoreSimilar\":\"true\"}"))
                  .code(),
              0);

    const std::string listed = list();
    for (const std::string& id : change.ids) {
        // The listing starts a line with the id and the object class, separated by tabs. The class
        // is 8 because signed requests were posted.
        EXPECT_NE(listed.find(id + "\t8\t"), std::string::npos) << listed;
    }
    // The operator rejects one request and approves the rest.
    const std::string& rejected = change.ids[1];
    // The rejection has to come before "approve --all", which would otherwise issue both
    // certificates and leave nothing to reject.
    ASSERT_EQ(command({"reject", rejected}).exitStatus, 0);
    const ProgramRun approved = command({"approve", "--all"});
    ASSERT_EQ(approved.exitStatus, 0) << approved.err;
    // A decision is final: approving the rejected request by its id fails, and the status read
    // next is still the rejected one.
    EXPECT_EQ(command({"approve", rejected}).exitStatus, 1);
    EXPECT_EQ(get(path + rejected).body["objInfo"]["status"]["value"], kRejected);
    EXPECT_EQ(get("/load/20/" + rejected).code(), kRejectedCode);

    const std::string& issued = change.ids[0];
    EXPECT_EQ(get(path + issued).body["objInfo"]["status"]["value"], kReady);
    const Reply loaded = get("/load/20/" + issued);
    ASSERT_EQ(loaded.code(), 0) << loaded.message();
    expectChainToCa(loaded.body["x509object"]["base64object"], issued);
}

// Issues both requests of a start-confirmed key change without an operator: the first with empty
// options, the second with a full chain and a chosen end of validity.
TEST_F(JcmpServiceTest, StartConfirmedRequestIsIssuedAtOnce) {
    const KeyChange change = changeDemoKeys("start");
    ASSERT_FALSE(change.signature.empty());
    ASSERT_FALSE(change.keyAgreement.empty());

    const Reply single = post("/issue", requestBody(8, change.signature, ",\"options\":{}"));
    ASSERT_EQ(single.code(), 0) << single.message();
    // Without fullChain the object is a single certificate of type 2. With it, as further down,
    // the object is a chain of type 20.
    EXPECT_EQ(single.body["x509object"]["type"], 2);
    std::string der;
    ASSERT_TRUE(tcs::fromBase64(single.body["x509object"]["base64object"].get<std::string>(), der));
    TLyX509 issued;
    ASSERT_EQ(issued.fromDER(der.data(), der.size()), 0u);
    TLyXSignedReq request;
    ASSERT_EQ(request.fromDER(change.signature.data(), change.signature.size()), 0u);
    EXPECT_EQ(issued.getKeyIDStr(), request.getKeyIDStr());
    // X509_NAME_cmp returns 0 for equal names: the subject must pass from the request into the
    // certificate unchanged.
    EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(issued.handle()),
                            X509_REQ_get_subject_name(request.request().handle())),
              0);
    EXPECT_TRUE(issued.isIssuedBy(caCertificate()));
    // The certificate for the signature key must not be marked for key agreement.
    EXPECT_EQ(issued.kindFlags() & lyxKindKeyAgreement, 0u);

    // The validity asked for, written the way the client writes it.
    const std::time_t notAfter = std::time(nullptr) + 30L * 86400;
    // The end of validity lies 30 × 86400 = 2592000 seconds ahead and is sent as text with a zone
    // mark.
    const std::string options = ",\"options\":{\"fullChain\":\"true\",\"notAfter\":\"" +
                                TCWinSysTime::fromTime(notAfter).toTextDateTimeZ(true, true) +
                                "\"}";
    const Reply chained = post("/issue", requestBody(8, change.keyAgreement, options));
    ASSERT_EQ(chained.code(), 0) << chained.message();
    EXPECT_EQ(chained.body["x509object"]["type"], 20);
    const std::string keyAgreementId = keyIdOf(change.keyAgreement);
    expectChainToCa(chained.body["x509object"]["base64object"], keyAgreementId);
    std::string chainDer;
    ASSERT_TRUE(
        tcs::fromBase64(chained.body["x509object"]["base64object"].get<std::string>(), chainDer));
    TLyX509List chain;
    ASSERT_EQ(chain.fromBin(chainDer.data(), chainDer.size()), 0u);
    ASSERT_NE(chain.byKeyIDStr(keyAgreementId), nullptr);
    // Compared to the exact second, so the time must survive both the text form in the options and
    // the encoding in the certificate.
    EXPECT_EQ(chain.byKeyIDStr(keyAgreementId)->getNotAfter_time(true), notAfter);
    // A request issued directly is also on record: its status can be asked for afterwards,
    // although it was never registered separately.
    EXPECT_EQ(get("/status/8/" + keyAgreementId).body["objInfo"]["status"]["value"], kReady);
}

// Rewrites restrictions.ini while the service runs and repeats requests, so a service that kept
// the old settings in memory would fail the second half.
TEST_F(JcmpServiceTest, RestrictionsAreReadForEveryRequest) {
    // The whole object is compared, so a missing or an additional member fails the test as well as
    // a wrong value.
    EXPECT_EQ(get("/issuingRestrictions").body, json({{"enabled", true},
                                                      {"acceptStartConfirmed", true},
                                                      {"acceptSelfConfirmed", false},
                                                      {"acceptPretermChanged", true}}));
    const KeyChange due = changeDemoKeys("due");
    // The request of "due" is confirmed by the holder's current key, which the default settings do
    // not accept for issue.
    const Reply refused = post("/issue", requestBody(8, due.signature));
    EXPECT_EQ(refused.http, 403);
    EXPECT_EQ(refused.code(), kForbidden);
    EXPECT_FALSE(refused.message().empty());
    // An early change is judged by its own permission, not by the self-confirmed one.
    const KeyChange early = changeDemoKeys("notdue");
    EXPECT_EQ(post("/issue", requestBody(8, early.keyAgreement)).code(), 0);

    // The file is replaced as a whole. acceptStartConfirmed is left out and so keeps its default,
    // while the two settings under test are reversed.
    std::ofstream(data_ + "/restrictions.ini")
        << "[issuing]\nenabled=true\nacceptSelfConfirmed=true\nacceptPretermChanged=false\n";
    // The request refused above now succeeds with the same bytes, so the earlier refusal must not
    // have left anything behind that blocks it.
    EXPECT_EQ(post("/issue", requestBody(8, due.signature)).code(), 0);
    // Uses the other request of the early change, as the key agreement one has been issued
    // already. The restriction on early changes applies to registration too.
    EXPECT_EQ(post("/register", requestBody(8, early.signature)).code(), kForbidden);
    EXPECT_EQ(get("/issuingRestrictions").body["acceptPretermChanged"], false);
}

// Sends a table of faulty requests, each with its expected HTTP status and result code, and
// compares the operator's listing before and after.
TEST_F(JcmpServiceTest, BadInputGetsAnErrorAndChangesNothing) {
    const std::string foreignFolder = root_ + "/foreign";
    // A different tool makes these containers, so their certificates come from a CA the service
    // does not know.
    const ProgramRun foreignDemo =
        runProgram({programFromEnv("LYX_CONTAINER_TOOL"), "demo", foreignFolder});
    ASSERT_EQ(foreignDemo.exitStatus, 0) << foreignDemo.err;
    std::string foreignPassword;
    {
        std::istringstream lines(foreignDemo.out);
        for (std::string line; std::getline(lines, line);) {
            // The password stands at the end of the line after the one that names the container.
            // Everything past the last ": " is taken: in "password: abc" that mark is at 8, so the
            // text from 10 on is "abc".
            if (line.find(foreignFolder + "/due.pfx") != std::string::npos &&
                std::getline(lines, line)) {
                foreignPassword = line.substr(line.rfind(": ") + 2);
            }
        }
    }
    const KeyChange foreign = changeKeys(foreignFolder + "/due.pfx", foreignPassword);
    // The two requests are confirmed by the same key and certificate and differ in the subject
    // name. One must be refused for its holder, and the other is registered at the end of the
    // test.
    const std::vector<unsigned char> otherHolder =
        confirmedRequest(demoHolderKey("start"), "Чужой Владелец");
    const std::vector<unsigned char> sameHolder =
        confirmedRequest(demoHolderKey("start"), "Демо Владелец Стартовый");
    const KeyChange due = changeDemoKeys("due");

    struct Case {
        const char* name;
        std::string path;
        std::string body;  // empty: GET
        int http;
        std::int32_t code;
    };
    // Each entry is meant to fail for one reason. The wrong type comes with a request that is good
    // otherwise, and the oversized body is 2097152 spaces, so the answer 413 instead of 400 shows
    // that size is judged before the JSON is read.
    const Case cases[] = {
        {"malformed JSON", "/register", "{\"x509object\":{", 400, kBadRequest},
        {"not an object", "/register", "[1,2]", 400, kBadRequest},
        {"wrong Base64", "/register",
         R"({"x509object":{"type":"8", "base64object" :"@@not base64@@" }})", 400, kBadRequest},
        {"wrong type", "/register", requestBody(5, sameHolder), 400, kUnsupportedType},
        {"not a request", "/issue", requestBody(8, bytesOf("certainly not DER")), 400, kBadRequest},
        {"confirmed by another CA", "/register", requestBody(8, foreign.signature), 403,
         kForbidden},
        {"holder differs from the confirming certificate", "/issue", requestBody(8, otherHolder),
         403, kForbidden},
        {"self-confirmed issue refused", "/issue", requestBody(8, due.signature), 403, kForbidden},
        {"oversized body", "/register", std::string(2 * 1024 * 1024, ' '), 413, kTooLarge},
        {"unknown path", "/renew", requestBody(8, sameHolder), 404, kUnknownPath},
        {"unknown GET path", "/status/8", "", 404, kUnknownPath},
        {"unknown id, not even UTF-8", "/status/8/%FF%FE", "", 404, kNotFound},
    };
    const std::string before = list();
    for (const Case& c : cases) {
        // Puts the name of the entry into each failure message of this round, as the checks below
        // are the same for all entries.
        SCOPED_TRACE(c.name);
        const Reply reply = c.body.empty() ? get(c.path) : post(c.path, c.body);
        EXPECT_EQ(reply.http, c.http);
        ASSERT_TRUE(reply.body.is_object());
        EXPECT_EQ(reply.code(), c.code);
        EXPECT_FALSE(reply.message().empty());
    }
    // Equal listings mean that none of the refused requests was stored or changed a stored one.
    EXPECT_EQ(list(), before);
    // The counterpart: a good request does register and does change the listing, so the equality
    // above is not merely a listing that stays the same whatever happens.
    EXPECT_EQ(post("/register", requestBody(8, sameHolder)).code(), 0);
    EXPECT_NE(list(), before);
}

// Registers fifty different requests at once and has each client ask for its own status straight
// away. This exercises the shared connection of the service and would show replies that got mixed
// up.
TEST_F(JcmpServiceTest, FiftyClientsAtOnceGetTheirOwnAnswers) {
    const HolderKey holder = demoHolderKey("start");
    constexpr int kClients = 50;
    std::vector<std::vector<unsigned char>> requests;
    // The requests are built before any thread starts, so making keys does not spread the clients
    // out in time.
    for (int i = 0; i < kClients; ++i) {
        requests.push_back(confirmedRequest(holder, "Демо Владелец Стартовый"));
    }
    // Sized in advance with one slot per client: each thread writes just its own element, so no
    // lock is needed, and the slots are read after the join.
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. The rest is captured by reference and outlives them, as they are joined in this
        // function.
        clients.emplace_back([&, i] {
            const Reply registered = post("/register", requestBody(8, requests[i]));
            const Reply status = get("/status/8/" + keyIdOf(requests[i]));
            if (registered.code() != 0 || status.code() != 0 ||
                status.body["objInfo"]["status"]["value"] != kWaiting) {
                // Keeps both replies and any transport errors as text, so that a failure shows
                // what this client received.
                failures[i] = registered.error + registered.body.dump() + " " + status.error +
                              status.body.dump();
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(failures[i], "") << i;
    }
    const std::string listed = list();
    // The listing has one line per request, so fifty line ends mean that no registration was lost
    // or stored twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), kClients);
}

TEST(JcmpServiceCommandLineTest, MistakesAreReportedAndServingStopsCleanly) {
    const std::string program = programFromEnv("JCMP_SERVICE");
    ASSERT_FALSE(program.empty());
    // Each entry is one argument list that must end with status 1 and some text on the error
    // output. Among them are a missing option, an address without a port, port 70000, which is
    // above the limit of 65535, and an approve that names no request.
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"--data", "/tmp"},
        {"--listen", "127.0.0.1:0"},
        {"--listen", "127.0.0.1", "--data", "/tmp"},
        {"--listen", "127.0.0.1:70000", "--data", "/tmp"},
        {"--data", "/tmp", "approve"},
        {"--data", "/tmp", "frobnicate"},
        {"--data", "/tmp", "--colour"},
    };
    for (const auto& words : mistakes) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), words.begin(), words.end());
        const ProgramRun run = runProgram(argv);
        EXPECT_EQ(run.exitStatus, 1) << ::testing::PrintToString(words);
        EXPECT_FALSE(run.err.empty());
    }
    // Asking for help or the version is not a mistake: help ends with status 0, and the version
    // text goes to the standard output.
    EXPECT_EQ(runProgram({program, "--help"}).exitStatus, 0);
    EXPECT_NE(runProgram({program, "--version"}).out.find("jcmp-service "), std::string::npos);

    const testpki::TempDir folder;
    ServiceProcess service;
    ASSERT_TRUE(service.start(program, folder.file("data")));
    // A service that came up on a new data folder has to end with status 0 when it is told to
    // stop.
    EXPECT_EQ(service.stop(), 0);
}

}  // namespace
