// TCSIOSocketsServer: the accept thread's logins, the request queue, removals and the inactivity
// sweep of the server.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/sockerr.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "securelink/querycodes.h"
#include "securelink/settings.h"
#include "session_codes.h"
#include "socket_util.h"
#include "trace.h"

namespace {

constexpr int kLoginWaitStepMs = 100;

void copyText(char* field, std::size_t capacity, const TCString& text) {
    std::memset(field, 0, capacity);
    std::memcpy(field, text.data(), tcs::utf8PrefixLength(text, capacity - 1));
}

}  // namespace

TCSIOSocketsServer::TCSIOSocketsServer() : trash_(std::make_unique<TCServerClientTrash>(this)) {}

TCSIOSocketsServer::~TCSIOSocketsServer() {
    stop(kStopTimeoutMs);
    requests_.clear();
}

bool TCSIOSocketsServer::stop(unsigned timeoutMs) {
    const bool stopped = TCSServerSocket::stop(timeoutMs);
    // The accept thread has handed every connection to the trash; its stop joins their threads,
    // which would otherwise still reach this server while it is being destroyed.
    trash_->stop();
    return stopped;
}

TCString TCSIOSocketsServer::getDebugName() const {
    return tcs::format("SocketServer_%X", static_cast<unsigned>(getID()));
}

void TCSIOSocketsServer::signalClientRequest() {
    if (msgServer_ != nullptr) {
        msgServer_->requestEvent().set();
    }
}

void TCSIOSocketsServer::csHLogFmtText(TResult code, const char* format, ...) {
    std::lock_guard lock(logSection_);
    va_list args;
    va_start(args, format);
    logText_ = tcs::vformat(format, args);
    va_end(args);
    ZQ_HLogText(code, logText_.c_str());
}

std::unique_ptr<TCServerClientSocket> TCSIOSocketsServer::newClient() {
    return std::make_unique<TCSIOServerClient>(this);
}

TResult TCSIOSocketsServer::doStart() {
    const TResult started = trash_->start();
    return isErrorCode(started) ? started : TCSServerSocket::doStart();
}

void TCSIOSocketsServer::doTerminate() {
    TCThreadObject::setActive(false);
    // Every connection goes the way of a removal: the trash stops and destroys it. Stopping them
    // here, under the list lock, would wait for threads that may be waiting for that lock.
    TCSServerSocketConnections& list = connectionsList();
    if (!list.lock()) {
        return;
    }
    while (list.count() > 0) {
        removeClient(list.getClient(0));
    }
    list.unlock();
}

TResult TCSIOSocketsServer::autentificateClient(TCSIOServerClient* client,
                                                const TCVerdanSocketQuery& login) {
    TCClientLoginInfo record;
    if ((login.data()->control.code & ~kQueryFlagBits) != cmLogin ||
        isErrorCode(login.getData(&record, sizeof record))) {
        return kSrvErrBadFormat;
    }
    if (msgServer_ == nullptr) {
        return kSrvErrServerNotLoaded;
    }
    const TResult checked = msgServer_->checkClient(client, record);
    if (!isErrorCode(checked)) {
        client->setupLoginData(record);
    }
    return checked;
}

TResult TCSIOSocketsServer::waitForLoginFrame(TCSIOServerClient* connection) {
    // In short steps: a stop of the server is not held up by a client that sends nothing.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(KSGetDataTimeOut());
    for (;;) {
        switch (waitSocket(connection->getSocket(), POLLIN, kLoginWaitStepMs)) {
            case SocketReadiness::ready:
                return kResultOk;
            case SocketReadiness::failed:
                return connection->wsaError();
            case SocketReadiness::timedOut:
                break;
        }
        if (stopRequested() || std::chrono::steady_clock::now() >= deadline) {
            return srvSocketCode(WSAETIMEDOUT);
        }
    }
}

TResult TCSIOSocketsServer::doLoginClient(TCServerClientSocket* client) {
    auto* connection = dynamic_cast<TCSIOServerClient*>(client);
    if (connection == nullptr) {
        return kSrvErrBadClientType;
    }
    TCVerdanSocketQuery login(connection);
    TResult result = waitForLoginFrame(connection);
    if (!isErrorCode(result)) {
        result = connection->receiveData(&login);
    }
    if (!isErrorCode(result)) {
        result = autentificateClient(connection, login);
    }
    if (isErrorCode(result)) {
        TCClientLoginInfo record;
        login.getData(&record, sizeof record);
        ZQ_HLogFmtText(result,
                       vdnTranslateString("Отказано в соединении клиенту \"%s\", %s (%s), "
                                          "причина -%s"),
                       record.getClientName().c_str(), connection->address().c_str(),
                       connection->hostName().c_str(), BLIB_GetTextMessage(result).c_str());
        return result;
    }
    connection->setState(kSocketLoggedIn);
    connection->incTransCount();
    if (singleConnection()) {
        checkAlreadyConnected(connection);
    }
    return kResultOk;
}

TCServerClientSocket* TCSIOSocketsServer::addClient(std::unique_ptr<TCServerClientSocket> client,
                                                    TResult& result) {
    auto* connection = dynamic_cast<TCSIOServerClient*>(client.get());
    if (connection == nullptr) {
        result = kSrvErrBadClientType;
        return nullptr;
    }
    connection->setConnectionId(static_cast<std::uint32_t>(connection->getID()));
    if (TCSServerSocket::addClient(std::move(client), result) == nullptr) {
        return nullptr;
    }
    // Nothing else writes to the connection before the client has this answer.
    TCVerdanSocketQuery answer(connection);
    answer.data()->control.code = kLoginQueryCode;
    answer.data()->header.senderRevision = TCBaseMessagesServer::getServerRevision();
    result = connection->sendData(&answer);
    if (isErrorCode(result)) {
        connection->breakConnection();
        return nullptr;
    }
    return connection;
}

TResult TCSIOSocketsServer::checkAlreadyConnected(TCSIOServerClient* client) {
    TCSServerSocketConnections& list = connectionsList();
    if (!list.lock()) {
        return kSrvErrServerBusy;
    }
    for (std::size_t i = 0; i < list.count(); ++i) {
        auto* older = static_cast<TCSIOServerClient*>(list.getClient(i));
        if (older->isEqual(client)) {
            ZQ_HLogFmtText(kSrvWarnReconnected,
                           vdnTranslateString("Повторное подключение клиента \"%s\"(%s).Предыдущее "
                                              "соединение будет закрыто."),
                           older->clientName().c_str(), older->address().c_str());
            removeClient(older);
            break;
        }
    }
    list.unlock();
    return kResultOk;
}

void TCSIOSocketsServer::removeClient(TCServerClientSocket* client) {
    std::unique_ptr<TCServerClientSocket> taken = connectionsList().take(client);
    if (!taken) {
        SL_TRACE("client \"%s\" already deleting!", client->getName().c_str());
        return;
    }
    // Its thread ends in the trash, which alone destroys it.
    taken->TCThreadObject::setActive(false);
    taken->requestStop();
    clientRemoved(taken.get());
    trash_->insert(
        std::unique_ptr<TCSIOServerClient>(static_cast<TCSIOServerClient*>(taken.release())));
}

void TCSIOSocketsServer::clientRemoved(TCServerClientSocket* client) {
    auto* connection = static_cast<TCSIOServerClient*>(client);
    cleanQueue(connection);
    if (msgServer_ != nullptr) {
        msgServer_->clientRemoved(connection);
    }
}

void TCSIOSocketsServer::cleanQueue(const TCSIOServerClient* client) {
    requests_.removeIf([client](const std::unique_ptr<TCVerdanSocketQuery>& request) {
        return request->connection() == client;
    });
}

TResult TCSIOSocketsServer::postRequest(TCListNode* request) {
    std::unique_ptr<TCListNode> owned(request);
    auto* query = dynamic_cast<TCVerdanSocketQuery*>(owned.get());
    if (query == nullptr) {
        return kSrvErrBadFormat;
    }
    owned.release();
    std::unique_ptr<TCVerdanSocketQuery> queued(query);
    if (!requests_.push(std::move(queued))) {
        return kSrvErrServerBusy;
    }
    signalClientRequest();
    return kResultOk;
}

std::unique_ptr<TCVerdanSocketQuery> TCSIOSocketsServer::takeRequest() {
    std::unique_ptr<TCVerdanSocketQuery> request;
    requests_.pop(request);
    return request;
}

void TCSIOSocketsServer::updateConnectionLists() {
    TCSServerSocketConnections& list = connectionsList();
    if (!killHanging() || !list.lock()) {
        return;
    }
    std::vector<TCServerClientSocket*> hanging;
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.getClient(i)->isHanging()) {
            hanging.push_back(list.getClient(i));
        }
    }
    for (TCServerClientSocket* client : hanging) {
        ZQ_HLogFmtText(
            0,
            vdnTranslateString(
                "Истек макс. период неактивности клиента \"%s\". Данный клиент будет удален."),
            client->getName().c_str());
        // Removed under the lock: the trash stops and destroys it, nobody waits for it here.
        removeClient(client);
    }
    list.unlock();
}

TResult TCSIOSocketsServer::getClientListInfo(TCVector<TCClientRemoteInfo>* infos) {
    if (infos == nullptr) {
        return kSrvErrBadFormat;
    }
    TCSServerSocketConnections& list = connectionsList();
    if (!list.lock()) {
        return kSrvErrServerBusy;
    }
    infos->clear();
    for (std::size_t i = 0; i < list.count(); ++i) {
        const auto* client = static_cast<const TCSIOServerClient*>(list.getClient(i));
        TCClientRemoteInfo info{};
        info.kindFlags = client->kindFlags();
        info.transCount = client->transCount();
        copyText(info.clientName, sizeof info.clientName, client->clientName());
        copyText(info.address, sizeof info.address, client->address());
        info.connectionId = client->connectionId();
        info.lastReceiveTime = client->lastReceiveTime();
        info.loginOptions = client->loginOptions();
        info.waitingAnswers = static_cast<std::uint32_t>(client->waitingAnswers());
        info.connection = reinterpret_cast<std::uintptr_t>(client);
        infos->push_back(info);
    }
    list.unlock();
    return kResultOk;
}

bool TCSIOSocketsServer::killClient(std::uint32_t connectionId) {
    TCSServerSocketConnections& list = connectionsList();
    if (!list.lock()) {
        return false;
    }
    bool found = false;
    for (std::size_t i = 0; i < list.count() && !found; ++i) {
        auto* client = static_cast<TCSIOServerClient*>(list.getClient(i));
        if (client->connectionId() == connectionId) {
            removeClient(client);
            found = true;
        }
    }
    list.unlock();
    return found;
}

std::unique_ptr<TCServerClientSocket> TLyExtSocketServ::newClient() {
    return std::make_unique<TLyXExtServerClient>(this);
}

bool TCClientRemoteInfo::equal(const TCClientRemoteInfo& other) const {
    const auto text = [](const char* field, std::size_t capacity) {
        return std::string_view(field, ::strnlen(field, capacity));
    };
    return kindFlags == other.kindFlags && transCount == other.transCount &&
           connectionId == other.connectionId && loginOptions == other.loginOptions &&
           tcs::iequals(text(clientName, sizeof clientName),
                        text(other.clientName, sizeof other.clientName)) &&
           tcs::iequals(text(address, sizeof address), text(other.address, sizeof other.address));
}
