// Serves the requests of one client connection until it closes, one request at a time.
#pragma once

#include <chrono>

#include "request_dispatcher.h"

namespace hsmproxyd {

void serveConnection(int socket, RequestDispatcher& dispatcher, std::uint32_t maxFrameSize,
                     std::chrono::microseconds spin);

}  // namespace hsmproxyd
