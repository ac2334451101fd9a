#include "socket_util.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include <baselib/types.h>

SocketReadiness waitSocket(int socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, timeoutMs);
        if (result > 0) {
            return SocketReadiness::ready;
        }
        if (result == 0) {
            return SocketReadiness::timedOut;
        }
        if (errno != EINTR) {
            return SocketReadiness::failed;
        }
    }
}

void sendWithoutDelay(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The port of a "tcp" service name, else of a decimal number; false for neither.
bool servicePort(const char* service, std::uint16_t& port) {
    servent entry{};
    servent* found = nullptr;
    char scratch[1024];
    if (::getservbyname_r(service, "tcp", &entry, scratch, sizeof scratch, &found) == 0 &&
        found != nullptr) {
        port = ntohs(static_cast<std::uint16_t>(found->s_port));
        return true;
    }
    long long number = 0;
    if (!tcs::toInt(service, number) || number < 0 || number > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(number);
    return true;
}
