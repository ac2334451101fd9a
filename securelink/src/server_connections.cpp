// TCSServerSocketConnections: the accepted connections of a server behind one mutex.
#include <algorithm>

#include "securelink/serversocket.h"

TCSServerSocketConnections::TCSServerSocketConnections(TCSServerSocket* server)
    : TCNSCollection(8, 8), server_(server) {}

TCSServerSocketConnections::~TCSServerSocketConnections() {
    terminate();
}

std::size_t TCSServerSocketConnections::count() const {
    return clients_.size();
}

bool TCSServerSocketConnections::lock() {
    return mutex_.lock(kLockTimeoutMs);
}

void TCSServerSocketConnections::unlock() {
    mutex_.unlock();
}

bool TCSServerSocketConnections::insert(std::unique_ptr<TCServerClientSocket> client) {
    if (!lock()) {
        return false;
    }
    clients_.reserve(capacityFor(clients_.size() + 1));
    client->setServer(server_);
    clients_.push_back(std::move(client));
    unlock();
    return true;
}

TCServerClientSocket* TCSServerSocketConnections::getClient(std::size_t index) const {
    return index < clients_.size() ? clients_[index].get() : nullptr;
}

TCServerClientSocket* TCSServerSocketConnections::clientBySock(int socket) {
    if (!lock()) {
        return nullptr;
    }
    TCServerClientSocket* found = nullptr;
    for (const auto& client : clients_) {
        if (client->getSocket() == socket) {
            found = client.get();
            break;
        }
    }
    unlock();
    return found;
}

std::unique_ptr<TCServerClientSocket> TCSServerSocketConnections::take(
    TCServerClientSocket* client) {
    if (!lock()) {
        return nullptr;
    }
    std::unique_ptr<TCServerClientSocket> taken;
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [client](const auto& item) { return item.get() == client; });
    if (found != clients_.end()) {
        taken = std::move(*found);
        clients_.erase(found);
    }
    unlock();
    return taken;
}

void TCSServerSocketConnections::freeItem(TCServerClientSocket* client) {
    if (!lock()) {
        return;
    }
    take(client).reset();  // the lock is recursive
    unlock();
}

void TCSServerSocketConnections::killClient(TCServerClientSocket* client) {
    std::unique_ptr<TCServerClientSocket> taken = take(client);
    if (taken) {
        taken->TCThreadObject::setActive(false);
        taken->stop(TCSServerSocket::kStopTimeoutMs);
        taken->close();
    }
}

void TCSServerSocketConnections::setActive(bool active) {
    if (!lock()) {
        return;
    }
    for (const auto& client : clients_) {
        client->setActive(active);
    }
    unlock();
}

void TCSServerSocketConnections::terminate() {
    if (!lock()) {
        return;
    }
    for (const auto& client : clients_) {
        client->TCThreadObject::setActive(false);
        client->stop(TCSServerSocket::kStopTimeoutMs);
        client->close();
    }
    unlock();
}

int TCSServerSocketConnections::fillFD_Set(fd_set* set, std::size_t from) {
    int highest = -1;
    for (std::size_t i = from; i < clients_.size(); ++i) {
        const int socket = clients_[i]->getSocket();
        if (socket >= 0 && socket < FD_SETSIZE) {
            FD_SET(socket, set);
            highest = std::max(highest, socket);
        }
    }
    return highest;
}
