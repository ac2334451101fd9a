#include "hsmproxy/rpc/buffer.h"

#include <cstdlib>
#include <cstring>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {

void* rpc_default_allocator(void* data, size_t size) {
    if (size == 0) {
        std::free(data);
        return nullptr;
    }
    void* grown = std::realloc(data, size);
    if (grown == nullptr) {
        rpc_log("memory allocation of %lu bytes failed", static_cast<unsigned long>(size));
    }
    return grown;
}

bool rpc_buffer::init(size_t initial_size, rpc_allocator allocator) {
    release();
    allocator_ = allocator;
    size_t size = initial_size == 0 ? kRpcDefaultBufferSize : initial_size;
    data_ = static_cast<unsigned char*>(allocator_(nullptr, size));
    if (data_ == nullptr) {
        return fail();
    }
    std::memset(data_, 0, size);
    allocated_ = size;
    return true;
}

void rpc_buffer::reset() {
    if (data_ != nullptr) {
        std::memset(data_, 0, allocated_);
    }
    used_ = 0;
    failures = 0;
}

void rpc_buffer::release() {
    if (data_ != nullptr) {
        allocator_(data_, 0);
    }
    data_ = nullptr;
    used_ = 0;
    allocated_ = 0;
    failures = 0;
}

bool rpc_buffer::fail() {
    ++failures;
    return false;
}

bool rpc_buffer::grow_to(uint64_t required) {
    if (required < allocated_) {
        return true;
    }
    uint64_t size = allocated_ * 2;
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
        return fail();
    }
    std::memset(grown + allocated_, 0, size - allocated_);
    data_ = grown;
    allocated_ = size;
    return true;
}

bool rpc_buffer::reserve(uint64_t size) {
    return grow_to(size);
}

bool rpc_buffer::add_raw(const void* bytes, uint64_t length) {
    if (length > UINT64_MAX - used_) {
        return fail();
    }
    if (!grow_to(used_ + length)) {
        return false;
    }
    if (length > 0) {
        std::memcpy(data_ + used_, bytes, length);
    }
    used_ += length;
    return true;
}

bool rpc_buffer::add_byte(uint8_t value) {
    return add_raw(&value, 1);
}

bool rpc_buffer::add_uint32(uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return add_raw(bytes, sizeof bytes);
}

bool rpc_buffer::add_uint64(uint64_t value) {
    return add_uint32(static_cast<uint32_t>(value >> 32)) &&
           add_uint32(static_cast<uint32_t>(value));
}

bool rpc_buffer::add_byte_array(const unsigned char* bytes, uint64_t length) {
    if (bytes == nullptr) {
        return add_uint32(kRpcNullArrayLength);
    }
    if (length > kRpcMaxArrayLength) {
        return fail();
    }
    return add_uint32(static_cast<uint32_t>(length)) && add_raw(bytes, length);
}

bool rpc_buffer::extend(uint64_t length) {
    if (length > allocated_ - used_) {
        return fail();
    }
    used_ += length;
    return true;
}

bool rpc_buffer::get_byte(uint64_t& offset, uint8_t& value) {
    if (offset >= used_) {
        return fail();
    }
    value = data_[offset++];
    return true;
}

bool rpc_buffer::get_uint32(uint64_t& offset, uint32_t& value) {
    if (offset > used_ || used_ - offset < 4) {
        return fail();
    }
    const unsigned char* p = data_ + offset;
    value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    offset += 4;
    return true;
}

bool rpc_buffer::get_uint64(uint64_t& offset, uint64_t& value) {
    uint64_t at = offset;
    uint32_t high = 0;
    uint32_t low = 0;
    if (!get_uint32(at, high) || !get_uint32(at, low)) {
        return false;
    }
    value = (uint64_t{high} << 32) | low;
    offset = at;
    return true;
}

bool rpc_buffer::get_byte_array(uint64_t& offset, const unsigned char*& bytes, uint64_t& length) {
    uint64_t at = offset;
    uint32_t announced = 0;
    if (!get_uint32(at, announced)) {
        return false;
    }
    if (announced == kRpcNullArrayLength) {
        bytes = nullptr;
        length = 0;
        offset = at;
        return true;
    }
    if (announced > kRpcMaxArrayLength || used_ - at < announced) {
        return fail();
    }
    bytes = data_ + at;
    length = announced;
    offset = at + announced;
    return true;
}

void rpc_frame_header(uint32_t message_length, unsigned char header[kRpcFrameHeaderSize]) {
    header[0] = static_cast<unsigned char>(message_length >> 24);
    header[1] = static_cast<unsigned char>(message_length >> 16);
    header[2] = static_cast<unsigned char>(message_length >> 8);
    header[3] = static_cast<unsigned char>(message_length);
}

uint32_t rpc_frame_length(const unsigned char header[kRpcFrameHeaderSize]) {
    return (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) |
           header[3];
}

}  // namespace hsmproxy
