#include "frame_channel.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hsmproxy/rpc/socket_parts.h"
#include "hsmproxy/rpc/socket_sleep.h"

namespace hsmproxyd {

namespace {

constexpr size_t kStagingSize = 16 * 1024;

// A receive of 0 or an error other than an interruption. While `polling` says so, the receive
// does not block; once it says no more, it does.
template <typename Polling>
ssize_t receiveSome(int socket, unsigned char* into, size_t size, Polling&& polling) {
    for (;;) {
        const bool poll = polling();
        const ssize_t got = ::recv(socket, into, size, poll ? MSG_DONTWAIT : 0);
        if (got >= 0 || (errno != EINTR && !(poll && (errno == EAGAIN || errno == EWOULDBLOCK)))) {
            return got;
        }
    }
}

ssize_t receiveSome(int socket, unsigned char* into, size_t size) {
    return receiveSome(socket, into, size, [] { return false; });
}

}  // namespace

FrameChannel::FrameChannel(int socket, std::uint32_t maxFrameSize, std::chrono::microseconds spin,
                           hsmproxy::RpcPollGate& spinGate)
    : socket_(socket),
      maxFrameSize_(maxFrameSize),
      spin_(spin),
      spinGate_(spinGate),
      staging_(kStagingSize) {}

ssize_t FrameChannel::awaitRequest(hsmproxy::RpcLearnedWait& pause) {
    // Only between requests: the rest of a frame is on its way and a blocking receive is right.
    if (const auto sleep = pause.start(spin_); sleep.count() > 0) {
        hsmproxy::rpcSleepOnSocket(socket_, sleep);
        pause.awake();
    }
    ssize_t got = 0;
    // Without a budget nothing polls: the gate is left alone.
    if (spin_.count() == 0 || !spinGate_.enter()) {
        got = receiveSome(socket_, staging_.data(), staging_.size());
    } else {
        // The wait is asked once before each receive, the first one included.
        bool polling = true;
        got = receiveSome(socket_, staging_.data(), staging_.size(), [&] {
            if (polling && !pause.pollAgain()) {
                polling = false;
                spinGate_.leave();
            }
            return polling;
        });
        if (polling) {
            spinGate_.leave();
        }
    }
    if (got > 0) {
        pause.arrived();
    }
    return got;
}

bool FrameChannel::fill(size_t wanted, FrameStatus& status, hsmproxy::RpcLearnedWait& pause) {
    if (end_ - begin_ >= wanted) {
        return true;
    }
    if (begin_ > 0) {
        std::memmove(staging_.data(), staging_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < wanted) {
        const ssize_t got =
            end_ == 0 ? awaitRequest(pause)
                      : receiveSome(socket_, staging_.data() + end_, staging_.size() - end_);
        if (got <= 0) {
            status = got == 0 ? FrameStatus::closed : FrameStatus::failed;
            return false;
        }
        end_ += static_cast<size_t>(got);
    }
    return true;
}

FrameStatus FrameChannel::receive(hsmproxy::RpcBuffer& message, std::uint32_t previousCall) {
    FrameStatus status = FrameStatus::frame;
    hsmproxy::RpcLearnedWait& pause =
        pauses_[previousCall < hsmproxy::kRpcCallCount ? previousCall : 0];
    if (!fill(hsmproxy::kRpcFrameHeaderSize, status, pause)) {
        // A peer that closes between frames ends the connection normally.
        return status == FrameStatus::closed && end_ != begin_ ? FrameStatus::truncated : status;
    }
    const std::uint32_t length = hsmproxy::rpcFrameLength(staging_.data() + begin_);
    if (length > maxFrameSize_) {
        return FrameStatus::oversized;
    }
    begin_ += hsmproxy::kRpcFrameHeaderSize;
    message.reset();
    if (!message.reserve(length)) {
        return FrameStatus::failed;
    }
    const size_t staged = std::min<size_t>(end_ - begin_, length);
    message.addRaw(staging_.data() + begin_, staged);
    begin_ += staged;
    if (begin_ == end_) {
        begin_ = end_ = 0;
    }
    // The rest of a large body goes straight into the message.
    size_t missing = length - staged;
    while (missing > 0) {
        const ssize_t got = receiveSome(socket_, message.data() + message.used(), missing);
        if (got <= 0) {
            return got == 0 ? FrameStatus::truncated : FrameStatus::failed;
        }
        message.extend(static_cast<std::uint64_t>(got));
        missing -= static_cast<size_t>(got);
    }
    return FrameStatus::frame;
}

bool FrameChannel::send(const hsmproxy::RpcBuffer& message) {
    unsigned char header[hsmproxy::kRpcFrameHeaderSize];
    hsmproxy::rpcFrameHeader(static_cast<std::uint32_t>(message.used()), header);
    iovec parts[2] = {{header, sizeof header}, {message.data(), message.used()}};
    msghdr frame{};
    frame.msg_iov = parts;
    frame.msg_iovlen = 2;
    while (frame.msg_iovlen > 0) {
        const ssize_t sent = ::sendmsg(socket_, &frame, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        hsmproxy::rpcAdvanceParts(frame.msg_iov, frame.msg_iovlen, static_cast<size_t>(sent));
    }
    return true;
}

}  // namespace hsmproxyd
