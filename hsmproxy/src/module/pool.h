// The pool of idle connections of one initialisation (last in, first out, at most 8) and the end
// of every call.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "connection.h"

namespace hsmproxy {

inline constexpr size_t kPoolLimit = 8;

class connection_pool {
  public:
    connection_pool() = default;
    ~connection_pool() { close_all(); }
    connection_pool(const connection_pool&) = delete;
    connection_pool& operator=(const connection_pool&) = delete;

    // An idle connection that this process opened and that the daemon has not closed, or null.
    connection_ptr take();
    // Keeps the connection while the pool has room and is open; false when it was destroyed.
    bool put(connection_ptr connection);
    // Destroys the idle connections; from now on the pool keeps none.
    void close_all();
    size_t idle_count() const;

  private:
    connection_ptr pop();

    rpc_connection* head_ = nullptr;
    size_t count_ = 0;
    bool closed_ = false;
};

// A connection from the state's pool, or a new one.
CK_RV connection_lookup(process_state& state, connection_ptr& connection);

// Ends a call: a successful call whose response could not be read becomes CKR_GENERAL_ERROR;
// a connection that saw CKR_DEVICE_ERROR or CKR_DEVICE_REMOVED, or lost its socket, is destroyed,
// the others go back to the pool while it has room.
CK_RV call_done(process_state& state, connection_ptr connection, CK_RV rv);

// The idle connections of the published state (0 when there is none).
size_t pool_idle_count();

// All pools share one mutex, held across fork (pthread_atfork): a child never inherits it held
// by a thread it does not have, nor a list half changed.
void pool_lock_for_fork();
void pool_unlock_after_fork();

}  // namespace hsmproxy
