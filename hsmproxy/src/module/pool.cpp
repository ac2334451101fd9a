#include "pool.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {
namespace {

pthread_mutex_t pool_mutex = PTHREAD_MUTEX_INITIALIZER;

class pool_lock {
  public:
    pool_lock() { pthread_mutex_lock(&pool_mutex); }
    ~pool_lock() { pthread_mutex_unlock(&pool_mutex); }
    pool_lock(const pool_lock&) = delete;
    pool_lock& operator=(const pool_lock&) = delete;
};

// An idle connection has nothing to read: an end of stream (a daemon that restarted or dropped
// it), or bytes nobody asked for, make it useless. The check does not wait.
bool still_open(const rpc_connection& connection) {
    unsigned char byte;
    ssize_t got;
    do {
        got = ::recv(connection.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

connection_ptr connection_pool::pop() {
    pool_lock lock;
    rpc_connection* front = head_;
    if (front != nullptr) {
        head_ = front->next;
        front->next = nullptr;
        --count_;
    }
    return connection_ptr(front);
}

connection_ptr connection_pool::take() {
    const pid_t self = getpid();
    while (connection_ptr idle = pop()) {
        // Connections inherited over fork belong to the parent's stream: drop them.
        if (idle->owner == self && still_open(*idle)) {
            return idle;
        }
    }
    return nullptr;
}

bool connection_pool::put(connection_ptr connection) {
    pool_lock lock;
    if (closed_ || count_ >= kPoolLimit) {
        return false;
    }
    connection->status = connection_status::ready;
    connection->next = head_;
    head_ = connection.release();
    ++count_;
    return true;
}

void connection_pool::close_all() {
    rpc_connection* list = nullptr;
    {
        pool_lock lock;
        closed_ = true;
        list = head_;
        head_ = nullptr;
        count_ = 0;
    }
    while (list != nullptr) {
        connection_ptr idle(list);
        list = list->next;
    }
}

size_t connection_pool::idle_count() const {
    pool_lock lock;
    return count_;
}

CK_RV connection_lookup(process_state& state, connection_ptr& connection) {
    connection = state.pool.take();
    if (connection) {
        return CKR_OK;
    }
    return connection_open(state, connection);
}

CK_RV call_done(process_state& state, connection_ptr connection, CK_RV rv) {
    if (connection->status == connection_status::parsing && connection->request &&
        connection->response && rv == CKR_OK && connection->response->buffer.in_error()) {
        rpc_log("invalid response from daemon: bad argument data");
        rv = CKR_GENERAL_ERROR;
    }
    if (rv == CKR_DEVICE_ERROR || rv == CKR_DEVICE_REMOVED || connection->socket < 0) {
        return rv;
    }
    state.pool.put(std::move(connection));
    return rv;
}

size_t pool_idle_count() {
    const state_ptr state = current_state();
    return state ? state->pool.idle_count() : 0;
}

void pool_lock_for_fork() {
    pthread_mutex_lock(&pool_mutex);
}

void pool_unlock_after_fork() {
    pthread_mutex_unlock(&pool_mutex);
}

}  // namespace hsmproxy
