/*
 * Opens a socket to the daemon and moves bytes over it, plain or through TLS, for the framing code
 * above it. connectionOpen() picks the transport from the address, connects and sends the
 * application identifier, which must precede the first frame. connectionSend() and
 * connectionReceive() then loop until the requested bytes have moved, stepping through the parts
 * after each system or TLS call. A socket of -1 marks a closed connection, and both loops test for
 * it before each attempt.
 */
#include "connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "hsmproxy/rpc/address.h"
#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/socket_parts.h"
#include "module_state.h"
#include "tls_psk.h"

namespace hsmproxy {
namespace {

// Holds SIGPIPE off this thread while TLS writes to a socket the daemon may have closed, so the
// host process is never killed by it; a SIGPIPE raised meanwhile is consumed.
class SigpipeGuard {
  public:
    // Notes whether a SIGPIPE was pending before blocking it, since such a signal is not from the
    // TLS write and must be left for its own receiver.
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
    }
    ~SigpipeGuard() {
        if (!blocked_) {
            return;
        }
        // Consumes the signal while it is still blocked; restoring the mask first would deliver
        // it. The zero timeout makes this return at once when none was raised, and only an
        // interruption by another signal repeats it.
        if (!alreadyPending_) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
    bool alreadyPending_ = false;
    bool blocked_ = false;
};

// Frames up to this size go to TLS in one write.
constexpr size_t kJoinedTlsWriteLimit = 4096 + 4;

size_t totalLength(const iovec* parts, size_t count) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += parts[i].iov_len;
    }
    return total;
}

void logTlsErrors(const char* format) {
    char text[256];
    // ERR_get_error() removes the entry it returns, so the loop empties this thread's queue.
    // `format` must take exactly one string; an empty queue logs nothing.
    while (unsigned long error = ERR_get_error()) {
        ERR_error_string_n(error, text, sizeof text);
        rpcLog(format, text);
    }
}

struct AddrinfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

CK_RV connectLocal(RpcConnection& connection, const char* path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        rpcLog("couldn't open socket: %s", std::strerror(errno));
        return CKR_DEVICE_ERROR;
    }
    // Stored before the steps that can fail, so the connection's destructor closes it on the error
    // returns below.
    connection.socket = fd;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison includes equality because the terminating zero needs a byte too: a path
    // exactly as long as sun_path does not fit.
    if (std::strlen(path) >= sizeof address.sun_path) {
        rpcLog("couldn't connect to: %s: %s", path, std::strerror(ENAMETOOLONG));
        return CKR_DEVICE_ERROR;
    }
    std::strcpy(address.sun_path, path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        rpcLog("couldn't connect to: %s: %s", path, std::strerror(errno));
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

CK_RV connectHost(RpcConnection& connection, const std::string& address,
                  const RpcHostPort& target) {
    rpcLog("Setting up conenction");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(target.host.c_str(), target.hasPort ? target.port.c_str() : nullptr,
                               &hints, &found);
    if (resolved != 0) {
        rpcLog("couldn't resolve host '%.100s' or service '%.100s' : %.100s\n", target.host.c_str(),
               target.port.c_str(), gai_strerror(resolved));
        return CKR_DEVICE_ERROR;
    }
    std::unique_ptr<addrinfo, AddrinfoDeleter> addresses(found);
    const char* lastError = "no address";
    // Tries the resolved addresses in order and keeps the first that connects. A failure moves on
    // to the next address, and the last recorded reason goes into the final message.
    for (addrinfo* at = addresses.get(); at != nullptr; at = at->ai_next) {
        char host[NI_MAXHOST];
        char port[NI_MAXSERV];
        int named = getnameinfo(at->ai_addr, at->ai_addrlen, host, sizeof host, port, sizeof port,
                                NI_NUMERICHOST | NI_NUMERICSERV);
        if (named != 0) {
            rpcLog("couldn't call getnameinfo on pkcs11 socket (%.100s %.100s): %.100s",
                   target.host.c_str(), target.port.c_str(), gai_strerror(named));
            continue;
        }
        std::string printable = at->ai_family == AF_INET6 ? "[" + std::string(host) + "]:" + port
                                                          : std::string(host) + ":" + port;
        int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        // Without this the kernel could hold back a small segment until earlier data is
        // acknowledged, delaying a short request.
        int on = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
            lastError = std::strerror(errno);
            rpcLog("couldn't set pkcs11 socket protocol options (%.100s): %.100s",
                   printable.c_str(), lastError);
            ::close(fd);
            continue;
        }
        // The connection takes the descriptor only on success; until then each failing path in the
        // loop closes its own.
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            connection.socket = fd;
            return CKR_OK;
        }
        lastError = std::strerror(errno);
        rpcLog("couldn't connect (%.100s): %s", printable.c_str(), lastError);
        ::close(fd);
    }
    rpcLog("couldn't create pkcs11 socket (%.100s): %.100s\n", address.c_str(), lastError);
    return CKR_DEVICE_ERROR;
}

CK_RV connectToDaemon(RpcConnection& connection, const ProcessState& state) {
    const std::string& address = state.socketAddress;
    const RpcTransport transport = rpcAddressTransport(address);
    if (transport == RpcTransport::local) {
        return connectLocal(connection, address.c_str());
    }
    CK_RV rv =
        connectHost(connection, address,
                    rpcSplitHostPort(std::string_view(address).substr(kRpcTcpPrefix.size())));
    if (rv == CKR_OK && transport == RpcTransport::tls) {
        rv = tlsPskStart(connection, state.pskFile.c_str());
    }
    return rv;
}

}  // namespace

// The TLS objects go first, while their socket is still open. Both free functions accept null, so
// a plain or half-opened connection passes through here as well.
RpcConnection::~RpcConnection() {
    SSL_free(tls);
    SSL_CTX_free(tlsContext);
    closeSocket();
}

// Resetting the descriptor makes a second call harmless, which the destructor relies on after an
// error has already closed it, and keeps a reused descriptor number from being closed.
void RpcConnection::closeSocket() {
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
}

CK_RV connectionOpen(const ProcessState& state, ConnectionPtr& connection) {
    // Out of memory here ends the call at its C boundary with CKR_HOST_MEMORY.
    connection = std::make_unique<RpcConnection>();
    connection->owner = getpid();
    // Points into the state, which must therefore outlive each use of the connection's wait
    // policy.
    connection->wait = &state.wait;
    CK_RV rv = connectToDaemon(*connection, state);
    if (rv == CKR_OK) {
        connection->status = ConnectionStatus::ready;
        // An iovec takes a non-const pointer, so the identifier is sent from a local copy instead
        // of the const state.
        unsigned char applicationId[kApplicationIdSize];
        std::memcpy(applicationId, state.applicationId, kApplicationIdSize);
        iovec identifier{applicationId, kApplicationIdSize};
        rv = connectionSend(*connection, &identifier, 1);
    }
    // Destroying the connection closes whatever was opened, so the caller gets either a usable
    // connection or null.
    if (rv != CKR_OK) {
        connection.reset();
    }
    return rv;
}

CK_RV connectionSend(RpcConnection& connection, iovec* parts, size_t count) {
    // TLS writes each part as a record of its own: a small frame is joined into one.
    unsigned char joined[kJoinedTlsWriteLimit];
    // The length starts at 0 and doubles as the write position while joining. A 4-byte header with
    // a 4096-byte message just fits; one more byte and the parts are written separately.
    iovec single{joined, 0};
    if (connection.tls != nullptr && count > 1 && totalLength(parts, count) <= sizeof joined) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(joined + single.iov_len, parts[i].iov_base, parts[i].iov_len);
            single.iov_len += parts[i].iov_len;
        }
        parts = &single;
        count = 1;
    }
    // Advancing by 0 steps over parts that are empty from the start, so neither branch is asked to
    // send nothing.
    rpcAdvanceParts(parts, count, 0);
    while (count > 0) {
        if (connection.socket < 0) {
            rpcLog("couldn't send data: socket has been closed");
            return CKR_DEVICE_ERROR;
        }
        ssize_t sent = 0;
        if (connection.tls != nullptr) {
            // The guard lives for one write: the TLS library writes to the socket without
            // MSG_NOSIGNAL, unlike the plain branch below.
            SigpipeGuard guard;
            // Old entries in this thread's error queue would otherwise be logged as the reason
            // this write failed.
            ERR_clear_error();
            const int written =
                SSL_write(connection.tls, parts->iov_base,
                          static_cast<int>(std::min<size_t>(parts->iov_len, INT_MAX)));
            // Retrying leaves `parts` untouched, so SSL_write() gets the same buffer and length
            // again, as OpenSSL requires for a repeated write.
            if (written <= 0 && tlsInterrupted(connection.tls, written)) {
                continue;
            }
            sent = written;
            if (sent <= 0) {
                logTlsErrors("SSL_write error: %s");
                rpcLog("couldn't send data: daemon closed connection");
                connection.closeSocket();
                return CKR_DEVICE_ERROR;
            }
        } else {
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = count;
            // With MSG_NOSIGNAL a closed peer shows up as EPIPE here and no signal reaches the
            // host process.
            sent = ::sendmsg(connection.socket, &message, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    continue;
                }
                if (errno == EPIPE) {
                    rpcLog("couldn't send data: daemon closed connection");
                    connection.closeSocket();
                } else {
                    rpcLog("couldn't send data: %s", std::strerror(errno));
                }
                return CKR_DEVICE_ERROR;
            }
        }
        // A call may take only part of the data: with parts of 4 and 100 bytes and 60 sent, the
        // next round starts 56 bytes into the second part.
        rpcAdvanceParts(parts, count, static_cast<size_t>(sent));
    }
    return CKR_OK;
}

CK_RV connectionReceive(RpcConnection& connection, iovec* parts, size_t count, size_t minimum,
                        size_t& received, ResponseWait* wait) {
    received = 0;
    rpcAdvanceParts(parts, count, 0);
    // Stops at the minimum even if the parts have room left, since waiting for more could block
    // forever once the daemon has sent its whole response.
    while (received < minimum && count > 0) {
        if (connection.socket < 0) {
            rpcLog("couldn't receive data: session socket has been closed");
            return CKR_DEVICE_ERROR;
        }
        ssize_t got = 0;
        if (connection.tls != nullptr) {
            ERR_clear_error();
            const int decrypted =
                SSL_read(connection.tls, parts->iov_base,
                         static_cast<int>(std::min<size_t>(parts->iov_len, INT_MAX)));
            if (decrypted <= 0 && tlsInterrupted(connection.tls, decrypted)) {
                continue;
            }
            got = decrypted;
            if (got <= 0) {
                // Logged before the result is folded into 0, so a TLS failure and an orderly close
                // share the closing path below.
                logTlsErrors("SSL_read error: %s");
                got = 0;
            }
        } else {
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = count;
            // Before the first byte each round may sleep first and then asks whether to poll.
            // While pollAgain() agrees, an empty socket returns EAGAIN and the loop comes round
            // again; once it declines, the receive blocks in the kernel.
            if (wait != nullptr) {
                wait->doze(connection.socket);
            }
            const bool polling = wait != nullptr && wait->pollAgain();
            got = ::recvmsg(connection.socket, &message, polling ? MSG_DONTWAIT : 0);
            if (got < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    continue;
                }
                rpcLog("couldn't receive data: %s", std::strerror(errno));
                return CKR_DEVICE_ERROR;
            }
        }
        // A stream receive of 0 bytes means the peer has ended its side, so no further response
        // can come over this socket.
        if (got == 0) {
            rpcLog("couldn't receive data: daemon closed connection");
            connection.closeSocket();
            return CKR_DEVICE_ERROR;
        }
        // Reported once, at the first bytes, because the learned time is that until a response
        // starts. Clearing the pointer makes later rounds block without dozing or polling.
        if (wait != nullptr) {
            wait->arrived();
            wait = nullptr;
        }
        received += static_cast<size_t>(got);
        rpcAdvanceParts(parts, count, static_cast<size_t>(got));
    }
    return CKR_OK;
}

}  // namespace hsmproxy
