// TCCAStream: X.509 object records (class, DER length, DER) and their lists.
#include <openssl/crypto.h>

#include <memory>

#include <pkicore/asn1base.h>
#include <pkicore/lyxcodes.h>

#include "securelink/castream.h"

namespace {

// Writes and reads X.509 objects as records of a 16-bit class, a length and DER, and lists of them
// as a 32-bit count before the records. On reading, the class is either compared with the object
// the caller supplied or used to build a new one; both ways then share one routine for length and
// DER. The DER buffer made for writing is released through OPENSSL_free.
struct DerDeleter {
    void operator()(unsigned char* der) const { OPENSSL_free(der); }
};

// The smallest record: class and length.
constexpr std::size_t kMinObjectRecord = 6;

}  // namespace

TResult TCCAStream::writeX509Obj(const TCASN1Base* object) {
    if (object == nullptr) {
        return kLyXNoDer;
    }
    unsigned char* raw = nullptr;
    const int length = object->toDER(&raw);
    // Ownership is taken before the length is examined, so the buffer is freed on every way out, a
    // failed write included.
    const std::unique_ptr<unsigned char, DerDeleter> der(raw);
    if (length <= 0 || !der) {
        return kLyXNoDer;
    }
    if (isErrorCode(writeUInt16(static_cast<std::uint16_t>(object->getClass()))) ||
        isErrorCode(writeUInt32(static_cast<std::uint32_t>(length))) ||
        isErrorCode(writeRaw(der.get(), static_cast<std::size_t>(length)))) {
        return kLyXShortWrite;
    }
    // pkicore's objects carry no stream extension of their own yet: nothing follows the DER.
    return kResultOk;
}

// Expects the class to have been consumed already. The DER passes through the stream's own scratch
// buffer, and a length of zero is refused.
TResult TCCAStream::readX509Body(TCASN1Base* target) {
    std::uint32_t length = 0;
    if (isErrorCode(readLength(length)) || length == 0) {
        return kLyXBadParameter;
    }
    void* scratch = reallocBuffPtr(length);
    if (scratch == nullptr || isErrorCode(readRaw(scratch, length))) {
        return kLyXBadParameter;
    }
    // A parser that throws is reported with the same code as one that returns an error.
    try {
        return isErrorCode(target->fromDER(scratch, length)) ? kLyXBadDer : kResultOk;
    } catch (...) {
        return kLyXBadDer;
    }
}

// For callers that know the type in advance. On a class mismatch the class has been consumed, but
// the length and DER are still unread.
TResult TCCAStream::readX509Object(TCASN1Base* target) {
    std::uint16_t objectClass = 0;
    if (target == nullptr || isErrorCode(readUInt16(objectClass))) {
        return kLyXBadParameter;
    }
    if (objectClass != target->getClass()) {
        return kLyXWrongClass;
    }
    return readX509Body(target);
}

// On success the caller owns the object in out; on every failure out is null.
TResult TCCAStream::readX509Obj(TLyX509Base*& out) {
    out = nullptr;
    std::uint16_t objectClass = 0;
    if (isErrorCode(readUInt16(objectClass))) {
        return kLyXBadParameter;
    }
    std::unique_ptr<TLyX509Base> object = buildLyXBase(objectClass);
    if (!object) {
        return kLyXWrongClass;
    }
    const TResult result = readX509Body(object.get());
    if (isErrorCode(result)) {
        return result;
    }
    out = object.release();
    return kResultOk;
}

TResult TCCAStream::writeX509ObjList(const TLyX509BaseList& list) {
    TResult result = writeUInt32(static_cast<std::uint32_t>(list.count()));
    if (isErrorCode(result)) {
        return kLyXShortWrite;
    }
    for (const auto& object : list) {
        result = writeX509Obj(object.get());
        if (isErrorCode(result)) {
            return result;
        }
    }
    return kResultOk;
}

TResult TCCAStream::readX509ObjList(TLyX509BaseList& list) {
    list.clear();
    std::uint32_t count = 0;
    // A count is held against the bytes left before any object is built: 60 remaining bytes can
    // hold at most 10 records, so a count of 11 is refused.
    if (isErrorCode(readUInt32(count)) || count > remaining() / kMinObjectRecord) {
        return kLyXBadParameter;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        TLyX509Base* object = nullptr;
        const TResult result = readX509Obj(object);
        // A bad record ends the reading, and the objects added before it remain in the list.
        if (isErrorCode(result)) {
            return result;
        }
        list.add(std::unique_ptr<TLyX509Base>(object));
    }
    return kResultOk;
}
