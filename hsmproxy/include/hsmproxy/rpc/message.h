// RpcMessage: one request or response of the hsmproxy protocol.
//
// Layout: uint32 call id, the call's signature letters as a byte array (no terminator), then one
// field per signature letter (call_table.h). An error response is call id 0 followed by one `u`
// with the PKCS#11 value and no signature. Integers are big-endian except the values of the ulong
// attribute types (rpcAttributeIsUlong), which travel as 8-byte little-endian arrays.
//
// Typical use, module side:   rpcMessagePrepare(req, kRpcCall_C_Sign, kRpcRequest);
//                             req.writeUlong(session); ...; send req.buffer as one frame;
//                             receive a frame into resp.buffer; rpcMessageParse(resp,
//                             kRpcResponse); resp.readByteArray(...)
// Daemon side:                receive into req.buffer; rpcMessageParse(req, kRpcRequest);
//                             req.read*() in signature order; rpcMessagePrepare(resp, id,
//                             kRpcResponse); resp.write*(); or rpcMessagePrepareError(resp,
//                             rv).
//
// Field layouts (writer -> reader):
//   u   8 bytes big-endian.                                  writeUlong / readUlong
//   y   1 byte.                                              writeByte / readByte
//   v   major byte, minor byte.                              writeVersion / readVersion
//   s   byte array of exactly the field's size (space padded, no terminator); in the request only
//       C_InitToken's 32-byte label, which may be the null array.
//                                                            writeSpaceString / readSpaceString
//                                                            (daemon: readSpaceStringView)
//   ay  byte "present"/"valid"; 1: byte array; 0: uint32 length only. A daemon answers an output
//       length query, or an output that does not fit, with valid 0 and the needed length.
//                                                            writeByteArray / readByteArray
//                                                            (daemon: readByteArrayView)
//   fy  byte flags (1 = output buffer null, 2 = length pointer null), uint32 buffer length.
//                                                            writeByteBuffer / readByteBuffer
//   fu  uint32 capacity of the output array (0 for a null array).
//                                                            writeUlongBuffer / readUlongBuffer
//   au  byte valid, uint32 count, when valid count 8-byte values.
//                                                            writeUlongArray / readUlongArray
//   aA  uint32 n; per entry uint32 type, byte valid (0 when ulValueLen is (CK_ULONG)-1), when
//       valid uint32 length L and a byte array (the null array for a null pValue; a ulong
//       attribute with a value is L = 8 and 8 little-endian bytes). Requests and the response of
//       C_GetAttributeValue (followed there by a `u` with that call's own result) share it.
//                                                            writeAttributeArray /
//                                                            readAttributeValues (module) /
//                                                            readAttributeArray (daemon)
//   fA  uint32 n; per entry uint32 type and uint32 buffer length (8 for a ulong attribute with a
//       non-zero length, else ulValueLen when pValue is set, else 0 = size query).
//                                                            writeAttributeBuffer /
//                                                            readAttributeBuffer
//   M   uint32 mechanism type, byte array parameter: the null array for a mechanism without one,
//       else the portable encoding of mechanism_param.h.
//                                                            writeMechanism / readMechanism
//
// Writers return true while the buffer is not in error. Readers of ay, au and aA on the module
// side return a CK_RV, the others a bool. Nothing here takes a lock: a message belongs to one
// connection, used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hsmproxy/rpc/buffer.h"
#include "hsmproxy/rpc/call_table.h"
#include "hsmproxy/rpc/mechanism_param.h"
#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxy {

enum RpcMessageType : int { kRpcRequest = 1, kRpcResponse = 2 };

// The attribute types whose value is one CK_ULONG: CKA_CLASS, CKA_CERTIFICATE_TYPE, CKA_KEY_TYPE,
// CKA_MODULUS_BITS, CKA_PRIME_BITS, CKA_HW_FEATURE_TYPE.
bool rpcAttributeIsUlong(CK_ATTRIBUTE_TYPE type);

// A byte array read from a request: data points into the message; absent arrays carry only the
// length the caller gave.
struct RpcByteView {
    const CK_BYTE* data = nullptr;
    CK_ULONG length = 0;
    bool present = false;
};

// The most a `fA` field may ask the daemon to allocate, all its buffers together, unless the
// reader gives its own bound; more fails the read before the buffer that passes it is allocated.
inline constexpr uint64_t kRpcMaxAttributeBuffer = 16 * 1024 * 1024;

// A `fy` field as the daemon reads it.
struct RpcOutputBuffer {
    bool bufferNull = false;
    bool lengthNull = false;
    CK_ULONG length = 0;
};

inline constexpr uint8_t kRpcBufferNull = 1;
inline constexpr uint8_t kRpcLengthNull = 2;

// An attribute template decoded on the daemon side; it owns every value.
class RpcTemplate {
  public:
    CK_ATTRIBUTE* data() { return attributes_.empty() ? nullptr : attributes_.data(); }
    CK_ULONG count() const { return attributes_.size(); }
    const CK_ATTRIBUTE& operator[](size_t i) const { return attributes_[i]; }

    void clear();
    // Appends an entry; a non-null value (or a non-zero capacity) gets its own storage.
    // False when that storage cannot be had.
    bool add(CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length);
    bool addBuffer(CK_ATTRIBUTE_TYPE type, CK_ULONG capacity);
    void addUnavailable(CK_ATTRIBUTE_TYPE type);

  private:
    std::vector<CK_ATTRIBUTE> attributes_;
    std::vector<std::unique_ptr<unsigned char[]>> values_;
};

class RpcMessage {
  public:
    RpcMessage() = default;
    RpcMessage(const RpcMessage&) = delete;
    RpcMessage& operator=(const RpcMessage&) = delete;

    // Zeroed state and a new buffer; false when the buffer cannot be had.
    bool init(RpcAllocator allocator);
    void reset();

    uint32_t callId = 0;
    int callType = 0;
    const char* signature = nullptr;
    RpcBuffer buffer;
    uint64_t parsed = 0;

    // Writers.
    bool writeUlong(CK_ULONG value);
    bool writeByte(CK_BYTE value);
    bool writeVersion(const CK_VERSION& version);
    bool writeSpaceString(const CK_UTF8CHAR* text, size_t size);
    bool writeByteArray(const CK_BYTE* data, CK_ULONG length);
    bool writeByteBuffer(const CK_BYTE* buffer, const CK_ULONG* length);
    bool writeUlongBuffer(const CK_ULONG* array, CK_ULONG capacity);
    bool writeUlongArray(const CK_ULONG* values, CK_ULONG count);
    bool writeAttributeArray(const CK_ATTRIBUTE* attributes, CK_ULONG count);
    bool writeAttributeBuffer(const CK_ATTRIBUTE* attributes, CK_ULONG count);
    // CKR_OK, CKR_ARGUMENTS_BAD (null mechanism), CKR_MECHANISM_PARAM_INVALID (a parameter this
    // protocol cannot carry; nothing is written) or CKR_HOST_MEMORY.
    CK_RV writeMechanism(const CK_MECHANISM* mechanism);

    // Readers, module side (responses).
    bool readUlong(CK_ULONG& value);
    bool readByte(CK_BYTE& value);
    bool readVersion(CK_VERSION& version);
    bool readSpaceString(CK_UTF8CHAR* field, size_t size);
    CK_RV readByteArray(CK_BYTE* buffer, CK_ULONG capacity, CK_ULONG* length);
    CK_RV readUlongArray(CK_ULONG* array, CK_ULONG capacity, CK_ULONG* count);
    CK_RV readAttributeValues(CK_ATTRIBUTE* attributes, CK_ULONG count);

    // Readers, daemon side (requests).
    bool readSpaceStringView(const CK_UTF8CHAR*& text, size_t size);
    bool readByteArrayView(RpcByteView& view);
    bool readByteBuffer(RpcOutputBuffer& buffer);
    bool readUlongBuffer(CK_ULONG& capacity);
    bool readAttributeArray(RpcTemplate& attributes);
    bool readAttributeBuffer(RpcTemplate& attributes, uint64_t totalLimit = kRpcMaxAttributeBuffer);
    // CKR_OK, CKR_DEVICE_ERROR (malformed field) or CKR_MECHANISM_PARAM_INVALID.
    CK_RV readMechanism(RpcMechanism& mechanism);

  private:
    friend RpcMessage* rpcMessageCreate(RpcAllocator allocator);
    friend void rpcMessageRelease(RpcMessage* message);

    bool written() const { return !buffer.inError(); }
    bool fail();
    enum class EntryRead { ok, headerFailed, valueFailed, lengthMismatch };
    struct AttributeEntry {
        uint32_t type = 0;
        bool valid = false;
        uint32_t length = 0;
        const unsigned char* data = nullptr;
        uint64_t dataLength = 0;
    };
    EntryRead readAttributeEntry(AttributeEntry& entry);

    RpcAllocator allocator_ = rpcDefaultAllocator;
};

// Zeroed message with a new buffer, made through the allocator; null when refused.
RpcMessage* rpcMessageCreate(RpcAllocator allocator);
void rpcMessageRelease(RpcMessage* message);
struct RpcMessageDeleter {
    void operator()(RpcMessage* message) const { rpcMessageRelease(message); }
};
using RpcMessagePtr = std::unique_ptr<RpcMessage, RpcMessageDeleter>;

// Resets the message and writes the header of call `callId` (0: an error response, no
// signature). True while the buffer is not in error.
bool rpcMessagePrepare(RpcMessage& message, uint32_t callId, int type);
// Checks the header of a received message and positions it at its first field. Logs why it fails.
bool rpcMessageParse(RpcMessage& message, int type);
// An error response carrying `rv` (which must not be 0).
bool rpcMessagePrepareError(RpcMessage& message, CK_RV rv);

}  // namespace hsmproxy
