// The client bound to real key containers: requests made by a key change, certificates issued by
// the demo CA and a real HTTP server in the service's place.
#include "jcmp/cspjcmpclient.h"

#include <baselib/messages.h>
#include <pkiapi/create.h>
#include <pkiapi/pkiapi.h>
#include <pkicore/certchain.h>
#include <pkicore/lyxcodes.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "democontainers.h"
#include "jcmptestlog.h"
#include "requestcert.h"
#include "scriptedserver.h"
#include "testpki.h"

namespace {

using ::testing::HasSubstr;

constexpr const char* kPassword = "пароль-контейнера-1";

// Comparing codes as hexadecimal text makes a failed check show 0x........ instead of a decimal
// number.
std::string hexCode(TResult code) {
    return tcs::format("0x%08X", code);
}

std::string text(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string objectOf(const TLyX509Csp& csp, int kind) {
    // The length goes in as the buffer's capacity, 16384 bytes, and comes back as the object's
    // real size, to which the buffer is then cut. Without the cut the base64 compared later would
    // include the unused tail.
    unsigned length = 0x4000;
    std::vector<unsigned char> buffer(length);
    EXPECT_FALSE(isErrorCode(csp.LyX_GetX509Object(buffer.data(), &length, kind))) << kind;
    buffer.resize(length);
    return text(buffer);
}

std::string x509objectReply(int type, const std::string& der) {
    // The extra part starts with a comma because it follows the members that resultReply writes.
    // The type is a bare number here, while the client sends it as a quoted string.
    return resultReply("0", "выдан",
                       tcs::format(",\"x509object\":{\"type\":%d,\"base64object\":\"%s\"}", type,
                                   tcs::toBase64(der).c_str()));
}

// Gives each test its own folder, CA and server. The helpers that return a value use EXPECT, since
// ASSERT can only be used in functions returning void; a failed helper therefore marks the test as
// failed but lets it run on.
class JcmpBindingTest : public JcmpTestBase {
  protected:
    void SetUp() override {
        // The base fixture is set up before anything else. The CA is then made and saved to
        // caFile_, so that a test can name it as trusted; a failed ASSERT here keeps the test body
        // from running.
        JcmpTestBase::SetUp();
        registerPkiApiMessages();
        ASSERT_EQ(makeDemoCa("Демо ЦСК", ca_), 0u);
        ASSERT_EQ(ca_.certificate.saveToFile(caFile_, 1), 0u);
    }

    // The demo holder whose keys are due, its certificates issued by the test's CA.
    std::string makeHolder(const std::string& name) {
        const std::string path = dir_.file(name + ".pfx");
        EXPECT_EQ(makeDemoContainer(ca_, demoHolders()[0], path, kPassword), 0u);
        return path;
    }

    // A loaded container holding the two requests of a key change.
    void loadWithRequests(TLyX509Csp& csp, const std::string& name = "holder") {
        ASSERT_EQ(csp.load(makeHolder(name), kPassword), 0u);
        // The key change is enclosed in beginUpdate and endUpdate. It leaves two requests, and the
        // tests rely on their order: index 0 is the signature key's and index 1 the key-agreement
        // key's.
        ASSERT_EQ(csp.beginUpdate(), 0u);
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
        ASSERT_EQ(csp.endUpdate(), 0u);
        ASSERT_EQ(csp.reqCount(), 2);
    }

    // The certificate the CA issues for a stored request.
    static TLyX509 issueFor(const TDemoCa& ca, const TLyXSignedReq& request) {
        // The certificate is made from the request's own data, so its key identifier matches the
        // request. The tests use that match to see which certificate was stored.
        TLyX509 issued;
        EXPECT_EQ(issueDemoCertificate(ca, certSpecForRequest(request.request()), issued), 0u);
        return issued;
    }

    // The DER of a PKCS#7 bundle with the certificate for a request and (withRoot) the CA's.
    static std::string chainFor(const TDemoCa& ca, const TLyXSignedReq& request,
                                bool withRoot = true) {
        TLyX509List chain;
        chain.addCopy(issueFor(ca, request));
        // Leaving the root out gives a bundle that holds the issued certificate alone, which is
        // how the broken chain case is made.
        if (withRoot) {
            chain.addCopy(ca.certificate);
        }
        return text(chain.toP7());
    }

    std::string api(const std::string& path) const { return "/api/" + path; }

    // dir_ must stay declared before caFile_: members are initialised in the order of declaration,
    // and caFile_ gets its path from dir_.
    testpki::TempDir dir_;
    const std::string caFile_ = dir_.file("ca.pem");
    TDemoCa ca_;
    TCScriptedServer server_;
};

TEST_F(JcmpBindingTest, RequestsGoOutWithTheirTypes) {
    TLyX509Csp csp;
    loadWithRequests(csp);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    // One scripted answer serves all the register calls of this test, six in total.
    server_.script(api("register"), {200, resultReply("0", "принят")});
    EXPECT_EQ(client.availableKinds(), kKindSignature | kKindAgreement);

    // Zero sends both full requests. A bare flag replaces the full request of its key with the
    // bare one, which also changes the type from 8 to 3; the last case mixes the two forms.
    const struct {
        int kinds;
        std::vector<std::pair<int, int>> sent;  // (object kind, type)
    } cases[] = {
        {0, {{kLyXObjSignRequest, 8}, {kLyXObjKaRequest, 8}}},
        {kKindSignature | kKindSignatureBare, {{kLyXObjSignRequestBare, 3}}},
        {kKindAgreement | kKindAgreementBare, {{kLyXObjKaRequestBare, 3}}},
        {kKindSignature | kKindAgreement | kKindAgreementBare,
         {{kLyXObjSignRequest, 8}, {kLyXObjKaRequestBare, 3}}},
    };
    // The server keeps the requests of earlier cases, so seen marks where the current case begins:
    // 0, 2, 3 and 4, ending at 6.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        EXPECT_EQ(client.registerAll(c.kinds), 0u);
        const std::vector<TCReceivedRequest> received = server_.receivedFor(api("register"));
        // This has to be an ASSERT, because the loop below indexes received and would run past its
        // end if a request were missing.
        ASSERT_EQ(received.size(), seen + c.sent.size());
        for (const auto& [kind, type] : c.sent) {
            EXPECT_EQ(received[seen].body,
                      tcs::format("{\"x509object\":{\"type\":\"%d\", \"base64object\" :\"%s\" }}",
                                  type, tcs::toBase64(objectOf(csp, kind)).c_str()));
            ++seen;
        }
    }
    // The base URL was set without a final slash, yet the log shows it with one.
    EXPECT_TRUE(TCCapturedLog::has(0,
                                   "успешно отправлен на службу сертификатов, расположенную "
                                   "по адресу: " +
                                       server_.url("/api/")));
}

TEST_F(JcmpBindingTest, FailedSignatureRegistrationStopsBeforeTheSecondRequest) {
    TLyX509Csp csp;
    loadWithRequests(csp);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    // The code comes as a quoted unsigned decimal: 3233808401 is 0xC0C00011, the value that
    // registerAll must return unchanged.
    server_.script(api("register"), {200, resultReply("\"3233808401\"", "отклонен")});
    EXPECT_EQ(client.registerAll(kKindSignature | kKindAgreement), 0xC0C00011u);
    // A single request shows that the key-agreement one was not tried after the refusal.
    EXPECT_EQ(server_.receivedFor(api("register")).size(), 1u);
    EXPECT_EQ(client.lastMessage(), "отклонен");
}

TEST_F(JcmpBindingTest, MissingRequestIsLoggedOnlyWhenAsked) {
    TLyX509Csp csp;
    // The container is loaded without a key change, so it has keys and certificates but no
    // requests.
    ASSERT_EQ(csp.load(makeHolder("without"), kPassword), 0u);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    EXPECT_EQ(client.availableKinds(), 0);
    EXPECT_EQ(client.registerAll(kKindSignature), kLyXNoContainer);
    // The quiet call must come first, since the next one writes to the same captured log. The
    // result code is the same in both; only the logging differs.
    EXPECT_TRUE(TCCapturedLog::lines().empty());
    EXPECT_EQ(client.registerAll(kKindSignature | kKindLogMissing), kLyXNoContainer);
    EXPECT_TRUE(TCCapturedLog::has(
        kLyXNoContainer,
        "В текущем контейнере отсутствует требуемый запрос на сертификат ключа ЭП!"));
    EXPECT_TRUE(server_.received().empty());
}

TEST_F(JcmpBindingTest, WithoutContainerNothingIsSent) {
    TLyX509Csp empty;
    // A null pointer and a container that was never loaded must behave alike. The cast gives both
    // list elements one type, without which the list could not be deduced.
    for (TLyX509Csp* csp : {static_cast<TLyX509Csp*>(nullptr), &empty}) {
        TLyXCspJCMPClient client(csp);
        client.setBaseUrl(server_.url("/api"));
        // Some text is put in beforehand so that the check below can tell an untouched table from
        // an emptied one.
        TCString table = "до";
        EXPECT_EQ(client.statusTable(table, true), kLyXNoContainer);
        EXPECT_EQ(table, "до");
        int seen = 0, stored = 0;
        EXPECT_EQ(client.fetchCertificates(seen, stored, kFetchStatusFirst), kLyXNoContainer);
        EXPECT_EQ(client.registerAll(0), kLyXNoContainer);
        EXPECT_EQ(client.issueAll(0), kLyXNoContainer);
        EXPECT_EQ(client.availableKinds(), 0);
    }
    EXPECT_TRUE(server_.received().empty());
}

TEST_F(JcmpBindingTest, StatusTableShowsEveryRequest) {
    TLyX509Csp csp;
    loadWithRequests(csp);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    const std::string signId = csp.getReqAt(0)->getKeyIDStr();
    const std::string kaId = csp.getReqAt(1)->getKeyIDStr();
    // The 8 in the path is the type under which the full request is sent at registration.
    server_.script(api("status/8/" + signId),
                   {200, resultReply("0", "",
                                     ",\"objInfo\":{\"status\":{\"value\":4097,"
                                     "\"description\":\"зарегистрирован\"}}")});
    // The key-agreement request is unknown to the service: 404.

    TCString html;
    // The call succeeds although one of the two lookups fails; the failure shows up only as the
    // text in that request's own row.
    EXPECT_EQ(client.statusTable(html, true), 0u);
    EXPECT_THAT(html, ::testing::StartsWith("<table width= \"100%\"  cellpadding=\"5\">"));
    EXPECT_THAT(html,
                HasSubstr("<tr><td>Демо Владелец Смена</td><td>Ключ ЭП</td><td>" + signId +
                          "</td><td><font color=\"navy\"> зарегистрирован </font></td></tr>"));
    EXPECT_THAT(html, HasSubstr("<td>" + kaId +
                                "</td><td><font color=\"maroon\"> Ресурс не найден </font>"));
    EXPECT_THAT(html, ::testing::EndsWith("</table>"));

    // The table is appended to what the string already holds, so the opening text must still be
    // there, directly before the first row.
    TCString plain = "начало\n";
    EXPECT_EQ(client.statusTable(plain, false), 0u);
    EXPECT_THAT(plain, HasSubstr("начало\nВладелец:Демо Владелец Смена, ID:" + signId +
                                 ", тип: ключ ЭП, статус: \"зарегистрирован\"\n"));
}

TEST_F(JcmpBindingTest, ReadyCertificatesAreFetchedIntoTheContainer) {
    TLyX509Csp csp;
    loadWithRequests(csp);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    // The loaded chains are checked against this CA, so without it nothing would be stored.
    ASSERT_EQ(client.setTrustedCaFile(caFile_), 0u);
    std::vector<std::string> ids;
    for (int i = 0; i < csp.reqCount(); ++i) {
        const TLyXSignedReq* request = csp.getReqAt(i);
        const std::string id = request->getKeyIDStr();
        // The identifiers are kept now because the requests are gone from the container after a
        // successful fetch.
        ids.push_back(id);
        // The status value is quoted here and a plain number in the other tests, so both forms are
        // covered.
        server_.script(api("status/8/" + id),
                       {200, resultReply("0", "",
                                         ",\"objInfo\":{\"status\":{\"value\":\"4104\","
                                         "\"description\":\"выдан\"}}")});
        // The 20 in the path and in the reply marks a PKCS#7 bundle; a single certificate has type
        // 2.
        server_.script(api("load/20/" + id), {200, x509objectReply(20, chainFor(ca_, *request))});
    }

    int seen = 0, stored = 0;
    EXPECT_EQ(client.fetchCertificates(seen, stored, kFetchStatusFirst), 0u);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(stored, 2);
    // A second object reads the file again, which shows that the fetch saved the container and did
    // not just change it in memory. No requests are left, and the holder's own certificate belongs
    // to the signature key, the first identifier.
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(dir_.file("holder.pfx"), kPassword), 0u);
    EXPECT_EQ(reloaded.reqCount(), 0);
    ASSERT_NE(reloaded.getSelfCrt(), nullptr);
    EXPECT_EQ(reloaded.getSelfCrt()->getKeyIDStr(), ids[0]);
}

TEST_F(JcmpBindingTest, FetchSkipsRequestsNotReadyYet) {
    TLyX509Csp csp;
    loadWithRequests(csp);
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(server_.url("/api"));
    for (int i = 0; i < csp.reqCount(); ++i) {
        // Status 4097 is answered for both requests, and no load path is scripted, because a
        // request in this state must not lead to a download.
        server_.script(api("status/8/" + csp.getReqAt(i)->getKeyIDStr()),
                       {200, resultReply("0", "",
                                         ",\"objInfo\":{\"status\":{\"value\":4097,"
                                         "\"description\":\"на рассмотрении\"}}")});
    }
    int seen = 0, stored = 0;
    EXPECT_EQ(client.fetchCertificates(seen, stored, kFetchStatusFirst), 0u);
    // seen counts the requests looked at and stored the certificates saved, so skipped requests
    // still raise the first. Skipping is not an error either, as the result above is 0.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(TCCapturedLog::has(0,
                                   "Запрос на сертификат ключа ЭП, владелец \"Демо Владелец "
                                   "Смена\", имеет статус \"на рассмотрении\". Загрузка "
                                   "сертификата будет пропущена."));
    // The paths prove that the client asked for statuses and never tried to load a certificate.
    for (const TCReceivedRequest& request : server_.received()) {
        EXPECT_THAT(request.path, ::testing::StartsWith("/api/status/"));
    }
}

TEST_F(JcmpBindingTest, ChainsNotEndingInTheTrustedCaAreRefused) {
    TDemoCa stranger;
    ASSERT_EQ(makeDemoCa("Демо ЦСК", stranger), 0u);  // the same name, another key
    const std::string missingFile = dir_.file("missing.pem");
    // The first two cases have a sound chain but no usable trusted CA. In the third the chain is
    // complete, but its root has another key than the trusted CA of the same name, so a comparison
    // by name would wrongly accept it. The fourth has the right issuer but lacks the root, and
    // gets a different code.
    const struct {
        const char* name;
        const std::string* caFile;  // null: none set
        const TDemoCa* issuer;
        bool withRoot;
        TResult code;
        const char* message;
    } cases[] = {
        {"no trusted CA", nullptr, &ca_, true, kLyXUntrustedRoot,
         "Не задан сертификат доверенного ЦСК для проверки цепочки"},
        {"unreadable CA file", &missingFile, &ca_, true, kLyXUntrustedRoot,
         "Не задан сертификат доверенного ЦСК для проверки цепочки"},
        {"another root", &caFile_, &stranger, true, kLyXUntrustedRoot,
         "Проверка сертификата ключей владельца Демо ЦСК,id:"},
        {"no root at all", &caFile_, &ca_, false, kLyXChainBroken,
         "Проверка загруженной цепочки сертификата"},
    };
    // The number gives each case its own container file, holder1 to holder4.
    int holder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLyX509Csp csp;
        loadWithRequests(csp, "holder" + std::to_string(++holder));
        TLyXCspJCMPClient client(&csp);
        client.setBaseUrl(server_.url("/api"));
        // The result is not checked because one case names a file that does not exist; the effect
        // is seen in the codes below.
        if (c.caFile != nullptr) {
            client.setTrustedCaFile(*c.caFile);
        }
        const TLyXSignedReq* request = csp.getReqAt(0);
        const std::string id = request->getKeyIDStr();
        const std::string chain = chainFor(*c.issuer, *request, c.withRoot);
        // The same chain is served for loading and for issuing, so both routes into the container
        // must refuse it with the same code and message.
        server_.script(api("load/20/" + id), {200, x509objectReply(20, chain)});
        server_.script(api("issue"), {200, x509objectReply(20, chain)});

        TCXCertsChain loaded;
        EXPECT_EQ(hexCode(client.loadChain(loaded, id)), hexCode(c.code));
        EXPECT_THAT(client.lastMessage(), HasSubstr(c.message));
        EXPECT_EQ(hexCode(client.issueOne(kKindSignature)), hexCode(c.code));
        EXPECT_THAT(client.lastMessage(), HasSubstr(c.message));
        // Both requests are still there, so a refused chain does not use up a request and the
        // operation can be repeated.
        EXPECT_EQ(csp.reqCount(), 2);
    }
}

TEST_F(JcmpBindingTest, IssuedCertificateOrChainIsStored) {
    const struct {
        const char* name;
        bool asChain;
    } cases[] = {{"certificate", false}, {"chain", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLyX509Csp csp;
        loadWithRequests(csp, c.name);
        TLyXCspJCMPClient client(&csp);
        client.setBaseUrl(server_.url("/api"));
        ASSERT_EQ(client.setTrustedCaFile(caFile_), 0u);
        const TLyXSignedReq* request = csp.getReqAt(0);
        const std::string id = request->getKeyIDStr();
        // The service may answer with either form, and the type tells the client which: 20 for the
        // bundle, 2 for the bare DER certificate.
        const std::string reply = c.asChain
                                      ? x509objectReply(20, chainFor(ca_, *request))
                                      : x509objectReply(2, text(issueFor(ca_, *request).der()));
        server_.script(api("issue"), {200, reply});

        EXPECT_EQ(client.issueOne(kKindSignature), 0u);
        // Only the signature request was used up; the key-agreement request remains.
        EXPECT_EQ(csp.reqCount(), 1);
        ASSERT_NE(csp.getSelfCrt(), nullptr);
        EXPECT_EQ(csp.getSelfCrt()->getKeyIDStr(), id);
        // The full chain is asked for whichever form comes back. The first closing brace ends the
        // options and the second ends the whole body.
        EXPECT_THAT(server_.received().back().body,
                    HasSubstr(",\"options\":{\"fullChain\":\"true\"}}"));
        EXPECT_TRUE(TCCapturedLog::has(0, "успешно удовлетворен на службе сертификатов"));
    }
}

TEST_F(JcmpBindingTest, RegistrationIssuesAtOnceWhenTheServiceAllowsIt) {
    // Issuing at once needs both enabled and acceptSelfConfirmed. The second case lacks the one
    // and the third the other, and each falls back to plain registration.
    const struct {
        const char* name;
        const char* restrictions;
        const char* expectedPath;
    } cases[] = {
        {"allowed", "{\"enabled\":true,\"acceptSelfConfirmed\":true}", "/api/issue"},
        {"self-confirmed not accepted", "{\"enabled\":true,\"acceptStartConfirmed\":true}",
         "/api/register"},
        {"disabled", "{\"enabled\":false,\"acceptSelfConfirmed\":true}", "/api/register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, so its request list starts empty and can be checked by
        // position.
        TCScriptedServer server;
        TLyX509Csp csp;
        loadWithRequests(csp, c.name);
        TLyXCspJCMPClient client(&csp);
        client.setBaseUrl(server.url("/api"));
        ASSERT_EQ(client.setTrustedCaFile(caFile_), 0u);
        server.script("/api/issuingRestrictions", {200, c.restrictions});
        server.script("/api/register", {200, resultReply("0", "")});
        // Both register and issue are answered with success, so the path taken depends on the
        // restrictions alone and not on a failed call.
        server.script("/api/issue",
                      {200, x509objectReply(2, text(issueFor(ca_, *csp.getReqAt(0)).der()))});

        EXPECT_EQ(client.registerAll(kKindSignature | kKindIssueWhenAllowed), 0u);
        const std::vector<TCReceivedRequest> received = server.received();
        // One request asks for the restrictions and one acts on them, as only the signature kind
        // was given.
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].path, "/api/issuingRestrictions");
        EXPECT_EQ(received[1].path, c.expectedPath);
        // The restrictions are kept after the call and are not zero even when issuing is disabled,
        // so a non-zero value alone does not mean that issuing is allowed.
        EXPECT_NE(client.cachedRestrictions(), 0u);
    }
}

}  // namespace
