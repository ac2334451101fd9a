// TCSIOServerClient: one accepted connection; its thread reads a request, hands it to the message
// thread (or answers it here) and writes the answers that come back.
#include <poll.h>

#include <cstdarg>
#include <cstring>

#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/timeutil.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "securelink/querycodes.h"
#include "securelink/settings.h"
#include "trace.h"

namespace {

constexpr unsigned kSocketWaitMs = 100;
constexpr unsigned kAnswerStepMs = 20;
constexpr int kAnswerSteps = 30000;

}  // namespace

TCSIOServerClient::TCSIOServerClient(TCSIOSocketsServer* server)
    : TCServerClientSocket(server), lastReceiveTime_(u_time()) {}

TCSIOServerClient::~TCSIOServerClient() {
    stop(kInfinite);
}

TCSIOSocketsServer* TCSIOServerClient::ioServer() const {
    return static_cast<TCSIOSocketsServer*>(server());
}

void TCSIOServerClient::clear() {
    ownerData_.reset();
    clientName_.clear();
    loginOptions_ = 0;
    clientRevision_ = 0;
}

void TCSIOServerClient::setupLoginData(const TCClientLoginInfo& record) {
    const TCString name = record.getClientName();
    clientName_ = name.substr(0, tcs::utf8PrefixLength(name, kClientNameLength));
    loginOptions_ = record.loginOptions;
    SL_TRACE("Клиент \"%s\" (%s), опции входа 0x%X", clientName_.c_str(), address().c_str(),
             loginOptions_);
}

void TCSIOServerClient::setLocality() {
    locality_ = tcs::startsWith(address(), "127.0.0.") ? kClientLocal : kClientRemote;
}

TCString TCSIOServerClient::clientName() const {
    return clientName_;
}

void* TCSIOServerClient::newOwnerData(std::size_t size) {
    ownerData_ = std::make_unique<std::uint8_t[]>(size);
    return ownerData_.get();
}

TResult TCSIOServerClient::start() {
    answerEvent_.reset();
    return TCServerClientSocket::start();
}

bool TCSIOServerClient::stop(unsigned timeoutMs) {
    // The answer wait sees the stop at its next step; the event ends that step at once.
    requestStop();
    answerEvent_.set();
    return TCServerClientSocket::stop(timeoutMs);
}

TCString TCSIOServerClient::getDebugName() const {
    return tcs::format("SrvClient_%X", static_cast<unsigned>(getID()));
}

TCString TCSIOServerClient::getName() const {
    return tcs::format("%s(%s)", clientName_.c_str(), address().c_str());
}

void TCSIOServerClient::breakConnection() {
    // Both the connection's thread and the message thread may end it; once is enough.
    if (breaking_.exchange(true) || getSocket() == kNoSocket) {
        return;
    }
    TCThreadObject::setActive(false);
    stop(TCSServerSocket::kStopTimeoutMs);
    setState(kSocketBrokenByServer);
    SL_TRACE("Разрываем соединение с клиентом %s", getName().c_str());
    close();
    if (TCSIOSocketsServer* server = ioServer()) {
        server->removeClient(this);
    }
}

bool TCSIOServerClient::isEqual(TCClientSocket* other) {
    const auto* client = dynamic_cast<const TCSIOServerClient*>(other);
    return client != nullptr && client != this && client->userId_ == userId_ &&
           client->clientName_ == clientName_ && client->address() == address();
}

bool TCSIOServerClient::isHanging() {
    const long timeout = getClientCheckTimeout();
    if ((loginOptions_ & kLoginOptionNoInactivityCheck) != 0 || timeout <= 0) {
        return false;
    }
    if (!Lock()) {
        return true;
    }
    const std::uint32_t silent = u_time() - lastReceiveTime_.load();
    Unlock();
    if (silent <= static_cast<std::uint32_t>(timeout)) {
        return false;
    }
    ZQ_HLogFmtText(kSrvErrInactive,
                   vdnTranslateString("Клиент %s неактивен %d с и будет автоматически удален"),
                   getName().c_str(), static_cast<int>(silent));
    return true;
}

TResult TCSIOServerClient::afterReceiveData(TCVerdanSocketQuery* query) {
    const TResult decoded = decodeQuery(query);
    return isErrorCode(decoded) ? decoded : query->check();
}

TResult TCSIOServerClient::beforeSendData(TCVerdanSocketQuery* query) {
    query->init();
    return codeQuery(query);
}

TResult TCSIOServerClient::receiveData(TCVerdanSocketQuery* query) {
    TResult result = readQuery(query);
    if (!isErrorCode(result)) {
        lastReceiveTime_.store(u_time());
        result = afterReceiveData(query);
    }
    if (isErrorCode(result)) {
        SL_TRACE("Прием данных от клиента \"%s\". %s!", getName().c_str(),
                 getCServerErrorText(result).c_str());
    }
    return result;
}

TResult TCSIOServerClient::sendData(TCVerdanSocketQuery* query) {
    const TResult prepared = beforeSendData(query);
    if (isErrorCode(prepared)) {
        return prepared;
    }
    return write(&query->data()->header);
}

bool TCSIOServerClient::postAnswer(std::unique_ptr<TCVerdanSocketQuery> answer) {
    if (!answers_.push(std::move(answer))) {
        return false;
    }
    answerEvent_.set();
    return true;
}

void TCSIOServerClient::answerHere(std::unique_ptr<TCVerdanSocketQuery> answer) {
    if (postAnswer(std::move(answer))) {
        incTransCount();
    }
}

TResult TCSIOServerClient::doHandleNotificationQuery(TCVerdanSocketQuery* /*request*/,
                                                     TCVerdanSocketQuery* /*answer*/,
                                                     bool& handled) {
    handled = false;
    return kSrvErrBadQueryCode;
}

bool TCSIOServerClient::handleNotificationQuery(TCVerdanSocketQuery* request) {
    auto answer = std::make_unique<TCVerdanSocketQuery>(this);
    bool handled = false;
    const TResult result = doHandleNotificationQuery(request, answer.get(), handled);
    if (!handled) {
        return false;
    }
    if (isErrorCode(result)) {
        ZQ_HLogFmtText(result,
                       vdnTranslateString("Обработка запроса на оповещение %s клиента %s. %s!"),
                       getQueryCodeName(request->data()->control.code).c_str(), getName().c_str(),
                       getCServerErrorText(result).c_str());
        answer->data()->control.result = result;
    }
    answer->data()->control.init(&request->data()->control);
    answerHere(std::move(answer));
    return true;
}

TResult TCSIOServerClient::processRead() {
    auto request = std::make_unique<TCVerdanSocketQuery>(this);
    const TResult received = receiveData(request.get());
    if (isErrorCode(received)) {
        ZQ_HLogFmtText(received, vdnTranslateString("Чтение данных клиента %s. %s!"),
                       getName().c_str(), getCServerErrorText(received).c_str());
        return received;
    }
    const TCSQueryControlBlock control = request->data()->control;
    if (control.kind() == kQueryKindNotification && handleNotificationQuery(request.get())) {
        return kResultOk;
    }
    request->setConnection(this);
    const TResult posted = ioServer()->postRequest(request.release());
    if (isErrorCode(posted)) {
        return posted;
    }
    if ((control.code & kQueryFlagAckAtOnce) != 0) {
        auto ack = std::make_unique<TCVerdanSocketQuery>(this);
        ack->data()->control.init(&control);
        answerHere(std::move(ack));
    }
    return kResultOk;
}

TResult TCSIOServerClient::processWrite(bool& finalWritten) {
    finalWritten = false;
    // No readiness wait first: the write itself is bounded and reports a broken connection.
    std::unique_ptr<TCVerdanSocketQuery> answer;
    while (answers_.pop(answer)) {
        const bool intermediate = answer->data()->control.kind() == kQueryKindIntermediate;
        const TResult sent = sendData(answer.get());
        if (isErrorCode(sent)) {
            return sent;
        }
        finalWritten = !intermediate;
    }
    return kResultOk;
}

TResult TCSIOServerClient::serveAnswers() {
    for (int step = 0; step < kAnswerSteps; ++step) {
        if (!isActive() || stopRequested()) {
            breakConnection();
            return kResultOk;
        }
        if (!answerEvent_.wait(kAnswerStepMs) && answers_.empty()) {
            continue;
        }
        // An intermediate answer (kind 0x080000) is followed by more: the exchange of this
        // request goes on until a final one is written.
        bool finalWritten = false;
        const TResult written = processWrite(finalWritten);
        if (isErrorCode(written) || finalWritten) {
            return written;
        }
    }
    return kSrvErrWaitTimeout;
}

TResult TCSIOServerClient::processTransactions() {
    const std::optional<TResult> readable = waitReady(POLLIN, kSocketWaitMs);
    if (!readable) {
        return kResultOk;
    }
    if (isErrorCode(*readable)) {
        return *readable;
    }
    if (isErrorCode(checkConnection())) {
        return kResultOk;  // the peer closed; checkConnection broke the connection
    }
    TResult result = processRead();
    if (isErrorCode(result)) {
        return result;
    }
    return serveAnswers();
}

TResult TCSIOServerClient::doExecute() {
    const TResult result = processTransactions();
    if (isErrorCode(result)) {
        breakConnection();
    }
    return result;
}
