// Serves the requests of one client connection until it closes, one request at a time.
#pragma once

#include <chrono>

#include "hsmproxy/rpc/poll_gate.h"
#include "request_dispatcher.h"

namespace hsmproxyd {

// `spin` is how long it polls for the next request; `spinGate` is shared by the worker's
// connections.
void serveConnection(int socket, RequestDispatcher& dispatcher, std::uint32_t maxFrameSize,
                     std::chrono::microseconds spin, hsmproxy::RpcPollGate& spinGate);

}  // namespace hsmproxyd
