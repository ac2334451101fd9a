// Query frames: one buffer holding header, control block and padded payload.
#include <algorithm>
#include <cstring>
#include <optional>

#include <baselib/crc.h>

#include "securelink/query.h"
#include "trace.h"

namespace {

// The CRC is computed here unless it was while the frame arrived; either way only once the
// sizes are known to lie within the buffer.
TResult checkFrame(const TCVerdanSocketQueryData& frame, std::size_t frameCapacity,
                   std::optional<std::uint32_t> receivedCrc) {
    const TCSSocketsDataHeader& header = frame.header;
    const TCSQueryControlBlock& control = frame.control;
    const TResult headerResult = header.checkFrame();
    if (isErrorCode(headerResult)) {
        return headerResult;
    }
    if (header.size > frameCapacity ||
        header.size != kQueryFrameHeadSize + roundEncodeBuffSize(control.dataSize) ||
        control.dataSize > header.size - kQueryFrameHeadSize) {
        SL_TRACE("Размер данных %u не соответствует размеру кадра %u", control.dataSize,
                 header.size);
        return kSrvErrBadFormat;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&frame);
    const std::uint32_t crc = receivedCrc ? *receivedCrc : zCrc32(bytes + 4, header.size - 4);
    if (crc != header.crc) {
        SL_TRACE("crc32( %d ) != crc (%d)", static_cast<int>(crc), static_cast<int>(header.crc));
        return kSrvErrBadCrc;
    }
    return kResultOk;
}

}  // namespace

unsigned roundEncodeBuffSize(unsigned n) {
    return (n + 7u) & ~7u;
}

void TCSQueryControlBlock::init(const TCSQueryControlBlock* source) {
    code = source->code;
    flags = source->flags;
}

void TCSQueryControlBlock::init(const TCSQueryControlBlock* source, TResult answerResult) {
    init(source);
    result = answerResult;
}

void TCVerdanSocketQueryData::clear() {
    header = TCSSocketsDataHeader{};
    header.size = kQueryFrameHeadSize;
    control = TCSQueryControlBlock{};
}

void TCVerdanSocketQueryData::init() {
    header.magic = VERDAN_SOCK_MAGIC;
    header.revision = VERDAN_SOCK_REVISION;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(this);
    header.crc = zCrc32(bytes + 4, header.size - 4);
}

TResult TCVerdanSocketQueryData::check(std::size_t frameCapacity) const {
    return checkFrame(*this, frameCapacity, std::nullopt);
}

TResult TCVerdanSocketQueryData::check(std::size_t frameCapacity, std::uint32_t receivedCrc) const {
    return checkFrame(*this, frameCapacity, receivedCrc);
}

TCVerdanSocketQuery::TCVerdanSocketQuery() : TCVerdanSocketQuery(nullptr) {}

TCVerdanSocketQuery::TCVerdanSocketQuery(TCClientSocket* connection) : connection_(connection) {
    resizeBuffer(kQueryFrameHeadSize);
    clear();
}

TCVerdanSocketQuery::~TCVerdanSocketQuery() = default;

TCVerdanSocketQuery::TCVerdanSocketQuery(const TCVerdanSocketQuery& other)
    : TCVerdanSocketQuery(nullptr) {
    *this = other;
}

TCVerdanSocketQuery& TCVerdanSocketQuery::operator=(const TCVerdanSocketQuery& other) {
    if (this == &other) {
        return *this;
    }
    connection_ = other.connection_;
    allocate(other.dataSize());
    const std::size_t count = std::min<std::size_t>({other.size(), other.bufferSize_, bufferSize_});
    std::memcpy(queryPtr(), other.queryPtr(), count);
    return *this;
}

void TCVerdanSocketQuery::resizeBuffer(std::size_t frameSize) {
    auto fresh = std::make_unique<std::uint8_t[]>(frameSize);  // zeroed
    if (buffer_) {
        std::memcpy(fresh.get(), buffer_.get(), kQueryFrameHeadSize);
    }
    buffer_ = std::move(fresh);
    bufferSize_ = frameSize;
}

TResult TCVerdanSocketQuery::allocate(unsigned n) {
    if (n > kMaxQueryPayloadSize) {
        return kSrvErrWrite;
    }
    const std::size_t frameSize = kQueryFrameHeadSize + roundEncodeBuffSize(n);
    if (frameSize != bufferSize_) {
        resizeBuffer(frameSize);
    }
    data()->header.size = static_cast<std::uint32_t>(frameSize);
    return kResultOk;
}

TResult TCVerdanSocketQuery::setData(const void* source, unsigned n) {
    const TResult allocated = allocate(n);
    if (isErrorCode(allocated)) {
        return allocated;
    }
    if (source != nullptr && n > 0) {
        std::memcpy(payload(), source, n);
    }
    data()->control.dataSize = n;
    clearPadding();
    return kResultOk;
}

void TCVerdanSocketQuery::clearPadding() {
    const std::size_t used = kQueryFrameHeadSize + dataSize();
    if (used < bufferSize_) {
        std::memset(queryPtr() + used, 0, bufferSize_ - used);
    }
}

TResult TCVerdanSocketQuery::getData(void* out, unsigned n) const {
    return getDataEx(0, out, n);
}

TResult TCVerdanSocketQuery::getDataEx(unsigned offset, void* out, unsigned n) const {
    const std::size_t available = availableDataSize();
    if (offset > available || n > available - offset) {
        return kSrvErrRead;
    }
    if (n > 0) {
        std::memcpy(out, payload() + offset, n);
    }
    return kResultOk;
}

TResult TCVerdanSocketQuery::fromStream(const TCMemoryIOStream& stream) {
    if (stream.size() > kMaxQueryPayloadSize) {
        return kSrvErrWrite;
    }
    return setData(stream.data(), static_cast<unsigned>(stream.size()));
}

std::size_t TCVerdanSocketQuery::toStream(TCMemoryIOStream& stream) const {
    const std::size_t n = availableDataSize();
    stream.setSize(n);
    if (n > 0) {
        std::memcpy(stream.data(), payload(), n);
    }
    return stream.size();
}
