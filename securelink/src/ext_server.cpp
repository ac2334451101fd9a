// TLyExtServer: the extended server's handshake, key agreement and data queries.
#include <cstring>

#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/translation.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/random.h>

#include "securelink/defcerts.h"
#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "securelink/querycodes.h"
#include "securelink/runserver.h"
#include "securelink/settings.h"
#include "trace.h"

namespace {

std::uint32_t plainCode(std::uint32_t code) {
    return code & ~kQueryFlagBits;
}

}  // namespace

TLyExtServer::TLyExtServer() : TLyExtServer(std::make_unique<TLyExtSocketServ>()) {}

TLyExtServer::TLyExtServer(std::unique_ptr<TLyExtSocketServ> sockets)
    : socketServer_(std::move(sockets)) {
    socketServer_->setMsgServer(this);
    setSocketsServer(socketServer_.get());
}

TLyExtServer::~TLyExtServer() {
    shutDown();
}

TResult TLyExtServer::initialize(const char* service, const char* host) {
    if (!socketServer_) {
        return kSrvErrServerNotLoaded;
    }
    if (!socketsStarted_) {
        KSStartSockets();
        socketsStarted_ = true;
    }
    const TResult bound = socketServer_->initialize(service, host);
    if (isErrorCode(bound)) {
        return bound;
    }
    const TCString name = getRunServerName();
    runMutex_ = std::make_unique<TCAMutex>(name, true);
    if (isServerRun(name.c_str())) {
        ZQ_HLogText(0, "runMutex created");
    }
    return kResultOk;
}

void TLyExtServer::shutDown() {
    if (!socketServer_) {
        return;
    }
    csSetLogOutFunc(nullptr);
    stop(kStopTimeoutMs);
    setSocketsServer(nullptr);
    socketServer_.reset();
    runMutex_.reset();
    if (socketsStarted_) {
        KSDoneSockets();
        socketsStarted_ = false;
    }
}

std::uint16_t TLyExtServer::port() const {
    return socketServer_ ? socketServer_->port() : 0;
}

TResult TLyExtServer::getClientListInfo(TCVector<TCClientRemoteInfo>* list) {
    return socketServer_ ? socketServer_->getClientListInfo(list) : kSrvErrServerNotLoaded;
}

TResult TLyExtServer::postCommand(long code, long param) {
    auto request = std::make_unique<TCVerdanSocketQuery>();
    request->data()->control.code = static_cast<std::uint32_t>(code);
    request->data()->control.flags = static_cast<std::uint32_t>(param);
    return postQuery(std::move(request));
}

TResult TLyExtServer::postQuery(std::unique_ptr<TCVerdanSocketQuery> query) {
    if (!socketServer_ || !query) {
        return kSrvErrServerNotLoaded;
    }
    return socketServer_->postRequest(query.release());
}

TResult TLyExtServer::saveAnswer(TCCAStream& stream) {
    if (outBuf_ == nullptr) {
        return kSrvErrWrite;
    }
    const TCSQueryControlBlock control = outBuf_->data()->control;
    const TResult saved = stream.saveTo(*outBuf_);
    outBuf_->data()->control.init(&control, control.result);
    return saved;
}

TResult TLyExtServer::checkClientRights(TCSIOServerClient* /*client*/,
                                        const TCClientLoginInfo& /*record*/) {
    return kResultOk;
}

TResult TLyExtServer::checkClient(TCSIOServerClient* client, const TCClientLoginInfo& record) {
    if (dynamic_cast<TLyXExtServerClient*>(client) == nullptr) {
        return kSrvErrBadClientType;
    }
    client->setUserId(record.userId);
    TResult result = TCBaseMessagesServer::checkClient(client, record);
    if (!isErrorCode(result)) {
        result = checkClientRights(client, record);
    }
    const TCString name = record.getClientName();
    if (isErrorCode(result)) {
        ZQ_HLogFmtText(result, vdnTranslateString("Подключение клиента %s (%s).%s!"), name.c_str(),
                       client->address().c_str(), BLIB_GetTextMessage(result).c_str());
    } else {
        ZQ_HLogFmtText(kSrvInfoSessionStart,
                       vdnTranslateString("Начало сеанса клиента \"%s\" (%s)."), name.c_str(),
                       client->address().c_str());
    }
    return result;
}

void TLyExtServer::clientRemoved(TCSIOServerClient* client) {
    if ((client->kindFlags() & kClientKindLogSessionEnd) != 0) {
        ZQ_HLogFmtText(kSrvInfoSessionEnd,
                       vdnTranslateString("Окончание сеанса клиента \"%s\" (%s)."),
                       client->clientName().c_str(), client->address().c_str());
    }
}

const TCSBaseKey* TLyExtServer::getDhPubKey(unsigned long paramId, TResult& result) {
    if (dh_.algID() == 0) {
        TLyX509GenParams params;
        const int id = static_cast<int>(paramId);
        result = params.setNamedCurve(id, getDHNamedCurveID(id));
        if (!isErrorCode(result)) {
            result = dh_.initialize(params);
        }
        if (!isErrorCode(result)) {
            result = dh_.getSelfDERPubKey(pubKeyCache_);
        }
        if (!isErrorCode(result) && pubKeyCache_.length() > kAutificatePubKeyCapacity) {
            result = kLyXBadParameter;
        }
        if (isErrorCode(result)) {
            pubKeyCache_.clear();
            return nullptr;
        }
        return &pubKeyCache_;
    }
    if (static_cast<unsigned long>(dh_.algID()) != paramId) {
        result = kLyXDHParamMismatch;
        return nullptr;
    }
    result = kResultOk;
    return &pubKeyCache_;
}

TResult TLyExtServer::getClientCertificate(const TCIdentifier* keyId, TLyX509* out) {
    return getCertFromDefList(out, keyId);
}

TResult TLyExtServer::processQuery(TResult& /*status*/) {
    ZQ_HLogFmtText(kSrvErrBadQueryCode,
                   vdnTranslateString("Обработка команды %X, клиент - %s. %s!"),
                   inBuf_->data()->control.code | kQueryFlagLogged, current()->clientName().c_str(),
                   csGetErrorText(kSrvErrBadQueryCode).c_str());
    outStream_.reset();
    saveAnswer(outStream_);
    return kSrvErrBadQueryCode;
}

TResult TLyExtServer::processDataQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer) {
    inBuf_ = request;
    outBuf_ = answer;
    const TCSIOServerClient* client = current();
    if (client == nullptr || !client->hasState(kSocketAuthenticated)) {
        answer->data()->control.result = kSrvErrNotAuthenticated;
        return kResultOk;
    }
    TResult status = kResultOk;
    try {
        answer->data()->control.result = processQuery(status);
    } catch (...) {
        // An application's failure ends this request, never the server.
        return kSrvErrInternal;
    }
    return status == kSrvErrNoRights ? kResultOk : status;
}

TResult TLyExtServer::processLoginQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer) {
    auto* client = dynamic_cast<TLyXExtServerClient*>(current());
    if (client == nullptr) {
        return kSrvErrBadClientType;
    }
    TResult result = kResultOk;
    switch (plainCode(request->data()->control.code)) {
        case cmAuthRequest:
            result = processAuthRequest(client, answer);
            if (isErrorCode(result)) {
                ZQ_HLogFmtText(
                    result,
                    vdnTranslateString("Обработка запроса на аутентификацию клиента \"%s\". %s!"),
                    client->clientName().c_str(), BLIB_GetTextMessage(result).c_str());
            }
            break;
        case cmAuthResponce:
            result = processAuthResponce(client, request);
            if (isErrorCode(result)) {
                ZQ_HLogFmtText(
                    result,
                    vdnTranslateString("Обработка аутентификационного отклика клиента \"%s\". %s!"),
                    client->clientName().c_str(), BLIB_GetTextMessage(result).c_str());
            }
            break;
        case cmLogout:
            ZQ_HLogFmtText(kSrvInfoSessionEnd,
                           vdnTranslateString("Окончание сеанса клиента \"%s\" (%s)."),
                           client->clientName().c_str(), client->address().c_str());
            return TCBaseMessagesServer::processLoginQuery(request, answer);
        default:
            return TCBaseMessagesServer::processLoginQuery(request, answer);
    }
    answer->data()->control.result = result;
    return kResultOk;
}

TResult TLyExtServer::processAuthRequest(TLyXExtServerClient* client, TCVerdanSocketQuery* answer) {
    TLyXAutificateInfo info;
    TResult result = LyX_GenRandom(info.data.gamma, sizeof info.data.gamma);
    if (isErrorCode(result)) {
        return result;
    }
    client->setGamma(info.data.gamma);
    const TCSBaseKey* key = getDhPubKey(kAutificateDHParamId, result);
    if (key == nullptr) {
        return result;
    }
    result = info.data.setPubKey(*key, kAutificateDHParamId);
    if (!isErrorCode(result)) {
        result = csp_.signData(&info.data, sizeof info.data, info.sign);
    }
    TCCAStream stream;
    if (!isErrorCode(result)) {
        result = info.writeTo(stream);
    }
    if (!isErrorCode(result)) {
        result = answer->setData(stream.data(), static_cast<unsigned>(stream.size()));
    }
    return result;
}

TResult TLyExtServer::processAuthResponce(TLyXExtServerClient* client,
                                          TCVerdanSocketQuery* request) {
    TLyXAutificateInfo info;
    TCCAStream stream(*request);
    TResult result = info.readFrom(stream);
    if (isErrorCode(result)) {
        return result;
    }
    if (std::memcmp(info.data.gamma, client->gamma(), sizeof info.data.gamma) != 0) {
        return kSrvErrBadAuthData;
    }
    TLyX509 signer;
    result = getClientCertificate(&info.sign.keyIdentifier(), &signer);
    if (!isErrorCode(result)) {
        result = csp_.verifyData(&info.data, sizeof info.data, info.sign, signer);
    }
    if (isErrorCode(result)) {
        ZQ_HLogFmtText(result,
                       vdnTranslateString("Проверка аутентификационных данных клиента \"%s\". %s!"),
                       client->clientName().c_str(), BLIB_GetTextMessage(result).c_str());
        return result;
    }
    TCSBaseKey clientKey;
    result = info.data.getPubKey(clientKey);
    if (isErrorCode(result)) {
        return result;
    }
    client->workKey().setLength(kLyXWorkKeyLength);
    result = dh_.getDERDerivedGOSTKey(clientKey.data(), clientKey.length(), client->workKey());
    if (!isErrorCode(result)) {
        result = client->initVerdans();
    }
    if (isErrorCode(result)) {
        client->workKey().clear();
        return result;
    }
    client->setState(kSocketAuthenticated);
    return kResultOk;
}
