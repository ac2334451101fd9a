// Helpers of the socket classes: waiting for readiness, ports of services.
#pragma once

#include <poll.h>

#include <cstdint>

enum class SocketReadiness { ready, timedOut, failed };

// timeoutMs < 0 waits without a limit. A socket in error or hung up counts as ready: the next
// transfer reports what happened.
SocketReadiness waitSocket(int socket, short events, int timeoutMs);

// The port of a "tcp" service name, else of a decimal number; false for neither.
bool servicePort(const char* service, std::uint16_t& port);
