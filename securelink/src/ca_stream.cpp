// TCCAStream: buffers, queries and the plain primitives.
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include <baselib/files.h>

#include "securelink/castream.h"
#include "securelink/errors.h"
#include "securelink/query.h"

TCCAStream::TCCAStream() = default;

TCCAStream::TCCAStream(const TCVerdanSocketQuery& query) {
    loadFrom(query);
}

TCCAStream::~TCCAStream() {
    releaseScratch();
}

void TCCAStream::reset() {
    setSize(0);
    seek(0);
}

void TCCAStream::loadFrom(const TCVerdanSocketQuery& query) {
    query.toStream(*this);
    seek(0);
}

TResult TCCAStream::saveTo(TCVerdanSocketQuery& query) {
    query.clear();
    seek(0);
    return query.fromStream(*this);
}

void TCCAStream::freeBigBuffer(std::size_t n) {
    if (getAllocSize() <= n) {
        return;
    }
    TCMemoryIOStream fresh;
    fresh.setSize(n);  // keeps n bytes of capacity once emptied
    fresh.setSize(0);
    static_cast<TCMemoryIOStream&>(*this) = std::move(fresh);
}

void TCCAStream::releaseScratch() {
    CRYPTO_free(scratch_, OPENSSL_FILE, OPENSSL_LINE);
    scratch_ = nullptr;
    scratchSize_ = 0;
}

void* TCCAStream::reallocBuffPtr(std::size_t n) {
    if (scratch_ != nullptr && scratchSize_ >= n) {
        return scratch_;
    }
    releaseScratch();
    scratch_ = CRYPTO_malloc(std::max<std::size_t>(n, 1), OPENSSL_FILE, OPENSSL_LINE);
    scratchSize_ = scratch_ != nullptr ? n : 0;
    return scratch_;
}

void TCCAStream::updateXBuffPtr(void* p, std::size_t n) {
    if (p == scratch_) {
        scratchSize_ = n;
        return;
    }
    releaseScratch();
    scratch_ = p;
    scratchSize_ = p != nullptr ? n : 0;
}

void TCCAStream::setIgnoredDBFields(std::uint64_t ignored) {
    includedA_ = ~static_cast<std::uint32_t>(ignored);
    includedB_ = ~static_cast<std::uint32_t>(ignored >> 32);
}

TResult TCCAStream::writeRaw(const void* source, std::size_t n) {
    if (n == 0) {
        return kResultOk;
    }
    return write(source, n) == n ? kResultOk : kSrvErrWrite;
}

TResult TCCAStream::readRaw(void* target, std::size_t n) {
    if (n > remaining()) {
        return kSrvErrRead;
    }
    if (n > 0) {
        read(target, n);
    }
    return kResultOk;
}

TResult TCCAStream::skip(std::size_t n) {
    if (n > remaining()) {
        return kSrvErrRead;
    }
    seek(static_cast<long long>(n), Origin::current);
    return kResultOk;
}

TResult TCCAStream::writeUInt32(std::uint32_t value) {
    return writeRaw(&value, sizeof value);
}

TResult TCCAStream::readUInt32(std::uint32_t& value) {
    return readRaw(&value, sizeof value);
}

TResult TCCAStream::writeUInt16(std::uint16_t value) {
    return writeRaw(&value, sizeof value);
}

TResult TCCAStream::readUInt16(std::uint16_t& value) {
    return readRaw(&value, sizeof value);
}

TResult TCCAStream::readLength(std::uint32_t& length) {
    std::uint32_t value = 0;
    const TResult result = readUInt32(value);
    if (isErrorCode(result)) {
        return result;
    }
    if (value > remaining() || value > kMaxStreamRecordLength) {
        return kSrvErrRead;
    }
    length = value;
    return kResultOk;
}

TResult TCCAStream::write_c_str(const char* text) {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > kMaxStreamRecordLength) {
        return kSrvErrWrite;
    }
    const TResult result = writeUInt32(static_cast<std::uint32_t>(length));
    return isErrorCode(result) ? result : writeRaw(text, length);
}

TResult TCCAStream::read_c_str(char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return kSrvErrRead;
    }
    std::uint32_t length = 0;
    TResult result = readLength(length);
    if (isErrorCode(result)) {
        return result;
    }
    const std::size_t taken = std::min<std::size_t>(length, static_cast<std::size_t>(capacity) - 1);
    result = readRaw(buffer, taken);
    buffer[isErrorCode(result) ? 0 : taken] = '\0';
    // The rest of a longer string is skipped, so the fields after it are read where they are.
    return isErrorCode(result) ? result : skip(length - taken);
}

TResult TCCAStream::writeBuffer(const void* source, unsigned n) {
    if (n > kMaxStreamRecordLength || (source == nullptr && n > 0)) {
        return kSrvErrWrite;
    }
    const TResult result = writeUInt32(n);
    return isErrorCode(result) ? result : writeRaw(source, n);
}

TResult TCCAStream::readBuffer(void* target, unsigned& capacity) {
    std::uint32_t length = 0;
    TResult result = readLength(length);
    if (isErrorCode(result)) {
        return result;
    }
    const unsigned taken = target != nullptr ? std::min(length, capacity) : 0;
    result = readRaw(target, taken);
    if (isErrorCode(result)) {
        return result;
    }
    capacity = taken;
    return skip(length - taken);
}

TResult TCCAStream::writeString(const TCString& text) {
    return isErrorCode(::writeString(writeMemStrmCbk, static_cast<TCMemoryIOStream*>(this), text))
               ? kSrvErrWrite
               : kResultOk;
}

TResult TCCAStream::readString(TCString& text) {
    const std::size_t limit =
        std::min<std::size_t>(remaining() >= 4 ? remaining() - 4 : 0, kMaxStreamRecordLength);
    return isErrorCode(
               ::readString(readMemStrmCbk, static_cast<TCMemoryIOStream*>(this), text, limit))
               ? kSrvErrRead
               : kResultOk;
}

TResult TCCAStream::writeStringList(const TCStringList& list) {
    TResult result = writeUInt32(static_cast<std::uint32_t>(list.count()));
    for (std::size_t i = 0; i < list.count() && !isErrorCode(result); ++i) {
        result = writeString(list.at(i));
    }
    return result;
}

TResult TCCAStream::readStringList(TCStringList& list) {
    list.clear();
    std::uint32_t count = 0;
    TResult result = readUInt32(count);
    if (isErrorCode(result)) {
        return result;
    }
    // Every string takes at least its 4-byte length.
    if (count > remaining() / 4) {
        return kSrvErrRead;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        TCString text;
        result = readString(text);
        if (isErrorCode(result)) {
            return result;
        }
        list.add(std::move(text));
    }
    return kResultOk;
}
