// RpcBuffer: the growable byte area that every message is built in and received into.
//
// Writers append big-endian integers and byte arrays; a write that cannot grow the area adds 1 to
// `failures` and changes nothing, and a buffer with failures above 0 is "in error". Readers take
// a read offset, advance it on success, and on failure add 1 to `failures` and return false.
//
// Byte array on the wire: uint32 length, then the bytes; length 0xFFFFFFFF is the null array and
// carries no bytes. Lengths of 0x7FFFFFFF and above are refused by the writer and the reader.
// Frame on the wire: uint32 length N, then the N message bytes (rpcFrame* below).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hsmproxy {

// realloc-like: (pointer, new size) -> new pointer or null; size 0 frees and returns null.
using RpcAllocator = void* (*)(void* data, size_t size);

// The run-time library's allocator; logs "memory allocation of %lu bytes failed" on refusal.
void* rpcDefaultAllocator(void* data, size_t size);

inline constexpr uint32_t kRpcNullArrayLength = 0xFFFFFFFF;
inline constexpr uint32_t kRpcMaxArrayLength = 0x7FFFFFFE;
inline constexpr size_t kRpcDefaultBufferSize = 64;

class RpcBuffer {
  public:
    RpcBuffer() = default;
    ~RpcBuffer() { release(); }
    RpcBuffer(const RpcBuffer&) = delete;
    RpcBuffer& operator=(const RpcBuffer&) = delete;

    // A zero size means 64 bytes. False when the first allocation is refused.
    bool init(size_t initialSize, RpcAllocator allocator);
    // Zeroes the allocated area, used length and failures; keeps the allocation.
    void reset();
    void release();

    bool inError() const { return failures > 0; }
    unsigned char* data() const { return data_; }
    uint64_t used() const { return used_; }
    uint64_t allocated() const { return allocated_; }

    // Makes room for a total of `size` bytes.
    bool reserve(uint64_t size);
    bool addByte(uint8_t value);
    bool addUint32(uint32_t value);
    // As two big-endian uint32, high half first.
    bool addUint64(uint64_t value);
    bool addRaw(const void* bytes, uint64_t length);
    // Null `bytes` writes the null array whatever the length.
    bool addByteArray(const unsigned char* bytes, uint64_t length);
    // Counts bytes that were received straight into the reserved area.
    bool extend(uint64_t length);

    bool getByte(uint64_t& offset, uint8_t& value);
    bool getUint32(uint64_t& offset, uint32_t& value);
    bool getUint64(uint64_t& offset, uint64_t& value);
    // bytes is null for the null array; otherwise it points into the buffer.
    bool getByteArray(uint64_t& offset, const unsigned char*& bytes, uint64_t& length);

    int failures = 0;

  private:
    bool growTo(uint64_t required);
    bool fail();

    unsigned char* data_ = nullptr;
    uint64_t used_ = 0;
    uint64_t allocated_ = 0;
    RpcAllocator allocator_ = rpcDefaultAllocator;
};

inline constexpr size_t kRpcFrameHeaderSize = 4;

void rpcFrameHeader(uint32_t messageLength, unsigned char header[kRpcFrameHeaderSize]);
uint32_t rpcFrameLength(const unsigned char header[kRpcFrameHeaderSize]);

}  // namespace hsmproxy
