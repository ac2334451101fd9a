// The protected storage client and the object behind its exported handles.
#include "securelink/pstorageclient.h"

#include <algorithm>
#include <cstring>

#include <pkiapi/container.h>
#include <pkicore/identifier.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include <baselib/files.h>

#include "securelink/defcerts.h"
#include "securelink/identitysettings.h"

namespace {

constexpr std::uint32_t kPStorageHandleMarker = 0x50535443u;  // "CTSP"
constexpr std::uint32_t kDeadMarker = 0xDEADDEADu;

}  // namespace

TLyXProtStorageClient::TLyXProtStorageClient(const char* service)
    : TLyXExtClient(nullptr, service != nullptr ? service : kPstDefaultService),
      container_(std::make_unique<TLyX509Csp>()),
      serverCertificate_(std::make_unique<TLyX509>()) {
    setCsp(container_.get());
    const TCString password =
        getSecurelinkIdentity(TSecurelinkIdentity::storageClientContainerPassword);
    containerLoad_ = strToCsp_p(container_.get(),
                                getSecurelinkIdentity(TSecurelinkIdentity::storageClientContainer),
                                password.c_str());
    setupLoginPars(nullptr, 0, 0, 0);
    strToCert(serverCertificate_.get(),
              getSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate));
}

TLyXProtStorageClient::~TLyXProtStorageClient() {
    // Logged out while the container still exists; the base must not reach it afterwards.
    done();
    setCsp(nullptr);
}

void TLyXProtStorageClient::setupLoginPars(const char* clientName, std::uint32_t userLow,
                                           std::uint32_t userHigh, std::uint32_t loginOptions) {
    loginOptions_ = loginOptions;
    userLow_ = userLow;
    userHigh_ = userHigh;
    clientName_ = clientName != nullptr && *clientName != '\0'
                      ? TCString(clientName)
                      : tcs::afterLast(getModuleFileName(), '/');
    setLoginOptions(loginOptions);
}

TResult TLyXProtStorageClient::createLoginInfo(std::uint32_t, TCClientLoginInfo* record) {
    if (record == nullptr || csp() == nullptr || csp()->getSelfCrt() == nullptr) {
        return kSrvErrBadContainer;
    }
    record->loginOptions = loginOptions_;
    record->profileId = 0;
    record->setClientName(clientName_.c_str());
    record->userId = (static_cast<std::uint64_t>(userHigh_) << 32) | userLow_;
    return kResultOk;
}

TResult TLyXProtStorageClient::getServerCertificate(const TCIdentifier* keyId, TLyX509* out) {
    if (keyId == nullptr || out == nullptr || serverCertificate_->empty()) {
        return kLyXCertNotFound;
    }
    const std::vector<unsigned char> pinned = serverCertificate_->getSubjectKeyID();
    if (pinned.empty() || keyId->length() != pinned.size() ||
        !std::equal(pinned.begin(), pinned.end(), keyId->data())) {
        return kLyXCertNotFound;
    }
    *out = *serverCertificate_;
    return kResultOk;
}

TResult TLyXProtStorageClient::writeName(const char* name) {
    outStream().reset();
    if (name == nullptr || isErrorCode(outStream().write_c_str(name))) {
        return kPstWriteError;
    }
    return kResultOk;
}

TResult TLyXProtStorageClient::checkExistsContainer(const char* name) {
    if (const TResult written = writeName(name); isErrorCode(written)) {
        return written;
    }
    return strmSQuery(cmPstExistsContainer, 0);
}

TResult TLyXProtStorageClient::createContainer(const char* name, std::uint64_t first,
                                               std::uint64_t second) {
    TCPSTContainerInfo info;
    if (name == nullptr || std::strlen(name) > kPstMaxNameLength) {
        return kPstWriteError;
    }
    std::strncpy(info.name, name, kPstMaxNameLength);
    info.first = first;
    info.second = second;
    outStream().reset();
    if (isErrorCode(outStream().writeRaw(&info, sizeof info))) {
        return kPstWriteError;
    }
    return strmSQuery(cmPstCreateContainer, 0);
}

TResult TLyXProtStorageClient::setContainerData(const char* name, const void* data, unsigned n) {
    if (const TResult written = writeName(name); isErrorCode(written)) {
        return written;
    }
    if ((data == nullptr && n > 0) || isErrorCode(outStream().writeUInt32(n)) ||
        isErrorCode(outStream().writeRaw(data, n))) {
        return kPstWriteError;
    }
    return strmSQuery(cmPstSetContainerData, 0);
}

TResult TLyXProtStorageClient::getContainerData(const char* name, void* out, unsigned& size) {
    if (const TResult written = writeName(name); isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmPstGetContainerData, 0);
    if (isErrorCode(result)) {
        return result;
    }
    std::uint32_t n = 0;
    if (isErrorCode(inStream().readUInt32(n))) {
        return kPstReadError;
    }
    if (n > size) {
        size = n;
        return kPstNoMemory;
    }
    if ((out == nullptr && n > 0) || isErrorCode(inStream().readRaw(out, n))) {
        return kPstReadError;
    }
    size = n;
    return result;
}

TResult TLyXProtStorageClient::getContainerDataSize(const char* name, unsigned& size) {
    if (const TResult written = writeName(name); isErrorCode(written)) {
        return written;
    }
    const TResult result = strmTQuery(cmPstGetContainerDataSize, 0);
    if (isErrorCode(result)) {
        return result;
    }
    std::uint32_t n = 0;
    if (isErrorCode(inStream().readUInt32(n))) {
        return kPstReadError;
    }
    size = n;
    return result;
}

TResult TLyXProtStorageClient::deleteContainer(const char* name) {
    if (const TResult written = writeName(name); isErrorCode(written)) {
        return written;
    }
    return strmSQuery(cmPstDeleteContainer, 0);
}

TResult TLyXProtStorageClient::listContainers(TCStringList& names) {
    const TResult result = strmRQuery(cmPstListContainers, 0);
    if (isErrorCode(result)) {
        return result;
    }
    return isErrorCode(inStream().readStringList(names)) ? kPstReadError : result;
}

TResult TLyXProtStorageClient::deleteAll() {
    outStream().reset();
    return strmSQuery(cmPstDeleteAll, 0);
}

TCAPIProtStorageClient::TCAPIProtStorageClient(const char* service)
    : TLyXProtStorageClient(service), marker_(kPStorageHandleMarker) {}

TCAPIProtStorageClient::~TCAPIProtStorageClient() {
    marker_ = kDeadMarker;
    handle_ = 0;
}

bool TCAPIProtStorageClient::isValidHandle(std::uint32_t value) const {
    return value != 0 && marker_ == kPStorageHandleMarker && handle_ == value;
}
