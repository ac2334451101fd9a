// The plain length-prefixed client the benchmarks measure securelink against: its length and
// data, prepared once, sent whole and read back whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "loopback_peer.h"

class PlainClient {
  public:
    PlainClient(std::uint16_t port, unsigned payloadSize)
        : fd_(connectLoopback(port)),
          message_(4 + std::size_t{payloadSize}, 0x5A),
          back_(message_.size()) {
        std::memcpy(message_.data(), &payloadSize, 4);
    }
    bool connected() const { return fd_.get() >= 0; }
    bool roundTrip() {
        return sendAll(fd_.get(), message_.data(), message_.size()) &&
               recvAll(fd_.get(), back_.data(), back_.size());
    }

  private:
    ScopedFd fd_;
    std::vector<std::uint8_t> message_;
    std::vector<std::uint8_t> back_;
};
