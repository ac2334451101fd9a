#include "connection_intake.h"

#include <sys/socket.h>

#include <cerrno>

#include "log.h"
#include "tls_relay.h"

namespace hsmproxyd {

namespace {

// A client has this long to finish its handshake and send its identifier.
constexpr int kIntakeTimeoutSeconds = 10;

void setTimeouts(int socket, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool receivePlain(int socket, std::uint8_t* into, size_t length) {
    while (length > 0) {
        const ssize_t got = recv(socket, into, length, 0);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return false;
        }
        if (got > 0) {
            into += got;
            length -= static_cast<size_t>(got);
        }
    }
    return true;
}

bool receiveTls(SSL* tls, std::uint8_t* into, size_t length) {
    while (length > 0) {
        const int got = SSL_read(tls, into, static_cast<int>(length));
        if (got <= 0) {
            return false;
        }
        into += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

// Keyed by the local peer's user as well: knowing another user's identifier is not enough.
std::int64_t peerUserOf(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return WorkerKey::kNetworkPeer;
    }
    return credentials.uid;
}

}  // namespace

void ConnectionIntake::serve(UniqueFd connection) const {
    const int socket = connection.get();
    setTimeouts(socket, kIntakeTimeoutSeconds);
    if (transport_ == Transport::tls) {
        serveTls(socket);
    } else {
        WorkerKey key;
        if (receivePlain(socket, key.applicationId.data(), key.applicationId.size())) {
            if (transport_ == Transport::local) {
                key.peerUser = peerUserOf(socket);
            }
            setTimeouts(socket, 0);
            handOver(key, socket);
        } else {
            logMessage(LogLevel::info, "connection closed before its application identifier");
        }
    }
    // Before the handle is closed: a stop must never shut down a number given out again.
    registry_.leave(socket);
}

void ConnectionIntake::serveTls(int socket) const {
    std::string error;
    SslPtr tls = tls_->accept(socket, error);
    if (!tls) {
        logMessage(LogLevel::warning, "%s", error.c_str());
        return;
    }
    WorkerKey key;
    if (!receiveTls(tls.get(), key.applicationId.data(), key.applicationId.size())) {
        logMessage(LogLevel::info, "TLS connection closed before its application identifier");
        return;
    }
    setTimeouts(socket, 0);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        logMessage(LogLevel::error, "socketpair failed for a TLS connection");
        return;
    }
    UniqueFd ours(ends[0]);
    {
        // Closed at once: the relay sees the worker's end close only when no copy is left here.
        const UniqueFd theirs(ends[1]);
        handOver(key, theirs.get());
    }
    relayTls(tls.get(), socket, ours.get());
}

void ConnectionIntake::handOver(const WorkerKey& key, int connection) const {
    if (!workers_.handOver(key, connection)) {
        logMessage(LogLevel::warning, "connection dropped: no worker could take it");
    }
}

}  // namespace hsmproxyd
