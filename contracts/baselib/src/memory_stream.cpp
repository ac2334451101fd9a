// TCMemoryIOStream: a growable byte buffer with a position.
#include <cstring>

#include "baselib/types.h"

TCMemoryIOStream::TCMemoryIOStream(const void* data, std::size_t length)
    : buffer_(static_cast<const std::uint8_t*>(data),
              static_cast<const std::uint8_t*>(data) + (data != nullptr ? length : 0)) {}

std::size_t TCMemoryIOStream::read(void* buffer, std::size_t length) {
    // seek may leave the position beyond the end; without this test the subtraction below would
    // wrap around.
    if (buffer == nullptr || position_ >= buffer_.size()) {
        return 0;
    }
    const std::size_t count = std::min(length, buffer_.size() - position_);
    std::memcpy(buffer, buffer_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t TCMemoryIOStream::write(const void* data, std::size_t length) {
    if (data == nullptr || length == 0) {
        return 0;
    }
    // Writing past the end fills the gap with zeros: with 4 bytes held, position 6 and 3 bytes to
    // write, the size becomes 9 and bytes 4 and 5 are 0.
    if (position_ + length > buffer_.size()) {
        buffer_.resize(position_ + length);
    }
    std::memcpy(buffer_.data() + position_, data, length);
    position_ += length;
    return length;
}

long long TCMemoryIOStream::seek(long long offset, Origin origin) {
    long long base = 0;
    if (origin == Origin::current) {
        base = static_cast<long long>(position_);
    } else if (origin == Origin::end) {
        base = static_cast<long long>(buffer_.size());
    }
    const long long target = base + offset;
    // A target before the start is refused and the position stays as it was; one beyond the end is
    // accepted.
    if (target < 0) {
        return -1;
    }
    position_ = static_cast<std::size_t>(target);
    return target;
}

void TCMemoryIOStream::setSize(std::size_t size) {
    buffer_.resize(size);
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    position_ = std::min(position_, size);
}

void TCMemoryIOStream::clear() {
    buffer_.clear();
    position_ = 0;
}
