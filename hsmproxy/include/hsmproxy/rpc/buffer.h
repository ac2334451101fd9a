// rpc_buffer: the growable byte area that every message is built in and received into.
//
// Writers append big-endian integers and byte arrays; a write that cannot grow the area adds 1 to
// `failures` and changes nothing, and a buffer with failures above 0 is "in error". Readers take
// a read offset, advance it on success, and on failure add 1 to `failures` and return false.
//
// Byte array on the wire: uint32 length, then the bytes; length 0xFFFFFFFF is the null array and
// carries no bytes. Lengths of 0x7FFFFFFF and above are refused by the writer and the reader.
// Frame on the wire: uint32 length N, then the N message bytes (rpc_frame_* below).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hsmproxy {

// realloc-like: (pointer, new size) -> new pointer or null; size 0 frees and returns null.
using rpc_allocator = void* (*)(void* data, size_t size);

// The run-time library's allocator; logs "memory allocation of %lu bytes failed" on refusal.
void* rpc_default_allocator(void* data, size_t size);

inline constexpr uint32_t kRpcNullArrayLength = 0xFFFFFFFF;
inline constexpr uint32_t kRpcMaxArrayLength = 0x7FFFFFFE;
inline constexpr size_t kRpcDefaultBufferSize = 64;

class rpc_buffer {
  public:
    rpc_buffer() = default;
    ~rpc_buffer() { release(); }
    rpc_buffer(const rpc_buffer&) = delete;
    rpc_buffer& operator=(const rpc_buffer&) = delete;

    // A zero size means 64 bytes. False when the first allocation is refused.
    bool init(size_t initial_size, rpc_allocator allocator);
    // Zeroes the allocated area, used length and failures; keeps the allocation.
    void reset();
    void release();

    bool in_error() const { return failures > 0; }
    unsigned char* data() const { return data_; }
    uint64_t used() const { return used_; }
    uint64_t allocated() const { return allocated_; }

    // Makes room for a total of `size` bytes.
    bool reserve(uint64_t size);
    bool add_byte(uint8_t value);
    bool add_uint32(uint32_t value);
    // As two big-endian uint32, high half first.
    bool add_uint64(uint64_t value);
    bool add_raw(const void* bytes, uint64_t length);
    // Null `bytes` writes the null array whatever the length.
    bool add_byte_array(const unsigned char* bytes, uint64_t length);
    // Counts bytes that were received straight into the reserved area.
    bool extend(uint64_t length);

    bool get_byte(uint64_t& offset, uint8_t& value);
    bool get_uint32(uint64_t& offset, uint32_t& value);
    bool get_uint64(uint64_t& offset, uint64_t& value);
    // bytes is null for the null array; otherwise it points into the buffer.
    bool get_byte_array(uint64_t& offset, const unsigned char*& bytes, uint64_t& length);

    int failures = 0;

  private:
    bool grow_to(uint64_t required);
    bool fail();

    unsigned char* data_ = nullptr;
    uint64_t used_ = 0;
    uint64_t allocated_ = 0;
    rpc_allocator allocator_ = rpc_default_allocator;
};

inline constexpr size_t kRpcFrameHeaderSize = 4;

void rpc_frame_header(uint32_t message_length, unsigned char header[kRpcFrameHeaderSize]);
uint32_t rpc_frame_length(const unsigned char header[kRpcFrameHeaderSize]);

}  // namespace hsmproxy
