// The CA administration client and the object behind its exported handles.
#include "securelink/casadmclient.h"

#include <unistd.h>

#include <chrono>

#include <pkiapi/container.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include <baselib/files.h>
#include <baselib/timeutil.h>

#include "securelink/defcerts.h"
#include "securelink/identitysettings.h"
#include "securelink/objectinfo.h"
#include "securelink/querycodes.h"

namespace {

// Carries out administration requests over the connection kept by the base class, with an own
// X.509 container as the identity. A request with arguments resets the output stream, writes them,
// sends a query code and then parses any reply from the input stream; the first error code ends
// it. The container has to be loaded before connecting, and the profile in its certificate decides
// which login is set up and whether keys may be renewed. The derived class adds the number and
// marker behind an exported handle.
constexpr std::uint32_t kCasHandleMarker = 0x43534143u;  // "CASC"
constexpr std::uint32_t kDeadMarker = 0xDEADDEADu;

bool isAdminProfile(int profile) {
    return profile >= kCasProfileAdminFirst && profile <= kCasProfileAdminLast;
}

unsigned threadNumber() {
    return static_cast<unsigned>(gettid());
}

// The client's busy bit for the time of one list operation.
class TCBusyClient {
  public:
    explicit TCBusyClient(TCThreadObject& client) : client_(client) {
        client_.setState(kCasClientBusy);
    }
    // Runs on early returns as well, so a failed query does not leave the client marked busy.
    ~TCBusyClient() { client_.clearState(kCasClientBusy); }
    TCBusyClient(const TCBusyClient&) = delete;
    TCBusyClient& operator=(const TCBusyClient&) = delete;

  private:
    TCThreadObject& client_;
};

// The capacity a status structure declares in its first word, or its default size.
template <class T>
unsigned capacityOf(const T* structure) {
    // A caller may announce a smaller structure than this build knows, and that size then limits
    // how much is transferred. Zero stands for the full sizeof(T).
    return structure->size != 0 ? structure->size : static_cast<unsigned>(sizeof(T));
}

}  // namespace

// Base classes are initialised before members, so container_ does not exist yet when the base is
// built. The base therefore starts with null and gets the real pointer in the body.
TLyXCAdmClient::TLyXCAdmClient(const char* service)
    : TLyXExtClient(nullptr, service != nullptr ? service : kCasDefaultService),
      container_(std::make_unique<TLyX509Csp>()) {
    setCsp(container_.get());
}

// Delegating first guarantees that container_ exists by the time the named container is loaded
// into it.
TLyXCAdmClient::TLyXCAdmClient(const char* container, const char* service)
    : TLyXCAdmClient(service) {
    strToCsp_p(container_.get(), container != nullptr ? container : "", nullptr);
}

TLyXCAdmClient::~TLyXCAdmClient() {
    // Logged out while the container still exists; the base must not reach it afterwards.
    done();
    setCsp(nullptr);
}

TResult TLyXCAdmClient::loadCtx(const char* path, const char* password) {
    // The cached profile belongs to the previous certificate. It is dropped before the load, so
    // even a failed load forces a new scan.
    profile_.reset();
    return container_->load(path != nullptr ? path : "", password);
}

// Scans the certificate once and remembers the answer. A missing certificate is remembered as -1,
// so anything that changes the container has to reset profile_, or isAdmin and isDumb would answer
// for the old one.
int TLyXCAdmClient::loadedProfile() {
    if (!profile_) {
        const TLyX509* own = container_->getSelfCrt();
        profile_ = own != nullptr ? own->scanProfileID() : -1;
    }
    return *profile_;
}

TResult TLyXCAdmClient::loadAndConnect(const char* address, const char* path,
                                       const char* password) {
    const TResult loaded = loadCtx(path, password);
    if (isErrorCode(loaded)) {
        return loaded;
    }
    return connect(0, address);
}

// A container that is already loaded is used as it is; useDefault matters only for an empty one,
// where false ends in kCasErrNoContainer.
TResult TLyXCAdmClient::connectTo(const char* address, bool useDefault) {
    if (container_->empty()) {
        if (!useDefault) {
            return kCasErrNoContainer;
        }
        // This path fills the container without going through loadCtx, so it has to drop the
        // cached profile itself.
        profile_.reset();
        const TCString password =
            getSecurelinkIdentity(TSecurelinkIdentity::adminContainerPassword);
        const TResult loaded =
            strToCsp_p(container_.get(), getSecurelinkIdentity(TSecurelinkIdentity::adminContainer),
                       password.c_str());
        if (isErrorCode(loaded)) {
            return loaded;
        }
    }
    return connect(0, address);
}

TResult TLyXCAdmClient::disconnect() {
    done();
    return kResultOk;
}

// Completes the login record after the base has had its turn. A service profile gets an extra
// login option and a generated name, administrator profiles pass unchanged, and any other profile,
// or none, is refused.
TResult TLyXCAdmClient::setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record) {
    const TResult base = TLyXExtClient::setupClientCertRights(cert, record);
    if (isErrorCode(base)) {
        return base;
    }
    const int profile = cert->scanProfileID();
    if (profile == kCasProfileService) {
        record->loginOptions |= kLoginOptionService;
        const TCString program = changeFileExt(getModuleFileName(), "");
        // The thread number in hex keeps apart the logins of several threads of one program: agent
        // on thread 4660 becomes agent.1234.
        record->setClientName(tcs::format("%s.%X", program.c_str(), threadNumber()).c_str());
    } else if (!isAdminProfile(profile)) {
        return kSrvErrBadContainer;
    }
    record->profileId = static_cast<std::uint16_t>(profile);
    return kResultOk;
}

// True without a certificate (-1), for profile 0 and for the service profile. A positive profile
// outside the administrator range is neither dumb nor admin.
bool TLyXCAdmClient::isDumb() {
    const int profile = loadedProfile();
    return profile <= 0 || profile == kCasProfileService;
}

bool TLyXCAdmClient::isAdmin() {
    return isAdminProfile(loadedProfile());
}

TResult TLyXCAdmClient::pingServer(unsigned& milliseconds) {
    if (!connected()) {
        return kCasErrNotConnected;
    }
    outStream().reset();
    // The steady clock is not moved by changes of the system time, so the difference cannot become
    // negative. The conversion drops fractions: 1.9 ms is reported as 1.
    const auto before = std::chrono::steady_clock::now();
    const TResult result = strmSQuery(cmI_mLive, 0);
    const auto after = std::chrono::steady_clock::now();
    if (!isErrorCode(result)) {
        milliseconds = static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count());
    }
    return result;
}

// The message goes out with number 0, and its constructor limits the text to kLogMsgMaxText. A
// null text is sent as an empty one.
TResult TLyXCAdmClient::putLogMessage(std::uint32_t code, const char* text, std::uint64_t time) {
    outStream().reset();
    const TCLogMsg message(0, code, text != nullptr ? text : "", time);
    if (const TResult written = message.writeTo(outStream()); isErrorCode(written)) {
        return written;
    }
    return strmSQuery(cmCasPutLogMessage, 0);
}

TResult TLyXCAdmClient::sendServerData(std::uint32_t code, const void* data, unsigned n,
                                       std::uint32_t flags) {
    outStream().reset();
    if (const TResult written = outStream().writeBuffer(data, n); isErrorCode(written)) {
        return written;
    }
    return strmSQuery(code, flags);
}

// On entry size is the capacity of out; it is passed by reference to readBuffer, which fills the
// caller's memory.
TResult TLyXCAdmClient::getServerData(std::uint32_t code, void* out, unsigned& size,
                                      std::uint32_t flags) {
    const TResult result = strmRQuery(code, flags);
    if (isErrorCode(result)) {
        return result;
    }
    const TResult read = inStream().readBuffer(out, size);
    // Once the reply has been read, the query's own result is returned, so a status that is not an
    // error still reaches the caller. The other requests with a reply do the same.
    return isErrorCode(read) ? read : result;
}

// Up to three separate queries, one for each pointer that is not null. The first failure ends the
// call, and structures filled before it keep their new data.
TResult TLyXCAdmClient::getServerStatistic(TLyXServerStatus* server, TLyXLDAPStatus* directory,
                                           TLyXMailStatus* mail) {
    if (server != nullptr) {
        // The capacity has to be taken before the query, because the reply is written over the
        // structure and its size word.
        unsigned size = capacityOf(server);
        if (const TResult r = getServerData(cmCasGetServerStatus, server, size, 0);
            isErrorCode(r)) {
            return r;
        }
    }
    if (directory != nullptr) {
        unsigned size = capacityOf(directory);
        if (const TResult r = getServerData(cmCasGetLdapStatus, directory, size, 0);
            isErrorCode(r)) {
            return r;
        }
    }
    if (mail != nullptr) {
        unsigned size = capacityOf(mail);
        if (const TResult r = getServerData(cmCasGetMailStatus, mail, size, 0); isErrorCode(r)) {
            return r;
        }
    }
    return kResultOk;
}

TResult TLyXCAdmClient::getServerStatusHTML(TCString& html) {
    const TResult result = strmRQuery(cmCasGetStatusHTML, 0);
    if (isErrorCode(result)) {
        return result;
    }
    const TResult read = inStream().readString(html);
    return isErrorCode(read) ? read : result;
}

TResult TLyXCAdmClient::getTextByCode(long code, TCString& text) {
    outStream().reset();
    if (const TResult written = outStream().writeUInt32(static_cast<std::uint32_t>(code));
        isErrorCode(written)) {
        return written;
    }
    // Requests with both arguments and a reply go through strmTQuery; those that only send use
    // strmSQuery, and those that only receive use strmRQuery.
    const TResult result = strmTQuery(cmCasGetTextByCode, 0);
    if (isErrorCode(result)) {
        return result;
    }
    const TResult read = inStream().readString(text);
    return isErrorCode(read) ? read : result;
}

// The structure travels in both directions: it is sent whole with the requested tests in what, and
// the reply is read back into the same memory.
TResult TLyXCAdmClient::testServerConnections(std::uint32_t what, TCTestConnectionsResult* result) {
    if (result == nullptr) {
        return kLyXBadParameter;
    }
    result->what = what;
    unsigned size = capacityOf(result);
    outStream().reset();
    if (const TResult written = outStream().writeBuffer(result, size); isErrorCode(written)) {
        return written;
    }
    const TResult answered = strmTQuery(cmCasTestConnections, 0);
    if (isErrorCode(answered)) {
        return answered;
    }
    if (const TResult read = inStream().readBuffer(result, size); isErrorCode(read)) {
        return read;
    }
    // The reply was copied in from the structure's first byte, over the size word, so that word is
    // set again.
    result->size = size;
    return answered;
}

TResult TLyXCAdmClient::getServerLastLogMsg(TCasLogCallback callback, void* context) {
    const TResult result = strmRQuery(cmCasGetLogMessages, 0);
    if (isErrorCode(result)) {
        return result;
    }
    std::vector<TCLogMsg> messages;
    // The whole reply is parsed before the first callback, so a malformed list reports an error
    // without having delivered part of its messages.
    if (const TResult read = TCLogMsg::readList(inStream(), messages); isErrorCode(read)) {
        return read;
    }
    for (TCLogMsg& message : messages) {
        // A nonzero value from the callback stops the loop and is converted by callbackResult. The
        // message lives in a local vector, so the callback must copy what it wants to keep.
        if (const int value = callback != nullptr ? callback(&message, context) : 0; value != 0) {
            return callbackResult(value);
        }
    }
    return result;
}

TResult TLyXCAdmClient::getServerSoonExpiredKeys(TCasObjectCallback callback, void* context,
                                                 int days) {
    // The query is sent only to servers of a sufficient revision. Without a socket there is no
    // revision to compare, and that case returns the same code.
    if (getCASocket() == nullptr ||
        getCASocket()->getServerRevision() < kCasSoonExpiredKeysRevision) {
        return kCasErrServerTooOld;
    }
    outStream().reset();
    if (const TResult written = outStream().writeUInt32(static_cast<std::uint32_t>(days));
        isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmCasGetSoonExpiredKeys, 0);
    if (isErrorCode(result)) {
        return result;
    }
    TLyXObjList list(2);
    if (const TResult read = inStream().readLyXDBList(list); isErrorCode(read)) {
        return read;
    }
    for (std::size_t i = 0; i < list.count(); ++i) {
        const TLyXDBDescriptor* descriptor = list.at(i);
        TLyXObjectRec record = *descriptor;
        // A descriptor that carries its certificate is described from the certificate itself.
        TLyX509 certificate;
        // If the data is empty or does not parse as a certificate, the record keeps the fields
        // copied from the descriptor.
        if (!descriptor->data.empty() &&
            !isErrorCode(certificate.fromDER(descriptor->data.data(), descriptor->data.size()))) {
            record.clear();
            objectInfo2ObjectRec(TLyX509ObjInfo(certificate), record);
        }
        // The record is a local of this iteration, so its address means nothing to the callback's
        // owner after the callback returns.
        if (const int value = callback != nullptr ? callback(&record, context) : 0; value != 0) {
            return callbackResult(value);
        }
    }
    return result;
}

TResult TLyXCAdmClient::loadObjList(TLyXObjList* list) {
    if (list == nullptr) {
        return kLyXBadParameter;
    }
    // Only an empty list is loaded in one query; one that already has entries is brought up to
    // date instead.
    if (list->count() > 0) {
        return updateObjList(list);
    }
    outStream().reset();
    if (const TResult written = list->writeFilter(outStream()); isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmCasLoadObjList, list->flags());
    if (isErrorCode(result)) {
        return result;
    }
    const TResult read = inStream().readLyXDBList(*list);
    return isErrorCode(read) ? read : result;
}

// The server answers with ids only. Ids the list's filter already names are skipped and each other
// record is fetched by a query of its own: with A and B in the filter and A, B, C in the answer,
// only C is fetched.
TResult TLyXCAdmClient::updateObjList(TLyXObjList* list) {
    if (list == nullptr) {
        return kLyXBadParameter;
    }
    const TCBusyClient busy(*this);
    outStream().reset();
    if (const TResult written = list->writeFilter(outStream()); isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmCasSelectObjects, list->flags());
    if (isErrorCode(result)) {
        return result;
    }
    TCStringList ids;
    // All ids are taken out of the input stream before the loop, because each loadObjRecord call
    // runs another query over the same streams.
    if (const TResult read = inStream().readStringList(ids); isErrorCode(read)) {
        return read;
    }
    for (const auto& entry : ids) {
        if (list->filter().ids().contains(entry.text)) {
            continue;
        }
        auto record = std::make_unique<TLyXDBDescriptor>();
        const TLyXObjectInfo info(static_cast<std::uint16_t>(list->getClass()), entry.text);
        if (const TResult fetched = loadObjRecord(info, record.get(), list->flags());
            isErrorCode(fetched)) {
            // A failed fetch ends the update, but records added in earlier rounds stay in the
            // list.
            return fetched;
        }
        // The list's condition is tested here on the client, and a record that does not match is
        // discarded after being fetched.
        if (record->matchFields(list->condition(), false)) {
            list->addItem(std::move(record));
        }
    }
    return result;
}

TResult TLyXCAdmClient::loadObjRecord(const TLyXObjectInfo& info, TLyXDBDescriptor* record,
                                      TCFlags flags) {
    if (record == nullptr) {
        return kLyXBadParameter;
    }
    const TCBusyClient busy(*this);
    outStream().reset();
    if (const TResult written = outStream().writeLyXObjectInfo(info); isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmCasLoadObjRecord, flags);
    if (isErrorCode(result)) {
        return result;
    }
    const TResult read = inStream().readLyXDBDescriptor(*record);
    return isErrorCode(read) ? read : result;
}

// Role and connection are tested before new keys are made, since without them the request could
// not be sent. The request goes to the server, and the certificate from the reply is added to the
// container.
TResult TLyXCAdmClient::changeSelfKeys() {
    if (!isAdmin()) {
        return kSrvErrBadContainer;
    }
    if (!connected()) {
        return kCasErrNotConnected;
    }
    const TResult made = container_->LyX_ChangeDefaultKeysEx(kLyXChangeSignature, nullptr, nullptr,
                                                             nullptr, nullptr);
    if (isErrorCode(made)) {
        return made;
    }
    const TLyXSignedReq* request = container_->getSelfReq();
    if (request == nullptr) {
        return kLyXNoKeys;
    }
    outStream().reset();
    // Three 32-bit words follow the request as 12 raw bytes in host order, so their number and
    // order are part of the message.
    const std::uint32_t renewal[3] = {kCasRenewalKind, today(), 0};
    if (const TResult written = outStream().writeX509Obj(request); isErrorCode(written)) {
        return written;
    }
    if (const TResult written = outStream().writeRaw(renewal, sizeof renewal);
        isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmCasRenewKeys, 0);
    if (isErrorCode(result)) {
        return result;
    }
    TLyX509 certificate;
    // readX509Object compares the class in the reply with that of the certificate object, so an
    // object of another class is refused before its DER is parsed.
    if (const TResult read = inStream().readX509Object(&certificate); isErrorCode(read)) {
        return read;
    }
    return container_->addCertificate(certificate);
}

TCAPICAdmClient::TCAPICAdmClient(const char* service)
    : TLyXCAdmClient(service), marker_(kCasHandleMarker) {}

TCAPICAdmClient::~TCAPICAdmClient() {
    marker_ = kDeadMarker;
    handle_ = 0;
}

// Only logins with the kCasProfileAdminMulti profile are changed: the handle number is merged into
// the user id and the thread number appended to the name, which lets several clients with one
// certificate be told apart.
TResult TCAPICAdmClient::setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record) {
    const TResult base = TLyXCAdmClient::setupClientCertRights(cert, record);
    if (isErrorCode(base) || record->profileId != kCasProfileAdminMulti) {
        return base;
    }
    // The handle number must be set before a login. CAS_CreateClient does so before it gives the
    // handle out.
    record->userId |= handle_;
    const TCString name = record->getClientName() + tcs::format(".%X", threadNumber());
    record->setClientName(name.c_str());
    return base;
}

// Zero is refused explicitly, so a client that has no number yet cannot be matched by a zero
// handle.
bool TCAPICAdmClient::isValidHandle(std::uint32_t value) const {
    return value != 0 && marker_ == kCasHandleMarker && handle_ == value;
}
