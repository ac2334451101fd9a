#include "connection_registry.h"

#include <sys/socket.h>

namespace hsmproxyd {

bool ConnectionRegistry::enter(int socket) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return false;
    }
    sockets_.insert(socket);
    return true;
}

void ConnectionRegistry::leave(int socket) {
    std::lock_guard lock(mutex_);
    sockets_.erase(sockets_.find(socket));
    empty_.notify_all();
}

void ConnectionRegistry::stopAll() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    for (const int socket : sockets_) {
        shutdown(socket, SHUT_RDWR);
    }
    empty_.wait(lock, [this] { return sockets_.empty(); });
}

}  // namespace hsmproxyd
