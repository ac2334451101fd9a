// A plain POSIX peer on the loopback interface for the socket tests: a listener on a free port
// and the accepted ends, closed by their owners.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

class ScopedFd {
  public:
    explicit ScopedFd(int fd = -1) : fd_(fd) {}
    ~ScopedFd() { reset(); }
    ScopedFd(ScopedFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ScopedFd& operator=(ScopedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }
    // Closes with a reset instead of an orderly shutdown.
    void abort() {
        const linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        reset();
    }

  private:
    int fd_;
};

// Bound to 127.0.0.1 on a free port; listening unless told not to (a bound socket that does not
// listen refuses connections, without the race of a closed port).
class LoopbackListener {
  public:
    explicit LoopbackListener(bool listening = true)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            ::listen(fd_.get(), 16);
        }
    }
    std::string service() const { return std::to_string(port_); }
    ScopedFd accept() const { return ScopedFd(::accept(fd_.get(), nullptr, nullptr)); }

  private:
    ScopedFd fd_;
    std::uint16_t port_ = 0;
};

// A plain client end connected to 127.0.0.1:port.
inline ScopedFd connectLoopback(std::uint16_t port) {
    ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fd.reset();
    }
    return fd;
}

inline bool sendAll(int fd, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

inline bool recvAll(int fd, void* data, std::size_t n) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t got = ::recv(fd, bytes, n, 0);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}
