// Helpers of the socket classes: waiting for readiness, ports of services.
#pragma once

#include <poll.h>

#include <cstdint>

enum class SocketReadiness { ready, timedOut, failed };

// timeoutMs < 0 waits without a limit. A socket in error or hung up counts as ready: the next
// transfer reports what happened.
SocketReadiness waitSocket(int socket, short events, int timeoutMs);

// Frames leave at once instead of waiting for the peer's acknowledgement of the previous one
// (each frame is written whole; a request/response exchange would stall on Nagle's delay).
void sendWithoutDelay(int socket);

// The port of a "tcp" service name, else of a decimal number; false for neither.
bool servicePort(const char* service, std::uint16_t& port);
