// The sleep of a learned wait (learned_wait.h): on the socket, so that data that comes early
// ends it, and with the thread's timer slack lowered for it, since the default slack would let
// the sleep end up to 50 microseconds late, into the answer it should be awake for.
#pragma once

#include <chrono>

namespace hsmproxy {

// Sleeps until the socket is readable or `length` has passed (a signal may end it sooner). The
// thread's timer slack is what it was afterwards.
void rpcSleepOnSocket(int socket, std::chrono::microseconds length);

}  // namespace hsmproxy
