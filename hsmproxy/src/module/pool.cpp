#include "pool.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {
namespace {

pthread_mutex_t pool_mutex = PTHREAD_MUTEX_INITIALIZER;
rpc_connection* pool_head = nullptr;
size_t pool_count = 0;

class pool_lock {
  public:
    pool_lock() { pthread_mutex_lock(&pool_mutex); }
    ~pool_lock() { pthread_mutex_unlock(&pool_mutex); }
    pool_lock(const pool_lock&) = delete;
    pool_lock& operator=(const pool_lock&) = delete;
};

connection_ptr pop_idle() {
    pool_lock lock;
    rpc_connection* front = pool_head;
    if (front != nullptr) {
        pool_head = front->next;
        front->next = nullptr;
        --pool_count;
    }
    return connection_ptr(front);
}

}  // namespace

CK_RV connection_lookup(connection_ptr& connection) {
    const pid_t self = getpid();
    while (connection_ptr idle = pop_idle()) {
        // Connections inherited over fork belong to the parent's stream, and those of an earlier
        // initialisation to its application: drop them.
        if (idle->owner == self &&
            std::memcmp(idle->application_id, settings.application_id, kApplicationIdSize) == 0) {
            connection = std::move(idle);
            return CKR_OK;
        }
    }
    return connection_open(connection);
}

CK_RV call_done(connection_ptr connection, CK_RV rv) {
    if (connection->status == connection_status::parsing && connection->request &&
        connection->response && rv == CKR_OK && connection->response->buffer.in_error()) {
        rpc_log("invalid response from daemon: bad argument data");
        rv = CKR_GENERAL_ERROR;
    }
    if (rv == CKR_DEVICE_ERROR || rv == CKR_DEVICE_REMOVED || connection->socket < 0) {
        return rv;
    }
    pool_lock lock;
    if (pool_count < kPoolLimit) {
        connection->status = connection_status::ready;
        connection->next = pool_head;
        pool_head = connection.release();
        ++pool_count;
    }
    return rv;
}

size_t pool_idle_count() {
    pool_lock lock;
    return pool_count;
}

void pool_lock_for_fork() {
    pthread_mutex_lock(&pool_mutex);
}

void pool_unlock_after_fork() {
    pthread_mutex_unlock(&pool_mutex);
}

}  // namespace hsmproxy
