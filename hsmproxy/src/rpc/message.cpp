/*
 * Builds and reads the messages that carry PKCS #11 calls between module and daemon. A message
 * starts with the call id and, for ordinary calls, the signature of its arguments; the arguments
 * follow in order. rpcMessagePrepare writes that start and the write methods append to it, while
 * rpcMessageParse checks it and leaves `parsed` at the first argument, from where each read method
 * moves on. Reads must therefore follow the order of the writes exactly. Failures gather in the
 * buffer's count, which fail() also raises for errors found here.
 */
#include "hsmproxy/rpc/message.h"

#include <cstring>
#include <new>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {
namespace {

constexpr uint64_t kUint32Max = 0xFFFFFFFF;

// For sizes of output buffers, where a cap does no harm: a capacity of 2^32 is announced as
// 0xFFFFFFFF instead of failing the call.
uint32_t clampToUint32(CK_ULONG value) {
    return value > kUint32Max ? static_cast<uint32_t>(kUint32Max) : static_cast<uint32_t>(value);
}

// Numbers inside attribute values use this order, unlike the big-endian integers of the buffer:
// 1024 becomes 00 04 followed by six zero bytes.
void ulongToLittleEndian(CK_ULONG value, unsigned char out[8]) {
    uint64_t wide = value;
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(wide >> (8 * i));
    }
}

// On a host with a 32-bit CK_ULONG the cast keeps the low half, as the protocol allows.
CK_ULONG ulongFromLittleEndian(const unsigned char in[8]) {
    uint64_t wide = 0;
    for (int i = 7; i >= 0; --i) {
        wide = (wide << 8) | in[i];
    }
    return static_cast<CK_ULONG>(wide);
}

const char* signatureOf(uint32_t callId, int type) {
    // Also guards the table index below.
    if (callId == 0 || callId > kRpcCallMax) {
        return nullptr;
    }
    if (type == kRpcRequest) {
        return kRpcCallTable[callId].request;
    }
    if (type == kRpcResponse) {
        return kRpcCallTable[callId].response;
    }
    return nullptr;
}

}  // namespace

// Values of these types are converted to 8 bytes for the wire, so hosts with different CK_ULONG
// sizes understand each other. Any other type travels as plain bytes.
bool rpcAttributeIsUlong(CK_ATTRIBUTE_TYPE type) {
    switch (type) {
        case CKA_CLASS:
        case CKA_CERTIFICATE_TYPE:
        case CKA_KEY_TYPE:
        case CKA_MODULUS_BITS:
        case CKA_PRIME_BITS:
        case CKA_HW_FEATURE_TYPE:
            return true;
        default:
            return false;
    }
}

void RpcTemplate::clear() {
    // The attributes point into values_, so both lists have to be emptied together.
    attributes_.clear();
    values_.clear();
}

// Keeps a copy of the value. With a null value only the length is recorded, and the attribute's
// pointer stays null.
bool RpcTemplate::add(CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length) {
    CK_ATTRIBUTE attribute{type, nullptr, length};
    if (value != nullptr) {
        std::unique_ptr<unsigned char[]> storage(new (std::nothrow) unsigned char[length + 1]);
        if (!storage) {
            return false;
        }
        std::memcpy(storage.get(), value, length);
        // The pointer stays good after the move and when values_ grows, since only the owner moves
        // and not the bytes.
        attribute.pValue = storage.get();
        values_.push_back(std::move(storage));
    }
    attributes_.push_back(attribute);
    return true;
}

bool RpcTemplate::addBuffer(CK_ATTRIBUTE_TYPE type, CK_ULONG capacity) {
    CK_ATTRIBUTE attribute{type, nullptr, capacity};
    // Capacity 0 leaves pValue null, which in C_GetAttributeValue asks for the length only. Other
    // buffers start zeroed, so no stray memory is in them if the call leaves them unfilled.
    if (capacity != 0) {
        std::unique_ptr<unsigned char[]> storage(new (std::nothrow) unsigned char[capacity]());
        if (!storage) {
            return false;
        }
        attribute.pValue = storage.get();
        values_.push_back(std::move(storage));
    }
    attributes_.push_back(attribute);
    return true;
}

void RpcTemplate::addUnavailable(CK_ATTRIBUTE_TYPE type) {
    attributes_.push_back(CK_ATTRIBUTE{type, nullptr, CK_UNAVAILABLE_INFORMATION});
}

bool RpcMessage::init(RpcAllocator allocator) {
    callId = 0;
    callType = 0;
    signature = nullptr;
    parsed = 0;
    return buffer.init(0, allocator);
}

void RpcMessage::reset() {
    callId = 0;
    callType = 0;
    signature = nullptr;
    parsed = 0;
    // Keeps the allocation, so one message object can serve many calls without new memory.
    buffer.reset();
}

bool RpcMessage::fail() {
    ++buffer.failures;
    return false;
}

RpcMessage* rpcMessageCreate(RpcAllocator allocator) {
    void* memory = allocator(nullptr, sizeof(RpcMessage));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* message = new (memory) RpcMessage();
    // Must be set before init, because the failure path releases the message through it.
    message->allocator_ = allocator;
    if (!message->init(allocator)) {
        rpcMessageRelease(message);
        return nullptr;
    }
    return message;
}

void rpcMessageRelease(RpcMessage* message) {
    if (message == nullptr) {
        return;
    }
    // Copied out first: the member is gone once the destructor has run, yet the memory still has
    // to be freed.
    RpcAllocator allocator = message->allocator_;
    message->~RpcMessage();
    allocator(message, 0);
}

bool rpcMessagePrepare(RpcMessage& message, uint32_t callId, int type) {
    message.reset();
    // The message has been reset by now, so a refused id leaves it empty rather than with its old
    // content.
    if (callId > kRpcCallMax) {
        return false;
    }
    message.callId = callId;
    message.callType = type;
    message.signature = signatureOf(callId, type);
    message.buffer.addUint32(callId);
    // For a signature "uu" the message now holds 4 + 4 + 2 = 10 bytes, and the arguments start
    // there.
    if (message.signature != nullptr) {
        message.buffer.addByteArray(reinterpret_cast<const unsigned char*>(message.signature),
                                    std::strlen(message.signature));
    }
    message.parsed = 0;
    return !message.buffer.inError();
}

bool rpcMessagePrepareError(RpcMessage& message, CK_RV rv) {
    // An error message must carry an error, so CKR_OK is refused before anything is written.
    return rv != CKR_OK && rpcMessagePrepare(message, kRpcCallError, kRpcResponse) &&
           message.writeUlong(rv);
}

bool rpcMessageParse(RpcMessage& message, int type) {
    message.parsed = 0;
    message.signature = nullptr;
    uint32_t callId = 0;
    if (!message.buffer.getUint32(message.parsed, callId)) {
        rpcLog("invalid message: couldn't read call identifier");
        return false;
    }
    if (callId == kRpcCallError) {
        if (type == kRpcRequest) {
            rpcLog("invalid message: error code in request");
            return false;
        }
        // An error response carries no signature. The caller recognises it by the call id and
        // reads the return value next with readUlong.
        message.callId = kRpcCallError;
        message.callType = type;
        return true;
    }
    if (callId > kRpcCallMax) {
        rpcLog("invalid message: bad call id: %d", static_cast<int>(callId));
        message.callId = 0;
        return false;
    }
    message.callId = callId;
    message.callType = type;
    message.signature = signatureOf(callId, type);

    const unsigned char* signature = nullptr;
    uint64_t length = 0;
    if (!message.buffer.getByteArray(message.parsed, signature, length)) {
        rpcLog("invalid message: couldn't read signature");
        return false;
    }
    // A call without a signature expects an empty string, not the null array, which is refused
    // below in any case.
    size_t expected = message.signature != nullptr ? std::strlen(message.signature) : 0;
    if (signature == nullptr || length != expected ||
        (expected > 0 && std::memcmp(signature, message.signature, expected) != 0)) {
        rpcLog("invalid message: signature doesn't match");
        return false;
    }
    return true;
}

// Writers.

bool RpcMessage::writeUlong(CK_ULONG value) {
    // The result of the append can be ignored, as the buffer counts a failure. The other writers
    // do the same.
    buffer.addUint64(value);
    return written();
}

bool RpcMessage::writeByte(CK_BYTE value) {
    buffer.addByte(value);
    return written();
}

bool RpcMessage::writeVersion(const CK_VERSION& version) {
    buffer.addByte(version.major);
    buffer.addByte(version.minor);
    return written();
}

bool RpcMessage::writeSpaceString(const CK_UTF8CHAR* text, size_t size) {
    // The field goes out at full size with its padding, and the reader insists on that same size.
    buffer.addByteArray(text, size);
    return written();
}

bool RpcMessage::writeByteArray(const CK_BYTE* data, CK_ULONG length) {
    // Three bytes of data take 1 + 4 + 3 = 8 bytes. Without data a 0 and the bare length are sent,
    // 5 bytes, which is how a response reports the size needed.
    if (data != nullptr) {
        buffer.addByte(1);
        buffer.addByteArray(data, length);
    } else if (length > kUint32Max) {
        fail();
    } else {
        buffer.addByte(0);
        buffer.addUint32(static_cast<uint32_t>(length));
    }
    return written();
}

bool RpcMessage::writeByteBuffer(const CK_BYTE* output, const CK_ULONG* length) {
    // Two separate bits let the daemon repeat the call with the same null pointers the application
    // passed.
    uint8_t flags = 0;
    if (output == nullptr) {
        flags |= kRpcBufferNull;
    }
    if (length == nullptr) {
        flags |= kRpcLengthNull;
    }
    buffer.addByte(flags);
    buffer.addUint32(length != nullptr ? clampToUint32(*length) : 0);
    return written();
}

bool RpcMessage::writeUlongBuffer(const CK_ULONG* array, CK_ULONG capacity) {
    buffer.addUint32(array != nullptr ? clampToUint32(capacity) : 0);
    return written();
}

bool RpcMessage::writeUlongArray(const CK_ULONG* values, CK_ULONG count) {
    if (count > kUint32Max) {
        return fail();
    }
    // The count is sent even without values, so a size query gets its answer: two values take 1 +
    // 4 + 16 = 21 bytes, a bare count 5.
    buffer.addByte(values != nullptr ? 1 : 0);
    buffer.addUint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; values != nullptr && i < count; ++i) {
        buffer.addUint64(values[i]);
    }
    return written();
}

bool RpcMessage::writeAttributeArray(const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if ((attributes == nullptr && count != 0) || count > kUint32Max) {
        return fail();
    }
    buffer.addUint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ATTRIBUTE& attribute = attributes[i];
        // Types have 4 bytes in the message; a larger one would be cut to another type.
        if (attribute.type > kUint32Max) {
            return fail();
        }
        buffer.addUint32(static_cast<uint32_t>(attribute.type));
        // The mark for an unavailable value replaces length and data, so the entry ends here.
        if (attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
            buffer.addByte(0);
            continue;
        }
        buffer.addByte(1);
        const auto* value = static_cast<const unsigned char*>(attribute.pValue);
        // The byte array keeps a null value apart from an empty one, which the length alone could
        // not.
        if (attribute.ulValueLen == 0) {
            buffer.addUint32(0);
            buffer.addByteArray(value, 0);
        } else if (rpcAttributeIsUlong(attribute.type) && value != nullptr &&
                   attribute.ulValueLen >= sizeof(CK_ULONG)) {
            CK_ULONG number = 0;
            // Copied, not dereferenced, because pValue need not be aligned for a CK_ULONG.
            std::memcpy(&number, value, sizeof number);
            unsigned char wire[8];
            ulongToLittleEndian(number, wire);
            buffer.addUint32(sizeof wire);
            buffer.addByteArray(wire, sizeof wire);
        } else if (attribute.ulValueLen > kRpcMaxArrayLength) {
            return fail();
        } else {
            // The length is sent twice, here and inside the byte array. A null value sends the
            // null array, so this first one is then the only record of the length.
            buffer.addUint32(static_cast<uint32_t>(attribute.ulValueLen));
            buffer.addByteArray(value, attribute.ulValueLen);
        }
    }
    return written();
}

bool RpcMessage::writeAttributeBuffer(const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if ((attributes == nullptr && count != 0) || count > kUint32Max) {
        return fail();
    }
    buffer.addUint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ATTRIBUTE& attribute = attributes[i];
        if (attribute.type > kUint32Max) {
            return fail();
        }
        CK_ULONG length = 0;
        // Announces the wire size, not the caller's: 4 bytes on a host with a 32-bit CK_ULONG
        // still ask for 8. For other types a null pValue asks for 0, a query of the length.
        if (rpcAttributeIsUlong(attribute.type) && attribute.ulValueLen != 0) {
            length = 8;
        } else if (attribute.pValue != nullptr) {
            length = attribute.ulValueLen;
        }
        buffer.addUint32(static_cast<uint32_t>(attribute.type));
        buffer.addUint32(clampToUint32(length));
    }
    return written();
}

CK_RV RpcMessage::writeMechanism(const CK_MECHANISM* mechanism) {
    if (mechanism == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    if (mechanism->mechanism > kUint32Max) {
        return CKR_MECHANISM_INVALID;
    }
    // No parameter travels as the null array; callers often pass a stray pointer with length 0
    // for a mechanism that takes none.
    if (mechanism->ulParameterLen == 0 &&
        (mechanism->pParameter == nullptr ||
         rpcMechanismParamForm(mechanism->mechanism) == RpcParamForm::unknown)) {
        buffer.addUint32(static_cast<uint32_t>(mechanism->mechanism));
        buffer.addByteArray(nullptr, 0);
        return written() ? CKR_OK : CKR_HOST_MEMORY;
    }
    // Encoded apart, because its length goes in front of it and is not known before. An error here
    // also leaves the message itself without half a mechanism.
    RpcBuffer parameter;
    CK_RV rv = rpcMechanismParamEncode(*mechanism, parameter);
    if (rv != CKR_OK) {
        return rv;
    }
    buffer.addUint32(static_cast<uint32_t>(mechanism->mechanism));
    buffer.addByteArray(parameter.data(), parameter.used());
    return written() ? CKR_OK : CKR_HOST_MEMORY;
}

// Readers, module side.

bool RpcMessage::readUlong(CK_ULONG& value) {
    uint64_t wide = 0;
    if (!buffer.getUint64(parsed, wide)) {
        return false;
    }
    // On a 32-bit CK_ULONG a value of all ones stays all ones, so CK_UNAVAILABLE_INFORMATION keeps
    // its meaning.
    value = static_cast<CK_ULONG>(wide);
    return true;
}

bool RpcMessage::readByte(CK_BYTE& value) {
    return buffer.getByte(parsed, value);
}

bool RpcMessage::readVersion(CK_VERSION& version) {
    return buffer.getByte(parsed, version.major) && buffer.getByte(parsed, version.minor);
}

bool RpcMessage::readSpaceString(CK_UTF8CHAR* field, size_t size) {
    const CK_UTF8CHAR* text = nullptr;
    if (!readSpaceStringView(text, size)) {
        return false;
    }
    // The view accepts a null array, but here the caller's field has to be filled.
    if (text == nullptr) {
        rpcLog("invalid length space padded string received: %d != %d", static_cast<int>(size), 0);
        return fail();
    }
    std::memcpy(field, text, size);
    return true;
}

CK_RV RpcMessage::readByteArray(CK_BYTE* output, CK_ULONG capacity, CK_ULONG* length) {
    uint8_t valid = 0;
    if (!buffer.getByte(parsed, valid)) {
        return CKR_DEVICE_ERROR;
    }
    if (valid == 0) {
        // Only a length came. That answers a size query, but a caller who gave a buffer has to
        // learn that it was too small.
        uint32_t needed = 0;
        if (!buffer.getUint32(parsed, needed)) {
            return CKR_DEVICE_ERROR;
        }
        *length = needed;
        return output != nullptr ? CKR_BUFFER_TOO_SMALL : CKR_OK;
    }
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    if (!buffer.getByteArray(parsed, data, size)) {
        return CKR_DEVICE_ERROR;
    }
    *length = size;
    if (output == nullptr) {
        return CKR_OK;
    }
    // The length is already stored, so the caller can retry with enough room: 32 bytes for a
    // capacity of 16 set it to 32 and copy nothing.
    if (size > capacity) {
        return CKR_BUFFER_TOO_SMALL;
    }
    if (size > 0) {
        std::memcpy(output, data, size);
    }
    return CKR_OK;
}

CK_RV RpcMessage::readUlongArray(CK_ULONG* array, CK_ULONG capacity, CK_ULONG* count) {
    uint8_t valid = 0;
    uint32_t announced = 0;
    if (!buffer.getByte(parsed, valid) || !buffer.getUint32(parsed, announced)) {
        return CKR_DEVICE_ERROR;
    }
    *count = announced;
    // A bare count has no values behind it, so nothing more may be read.
    if (valid == 0) {
        return array == nullptr ? CKR_OK : CKR_BUFFER_TOO_SMALL;
    }
    if (announced > capacity) {
        return CKR_BUFFER_TOO_SMALL;
    }
    for (uint32_t i = 0; i < announced; ++i) {
        uint64_t value = 0;
        if (!buffer.getUint64(parsed, value)) {
            // The failed read has raised the failure count, which the return below turns into
            // CKR_DEVICE_ERROR. Values stored before it stay in the array.
            break;
        }
        if (array != nullptr) {
            array[i] = static_cast<CK_ULONG>(value);
        }
    }
    return buffer.inError() ? CKR_DEVICE_ERROR : CKR_OK;
}

// Shared by both sides. The data points into the message buffer, and the result tells the failures
// apart so that the caller can log them.
RpcMessage::EntryRead RpcMessage::readAttributeEntry(AttributeEntry& entry) {
    entry = AttributeEntry{};
    uint8_t valid = 0;
    if (!buffer.getUint32(parsed, entry.type) || !buffer.getByte(parsed, valid)) {
        return EntryRead::headerFailed;
    }
    entry.valid = valid != 0;
    if (entry.valid && (!buffer.getUint32(parsed, entry.length) ||
                        !buffer.getByteArray(parsed, entry.data, entry.dataLength))) {
        return EntryRead::valueFailed;
    }
    // Null data is allowed with any length; it is how a length travels without its value.
    if (entry.data != nullptr && entry.dataLength != entry.length) {
        return EntryRead::lengthMismatch;
    }
    return EntryRead::ok;
}

CK_RV RpcMessage::readAttributeValues(CK_ATTRIBUTE* attributes, CK_ULONG count) {
    uint32_t announced = 0;
    if (!buffer.getUint32(parsed, announced)) {
        return CKR_DEVICE_ERROR;
    }
    // Results are matched by position, so a different count leaves no way to assign them.
    if (announced != count) {
        rpcLog("received an attribute array with wrong number of attributes");
        return CKR_DEVICE_ERROR;
    }
    // One small buffer does not end the loop: the other attributes still get their values, as
    // C_GetAttributeValue requires, and the return value behind the array has to be reached.
    bool tooSmall = false;
    for (CK_ULONG i = 0; i < count; ++i) {
        AttributeEntry entry;
        switch (readAttributeEntry(entry)) {
            case EntryRead::ok:
                break;
            case EntryRead::headerFailed:
                return CKR_DEVICE_ERROR;
            case EntryRead::valueFailed:
                rpcLog("failed reading byte array");
                return CKR_DEVICE_ERROR;
            case EntryRead::lengthMismatch:
                rpcLog("attribute length does not match attribute data");
                return CKR_DEVICE_ERROR;
        }
        if (buffer.inError()) {
            return CKR_DEVICE_ERROR;
        }
        // Without a template the entries are still read through, to get to the return value.
        if (attributes == nullptr) {
            continue;
        }
        CK_ATTRIBUTE& attribute = attributes[i];
        if (entry.type != attribute.type) {
            rpcLog("returned attributes in invalid order");
            return CKR_DEVICE_ERROR;
        }
        if (!entry.valid) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            continue;
        }
        // The caller asked for the length only.
        if (attribute.pValue == nullptr) {
            attribute.ulValueLen = entry.length;
            continue;
        }
        CK_ULONG number = 0;
        const void* value = entry.data;
        CK_ULONG length = entry.length;
        if (entry.data == nullptr) {
            // The daemon sent only a length: the caller's buffer was too small to ask for data.
            length = entry.length > attribute.ulValueLen ? entry.length : 0;
        } else if (entry.length == 8 && rpcAttributeIsUlong(entry.type)) {
            number = ulongFromLittleEndian(entry.data);
            value = &number;
            // The value now has the host's size, so 8 received bytes fit a 4-byte buffer where
            // CK_ULONG is that small.
            length = sizeof number;
        }
        if (length > attribute.ulValueLen) {
            // A value of 32 bytes for a buffer of 16 is not copied in part; the attribute is
            // marked unavailable and the others go on.
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            tooSmall = true;
            continue;
        }
        if (length > 0) {
            std::memcpy(attribute.pValue, value, length);
        }
        attribute.ulValueLen = length;
    }
    CK_ULONG rv = CKR_OK;
    if (!readUlong(rv)) {
        return CKR_DEVICE_ERROR;
    }
    // The daemon's own error comes first; the local finding counts only when the call itself
    // succeeded.
    return tooSmall && rv == CKR_OK ? CKR_BUFFER_TOO_SMALL : rv;
}

// Readers, daemon side.

bool RpcMessage::readSpaceStringView(const CK_UTF8CHAR*& text, size_t size) {
    const unsigned char* data = nullptr;
    uint64_t length = 0;
    if (!buffer.getByteArray(parsed, data, length)) {
        return false;
    }
    // A null array passes as a null text, since the application may have given none. The text
    // points into the message and lasts no longer than its buffer.
    if (data != nullptr && length != size) {
        rpcLog("invalid length space padded string received: %d != %d", static_cast<int>(size),
               static_cast<int>(length));
        return fail();
    }
    text = data;
    return true;
}

bool RpcMessage::readByteArrayView(RpcByteView& view) {
    view = RpcByteView{};
    uint8_t present = 0;
    if (!buffer.getByte(parsed, present)) {
        return false;
    }
    view.present = present != 0;
    // An absent array still has a length, so the daemon can pass on a null pointer with the length
    // the caller gave.
    if (!view.present) {
        uint32_t length = 0;
        if (!buffer.getUint32(parsed, length)) {
            return false;
        }
        view.length = length;
        return true;
    }
    const unsigned char* data = nullptr;
    uint64_t length = 0;
    if (!buffer.getByteArray(parsed, data, length)) {
        return false;
    }
    view.data = data;
    view.length = length;
    return true;
}

bool RpcMessage::readByteBuffer(RpcOutputBuffer& output) {
    uint8_t flags = 0;
    uint32_t length = 0;
    if (!buffer.getByte(parsed, flags) || !buffer.getUint32(parsed, length)) {
        return false;
    }
    output.bufferNull = (flags & kRpcBufferNull) != 0;
    output.lengthNull = (flags & kRpcLengthNull) != 0;
    output.length = length;
    return true;
}

bool RpcMessage::readUlongBuffer(CK_ULONG& capacity) {
    uint32_t value = 0;
    if (!buffer.getUint32(parsed, value)) {
        return false;
    }
    capacity = value;
    return true;
}

bool RpcMessage::readAttributeArray(RpcTemplate& attributes) {
    attributes.clear();
    uint32_t count = 0;
    if (!buffer.getUint32(parsed, count)) {
        return false;
    }
    // The count is not checked in advance, but each entry takes at least 5 bytes, so too large a
    // count ends at the first read past the message.
    for (uint32_t i = 0; i < count; ++i) {
        AttributeEntry entry;
        if (readAttributeEntry(entry) != EntryRead::ok) {
            // Counted here because a length mismatch is not a failed read and has not raised the
            // count.
            return fail();
        }
        if (!entry.valid) {
            attributes.addUnavailable(entry.type);
            continue;
        }
        bool added = false;
        if (entry.data != nullptr && entry.length == 8 && rpcAttributeIsUlong(entry.type)) {
            // Rebuilt at the daemon's own CK_ULONG size, which may differ from the 8 bytes
            // received.
            CK_ULONG number = ulongFromLittleEndian(entry.data);
            added = attributes.add(entry.type, &number, sizeof number);
        } else {
            added = attributes.add(entry.type, entry.data, entry.length);
        }
        if (!added) {
            return fail();
        }
    }
    return true;
}

bool RpcMessage::readAttributeBuffer(RpcTemplate& attributes, uint64_t totalLimit) {
    attributes.clear();
    uint32_t count = 0;
    if (!buffer.getUint32(parsed, count)) {
        return false;
    }
    // The lengths come without data, so a few bytes could ask for gigabytes. With a limit of 1000,
    // two buffers of 600 bytes fail at the second, before it is allocated.
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0;
        uint32_t length = 0;
        if (!buffer.getUint32(parsed, type) || !buffer.getUint32(parsed, length)) {
            return false;
        }
        CK_ULONG capacity = length;
        // Undoes the widening of writeAttributeBuffer, so the buffer has the size this host uses
        // for the value.
        if (rpcAttributeIsUlong(type) && length == 8) {
            capacity = sizeof(CK_ULONG);
        }
        total += capacity;
        if (total > totalLimit || !attributes.addBuffer(type, capacity)) {
            return fail();
        }
    }
    return true;
}

CK_RV RpcMessage::readMechanism(RpcMechanism& mechanism) {
    uint32_t type = 0;
    const unsigned char* parameter = nullptr;
    uint64_t length = 0;
    if (!buffer.getUint32(parsed, type) || !buffer.getByteArray(parsed, parameter, length)) {
        return CKR_DEVICE_ERROR;
    }
    // A parameter that does not fit its type gives decode's own code, apart from the
    // CKR_DEVICE_ERROR of a message that cannot be read.
    return mechanism.decode(type, parameter, length);
}

}  // namespace hsmproxy
