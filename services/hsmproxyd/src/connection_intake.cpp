#include "connection_intake.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "guarded.h"
#include "log.h"
#include "tls_relay.h"

namespace hsmproxyd {

namespace {

// A client has this long to finish its handshake and send its identifier.
constexpr std::chrono::seconds kIntakeTimeout{10};

// Keyed by the local peer's user as well: knowing another user's identifier is not enough.
std::int64_t peerUserOf(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return WorkerKey::kNetworkPeer;
    }
    return credentials.uid;
}

// The worker and the relay wait on it as on any blocking socket.
void makeBlocking(int socket) {
    const int flags = fcntl(socket, F_GETFL);
    if (flags >= 0) {
        fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
    }
}

}  // namespace

void ConnectionIntake::add(UniqueFd connection) {
    Waiting entry;
    entry.deadline = std::chrono::steady_clock::now() + kIntakeTimeout;
    if (transport_ == Transport::tls) {
        std::string error;
        entry.tls = tls_->prepare(connection.get(), error);
        if (!entry.tls) {
            logMessage(LogLevel::warning, "%s", error.c_str());
            return;
        }
    }
    entry.socket = std::move(connection);
    waiting_.push_back(std::move(entry));
}

int ConnectionIntake::addPollEntries(std::vector<pollfd>& events) const {
    if (waiting_.empty()) {
        return -1;
    }
    auto first = waiting_.front().deadline;
    for (const Waiting& entry : waiting_) {
        events.push_back({entry.socket.get(), entry.events, 0});
        first = std::min(first, entry.deadline);
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void ConnectionIntake::progress(const pollfd* events, size_t count) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<Waiting> still;
    still.reserve(waiting_.size());
    for (size_t i = 0; i < waiting_.size(); ++i) {
        Waiting& entry = waiting_[i];
        Step step = Step::wait;
        if (i < count && events[i].revents != 0) {
            step = advance(entry);
        }
        if (step == Step::identified) {
            start(std::move(entry));
        } else if (step == Step::wait && now >= entry.deadline) {
            logMessage(LogLevel::info, "no application identifier within %d seconds",
                       static_cast<int>(kIntakeTimeout.count()));
        } else if (step == Step::wait) {
            still.push_back(std::move(entry));
        }
    }
    waiting_ = std::move(still);
}

ConnectionIntake::Step ConnectionIntake::advance(Waiting& connection) const {
    if (connection.tls) {
        return advanceTls(connection);
    }
    auto& id = connection.key.applicationId;
    while (connection.received < id.size()) {
        const ssize_t got = recv(connection.socket.get(), id.data() + connection.received,
                                 id.size() - connection.received, 0);
        if (got > 0) {
            connection.received += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Step::wait;
        } else {
            logMessage(LogLevel::info, "connection closed before its application identifier");
            return Step::failed;
        }
    }
    return Step::identified;
}

ConnectionIntake::Step ConnectionIntake::advanceTls(Waiting& connection) const {
    SSL* tls = connection.tls.get();
    auto& id = connection.key.applicationId;
    while (!connection.handshaken || connection.received < id.size()) {
        const int result = connection.handshaken
                               ? SSL_read(tls, id.data() + connection.received,
                                          static_cast<int>(id.size() - connection.received))
                               : SSL_do_handshake(tls);
        if (result > 0) {
            if (connection.handshaken) {
                connection.received += static_cast<size_t>(result);
            } else {
                connection.handshaken = true;
            }
            continue;
        }
        const int error = SSL_get_error(tls, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            connection.events = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
            return Step::wait;
        }
        if (connection.handshaken) {
            logMessage(LogLevel::info, "TLS connection closed before its application identifier");
        } else {
            logMessage(LogLevel::warning, "%s", TlsPskServer::failure(tls, result).c_str());
        }
        return Step::failed;
    }
    return Step::identified;
}

void ConnectionIntake::start(Waiting connection) {
    const int socket = connection.socket.get();
    // Entered before its thread starts, so that a stop from now on waits for that thread.
    if (!registry_.enter(socket)) {
        return;
    }
    makeBlocking(socket);
    auto owned = std::make_unique<Waiting>(std::move(connection));
    Waiting* handed = owned.get();
    try {
        std::thread([this, handed] {
            const std::unique_ptr<Waiting> mine(handed);
            runGuarded("a connection's hand-over", [&] { handOver(*mine); });
            // Before the handle is closed: a stop must never shut down a number given out again.
            registry_.leave(mine->socket.get());
        }).detach();
        owned.release();
    } catch (const std::system_error& failure) {
        logMessage(LogLevel::warning, "connection refused: can't start its thread: %s",
                   failure.what());
        registry_.leave(socket);
    }
}

void ConnectionIntake::handOver(Waiting& connection) const {
    const int socket = connection.socket.get();
    if (!connection.tls) {
        if (transport_ == Transport::local) {
            connection.key.peerUser = peerUserOf(socket);
        }
        if (!workers_.handOver(connection.key, socket)) {
            logMessage(LogLevel::warning, "connection dropped: no worker could take it");
        }
        return;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        logMessage(LogLevel::error, "socketpair failed for a TLS connection");
        return;
    }
    UniqueFd ours(ends[0]);
    {
        // Closed at once: the relay sees the worker's end close only when no copy is left here.
        const UniqueFd theirs(ends[1]);
        if (!workers_.handOver(connection.key, theirs.get())) {
            logMessage(LogLevel::warning, "connection dropped: no worker could take it");
            return;
        }
    }
    relayTls(connection.tls.get(), socket, ours.get());
}

}  // namespace hsmproxyd
