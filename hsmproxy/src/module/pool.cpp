#include "pool.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {
namespace {

pthread_mutex_t g_poolMutex = PTHREAD_MUTEX_INITIALIZER;

class PoolLock {
  public:
    PoolLock() { pthread_mutex_lock(&g_poolMutex); }
    ~PoolLock() { pthread_mutex_unlock(&g_poolMutex); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
};

// An idle connection has nothing to read: an end of stream (a daemon that restarted or dropped
// it), or bytes nobody asked for, make it useless. The check does not wait.
bool stillOpen(const RpcConnection& connection) {
    unsigned char byte;
    ssize_t got;
    do {
        got = ::recv(connection.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

ConnectionPtr ConnectionPool::pop() {
    PoolLock lock;
    RpcConnection* front = head_;
    if (front != nullptr) {
        head_ = front->next;
        front->next = nullptr;
        --count_;
    }
    return ConnectionPtr(front);
}

ConnectionPtr ConnectionPool::take() {
    const pid_t self = getpid();
    while (ConnectionPtr idle = pop()) {
        // Connections inherited over fork belong to the parent's stream: drop them.
        if (idle->owner == self && stillOpen(*idle)) {
            return idle;
        }
    }
    return nullptr;
}

bool ConnectionPool::put(ConnectionPtr connection) {
    PoolLock lock;
    if (closed_ || count_ >= kPoolLimit) {
        return false;
    }
    connection->status = ConnectionStatus::ready;
    connection->next = head_;
    head_ = connection.release();
    ++count_;
    return true;
}

void ConnectionPool::closeAll() {
    RpcConnection* list = nullptr;
    {
        PoolLock lock;
        closed_ = true;
        list = head_;
        head_ = nullptr;
        count_ = 0;
    }
    while (list != nullptr) {
        ConnectionPtr idle(list);
        list = list->next;
    }
}

size_t ConnectionPool::idleCount() const {
    PoolLock lock;
    return count_;
}

CK_RV connectionLookup(ProcessState& state, ConnectionPtr& connection) {
    connection = state.pool.take();
    if (connection) {
        return CKR_OK;
    }
    return connectionOpen(state, connection);
}

CK_RV callDone(ProcessState& state, ConnectionPtr connection, CK_RV rv) {
    if (connection->status == ConnectionStatus::parsing && connection->request &&
        connection->response && rv == CKR_OK && connection->response->buffer.inError()) {
        rpcLog("invalid response from daemon: bad argument data");
        rv = CKR_GENERAL_ERROR;
    }
    if (rv == CKR_DEVICE_ERROR || rv == CKR_DEVICE_REMOVED || connection->socket < 0) {
        return rv;
    }
    state.pool.put(std::move(connection));
    return rv;
}

size_t poolIdleCount() {
    const StatePtr state = currentState();
    return state ? state->pool.idleCount() : 0;
}

void poolLockForFork() {
    pthread_mutex_lock(&g_poolMutex);
}

void poolUnlockAfterFork() {
    pthread_mutex_unlock(&g_poolMutex);
}

}  // namespace hsmproxy
