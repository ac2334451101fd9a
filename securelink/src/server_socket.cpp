// TCSServerSocket: the listening socket, its accept loop and the sweep of hanging clients.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <baselib/logging.h>
#include <baselib/sockerr.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/serversocket.h"
#include "securelink/settings.h"
#include "socket_util.h"
#include "trace.h"

namespace {

constexpr unsigned kAcceptPollMs = 20;

}  // namespace

TCSServerSocket::TCSServerSocket()
    : connections_(std::make_unique<TCSServerSocketConnections>(this)) {}

TCSServerSocket::~TCSServerSocket() {
    stop(kStopTimeoutMs);
    connections_->terminate();
    close();
    connections_.reset();
}

void TCSServerSocket::setActive(bool active) {
    TCSocketObject::setActive(active);
    connections_->setActive(active);
}

void TCSServerSocket::doTerminate() {
    TCThreadObject::setActive(false);
    connections_->terminate();
}

TResult TCSServerSocket::initialize(const char* service, const char* host) {
    if (!KSSocketsStarted()) {
        return kSrvErrSocketsInit;
    }
    close();
    std::uint16_t port = 0;
    if (service == nullptr || !servicePort(service, port)) {
        return kSrvErrBadAddress;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return wsaError();
    }
    setSocket(fd);
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (host != nullptr && *host != '\0' && ::inet_pton(AF_INET, host, &local.sin_addr) != 1) {
        return kSrvErrBadAddress;
    }
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return wsaError();
    }
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return wsaError();
    }
    setPort(ntohs(local.sin_port));
    return kResultOk;
}

TResult TCSServerSocket::listen() {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    return ::listen(getSocket(), kListenBacklog) == 0 ? kResultOk : wsaError();
}

TResult TCSServerSocket::waitForConnectionReady(int timeoutMs) {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    switch (waitSocket(getSocket(), POLLIN, timeoutMs)) {
        case SocketReadiness::ready:
            return addConnection();
        case SocketReadiness::failed:
            return wsaError();
        case SocketReadiness::timedOut:
            break;
    }
    return kResultOk;
}

TResult TCSServerSocket::waitForConnection() {
    return waitForConnectionReady(-1);
}

TResult TCSServerSocket::waitForConnectionTime(unsigned ms) {
    return waitForConnectionReady(static_cast<int>(std::min(ms, 0x7FFFFFFFu)));
}

TResult TCSServerSocket::doExecute() {
    if (!isActive()) {
        Sleep(1);
        return kResultOk;
    }
    const TResult waited = waitForConnectionTime(kAcceptPollMs);
    updateConnectionLists();
    return waited;
}

TResult TCSServerSocket::addConnection() {
    TResult result = kResultOk;
    std::unique_ptr<TCServerClientSocket> client = acceptConnection(result);
    if (client) {
        addClient(std::move(client), result);
    }
    // Failures of one client are its own; the accept loop goes on.
    return kResultOk;
}

std::unique_ptr<TCServerClientSocket> TCSServerSocket::acceptConnection(TResult& result) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd =
        ::accept4(getSocket(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
        result = wsaError();
        if (outOfDescriptors) {
            // The pending connection stays pending: accepting again at once would only spin.
            Sleep(kAcceptBackoffMs);
        }
        return nullptr;
    }
    sendWithoutDelay(fd);
    const auto* quad = reinterpret_cast<const std::uint8_t*>(&peer.sin_addr.s_addr);
    const TCString address = tcs::format("%d.%d.%d.%d", quad[0], quad[1], quad[2], quad[3]);
    TCString hostName = "Host detection disabled";
    if (hostDetection()) {
        char name[NI_MAXHOST];
        const int rc = ::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, name,
                                     sizeof name, nullptr, 0, NI_NAMEREQD);
        if (rc != 0) {
            result = wsaError(wsaErrorFromGaiError(rc, errno));
            ::close(fd);
            return nullptr;
        }
        hostName = name;
    }
    std::unique_ptr<TCServerClientSocket> client =
        createClient(fd, hostName.c_str(), address.c_str());
    client->setState(kSocketConnected);
    result = kResultOk;
    return client;
}

std::unique_ptr<TCServerClientSocket> TCSServerSocket::createClient(int socket,
                                                                    const char* hostName,
                                                                    const char* address) {
    std::unique_ptr<TCServerClientSocket> client = newClient();
    client->setServer(this);
    client->setSocket(socket);
    client->setPeer(address, hostName);
    SL_TRACE("Открыто новое соединение %d, %s(%s)", socket, address, hostName);
    return client;
}

std::unique_ptr<TCServerClientSocket> TCSServerSocket::newClient() {
    return std::make_unique<TCServerClientSocket>(this);
}

TCServerClientSocket* TCSServerSocket::addClient(std::unique_ptr<TCServerClientSocket> client,
                                                 TResult& result) {
    result = doLoginClient(client.get());
    if (isErrorCode(result)) {
        client->breakConnection();
        return nullptr;
    }
    result = client->start();
    if (isErrorCode(result)) {
        client->breakConnection();
        return nullptr;
    }
    TCServerClientSocket* added = client.get();
    if (!connections_->insert(std::move(client))) {
        result = kSrvErrInternal;
        return nullptr;
    }
    // A stop that terminated the list meanwhile did not see this client: it must not outlive it.
    if (stopRequested()) {
        removeClient(added);
        result = kSrvErrInternal;
        return nullptr;
    }
    return added;
}

TResult TCSServerSocket::doLoginClient(TCServerClientSocket* /*client*/) {
    return kResultOk;
}

void TCSServerSocket::removeClient(TCServerClientSocket* client) {
    killClient(connections_->take(client));
}

void TCSServerSocket::killClient(std::unique_ptr<TCServerClientSocket> client) {
    if (!client) {
        return;
    }
    client->TCThreadObject::setActive(false);
    client->stop(kStopTimeoutMs);
    client->close();
    clientRemoved(client.get());
}

void TCSServerSocket::clientRemoved(TCServerClientSocket* /*client*/) {}

TResult TCSServerSocket::postRequest(TCListNode* /*request*/) {
    return kResultOk;
}

void TCSServerSocket::updateConnectionLists() {
    if (!killHanging_.load() || !connections_->lock()) {
        return;
    }
    std::vector<TCServerClientSocket*> hanging;
    for (std::size_t i = 0; i < connections_->count(); ++i) {
        TCServerClientSocket* client = connections_->getClient(i);
        if (client->isHanging()) {
            hanging.push_back(client);
        }
    }
    std::vector<std::unique_ptr<TCServerClientSocket>> moved;
    for (TCServerClientSocket* client : hanging) {
        moved.push_back(connections_->take(client));  // the lock is recursive
    }
    connections_->unlock();
    for (auto& client : moved) {
        ZQ_HLogFmtText(
            0,
            vdnTranslateString(
                "Истек макс. период неактивности клиента \"%s\". Данный клиент будет удален."),
            client->getName().c_str());
        // Its thread ends first, so that nothing works on the connection while it breaks.
        client->TCThreadObject::setActive(false);
        client->stop(kStopTimeoutMs);
        client->breakConnection();
        killClient(std::move(client));
    }
}
