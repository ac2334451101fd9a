/*
 * Makes the daemon's listening socket, by binding an address or by taking over a descriptor that
 * already listens, and accepts connections from it. Both ways return null with `error` set on
 * failure, and a UniqueFd holds the descriptor meanwhile, so early returns close it. The Listener
 * keeps the address as bound, together with a flag for whether it created a socket file. That flag
 * is true only for local sockets opened here and decides whether the destructor removes the file.
 */
#include "listener.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace hsmproxyd {

namespace {

// Connections the kernel queues until they are accepted; Linux lowers it to net.core.somaxconn if
// that is smaller.
constexpr int kBacklog = 128;

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::unique_ptr<Listener> failed(std::string& error, const std::string& what) {
    error = systemError(what);
    return nullptr;
}

// True means that bind may be tried. lstat looks at the path itself, so a symbolic link is refused
// even when it points to a socket. A failing lstat usually means that nothing is there; any other
// trouble with the path shows up in bind.
bool removeStaleSocket(const std::string& path, std::string& error) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return true;
    }
    if (!S_ISSOCK(info.st_mode)) {
        error = path + " exists and is not a socket";
        return false;
    }
    if (unlink(path.c_str()) != 0) {
        error = systemError("can't remove the old socket " + path);
        return false;
    }
    return true;
}

// The numeric flags avoid name lookups. On failure `bound` keeps the host and port it came with.
void numericHostPort(const sockaddr* address, socklen_t length, ListenAddress& bound) {
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(address, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        bound.host = host;
        bound.port = port;
    }
}

// -1 when the option can't be read (not a socket).
int socketOption(int fd, int option) {
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(fd, SOL_SOCKET, option, &value, &length) == 0 ? value : -1;
}

}  // namespace

std::unique_ptr<Listener> Listener::open(const ListenAddress& address, std::string& error) {
    if (address.transport == Transport::local) {
        if (!removeStaleSocket(address.path, error)) {
            return nullptr;
        }
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket.valid()) {
            return failed(error, "couldn't open socket");
        }
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        // The extra byte is the terminating null. The copy has no check of its own: it relies on
        // parseListenAddress having refused paths that don't fit.
        std::memcpy(local.sun_path, address.path.c_str(), address.path.size() + 1);
        // Owner-only from the start: no moment in which others could connect.
        const mode_t previous = umask(0077);
        const int bound = ::bind(socket.get(), reinterpret_cast<sockaddr*>(&local), sizeof local);
        // The mask belongs to the whole process, so it is put back before the result of bind is
        // looked at, on the failing path too.
        umask(previous);
        if (bound != 0) {
            return failed(error, "couldn't bind " + address.path);
        }
        if (::listen(socket.get(), kBacklog) != 0) {
            unlink(address.path.c_str());
            return failed(error, "couldn't listen on " + address.path);
        }
        return std::unique_ptr<Listener>(new Listener(std::move(socket), address, true));
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int status = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
        status != 0) {
        error =
            "couldn't resolve " + address.host + ":" + address.port + ": " + gai_strerror(status);
        return nullptr;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> resolved(found, freeaddrinfo);
    // Stands if the list holds no entry; otherwise each failing entry replaces it, and the caller
    // sees the last failure. The first address that can be bound wins, so a host name with several
    // addresses is served on one of them.
    error = "no address to listen on";
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        UniqueFd socket(::socket(entry->ai_family,
                                 entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                 entry->ai_protocol));
        if (!socket.valid()) {
            error = systemError("couldn't open socket");
            continue;
        }
        const int on = 1;
        // Lets a restarted daemon bind its port while connections of the previous one are still in
        // TIME_WAIT.
        setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket.get(), entry->ai_addr, entry->ai_addrlen) != 0 ||
            ::listen(socket.get(), kBacklog) != 0) {
            error = systemError("couldn't listen on " + formatListenAddress(address));
            continue;
        }
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        ListenAddress bound = address;
        // With port "0" the kernel picks the port during bind, so the address is read back from
        // the socket.
        if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            numericHostPort(reinterpret_cast<sockaddr*>(&local), length, bound);
        }
        error.clear();
        return std::unique_ptr<Listener>(new Listener(std::move(socket), std::move(bound), false));
    }
    return nullptr;
}

std::unique_ptr<Listener> Listener::adopt(int fd, Transport transport, std::string& error) {
    // Ownership is taken before the first check, so that every refusal below closes the
    // descriptor.
    UniqueFd socket(fd);
    // For a descriptor that is no socket, socketOption gives -1, which matches neither value.
    if (socketOption(fd, SO_TYPE) != SOCK_STREAM || socketOption(fd, SO_ACCEPTCONN) != 1) {
        error = "the socket from systemd is not a listening stream socket";
        return nullptr;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return failed(error, "can't read the address of the socket from systemd");
    }
    const bool localSocket = local.ss_family == AF_UNIX;
    const bool internetSocket = local.ss_family == AF_INET || local.ss_family == AF_INET6;
    // TCP and TLS are the same kind of socket here, and either accepts IPv4 or IPv6.
    if (transport == Transport::local ? !localSocket : !internetSocket) {
        error = "the socket from systemd is not of the kind --listen names";
        return nullptr;
    }
    // Inherited without these; the workers must not inherit it in turn.
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        return failed(error, "can't set up the socket from systemd");
    }
    ListenAddress bound;
    bound.transport = transport;
    if (localSocket) {
        const auto* path = reinterpret_cast<const sockaddr_un*>(&local)->sun_path;
        // A path that fills sun_path has no terminating null, hence the bounded length. An unnamed
        // or abstract socket starts with a null byte and gives an empty path.
        bound.path.assign(path, strnlen(path, sizeof(sockaddr_un::sun_path)));
    } else {
        numericHostPort(reinterpret_cast<sockaddr*>(&local), length, bound);
    }
    return std::unique_ptr<Listener>(new Listener(std::move(socket), std::move(bound), false));
}

Listener::~Listener() {
    // Runs before the members are destroyed, so the path disappears while the socket is still
    // open.
    if (ownsSocketFile_) {
        unlink(bound_.path.c_str());
    }
}

UniqueFd Listener::accept() const {
    UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.valid() && bound_.transport != Transport::local) {
        const int on = 1;
        // Without this, Nagle's algorithm could hold back a small message until the peer
        // acknowledges the one before. It runs only for a valid connection, so after a failed
        // accept4 the caller still finds its errno.
        setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return connection;
}

}  // namespace hsmproxyd
