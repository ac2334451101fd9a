// The daemon's listening socket. A local socket file is created owner-only and removed when the
// listener goes; a stale socket file left by a killed daemon is replaced. A socket handed over by
// systemd is served as it is: its file, permissions and owner stay systemd's.
#pragma once

#include <memory>
#include <string>

#include "listen_address.h"
#include "unique_fd.h"

namespace hsmproxyd {

class Listener {
  public:
    static std::unique_ptr<Listener> open(const ListenAddress& address, std::string& error);
    // Takes over a listening stream socket made by another process; refused (and closed) when
    // it is none, or of another kind than `transport` (a local socket for local, else TCP).
    static std::unique_ptr<Listener> adopt(int fd, Transport transport, std::string& error);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return socket_.get(); }
    // The address as bound: the real port when port 0 was asked for.
    const ListenAddress& boundAddress() const { return bound_; }
    // A connected socket, non-blocking, or an invalid one with errno telling why (EAGAIN: none
    // is waiting; the listening socket does not block).
    UniqueFd accept() const;

  private:
    Listener(UniqueFd socket, ListenAddress bound, bool ownsSocketFile)
        : socket_(std::move(socket)), bound_(std::move(bound)), ownsSocketFile_(ownsSocketFile) {}

    UniqueFd socket_;
    ListenAddress bound_;
    bool ownsSocketFile_;
};

}  // namespace hsmproxyd
