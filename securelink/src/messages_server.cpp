// TCBaseMessagesServer: the message thread, which serves the queued requests one at a time.
#include <atomic>
#include <mutex>

#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "securelink/querycodes.h"

namespace {

std::atomic<std::uint16_t> serverRevision{1};

std::uint32_t plainCode(std::uint32_t code) {
    return code & ~kQueryFlagBits;
}

}  // namespace

TCBaseMessagesServer::TCBaseMessagesServer() = default;

TCBaseMessagesServer::~TCBaseMessagesServer() {
    TCThreadObject::stop(kInfinite);
}

std::uint16_t TCBaseMessagesServer::getServerRevision() {
    return serverRevision.load();
}

void TCBaseMessagesServer::setServerRevision(std::uint16_t revision) {
    serverRevision.store(revision);
}

TCString TCBaseMessagesServer::getDebugName() const {
    return tcs::format("Queries_Processor_%X", static_cast<unsigned>(getID()));
}

TResult TCBaseMessagesServer::doStart() {
    return socketsServer_ != nullptr ? socketsServer_->start() : kSrvErrServerNotLoaded;
}

void TCBaseMessagesServer::doTerminate() {
    requestEvent_.set();
}

bool TCBaseMessagesServer::stop(unsigned /*timeoutMs*/) {
    const bool stopped = TCThreadObject::stop(kStopTimeoutMs);
    if (socketsServer_ != nullptr) {
        return socketsServer_->stop(kStopTimeoutMs) && stopped;
    }
    return stopped;
}

TResult TCBaseMessagesServer::doExecute() {
    if (socketsServer_ == nullptr) {
        Sleep(kRequestWaitMs);
        return kResultOk;
    }
    if (requestEvent_.wait(kRequestWaitMs)) {
        while (socketsServer_->pendingRequests() > 0 && !stopRequested()) {
            processMessages();
        }
        socketsServer_->updateConnectionLists();
    } else {
        socketsServer_->updateConnectionLists();
        onIdle();
    }
    return kResultOk;
}

void TCBaseMessagesServer::onIdle() {}

TResult TCBaseMessagesServer::processMessages() {
    std::lock_guard serving(servingLock_);
    busy_.store(true);
    current_ = nullptr;
    const TResult result = processClientRequests();
    if (isErrorCode(result) && current_ != nullptr) {
        current_->breakConnection();
    }
    current_ = nullptr;
    busy_.store(false);
    return result;
}

TResult TCBaseMessagesServer::processClientRequests() {
    std::unique_ptr<TCVerdanSocketQuery> request = socketsServer_->takeRequest();
    if (!request) {
        return kResultOk;
    }
    const TCSQueryControlBlock control = request->data()->control;
    if (control.kind() == kQueryKindInternal) {
        return processInternalCommands(request.get());
    }
    auto* client = dynamic_cast<TCSIOServerClient*>(request->connection());
    if (client == nullptr) {
        return kSrvErrNotRegistered;
    }
    current_ = client;
    TCVerdanSocketQuery answer(client);
    answer.data()->control.init(&control);
    const TResult result = processClientQuery(request.get(), &answer);
    if (isErrorCode(result)) {
        socketsServer_->csHLogFmtText(
            result, vdnTranslateString("Обработка команды %s клиента \"%s\". %s!"),
            getQueryCodeName(control.code).c_str(), client->clientName().c_str(),
            BLIB_GetTextMessage(result).c_str());
        return result;
    }
    client->incTransCount();
    if ((control.code & kQueryFlagAckAtOnce) == 0) {
        postMessage(&answer, control.kind());
    }
    return result;
}

TResult TCBaseMessagesServer::processClientQuery(TCVerdanSocketQuery* request,
                                                 TCVerdanSocketQuery* answer) {
    switch (request->data()->control.kind()) {
        case kQueryKindLogin:
            return processLoginQuery(request, answer);
        case kQueryKindData:
            return processDataQuery(request, answer);
        case kQueryKindControl:
            return processControlQuery(request, answer);
        case kQueryKindCommon:
            return processCommonQuery(request, answer);
        case kQueryKindAlert:
            return processAlertQuery(request, answer);
        default:
            answer->data()->control.result = kSrvErrBadQueryCode;
            return kResultOk;
    }
}

TResult TCBaseMessagesServer::processDataQuery(TCVerdanSocketQuery* /*request*/,
                                               TCVerdanSocketQuery* answer) {
    answer->data()->control.result = kSrvErrBadQueryCode;
    return kResultOk;
}

TResult TCBaseMessagesServer::processAlertQuery(TCVerdanSocketQuery* /*request*/,
                                                TCVerdanSocketQuery* answer) {
    answer->data()->control.result = kSrvErrBadQueryCode;
    return kResultOk;
}

TResult TCBaseMessagesServer::processCommonQuery(TCVerdanSocketQuery* /*request*/,
                                                 TCVerdanSocketQuery* answer) {
    answer->data()->control.result = kSrvErrBadQueryCode;
    return kResultOk;
}

TResult TCBaseMessagesServer::processControlQuery(TCVerdanSocketQuery* /*request*/,
                                                  TCVerdanSocketQuery* answer) {
    answer->data()->control.result = kSrvErrBadQueryCode;
    return kResultOk;
}

TResult TCBaseMessagesServer::processLoginQuery(TCVerdanSocketQuery* request,
                                                TCVerdanSocketQuery* answer) {
    const std::uint32_t code = plainCode(request->data()->control.code);
    if (code == cmI_mLive) {
        answer->data()->control.result = kResultOk;
        return kResultOk;
    }
    if (code != cmLogout) {
        answer->data()->control.result = kSrvErrBadQueryCode;
        return kResultOk;
    }
    TCClientLoginInfo record;
    request->getData(&record, sizeof record);
    const TResult allowed = beforeClientLogout(record);
    if (isErrorCode(allowed)) {
        return allowed;
    }
    // The client learns of the logout by the connection's close: no answer.
    TCSIOServerClient* client = current_;
    client->clearState(kSocketLoggedIn);
    client->setState(kSocketLoggedOut);
    client->answerEvent().set();
    client->breakConnection();
    afterClientLogout(record);
    return kResultOk;
}

TResult TCBaseMessagesServer::postMessage(TCVerdanSocketQuery* answer, std::uint32_t kind) {
    TCSIOServerClient* client = current_;
    if (client == nullptr || client->hasState(kSocketLoggedOut) ||
        client->hasState(kSocketBrokenByServer)) {
        return kResultOk;
    }
    TCSQueryControlBlock& control = answer->data()->control;
    control.code = (kind & kQueryKindMask) | (control.code & 0xFFFFu);
    setServResults(&control);
    if (!client->postAnswer(std::make_unique<TCVerdanSocketQuery>(*answer))) {
        return kSrvErrServerBusy;
    }
    return kResultOk;
}

void TCBaseMessagesServer::setServResults(TCSQueryControlBlock* /*control*/) {}

TResult TCBaseMessagesServer::checkClient(TCSIOServerClient* client,
                                          const TCClientLoginInfo& record) {
    client->setClientRevision(record.clientRevision);
    client->setLocality();
    return kResultOk;
}

TResult TCBaseMessagesServer::beforeClientLogout(const TCClientLoginInfo& /*record*/) {
    return kResultOk;
}

void TCBaseMessagesServer::afterClientLogout(const TCClientLoginInfo& /*record*/) {}

void TCBaseMessagesServer::removeClient(int socket) {
    if (socketsServer_ == nullptr) {
        return;
    }
    TCSServerSocketConnections& list = socketsServer_->connectionsList();
    if (!list.lock()) {
        return;
    }
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.getClient(i)->getSocket() == socket) {
            socketsServer_->removeClient(list.getClient(i));
            break;
        }
    }
    list.unlock();
}

void TCBaseMessagesServer::clientRemoved(TCSIOServerClient* /*client*/) {}

TResult TCBaseMessagesServer::processInternalCommands(TCVerdanSocketQuery* /*request*/) {
    return kResultOk;
}

std::uint32_t TCBaseMessagesServer::getClientTransCount(int index) {
    if (socketsServer_ == nullptr || index < 0) {
        return 0;
    }
    TCSServerSocketConnections& list = socketsServer_->connectionsList();
    if (!list.lock()) {
        return 0;
    }
    const auto* client =
        static_cast<const TCSIOServerClient*>(list.getClient(static_cast<std::size_t>(index)));
    const std::uint32_t count = client != nullptr ? client->transCount() : 0;
    list.unlock();
    return count;
}
