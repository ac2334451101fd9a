// Query frames: header, control block and an 8-byte padded payload, as one buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include <baselib/types.h>

#include "securelink/dataheader.h"
#include "securelink/errors.h"
#include "securelink/securelink_export.h"

class TCClientSocket;

// n rounded up to a multiple of 8 (the cipher's block).
SECURELINK_EXPORT unsigned roundEncodeBuffSize(unsigned n);

// Bytes 16..31 of a frame.
struct SECURELINK_EXPORT TCSQueryControlBlock {
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::uint32_t result = 0;
    std::uint32_t dataSize = 0;  // payload length before padding

    std::uint32_t kind() const { return code & 0x00FF0000u; }
    void init(const TCSQueryControlBlock* source);
    void init(const TCSQueryControlBlock* source, TResult answerResult);
};
static_assert(sizeof(TCSQueryControlBlock) == 16);

// The first 32 bytes of a frame; init and check work on the whole frame behind it.
struct SECURELINK_EXPORT TCVerdanSocketQueryData {
    TCSSocketsDataHeader header;
    TCSQueryControlBlock control;

    // 32 zero bytes, then magic, revision 100, sender revision 1, size 32.
    void clear();
    // Sets magic and revision and computes crc over the frame's size - 4 bytes.
    void init();
    // Header, sizes (within frameCapacity bytes that really follow), then the CRC.
    TResult check(std::size_t frameCapacity) const;
    // The same check against receivedCrc, the CRC of the frame's bytes from offset 4 already
    // computed (while they arrived).
    TResult check(std::size_t frameCapacity, std::uint32_t receivedCrc) const;
};
static_assert(sizeof(TCVerdanSocketQueryData) == kQueryFrameHeadSize);

class SECURELINK_EXPORT TCVerdanSocketQuery : public TCListNode {
  public:
    TCVerdanSocketQuery();
    explicit TCVerdanSocketQuery(TCClientSocket* connection);
    ~TCVerdanSocketQuery() override;
    TCVerdanSocketQuery(const TCVerdanSocketQuery& other);
    TCVerdanSocketQuery& operator=(const TCVerdanSocketQuery& other);

    // Frame size becomes 32 + roundEncodeBuffSize(n); the first 32 bytes are kept, the
    // payload zeroed when the buffer changes size. kSrvErrWrite beyond kMaxQueryPayloadSize.
    virtual TResult allocate(unsigned n);

    // allocate(n), copy n bytes to the payload (when data is given), dataSize = n.
    TResult setData(const void* data, unsigned n);
    // Copy n payload bytes from the start (or from offset); kSrvErrRead beyond dataSize.
    TResult getData(void* out, unsigned n) const;
    TResult getDataEx(unsigned offset, void* out, unsigned n) const;

    // Payload = 4-byte count, then the items.
    template <class T>
    TResult writeVector(const TCVector<T>& items) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t bytes = items.size() * sizeof(T);
        if (items.size() > 0xFFFFFFFFu || bytes > kMaxQueryPayloadSize - 4) {
            return kSrvErrWrite;
        }
        const TResult allocated = allocate(static_cast<unsigned>(4 + bytes));
        if (isErrorCode(allocated)) {
            return allocated;
        }
        const auto count = static_cast<std::uint32_t>(items.size());
        std::memcpy(payload(), &count, 4);
        if (bytes > 0) {
            std::memcpy(payload() + 4, items.data(), bytes);
        }
        data()->control.dataSize = static_cast<std::uint32_t>(4 + bytes);
        clearPadding();
        return kResultOk;
    }
    // The item count; kSrvErrRead when the payload is shorter than the count says.
    template <class T>
    TResult readVector(TCVector<T>& items) const {
        static_assert(std::is_trivially_copyable_v<T>);
        std::uint32_t count = 0;
        if (isErrorCode(getData(&count, 4)) || count > (availableDataSize() - 4) / sizeof(T)) {
            return kSrvErrRead;
        }
        items.resize(count);
        if (count > 0) {
            std::memcpy(items.data(), payload() + 4, count * sizeof(T));
        }
        return count;
    }

    // setData from the stream's content; the stream's length.
    TResult fromStream(const TCMemoryIOStream& stream);
    std::size_t toStream(TCMemoryIOStream& stream) const;

    // The frame buffer (at least 32 bytes), its view, its payload.
    std::uint8_t* queryPtr() { return buffer_.get(); }
    const std::uint8_t* queryPtr() const { return buffer_.get(); }
    TCVerdanSocketQueryData* data() {
        return reinterpret_cast<TCVerdanSocketQueryData*>(queryPtr());
    }
    const TCVerdanSocketQueryData* data() const {
        return reinterpret_cast<const TCVerdanSocketQueryData*>(queryPtr());
    }
    std::uint8_t* payload() { return queryPtr() + kQueryFrameHeadSize; }
    const std::uint8_t* payload() const { return queryPtr() + kQueryFrameHeadSize; }
    std::uint32_t size() const { return data()->header.size; }
    std::uint32_t dataSize() const { return data()->control.dataSize; }
    // The payload bytes that every reader may touch: dataSize, but never more than the buffer
    // holds, so a frame whose header lies reads nothing beyond it even when check() was skipped.
    std::size_t availableDataSize() const {
        return std::min<std::size_t>(dataSize(), bufferSize_ - kQueryFrameHeadSize);
    }
    std::size_t bufferSize() const { return bufferSize_; }

    void clear() { data()->clear(); }
    void init() { data()->init(); }
    TResult check() const { return data()->check(bufferSize_); }
    TResult check(std::uint32_t receivedCrc) const {
        return data()->check(bufferSize_, receivedCrc);
    }

    // The connection that received the query; null for one built here.
    TCClientSocket* connection() const { return connection_; }
    void setConnection(TCClientSocket* connection) { connection_ = connection; }

  private:
    void resizeBuffer(std::size_t frameSize);
    // Zeroes the bytes between dataSize and the frame's end: nothing of an earlier payload
    // travels in the padding.
    void clearPadding();

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferSize_ = 0;
    TCClientSocket* connection_ = nullptr;
};
