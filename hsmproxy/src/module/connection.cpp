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
class sigpipe_guard {
  public:
    sigpipe_guard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        already_pending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
    }
    ~sigpipe_guard() {
        if (!blocked_) {
            return;
        }
        if (!already_pending_) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    sigpipe_guard(const sigpipe_guard&) = delete;
    sigpipe_guard& operator=(const sigpipe_guard&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
    bool already_pending_ = false;
    bool blocked_ = false;
};

// Frames up to this size go to TLS in one write.
constexpr size_t kJoinedTlsWriteLimit = 4096 + 4;

size_t total_length(const iovec* parts, size_t count) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += parts[i].iov_len;
    }
    return total;
}

void log_tls_errors(const char* format) {
    char text[256];
    while (unsigned long error = ERR_get_error()) {
        ERR_error_string_n(error, text, sizeof text);
        rpc_log(format, text);
    }
}

struct addrinfo_deleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

CK_RV connect_local(rpc_connection& connection, const char* path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        rpc_log("couldn't open socket: %s", std::strerror(errno));
        return CKR_DEVICE_ERROR;
    }
    connection.socket = fd;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) {
        rpc_log("couldn't connect to: %s: %s", path, std::strerror(ENAMETOOLONG));
        return CKR_DEVICE_ERROR;
    }
    std::strcpy(address.sun_path, path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        rpc_log("couldn't connect to: %s: %s", path, std::strerror(errno));
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

CK_RV connect_host(rpc_connection& connection, const std::string& address,
                   const rpc_host_port& target) {
    rpc_log("Setting up conenction");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(target.host.c_str(), target.has_port ? target.port.c_str() : nullptr,
                               &hints, &found);
    if (resolved != 0) {
        rpc_log("couldn't resolve host '%.100s' or service '%.100s' : %.100s\n",
                target.host.c_str(), target.port.c_str(), gai_strerror(resolved));
        return CKR_DEVICE_ERROR;
    }
    std::unique_ptr<addrinfo, addrinfo_deleter> addresses(found);
    const char* last_error = "no address";
    for (addrinfo* at = addresses.get(); at != nullptr; at = at->ai_next) {
        char host[NI_MAXHOST];
        char port[NI_MAXSERV];
        int named = getnameinfo(at->ai_addr, at->ai_addrlen, host, sizeof host, port, sizeof port,
                                NI_NUMERICHOST | NI_NUMERICSERV);
        if (named != 0) {
            rpc_log("couldn't call getnameinfo on pkcs11 socket (%.100s %.100s): %.100s",
                    target.host.c_str(), target.port.c_str(), gai_strerror(named));
            continue;
        }
        std::string printable = at->ai_family == AF_INET6 ? "[" + std::string(host) + "]:" + port
                                                          : std::string(host) + ":" + port;
        int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            last_error = std::strerror(errno);
            continue;
        }
        int on = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
            last_error = std::strerror(errno);
            rpc_log("couldn't set pkcs11 socket protocol options (%.100s): %.100s",
                    printable.c_str(), last_error);
            ::close(fd);
            continue;
        }
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            connection.socket = fd;
            return CKR_OK;
        }
        last_error = std::strerror(errno);
        rpc_log("couldn't connect (%.100s): %s", printable.c_str(), last_error);
        ::close(fd);
    }
    rpc_log("couldn't create pkcs11 socket (%.100s): %.100s\n", address.c_str(), last_error);
    return CKR_DEVICE_ERROR;
}

CK_RV connect_to_daemon(rpc_connection& connection, const process_state& state) {
    const std::string& address = state.socket_address;
    const rpc_transport transport = rpc_address_transport(address);
    if (transport == rpc_transport::local) {
        return connect_local(connection, address.c_str());
    }
    CK_RV rv =
        connect_host(connection, address,
                     rpc_split_host_port(std::string_view(address).substr(kRpcTcpPrefix.size())));
    if (rv == CKR_OK && transport == rpc_transport::tls) {
        rv = tls_psk_start(connection, state.psk_file.c_str());
    }
    return rv;
}

}  // namespace

rpc_connection::~rpc_connection() {
    SSL_free(tls);
    SSL_CTX_free(tls_context);
    close_socket();
}

void rpc_connection::close_socket() {
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
}

CK_RV connection_open(const process_state& state, connection_ptr& connection) {
    // Out of memory here ends the call at its C boundary with CKR_HOST_MEMORY.
    connection = std::make_unique<rpc_connection>();
    connection->owner = getpid();
    connection->wait = &state.wait;
    CK_RV rv = connect_to_daemon(*connection, state);
    if (rv == CKR_OK) {
        connection->status = connection_status::ready;
        unsigned char application_id[kApplicationIdSize];
        std::memcpy(application_id, state.application_id, kApplicationIdSize);
        iovec identifier{application_id, kApplicationIdSize};
        rv = connection_send(*connection, &identifier, 1);
    }
    if (rv != CKR_OK) {
        connection.reset();
    }
    return rv;
}

CK_RV connection_send(rpc_connection& connection, iovec* parts, size_t count) {
    // TLS writes each part as a record of its own: a small frame is joined into one.
    unsigned char joined[kJoinedTlsWriteLimit];
    iovec single{joined, 0};
    if (connection.tls != nullptr && count > 1 && total_length(parts, count) <= sizeof joined) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(joined + single.iov_len, parts[i].iov_base, parts[i].iov_len);
            single.iov_len += parts[i].iov_len;
        }
        parts = &single;
        count = 1;
    }
    rpc_advance_parts(parts, count, 0);
    while (count > 0) {
        if (connection.socket < 0) {
            rpc_log("couldn't send data: socket has been closed");
            return CKR_DEVICE_ERROR;
        }
        ssize_t sent = 0;
        if (connection.tls != nullptr) {
            sigpipe_guard guard;
            ERR_clear_error();
            const int written =
                SSL_write(connection.tls, parts->iov_base,
                          static_cast<int>(std::min<size_t>(parts->iov_len, INT_MAX)));
            if (written <= 0 && tls_interrupted(connection.tls, written)) {
                continue;
            }
            sent = written;
            if (sent <= 0) {
                log_tls_errors("SSL_write error: %s");
                rpc_log("couldn't send data: daemon closed connection");
                connection.close_socket();
                return CKR_DEVICE_ERROR;
            }
        } else {
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = count;
            sent = ::sendmsg(connection.socket, &message, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    continue;
                }
                if (errno == EPIPE) {
                    rpc_log("couldn't send data: daemon closed connection");
                    connection.close_socket();
                } else {
                    rpc_log("couldn't send data: %s", std::strerror(errno));
                }
                return CKR_DEVICE_ERROR;
            }
        }
        rpc_advance_parts(parts, count, static_cast<size_t>(sent));
    }
    return CKR_OK;
}

CK_RV connection_receive(rpc_connection& connection, iovec* parts, size_t count, size_t minimum,
                         size_t& received, response_wait* wait) {
    received = 0;
    rpc_advance_parts(parts, count, 0);
    while (received < minimum && count > 0) {
        if (connection.socket < 0) {
            rpc_log("couldn't receive data: session socket has been closed");
            return CKR_DEVICE_ERROR;
        }
        ssize_t got = 0;
        if (connection.tls != nullptr) {
            ERR_clear_error();
            const int decrypted =
                SSL_read(connection.tls, parts->iov_base,
                         static_cast<int>(std::min<size_t>(parts->iov_len, INT_MAX)));
            if (decrypted <= 0 && tls_interrupted(connection.tls, decrypted)) {
                continue;
            }
            got = decrypted;
            if (got <= 0) {
                log_tls_errors("SSL_read error: %s");
                got = 0;
            }
        } else {
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = count;
            if (wait != nullptr) {
                wait->doze(connection.socket);
            }
            const bool polling = wait != nullptr && wait->poll_again();
            got = ::recvmsg(connection.socket, &message, polling ? MSG_DONTWAIT : 0);
            if (got < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    continue;
                }
                rpc_log("couldn't receive data: %s", std::strerror(errno));
                return CKR_DEVICE_ERROR;
            }
        }
        if (got == 0) {
            rpc_log("couldn't receive data: daemon closed connection");
            connection.close_socket();
            return CKR_DEVICE_ERROR;
        }
        if (wait != nullptr) {
            wait->arrived();
            wait = nullptr;
        }
        received += static_cast<size_t>(got);
        rpc_advance_parts(parts, count, static_cast<size_t>(got));
    }
    return CKR_OK;
}

}  // namespace hsmproxy
