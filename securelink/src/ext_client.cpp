// TLyXExtClient: the extended client object, its certificate checks and stream exchanges.
#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/translation.h>
#include <pkiapi/container.h>
#include <pkicore/octetstring.h>
#include <pkicore/x509.h>

#include "securelink/clientsession.h"
#include "securelink/defcerts.h"
#include "securelink/errors.h"
#include "securelink/querycodes.h"

TLyXExtClient::TLyXExtClient(TLyX509Csp* csp, const char* service) : csp_(csp) {
    setSocket(std::make_unique<TLyXExtClientSocket>(
        this, service != nullptr ? service : kDefaultExtClientService));
}

TLyXExtClient::~TLyXExtClient() {
    // The socket's logout asks this object for the login record: done while it still exists.
    done();
}

TLyXExtClientSocket* TLyXExtClient::getCASocket() const {
    return static_cast<TLyXExtClientSocket*>(getSocket());
}

void TLyXExtClient::setLoginOptions(std::uint32_t options) {
    getCASocket()->setLoginOptions(options);
}

std::uint32_t TLyXExtClient::getLoginOptions() const {
    return getCASocket()->loginOptions();
}

bool TLyXExtClient::connected() const {
    return getSocket() != nullptr && getSocket()->hasState(kSocketLoggedIn);
}

TResult TLyXExtClient::createLoginInfo(std::uint32_t /*code*/, TCClientLoginInfo* record) {
    TLyX509* cert = csp_ != nullptr ? csp_->getSelfCrt() : nullptr;
    if (cert == nullptr) {
        return kSrvErrBadContainer;
    }
    record->loginOptions = getLoginOptions();
    return setupClientCertRights(cert, record);
}

TResult TLyXExtClient::setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record) {
    const std::int64_t serial = TCASN1OctetString(X509_get0_serialNumber(cert->handle())).asI64();
    if (serial < 0) {
        // A serial cut to 64 bits would name another holder.
        return kSrvErrBadContainer;
    }
    const int profile = cert->getProfileID();
    record->profileId = profile > 0 ? static_cast<std::uint16_t>(profile) : 0;
    record->setClientName(cert->ownerName().c_str());
    record->userId = static_cast<std::uint64_t>(serial);
    return kResultOk;
}

TResult TLyXExtClient::getServerCertificate(const TCIdentifier* keyId, TLyX509* out) {
    return getCertFromDefList(out, keyId);
}

TResult TLyXExtClient::verifyDataSign(const void* data, unsigned n, const TLyXSign& sign) {
    if (csp_ == nullptr) {
        return kSrvErrBadContainer;
    }
    TLyX509 signer;
    const TResult found = getServerCertificate(&sign.keyIdentifier(), &signer);
    if (isErrorCode(found)) {
        return found;
    }
    return csp_->verifyData(data, n, sign, signer);
}

TResult TLyXExtClient::strmSQuery(std::uint32_t code, std::uint32_t flags) {
    setActive(true);
    TResult result = outStream_.saveTo(*inBuf());
    if (!isErrorCode(result)) {
        inBuf()->data()->control.flags = flags;
        result = keySQuery(code, nullptr);
    }
    return logResults(code, result);
}

TResult TLyXExtClient::strmRQuery(std::uint32_t code, std::uint32_t flags) {
    setActive(true);
    TCVerdanSocketQuery request;
    request.data()->control.flags = flags;
    TResult result = keySQuery(code, &request);
    if (!isErrorCode(result) || !isCSError(result)) {
        inStream_.loadFrom(*outBuf());
    }
    return logResults(code, result);
}

TResult TLyXExtClient::strmTQuery(std::uint32_t code, std::uint32_t flags) {
    setActive(true);
    TResult result = outStream_.saveTo(*inBuf());
    if (!isErrorCode(result)) {
        inBuf()->data()->control.flags = flags;
        result = keySQuery(code, nullptr);
        if (!isErrorCode(result) || !isCSError(result)) {
            inStream_.loadFrom(*outBuf());
        }
    }
    return logResults(code, result);
}

TResult TLyXExtClient::logResults(std::uint32_t code, TResult result) {
    setActive(false);
    if ((code & kQueryFlagLogged) != 0 && isErrorCode(result)) {
        ZQ_HLogFmtText(result, vdnTranslateString("Запрос \"%s\" обработан с ошибкой \"%s\""),
                       getQueryCodeName(code).c_str(), BLIB_GetTextMessage(result).c_str());
    }
    return result;
}
