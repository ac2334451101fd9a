// The pool of idle connections of one initialisation (last in, first out, at most 8) and the end
// of every call.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "connection.h"

namespace hsmproxy {

inline constexpr size_t kPoolLimit = 8;

class ConnectionPool {
  public:
    ConnectionPool() = default;
    ~ConnectionPool() { closeAll(); }
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // An idle connection that this process opened and that the daemon has not closed, or null.
    ConnectionPtr take();
    // Keeps the connection while the pool has room and is open; false when it was destroyed.
    bool put(ConnectionPtr connection);
    // Destroys the idle connections; from now on the pool keeps none.
    void closeAll();
    size_t idleCount() const;

  private:
    ConnectionPtr pop();

    RpcConnection* head_ = nullptr;
    size_t count_ = 0;
    bool closed_ = false;
};

// A connection from the state's pool, or a new one.
CK_RV connectionLookup(ProcessState& state, ConnectionPtr& connection);

// Ends a call: a successful call whose response could not be read becomes CKR_GENERAL_ERROR;
// a connection that saw CKR_DEVICE_ERROR or CKR_DEVICE_REMOVED, or lost its socket, is destroyed,
// the others go back to the pool while it has room.
CK_RV callDone(ProcessState& state, ConnectionPtr connection, CK_RV rv);

// The idle connections of the published state (0 when there is none).
size_t poolIdleCount();

// All pools share one mutex, held across fork (pthread_atfork): a child never inherits it held
// by a thread it does not have, nor a list half changed.
void poolLockForFork();
void poolUnlockAfterFork();

}  // namespace hsmproxy
