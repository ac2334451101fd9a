// The daemon's listening socket. A local socket file is created owner-only and removed when the
// listener goes; a stale socket file left by a killed daemon is replaced.
#pragma once

#include <memory>
#include <string>

#include "listen_address.h"
#include "unique_fd.h"

namespace hsmproxyd {

class Listener {
  public:
    static std::unique_ptr<Listener> open(const ListenAddress& address, std::string& error);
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
    Listener(UniqueFd socket, ListenAddress bound)
        : socket_(std::move(socket)), bound_(std::move(bound)) {}

    UniqueFd socket_;
    ListenAddress bound_;
};

}  // namespace hsmproxyd
