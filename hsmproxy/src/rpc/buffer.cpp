/*
 * Growable byte buffer in which messages are built and read, with integers in big-endian order.
 * Writers append at used_ and go through growTo when space is needed; readers take a caller's
 * offset and move it only on success. Failures are counted as well as returned, so a caller may
 * run several steps and look at the count once. All memory comes from and goes back to the one
 * allocator given at init.
 */
#include "hsmproxy/rpc/buffer.h"

#include <cstdlib>
#include <cstring>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {

// Follows the realloc pattern the buffer expects of an allocator: null data allocates, size 0
// frees and returns null, and a failed growth leaves the old block valid.
void* rpcDefaultAllocator(void* data, size_t size) {
    if (size == 0) {
        std::free(data);
        return nullptr;
    }
    void* grown = std::realloc(data, size);
    if (grown == nullptr) {
        rpcLog("memory allocation of %lu bytes failed", static_cast<unsigned long>(size));
    }
    return grown;
}

bool RpcBuffer::init(size_t initialSize, RpcAllocator allocator) {
    // Old memory must go back through the old allocator, so this comes before allocator_ is
    // replaced.
    release();
    allocator_ = allocator;
    size_t size = initialSize == 0 ? kRpcDefaultBufferSize : initialSize;
    data_ = static_cast<unsigned char*>(allocator_(nullptr, size));
    if (data_ == nullptr) {
        return fail();
    }
    std::memset(data_, 0, size);
    allocated_ = size;
    return true;
}

void RpcBuffer::reset() {
    // Clears the whole allocation, not just the used part, so bytes of an earlier message cannot
    // show up beyond used_.
    if (data_ != nullptr) {
        std::memset(data_, 0, allocated_);
    }
    used_ = 0;
    failures = 0;
}

void RpcBuffer::release() {
    if (data_ != nullptr) {
        allocator_(data_, 0);
    }
    data_ = nullptr;
    used_ = 0;
    allocated_ = 0;
    failures = 0;
}

bool RpcBuffer::fail() {
    ++failures;
    return false;
}

bool RpcBuffer::growTo(uint64_t required) {
    // An exact fit grows too, so after success the capacity is above the required size.
    if (required < allocated_) {
        return true;
    }
    uint64_t size = allocated_ * 2;
    // With 256 bytes allocated, a need of 300 gives 512, while a need of 1000 gives 512 + 1000 =
    // 1512.
    if (required > size) {
        size += required;
    }
    if (size == 0) {
        size = kRpcDefaultBufferSize;
    }
    if (size > SIZE_MAX) {
        return fail();
    }
    auto* grown = static_cast<unsigned char*>(allocator_(data_, static_cast<size_t>(size)));
    if (grown == nullptr) {
        // data_ still holds the old block here, so the content survives a failed growth.
        return fail();
    }
    std::memset(grown + allocated_, 0, size - allocated_);
    data_ = grown;
    allocated_ = size;
    return true;
}

// The size is the total capacity wanted, not an amount on top of what is used.
bool RpcBuffer::reserve(uint64_t size) {
    return growTo(size);
}

bool RpcBuffer::addRaw(const void* bytes, uint64_t length) {
    // Checked by subtraction, since used_ + length could wrap to a small number and pass growTo.
    if (length > UINT64_MAX - used_) {
        return fail();
    }
    if (!growTo(used_ + length)) {
        return false;
    }
    if (length > 0) {
        std::memcpy(data_ + used_, bytes, length);
    }
    used_ += length;
    return true;
}

bool RpcBuffer::addByte(uint8_t value) {
    return addRaw(&value, 1);
}

bool RpcBuffer::addUint32(uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return addRaw(bytes, sizeof bytes);
}

bool RpcBuffer::addUint64(uint64_t value) {
    return addUint32(static_cast<uint32_t>(value >> 32)) && addUint32(static_cast<uint32_t>(value));
}

// A null pointer is sent as a special length with no bytes after it; an empty array is sent as
// length 0, so the reader can tell the two apart.
bool RpcBuffer::addByteArray(const unsigned char* bytes, uint64_t length) {
    if (bytes == nullptr) {
        return addUint32(kRpcNullArrayLength);
    }
    if (length > kRpcMaxArrayLength) {
        return fail();
    }
    return addUint32(static_cast<uint32_t>(length)) && addRaw(bytes, length);
}

// Counts bytes already placed behind used_ as content. It does not grow the buffer, so the space
// must be reserved beforehand.
bool RpcBuffer::extend(uint64_t length) {
    if (length > allocated_ - used_) {
        return fail();
    }
    used_ += length;
    return true;
}

bool RpcBuffer::getByte(uint64_t& offset, uint8_t& value) {
    if (offset >= used_) {
        return fail();
    }
    value = data_[offset++];
    return true;
}

bool RpcBuffer::getUint32(uint64_t& offset, uint32_t& value) {
    // The first test keeps the subtraction from wrapping: with 10 bytes used, offset 7 leaves 3
    // and fails, and offset 11 fails at once.
    if (offset > used_ || used_ - offset < 4) {
        return fail();
    }
    const unsigned char* p = data_ + offset;
    value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    offset += 4;
    return true;
}

bool RpcBuffer::getUint64(uint64_t& offset, uint64_t& value) {
    // Works on a copy, so a value cut off after its high half leaves the caller's offset where it
    // was.
    uint64_t at = offset;
    uint32_t high = 0;
    uint32_t low = 0;
    if (!getUint32(at, high) || !getUint32(at, low)) {
        return false;
    }
    value = (uint64_t{high} << 32) | low;
    offset = at;
    return true;
}

// The result points into the buffer and is lost when the buffer grows, is reset or is released.
bool RpcBuffer::getByteArray(uint64_t& offset, const unsigned char*& bytes, uint64_t& length) {
    uint64_t at = offset;
    uint32_t announced = 0;
    if (!getUint32(at, announced)) {
        return false;
    }
    if (announced == kRpcNullArrayLength) {
        bytes = nullptr;
        length = 0;
        offset = at;
        return true;
    }
    // getUint32 left `at` no higher than used_, so the subtraction cannot wrap.
    if (announced > kRpcMaxArrayLength || used_ - at < announced) {
        return fail();
    }
    bytes = data_ + at;
    length = announced;
    offset = at + announced;
    return true;
}

void rpcFrameHeader(uint32_t messageLength, unsigned char header[kRpcFrameHeaderSize]) {
    header[0] = static_cast<unsigned char>(messageLength >> 24);
    header[1] = static_cast<unsigned char>(messageLength >> 16);
    header[2] = static_cast<unsigned char>(messageLength >> 8);
    header[3] = static_cast<unsigned char>(messageLength);
}

uint32_t rpcFrameLength(const unsigned char header[kRpcFrameHeaderSize]) {
    return (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) |
           header[3];
}

}  // namespace hsmproxy
