// Every CAS_ export against a running casadm-service, over real loopback connections.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <baselib/messages.h>
#include <baselib/translation.h>
#include <pkiapi/container.h>
#include <pkicore/lyxcodes.h>

#include <securelink/casadm.h>
#include <securelink/errors.h>
#include <securelink/identitysettings.h>

#include "casadm_fixture.h"

namespace {

class CasExportsTest : public CasAdmServiceTest {
  protected:
    void SetUp() override {
        service = startService("exports.db");
        ASSERT_TRUE(service->ready()) << service->output();
        address = "127.0.0.1:" + std::to_string(service->port());
        trustServer();
    }
    void TearDown() override {
        for (void* handle : handles) {
            CAS_DestroyClient(handle);
        }
        EXPECT_EQ(0, service->stop());
        CasAdmServiceTest::TearDown();
    }

    // A client of the service logged in with the identity's container.
    void* login(const TTestIdentity& identity, unsigned options = 0) {
        void* handle = nullptr;
        EXPECT_EQ(kResultOk, CAS_CreateClient(&handle, options, 0));
        handles.push_back(handle);
        EXPECT_EQ(kResultOk,
                  CAS_LoadCtx(handle, identity.containerPath.c_str(), identity.password.c_str()));
        lastConnect = CAS_Connect(handle, address.c_str());
        return handle;
    }

    std::unique_ptr<TServiceProcess> service;
    std::string address;
    std::vector<void*> handles;
    TResult lastConnect = 0;
};

TEST_F(CasExportsTest, BadHandlesTouchNothing) {
    void* handle = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&handle, 0, 0));
    ASSERT_EQ(kResultOk, CAS_DestroyClient(handle));
    unsigned ms = 0;
    char html[8];
    TLyXServerStatus status;
    TCTestConnectionsResult tested;
    for (void* bad : {static_cast<void*>(nullptr), handle,
                      reinterpret_cast<void*>(std::uintptr_t{0x0BADF00D})}) {
        EXPECT_EQ(kLyXBadHandle, CAS_DestroyClient(bad));
        EXPECT_EQ(kLyXBadHandle, CAS_LoadCtx(bad, "x", "y"));
        EXPECT_EQ(kLyXBadHandle, CAS_Connect(bad, address.c_str()));
        EXPECT_EQ(kLyXBadHandle, CAS_ConnectEx(bad, address.c_str(), true));
        EXPECT_EQ(kLyXBadHandle, CAS_Disconnect(bad));
        EXPECT_EQ(kLyXBadHandle, CAS_PingServer(bad, &ms));
        EXPECT_EQ(kLyXBadHandle, CAS_TestServerConnections(bad, 1, &tested));
        EXPECT_EQ(kLyXBadHandle, CAS_GetServerStat(bad, &status, nullptr, nullptr));
        EXPECT_EQ(kLyXBadHandle, CAS_GetServerStatHTML(bad, html, sizeof html));
        EXPECT_EQ(kLyXBadHandle, CAS_PutLogMessage(bad, 1, "x", 0));
        EXPECT_EQ(kLyXBadHandle, CAS_GetServerLogMessages(bad, nullptr, nullptr));
        EXPECT_EQ(kLyXBadHandle, CAS_GetServerSoonExpiredKeys(bad, nullptr, nullptr, 1));
        EXPECT_EQ(kLyXBadHandle, CAS_ChangeCtxKeys(bad));
        EXPECT_EQ(kLyXBadHandle, CAS_NeedChangeCtxKeys(bad, 0));
    }
    EXPECT_EQ(TCString(vdnTranslateString("Неверный дескриптор клиента")),
              CAS_GetTextByCode(static_cast<int>(kSrvErrRead), handle));
    EXPECT_EQ(BLIB_GetTextMessage(kSrvErrRead),
              CAS_GetTextByCode(static_cast<int>(kSrvErrRead), nullptr));
}

TEST_F(CasExportsTest, PortChoosesTheService) {
    EXPECT_EQ("831", TLyXCAdmClient().getCASocket()->service());
    // Port 0: service 831, where nothing listens here.
    void* byDefault = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&byDefault, 0, 0));
    handles.push_back(byDefault);
    ASSERT_EQ(kResultOk, CAS_LoadCtx(byDefault, ids().admin.containerPath.c_str(),
                                     ids().admin.password.c_str()));
    EXPECT_EQ(srvSocketCode(10061), CAS_Connect(byDefault, "127.0.0.1"));
    // The port given is the service when the address names none.
    void* byPort = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&byPort, 0, service->port()));
    handles.push_back(byPort);
    ASSERT_EQ(kResultOk,
              CAS_LoadCtx(byPort, ids().admin.containerPath.c_str(), ids().admin.password.c_str()));
    EXPECT_EQ(kResultOk, CAS_Connect(byPort, "127.0.0.1"));
}

TEST_F(CasExportsTest, ConnectExWithAndWithoutTheDefaultContainer) {
    void* handle = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&handle, 0, 0));
    handles.push_back(handle);
    EXPECT_EQ(kCasErrNoContainer, CAS_ConnectEx(handle, address.c_str(), false));
    setSecurelinkIdentity(TSecurelinkIdentity::adminContainer, ids().admin.containerBase64);
    setSecurelinkIdentity(TSecurelinkIdentity::adminContainerPassword, ids().admin.password);
    EXPECT_EQ(kResultOk, CAS_ConnectEx(handle, address.c_str(), true));
    unsigned ms = 12345;
    EXPECT_EQ(kResultOk, CAS_PingServer(handle, &ms));
    EXPECT_LT(ms, 12345u);
    EXPECT_EQ(kResultOk, CAS_Disconnect(handle));
    EXPECT_EQ(kCasErrNotConnected, CAS_PingServer(handle, nullptr));
    resetSecurelinkIdentities();
}

TEST_F(CasExportsTest, ServerSignatureIsVerifiedUnlessSkipped) {
    clearDefCertList();
    login(ids().admin);
    EXPECT_EQ(kLyXCertNotFound, lastConnect);
    void* skipping = login(ids().admin, kLoginOptionSkipServerCheck);
    EXPECT_EQ(kResultOk, lastConnect);
    EXPECT_EQ(kResultOk, CAS_PingServer(skipping, nullptr));
}

TEST_F(CasExportsTest, ProfilesDecideTheLogin) {
    login(ids().clerk);
    EXPECT_EQ(kSrvErrBadContainer, lastConnect);
    void* service = login(ids().service);
    EXPECT_EQ(kResultOk, lastConnect);
    EXPECT_EQ(kSrvErrBadContainer, CAS_ChangeCtxKeys(service));
    // Two handles of one multi-handle administrator are two clients: both stay logged in.
    void* first = login(ids().multiAdmin);
    EXPECT_EQ(kResultOk, lastConnect);
    // The second one is used by another thread, as a handle is for one thread at a time.
    void* second = nullptr;
    std::thread([&] { second = login(ids().multiAdmin); }).join();
    EXPECT_EQ(kResultOk, lastConnect);
    EXPECT_EQ(kResultOk, CAS_PingServer(first, nullptr));
    EXPECT_EQ(kResultOk, CAS_PingServer(second, nullptr));
}

struct TLogWalk {
    std::vector<TCString> texts;
    int stopAt = 0;  // the record whose callback returns 5 (0: none)
};

int collectLog(TCLogMsg* message, void* context) {
    auto* walk = static_cast<TLogWalk*>(context);
    walk->texts.push_back(message->text());
    return static_cast<int>(walk->texts.size()) == walk->stopAt ? 5 : 0;
}

TEST_F(CasExportsTest, LogMessagesGoAndComeBack) {
    void* handle = login(ids().admin);
    ASSERT_EQ(kResultOk, lastConnect);
    for (const char* text : {"первое", "второе", "третье"}) {
        ASSERT_EQ(kResultOk, CAS_PutLogMessage(handle, 0x40900001u, text, 1700000000));
    }
    TLogWalk all;
    EXPECT_EQ(kResultOk, CAS_GetServerLogMessages(handle, collectLog, &all));
    EXPECT_EQ((std::vector<TCString>{"первое", "второе", "третье"}), all.texts);
    TLogWalk stopped;
    stopped.stopAt = 2;
    EXPECT_EQ(5u, CAS_GetServerLogMessages(handle, collectLog, &stopped));
    EXPECT_EQ(2u, stopped.texts.size());
}

TEST_F(CasExportsTest, StatusStatisticsAndTexts) {
    void* handle = login(ids().admin);
    ASSERT_EQ(kResultOk, lastConnect);
    TLyXServerStatus server;
    TLyXLDAPStatus directory;
    TLyXMailStatus mail;
    ASSERT_EQ(kResultOk, CAS_GetServerStat(handle, &server, &directory, &mail));
    EXPECT_EQ(1u, server.state);
    EXPECT_GE(server.connectedClients, 1u);
    EXPECT_EQ(2u, server.issuedCertificates);
    EXPECT_EQ(sizeof directory, directory.size);
    EXPECT_EQ(kResultOk, CAS_GetServerStat(handle, nullptr, nullptr, &mail));

    char whole[4096];
    ASSERT_EQ(kResultOk, CAS_GetServerStatHTML(handle, whole, sizeof whole));
    const std::string page = whole;
    EXPECT_EQ(0u, page.find("<html>"));
    EXPECT_NE(std::string::npos, page.find("</html>"));
    char cut[10];
    std::memset(cut, 'z', sizeof cut);
    ASSERT_EQ(kResultOk, CAS_GetServerStatHTML(handle, cut, sizeof cut));
    EXPECT_EQ(page.substr(0, 9), std::string(cut));
    char untouched = 'u';
    EXPECT_EQ(kResultOk, CAS_GetServerStatHTML(handle, &untouched, 0));
    EXPECT_EQ('u', untouched);

    TCTestConnectionsResult tested;
    ASSERT_EQ(kResultOk, CAS_TestServerConnections(handle, 0x3, &tested));
    EXPECT_EQ(0x3u, tested.what);
    EXPECT_EQ(0x3u, tested.tested);
    EXPECT_EQ(0u, tested.failed);
    EXPECT_EQ(sizeof tested, tested.size);

    EXPECT_EQ(BLIB_GetTextMessage(kCasErrNotConnected),
              CAS_GetTextByCode(static_cast<int>(kCasErrNotConnected), handle));
    CAS_Disconnect(handle);
    const std::string failed = CAS_GetTextByCode(static_cast<int>(kCasErrNotConnected), handle);
    const std::string format = vdnTranslateString("Получение данных от сервера. Ошибка 0х%X: %s!");
    EXPECT_EQ(0u, failed.find(format.substr(0, format.find("%X")))) << failed;
}

struct TExpiringWalk {
    std::vector<std::string> owners;
    int stopAt = 0;
};

int collectExpiring(TLyXObjectRec* record, void* context) {
    auto* walk = static_cast<TExpiringWalk*>(context);
    walk->owners.push_back(record->text(lyxFldCaption));
    return static_cast<int>(walk->owners.size()) == walk->stopAt ? 7 : 0;
}

TEST_F(CasExportsTest, SoonExpiringKeys) {
    void* handle = login(ids().admin);
    ASSERT_EQ(kResultOk, lastConnect);
    TExpiringWalk soon;
    EXPECT_EQ(kResultOk, CAS_GetServerSoonExpiredKeys(handle, collectExpiring, &soon, 30));
    EXPECT_EQ((std::vector<std::string>{"expiring"}), soon.owners);
    TExpiringWalk later;
    later.stopAt = 1;
    EXPECT_EQ(7u, CAS_GetServerSoonExpiredKeys(handle, collectExpiring, &later, 200));
    EXPECT_EQ(1u, later.owners.size());
}

class CasOldServerTest : public CasAdmServiceTest {};

TEST_F(CasOldServerTest, Revision93IsRefusedWithoutSending) {
    auto service = startService("old.db", "93");
    ASSERT_TRUE(service->ready()) << service->output();
    trustServer();
    void* handle = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&handle, 0, 0));
    ASSERT_EQ(kResultOk,
              CAS_LoadCtx(handle, ids().admin.containerPath.c_str(), ids().admin.password.c_str()));
    ASSERT_EQ(kResultOk,
              CAS_Connect(handle, ("127.0.0.1:" + std::to_string(service->port())).c_str()));
    int calls = 0;
    EXPECT_EQ(kCasErrServerTooOld,
              CAS_GetServerSoonExpiredKeys(
                  handle, [](TLyXObjectRec*, void* c) { return ++*static_cast<int*>(c), 0; },
                  &calls, 30));
    EXPECT_EQ(0, calls);
    // The session is untouched by the refusal.
    EXPECT_EQ(kResultOk, CAS_PingServer(handle, nullptr));
    EXPECT_EQ(kResultOk, CAS_DestroyClient(handle));
    EXPECT_EQ(0, service->stop());
}

TEST_F(CasExportsTest, KeyRenewalThroughTheLocalCa) {
    const std::string path = file("renewed.pfx");
    std::filesystem::copy_file(ids().expiring.containerPath, path,
                               std::filesystem::copy_options::overwrite_existing);
    void* handle = nullptr;
    ASSERT_EQ(kResultOk, CAS_CreateClient(&handle, 0, 0));
    handles.push_back(handle);
    ASSERT_EQ(kResultOk, CAS_LoadCtx(handle, path.c_str(), ids().expiring.password.c_str()));
    EXPECT_EQ(kCasKeysDueSelfConfirmed, CAS_NeedChangeCtxKeys(handle, 0));
    EXPECT_EQ(kCasErrNotConnected, CAS_ChangeCtxKeys(handle));
    ASSERT_EQ(kResultOk, CAS_Connect(handle, address.c_str()));
    ASSERT_EQ(kResultOk, CAS_ChangeCtxKeys(handle));

    TLyX509Csp renewed;
    ASSERT_EQ(kResultOk, renewed.load(path, ids().expiring.password.c_str()));
    ASSERT_NE(nullptr, renewed.getSelfCrt());
    EXPECT_FALSE(renewed.getSelfCrt()->sameAs(ids().expiring.certificate));
    EXPECT_TRUE(renewed.getSelfCrt()->isIssuedBy(pki().ca().certificate));
    EXPECT_EQ(102, renewed.getSelfCrt()->scanProfileID());
    EXPECT_EQ(kResultOk, CAS_NeedChangeCtxKeys(handle, 0));
    // The service trusts the new certificate for the next login.
    ASSERT_EQ(kResultOk, CAS_Disconnect(handle));
    EXPECT_EQ(kResultOk, CAS_Connect(handle, address.c_str()));
    EXPECT_EQ(kResultOk, CAS_PingServer(handle, nullptr));
}

class CasObjectListsTest : public CasExportsTest {};

TEST_F(CasObjectListsTest, ListsLoadUpdateAndFetchRecords) {
    TLyXCAdmClient client(std::to_string(service->port()).c_str());
    ASSERT_EQ(kResultOk,
              client.loadCtx(ids().admin.containerPath.c_str(), ids().admin.password.c_str()));
    ASSERT_EQ(kResultOk, client.connect(0, "127.0.0.1"));
    EXPECT_TRUE(client.isAdmin());
    EXPECT_FALSE(client.isDumb());

    TLyXObjList list(2);
    ASSERT_EQ(kResultOk, client.loadObjList(&list));
    ASSERT_EQ(2u, list.count());
    const std::string expiringId = ids().expiring.certificate.getKeyIDStr();
    ASSERT_NE(nullptr, list.byID(expiringId.c_str()));

    TLyXDBDescriptor record;
    ASSERT_EQ(kResultOk, client.loadObjRecord(TLyXObjectInfo(2, expiringId), &record, 0));
    EXPECT_EQ(expiringId, record.text(lyxFldId));
    EXPECT_EQ("expiring", record.text(lyxFldCaption));
    EXPECT_EQ(kLyXCertNotFound, client.loadObjRecord(TLyXObjectInfo(2, "00"), &record, 0));

    // A renewal adds a certificate; the second load of a filled list fetches only that one.
    const std::string path = file("list-renewal.pfx");
    std::filesystem::copy_file(ids().lasting.containerPath, path,
                               std::filesystem::copy_options::overwrite_existing);
    TLyXCAdmClient renewing(std::to_string(service->port()).c_str());
    ASSERT_EQ(kResultOk, renewing.loadCtx(path.c_str(), ids().lasting.password.c_str()));
    ASSERT_EQ(kResultOk, renewing.connect(0, "127.0.0.1"));
    ASSERT_EQ(kResultOk, renewing.changeSelfKeys());
    TLyXDBDescriptor* kept = list.byID(expiringId.c_str());
    ASSERT_EQ(kResultOk, client.loadObjList(&list));
    EXPECT_EQ(3u, list.count());
    EXPECT_EQ(kept, list.byID(expiringId.c_str()));
    EXPECT_NE(nullptr, list.byID(renewing.ownCsp().getSelfCrt()->getKeyIDStr().c_str()));
    EXPECT_FALSE(client.hasState(kCasClientBusy));
}

}  // namespace
