// TCIOClientSocket: login, logout and the request/answer exchange of a client connection.
#include <unistd.h>

#include <algorithm>

#include <baselib/sockerr.h>
#include <baselib/translation.h>

#include "securelink/clientsession.h"
#include "securelink/errors.h"
#include "securelink/querycodes.h"
#include "securelink/settings.h"
#include "session_codes.h"
#include "trace.h"

namespace {

bool isFinalAnswerKind(std::uint32_t kind) {
    switch (kind) {
        case kQueryKindLogin:
        case kQueryKindData:
        case kQueryKindControl:
        case kQueryKindCommon:
        case kQueryKindAnswer:
        case kQueryKindNotification:
            return true;
        default:
            return false;
    }
}

}  // namespace

TCIOClientSocket::TCIOClientSocket(TCVerdanBaseIOClient* owner, const char* service)
    : request_(std::make_unique<TCVerdanSocketQuery>()),
      answer_(std::make_unique<TCVerdanSocketQuery>()),
      owner_(owner),
      clientName_(tcs::format("CDSClient_%X", static_cast<unsigned>(::getpid()))) {
    setService(service);
}

TCIOClientSocket::~TCIOClientSocket() = default;

void TCIOClientSocket::setService(const char* service) {
    const TCString text = service != nullptr ? service : "";
    service_ = text.substr(0, kServiceLength);
}

void TCIOClientSocket::setClientName(const char* name) {
    clientName_ = name != nullptr ? name : "";
}

void TCIOClientSocket::setServResults(std::uint32_t first, std::uint32_t second,
                                      std::uint32_t third) {
    servResults_[0] = first;
    servResults_[1] = second;
    servResults_[2] = third;
}

TResult TCIOClientSocket::createLoginInfo(std::uint32_t /*code*/, TCClientLoginInfo* record) {
    record->clientRevision = securelinkRevision();
    return kResultOk;
}

TResult TCIOClientSocket::sendLoginRecord(TCClientLoginInfo& record) {
    TResult result = createLoginInfo(kLoginQueryCode, &record);
    if (isErrorCode(result)) {
        return result;
    }
    result = query(kLoginQueryCode, &record, sizeof record, nullptr, 0);
    if (!isErrorCode(result)) {
        serverRevision_ = answer_->data()->header.senderRevision;
    }
    return result;
}

TResult TCIOClientSocket::login() {
    if (hasState(kSocketLoggedIn)) {
        return kResultOk;
    }
    clearState(kSocketLoggedOut);
    TCClientLoginInfo record(clientName_.c_str(), loginFlags_, userWord_, 0);
    const TResult result = sendLoginRecord(record);
    if (!isErrorCode(result)) {
        setState(kSocketLoggedIn);
    }
    return result;
}

TResult TCIOClientSocket::logout() {
    if (!hasState(kSocketLoggedIn)) {
        return kResultOk;
    }
    TCClientLoginInfo record(clientName_.c_str(), loginFlags_, 0, 0);
    TResult result = createLoginInfo(kLogoutQueryCode, &record);
    if (!isErrorCode(result)) {
        result = query(kLogoutQueryCode, &record, sizeof record, nullptr, 0);
    }
    setState(kSocketLoggedOut);
    breakConnection();
    return result;
}

void TCIOClientSocket::breakConnection() {
    TCClientSocket::breakConnection();
    clearState(0xFFFFFFFFu);
}

TResult TCIOClientSocket::establishConnection(const char* host) {
    const TResult connected = connect(host != nullptr ? host : "127.0.0.1", service_.c_str());
    if (isErrorCode(connected)) {
        return connected;
    }
    return login();
}

TResult TCIOClientSocket::processResponce(TCVerdanSocketQuery* answer) {
    return owner_ != nullptr ? owner_->processResponce(answer) : kResultOk;
}

TResult TCIOClientSocket::query(std::uint32_t code, const void* data, unsigned n, void* out,
                                unsigned outSize) {
    setState(kSocketInExchange);
    request_->clear();
    TResult result = request_->setData(data, n);
    if (isErrorCode(result)) {
        clearState(kSocketInExchange);
        return result;
    }
    request_->data()->control.code = code;
    result = doExchange(code & kQueryKindMask, code);
    if (isErrorCode(result)) {
        return result;
    }
    if (out != nullptr && outSize > 0) {
        const unsigned copied =
            static_cast<unsigned>(std::min<std::size_t>(outSize, answer_->availableDataSize()));
        answer_->getData(out, copied);
    }
    return answer_->data()->control.result;
}

TResult TCIOClientSocket::readAnswer(bool plain) {
    // Readable without a byte waiting: the server closed the connection.
    if (isErrorCode(getRecvDataLength())) {
        return srvSocketCode(WSAECONNRESET);
    }
    if (plain) {
        return readCheckedQuery(answer_.get());
    }
    TResult result = readQuery(answer_.get());
    if (isErrorCode(result)) {
        return result;
    }
    result = decodeQuery(answer_.get());
    if (isErrorCode(result)) {
        return result;
    }
    result = answer_->check();
    SL_TRACE("Проверили целостность,  результат  - %d", static_cast<int>(result));
    return result;
}

TResult TCIOClientSocket::doExchange(std::uint32_t kind, std::uint32_t code) {
    TCThreadObject::setActive(true);
    request_->init();
    const bool plain = kind == kQueryKindLogin;
    if (!plain) {
        const TResult coded = codeQuery(request_.get());
        SL_TRACE("Зашифровали запрос,  результат  - %d", static_cast<int>(coded));
        if (isErrorCode(coded)) {
            return coded;
        }
    }
    TResult result = write(&request_->data()->header);
    SL_TRACE("Отправили запрос, тип - 0x%0X, команда - %s, размер запроса - %d размер данных- %d",
             kind, getQueryCodeName(code).c_str(), static_cast<int>(request_->size()),
             static_cast<int>(request_->dataSize()));
    if (isErrorCode(result)) {
        return result;
    }
    const bool loggingOut = (code & kQueryNameMask) == (kLogoutQueryCode & kQueryNameMask);
    for (;;) {
        result = waitForDataTime(static_cast<unsigned>(KSGetDataTimeOut()));
        if (!isErrorCode(result)) {
            result = readAnswer(plain);
        }
        if (loggingOut && result == srvSocketCode(WSAECONNRESET)) {
            // The server ends a session by closing it.
            SL_TRACE("Logout OK!");
            clearState(kSocketInExchange);
            return kResultOk;
        }
        if (isErrorCode(result)) {
            return result;
        }
        const std::uint32_t answerKind = answer_->data()->control.kind();
        if (answerKind != kQueryKindIntermediate) {
            clearState(kSocketInExchange);
            return isFinalAnswerKind(answerKind) ? answer_->data()->control.result
                                                 : kSrvErrUnknownAnswer;
        }
        result = processResponce(answer_.get());
        SL_TRACE("Обработали отклик,  результат  - %d", static_cast<int>(result));
        if (isErrorCode(result)) {
            breakConnection();
            return result;
        }
    }
}
