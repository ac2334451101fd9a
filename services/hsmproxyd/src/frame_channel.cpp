#include "frame_channel.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hsmproxyd {

namespace {

constexpr size_t kStagingSize = 16 * 1024;

// A receive of 0 or an error other than an interruption.
ssize_t receiveSome(int socket, unsigned char* into, size_t size) {
    ssize_t got;
    do {
        got = ::recv(socket, into, size, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Polls without blocking until data arrives or the spin time is over; the receive that follows
// then finds the data at once or blocks as usual.
void spinUntilReadable(int socket, std::chrono::microseconds spin) {
    const auto deadline = std::chrono::steady_clock::now() + spin;
    unsigned char probe;
    while (::recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
           (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) &&
           std::chrono::steady_clock::now() < deadline) {
    }
}

}  // namespace

FrameChannel::FrameChannel(int socket, std::uint32_t maxFrameSize, std::chrono::microseconds spin)
    : socket_(socket), maxFrameSize_(maxFrameSize), spin_(spin), staging_(kStagingSize) {}

bool FrameChannel::fill(size_t wanted, FrameStatus& status) {
    if (end_ - begin_ >= wanted) {
        return true;
    }
    if (begin_ > 0) {
        std::memmove(staging_.data(), staging_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < wanted) {
        if (end_ == 0 && spin_.count() > 0) {
            spinUntilReadable(socket_, spin_);
        }
        const ssize_t got = receiveSome(socket_, staging_.data() + end_, staging_.size() - end_);
        if (got <= 0) {
            status = got == 0 ? FrameStatus::closed : FrameStatus::failed;
            return false;
        }
        end_ += static_cast<size_t>(got);
    }
    return true;
}

FrameStatus FrameChannel::receive(hsmproxy::rpc_buffer& message) {
    FrameStatus status = FrameStatus::frame;
    if (!fill(hsmproxy::kRpcFrameHeaderSize, status)) {
        // A peer that closes between frames ends the connection normally.
        return status == FrameStatus::closed && end_ != begin_ ? FrameStatus::truncated : status;
    }
    const std::uint32_t length = hsmproxy::rpc_frame_length(staging_.data() + begin_);
    if (length > maxFrameSize_) {
        return FrameStatus::oversized;
    }
    begin_ += hsmproxy::kRpcFrameHeaderSize;
    message.reset();
    if (!message.reserve(length)) {
        return FrameStatus::failed;
    }
    const size_t staged = std::min<size_t>(end_ - begin_, length);
    message.add_raw(staging_.data() + begin_, staged);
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

bool FrameChannel::send(const hsmproxy::rpc_buffer& message) {
    unsigned char header[hsmproxy::kRpcFrameHeaderSize];
    hsmproxy::rpc_frame_header(static_cast<std::uint32_t>(message.used()), header);
    iovec parts[2] = {{header, sizeof header}, {message.data(), message.used()}};
    msghdr frame{};
    frame.msg_iov = parts;
    frame.msg_iovlen = 2;
    size_t remaining = sizeof header + message.used();
    while (remaining > 0) {
        const ssize_t sent = ::sendmsg(socket_, &frame, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        remaining -= static_cast<size_t>(sent);
        // Step over what has left, across the two parts.
        auto done = static_cast<size_t>(sent);
        while (done > 0 && frame.msg_iovlen > 0) {
            const size_t step = std::min(done, frame.msg_iov->iov_len);
            frame.msg_iov->iov_base = static_cast<unsigned char*>(frame.msg_iov->iov_base) + step;
            frame.msg_iov->iov_len -= step;
            done -= step;
            if (frame.msg_iov->iov_len == 0) {
                ++frame.msg_iov;
                --frame.msg_iovlen;
            }
        }
    }
    return true;
}

}  // namespace hsmproxyd
