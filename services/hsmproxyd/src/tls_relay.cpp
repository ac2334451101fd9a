#include "tls_relay.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace hsmproxyd {

namespace {

constexpr int kChunk = 16 * 1024;

bool sendAll(int socket, const unsigned char* data, size_t length) {
    while (length > 0) {
        const ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

void relayTls(SSL* tls, int tlsSocket, int plainSocket) {
    unsigned char chunk[kChunk];
    for (;;) {
        // Bytes already decrypted inside the TLS object do not wake poll.
        if (SSL_pending(tls) == 0) {
            pollfd events[2] = {{tlsSocket, POLLIN, 0}, {plainSocket, POLLIN, 0}};
            if (poll(events, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if ((events[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t got = recv(plainSocket, chunk, sizeof chunk, 0);
                if (got == 0 || (got < 0 && errno != EINTR)) {
                    return;
                }
                if (got > 0 && SSL_write(tls, chunk, static_cast<int>(got)) <= 0) {
                    return;
                }
            }
            if ((events[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
        }
        const int got = SSL_read(tls, chunk, sizeof chunk);
        if (got <= 0) {
            if (SSL_get_error(tls, got) == SSL_ERROR_WANT_READ) {
                continue;
            }
            return;
        }
        if (!sendAll(plainSocket, chunk, static_cast<size_t>(got))) {
            return;
        }
    }
}

}  // namespace hsmproxyd
