// Frames on one client connection: uint32 big-endian length, then the message. Reads go through
// a small staging area so that a whole small request usually costs one receive; a response leaves
// in one send, header and message together.
//
// Waiting for the next request may poll the socket for a while (at most `spin`) before blocking:
// a client's next call often follows within microseconds, and being awake for it saves the
// wake-up that otherwise dominates the cost of a small call. How long the client takes after each
// kind of call is learnt (hsmproxy/rpc/learned_wait.h), so that a connection polls only where its
// next request is expected and blocks at once after calls the client takes its time over. The
// polls are the receives themselves, so a request that comes in the meantime costs no extra
// system call; the gate, shared by the worker's connections, keeps the pollers to a share of the
// processors.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "hsmproxy/rpc/buffer.h"
#include "hsmproxy/rpc/call_table.h"
#include "hsmproxy/rpc/learned_wait.h"
#include "hsmproxy/rpc/poll_gate.h"

namespace hsmproxyd {

enum class FrameStatus { frame, closed, truncated, oversized, failed };

class FrameChannel {
  public:
    FrameChannel(int socket, std::uint32_t maxFrameSize, std::chrono::microseconds spin,
                 hsmproxy::RpcPollGate& spinGate);

    // Replaces the buffer's content with the next message, which follows the answer to
    // `previousCall`. `oversized` leaves the stream unusable (the body is not read).
    FrameStatus receive(hsmproxy::RpcBuffer& message, std::uint32_t previousCall);
    bool send(const hsmproxy::RpcBuffer& message);

  private:
    // Fills the staging area with at least `wanted` bytes; false when the peer closed or failed.
    bool fill(size_t wanted, FrameStatus& status, hsmproxy::RpcLearnedWait& pause);
    // The first receive of a request into the empty staging area.
    ssize_t awaitRequest(hsmproxy::RpcLearnedWait& pause);

    int socket_;
    std::uint32_t maxFrameSize_;
    std::chrono::microseconds spin_;
    hsmproxy::RpcPollGate& spinGate_;
    std::vector<unsigned char> staging_;
    // The client's pause after each call, until its next request.
    hsmproxy::RpcLearnedWait pauses_[hsmproxy::kRpcCallCount];
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace hsmproxyd
