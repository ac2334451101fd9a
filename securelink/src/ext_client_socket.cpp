// TLyXExtClientSocket: the certificate handshake, the key agreement and the frame encryption of
// the client end.
#include <cstring>

#include <pkiapi/container.h>
#include <pkicore/keyagreement.h>

#include "client_callbacks.h"
#include "securelink/castream.h"
#include "securelink/clientsession.h"
#include "securelink/errors.h"
#include "securelink/querycodes.h"
#include "session_cipher.h"
#include "session_codes.h"

TLyXExtClientSocket::TLyXExtClientSocket(TLyXExtClient* owner, const char* service)
    : TCIOClientSocket(owner, service) {}

TLyXExtClientSocket::~TLyXExtClientSocket() = default;

TLyXExtClient* TLyXExtClientSocket::extOwner() const {
    return dynamic_cast<TLyXExtClient*>(owner());
}

TResult TLyXExtClientSocket::codeQuery(TCVerdanSocketQuery* query) {
    return transformQueryPayload(workKey_.empty() ? nullptr : outgoing_.get(), query);
}

TResult TLyXExtClientSocket::decodeQuery(TCVerdanSocketQuery* query) {
    return transformQueryPayload(workKey_.empty() ? nullptr : incoming_.get(), query);
}

TResult TLyXExtClientSocket::createLoginInfo(std::uint32_t code, TCClientLoginInfo* record) {
    if (TLyXExtClient* owner = extOwner()) {
        const TResult filled = owner->createLoginInfo(code, record);
        if (isErrorCode(filled)) {
            return filled;
        }
    }
    return TCIOClientSocket::createLoginInfo(code, record);
}

TResult TLyXExtClientSocket::doExchange(std::uint32_t kind, std::uint32_t code) {
    const TResult result = TCIOClientSocket::doExchange(kind, code);
    if (kind != kQueryKindLogin &&
        (result == kSrvErrWaitTimeout || checkBreakConnection(result) != 0)) {
        notifyLyXClientTimeout(static_cast<int>(result));
    }
    return result;
}

TResult TLyXExtClientSocket::initVerdans() {
    return initSessionCiphers(workKey_, gamma_, TLyXChannel::clientToServer, outgoing_, incoming_);
}

TResult TLyXExtClientSocket::processXAutificateInfo(TLyXAutificateInfo& info) {
    TLyX509GenParams params;
    const int paramId = info.data.dhParamId;
    TResult result = params.setNamedCurve(paramId, getDHNamedCurveID(paramId));
    TLyXEvpDH dh;
    if (!isErrorCode(result)) {
        result = dh.initialize(params);
    }
    TCSBaseKey serverKey;
    if (!isErrorCode(result)) {
        result = info.data.getPubKey(serverKey);
    }
    if (!isErrorCode(result)) {
        workKey_.setLength(kLyXWorkKeyLength);
        result = dh.getDERDerivedGOSTKey(serverKey.data(), serverKey.length(), workKey_);
    }
    if (isErrorCode(result)) {
        workKey_.clear();
        return result;
    }
    workKey_.setLength(kLyXWorkKeyLength);
    std::memcpy(gamma_, info.data.gamma, sizeof gamma_);
    TCSBaseKey ownKey;
    result = dh.getSelfDERPubKey(ownKey);
    if (!isErrorCode(result)) {
        result = info.data.setPubKey(ownKey, info.data.dhParamId);
    }
    if (!isErrorCode(result)) {
        result = initVerdans();
    }
    if (isErrorCode(result)) {
        workKey_.clear();
    }
    return result;
}

TResult TLyXExtClientSocket::login() {
    if (hasState(kSocketLoggedIn)) {
        return kResultOk;
    }
    clearState(kSocketLoggedOut);
    // A new login never runs on the key of an earlier one.
    workKey_.clear();
    outgoing_.reset();
    incoming_.reset();
    TLyXExtClient* owner = extOwner();
    if (owner == nullptr || owner->csp() == nullptr) {
        return kSrvErrBadContainer;
    }
    TCClientLoginInfo record;
    TResult result = sendLoginRecord(record);
    if (isErrorCode(result)) {
        return result;
    }
    result = query(kAuthRequestQueryCode, nullptr, 0, nullptr, 0);
    if (isErrorCode(result)) {
        return result;
    }
    TLyXAutificateInfo info;
    TCCAStream received(answer());
    result = info.readFrom(received);
    if (isErrorCode(result)) {
        return result;
    }
    if ((loginOptions_ & kLoginOptionSkipServerCheck) == 0) {
        result = owner->verifyDataSign(&info.data, sizeof info.data, info.sign);
        if (isErrorCode(result)) {
            return result;
        }
    }
    result = processXAutificateInfo(info);
    if (isErrorCode(result)) {
        return result;
    }
    result = owner->csp()->signData(&info.data, sizeof info.data, info.sign);
    if (isErrorCode(result)) {
        return result;
    }
    TCCAStream& out = owner->outStream();
    out.reset();
    result = info.writeTo(out);
    if (isErrorCode(result)) {
        return result;
    }
    result =
        query(kAuthResponceQueryCode, out.data(), static_cast<unsigned>(out.size()), nullptr, 0);
    if (!isErrorCode(result)) {
        setState(kSocketLoggedIn);
    }
    return result;
}
