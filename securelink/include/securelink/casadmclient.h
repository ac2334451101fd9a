// The client of a certification authority server's administration interface, and the object
// behind the CAS_ handles. It logs in with an administrator's key container and, unless the
// caller sets login option 0x10, verifies the server's handshake signature against the default
// certificate list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <baselib/result.h>
#include <baselib/types.h>
#include <pkiapi/dbrecords.h>

#include "securelink/casadmlog.h"
#include "securelink/clientsession.h"
#include "securelink/objlist.h"
#include "securelink/securelink_export.h"

class TLyX509;
class TLyX509Csp;
class TLyXObjectInfo;

constexpr TResult kCasErrNoContainer = 0xC0500022u;  // the client has no key container
constexpr TResult kCasErrNotConnected = 0xC0500023u;
constexpr TResult kCasErrServerTooOld = 0xC0500028u;  // the server's revision lacks the query
// What CAS_NeedChangeCtxKeys reports for the key-container library's due codes.
constexpr TResult kCasKeysDueStartConfirmed = 0x80500003u;
constexpr TResult kCasKeysDueSelfConfirmed = 0x80500004u;

// Profiles of the container's certificate.
constexpr int kCasProfileAdminFirst = 102;
constexpr int kCasProfileAdminLast = 104;
constexpr int kCasProfileAdminMulti = 104;  // several handles of one administrator
constexpr int kCasProfileService = 333;
// Login option of a service-profile client.
constexpr std::uint32_t kLoginOptionService = 0x20;
// The first server revision that knows the soon-expiring keys query.
constexpr std::uint16_t kCasSoonExpiredKeysRevision = 94;

constexpr const char* kCasDefaultService = "831";

// Query codes of the administration interface.
constexpr std::uint32_t cmCasPutLogMessage = 0x200044u;
constexpr std::uint32_t cmCasGetServerStatus = 0x200047u;
constexpr std::uint32_t cmCasGetLdapStatus = 0x200048u;
constexpr std::uint32_t cmCasGetMailStatus = 0x200046u;
constexpr std::uint32_t cmCasGetStatusHTML = 0x200049u;
constexpr std::uint32_t cmCasGetTextByCode = 0x200051u;
constexpr std::uint32_t cmCasTestConnections = 0x200050u;
constexpr std::uint32_t cmCasGetLogMessages = 0x20003Eu;
constexpr std::uint32_t cmCasGetSoonExpiredKeys = 0x20004Du;
constexpr std::uint32_t cmCasLoadObjList = 0x200042u;
constexpr std::uint32_t cmCasSelectObjects = 0x20012u;
constexpr std::uint32_t cmCasLoadObjRecord = 0x200010u;
constexpr std::uint32_t cmCasRenewKeys = 0x3020020u;
// The 12-byte record that follows the request of a key renewal: its first word.
constexpr std::uint32_t kCasRenewalKind = 0x22200u;

// State bit of a client while it updates a list or fetches a record.
constexpr std::uint32_t kCasClientBusy = 4096;

#pragma pack(push, 1)
// The server's status structures. Each begins with its own size, which the client takes as the
// capacity of the answer (the default when it is 0); the rest is the server's.
struct TLyXServerStatus {
    std::uint32_t size = sizeof(TLyXServerStatus);
    std::uint32_t state = 0;  // 1: serving
    std::uint32_t startTime = 0;
    std::uint32_t connectedClients = 0;
    std::uint32_t issuedCertificates = 0;
    std::uint32_t pendingRequests = 0;
    std::uint32_t revokedCertificates = 0;
    std::uint8_t reserved[64] = {};
};
static_assert(sizeof(TLyXServerStatus) == 92);

struct TLyXLDAPStatus {
    std::uint32_t size = sizeof(TLyXLDAPStatus);
    std::uint32_t state = 0;
    std::uint32_t lastUpdate = 0;
    std::uint32_t publishedCertificates = 0;
    std::uint32_t publishedCrls = 0;
    std::uint8_t reserved[16] = {};
};
static_assert(sizeof(TLyXLDAPStatus) == 36);

struct TLyXMailStatus {
    std::uint32_t size = sizeof(TLyXMailStatus);
    std::uint32_t state = 0;
    std::uint32_t lastSend = 0;
    std::uint32_t sentMessages = 0;
    std::uint32_t queuedMessages = 0;
    std::uint32_t failedMessages = 0;
    std::uint8_t reserved[20] = {};
};
static_assert(sizeof(TLyXMailStatus) == 44);

// First word: its size; second word: what to test (bits); then the server's findings.
struct TCTestConnectionsResult {
    std::uint32_t size = sizeof(TCTestConnectionsResult);
    std::uint32_t what = 0;
    std::uint32_t tested = 0;  // the bits of what that were tested
    std::uint32_t failed = 0;  // the bits whose test failed
};
#pragma pack(pop)

using TCasLogCallback = int (*)(TCLogMsg* message, void* context);
using TCasObjectCallback = int (*)(TLyXObjectRec* record, void* context);

class SECURELINK_EXPORT TLyXCAdmClient : public TLyXExtClient {
  public:
    // service: "831" when null.
    explicit TLyXCAdmClient(const char* service = nullptr);
    // Also loads the key container from the Base64 container text (without a password).
    TLyXCAdmClient(const char* container, const char* service);
    ~TLyXCAdmClient() override;

    TLyX509Csp& ownCsp() { return *container_; }
    // The container loaded with pkiapi's load (path, password); the cached profile forgotten.
    TResult loadCtx(const char* path, const char* password);
    // The profile of the container's certificate (-1 without one), computed once per load.
    int loadedProfile();
    TResult loadAndConnect(const char* address, const char* path, const char* password);
    // With an empty container: kCasErrNoContainer, or (useDefault) the container from the
    // default administration container setting first.
    TResult connectTo(const char* address, bool useDefault);
    TResult disconnect();

    // The base's, then the profile: administrators pass, the service profile logs in as
    // "<program>.<thread>" with option 0x20, any other fails with kSrvErrBadContainer.
    TResult setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record) override;
    bool isDumb();
    bool isAdmin();

    TResult pingServer(unsigned& milliseconds);
    TResult putLogMessage(std::uint32_t code, const char* text, std::uint64_t time);
    TResult sendServerData(std::uint32_t code, const void* data, unsigned n, std::uint32_t flags);
    // At most size bytes of the answer's buffer record into out; size becomes the length taken.
    TResult getServerData(std::uint32_t code, void* out, unsigned& size, std::uint32_t flags);
    // Each structure given, in this order; the first failure stops.
    TResult getServerStatistic(TLyXServerStatus* server, TLyXLDAPStatus* directory,
                               TLyXMailStatus* mail);
    TResult getServerStatusHTML(TCString& html);
    TResult getTextByCode(long code, TCString& text);
    TResult testServerConnections(std::uint32_t what, TCTestConnectionsResult* result);
    // The callback for each record until it returns non-zero, which is returned.
    TResult getServerLastLogMsg(TCasLogCallback callback, void* context);
    // kCasErrServerTooOld (nothing sent) below server revision 94.
    TResult getServerSoonExpiredKeys(TCasObjectCallback callback, void* context, int days);
    TResult loadObjList(TLyXObjList* list);
    TResult updateObjList(TLyXObjList* list);
    TResult loadObjRecord(const TLyXObjectInfo& info, TLyXDBDescriptor* record, TCFlags flags);
    // New keys and a request in the container, the request to the server, the certificate
    // that comes back into the container.
    TResult changeSelfKeys();

  private:
    // A callback's value (as a result) or 0.
    static TResult callbackResult(int value) { return static_cast<TResult>(value); }

    std::unique_ptr<TLyX509Csp> container_;
    std::optional<int> profile_;
};

class SECURELINK_EXPORT TCAPICAdmClient : public TLyXCAdmClient {
  public:
    explicit TCAPICAdmClient(const char* service);
    ~TCAPICAdmClient() override;

    // For profile 104 the handle value goes into the user identifier's low word and ".%X" with
    // the thread identifier is appended to the name: each handle is a client of its own.
    TResult setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record) override;

    bool isValidHandle(std::uint32_t value) const;
    std::uint32_t handleValue() const { return handle_; }
    void setHandleValue(std::uint32_t value) { handle_ = value; }
    // The buffer of CAS_GetTextByCode.
    TCString& textBuffer() { return textBuffer_; }

  private:
    std::uint32_t marker_;
    std::uint32_t handle_ = 0;
    TCString textBuffer_;
};
