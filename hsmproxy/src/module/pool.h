// The pool of idle connections (last in, first out, at most 8) and the end of every call.
#pragma once

#include <cstddef>

#include "connection.h"

namespace hsmproxy {

inline constexpr size_t kPoolLimit = 8;

// An idle connection of this process from the pool, or a new one.
CK_RV connection_lookup(connection_ptr& connection);

// Ends a call: a successful call whose response could not be read becomes CKR_GENERAL_ERROR;
// a connection that saw CKR_DEVICE_ERROR or CKR_DEVICE_REMOVED, or lost its socket, is destroyed,
// the others go back to the pool while it has room.
CK_RV call_done(connection_ptr connection, CK_RV rv);

size_t pool_idle_count();

// Held across fork (pthread_atfork): a child never inherits the pool mutex held by a thread it
// does not have, nor the list half changed.
void pool_lock_for_fork();
void pool_unlock_after_fork();

}  // namespace hsmproxy
