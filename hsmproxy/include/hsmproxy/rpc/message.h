// rpc_message: one request or response of the hsmproxy protocol.
//
// Layout: uint32 call id, the call's signature letters as a byte array (no terminator), then one
// field per signature letter (call_table.h). An error response is call id 0 followed by one `u`
// with the PKCS#11 value and no signature. Integers are big-endian except the values of the ulong
// attribute types (rpc_attribute_is_ulong), which travel as 8-byte little-endian arrays.
//
// Typical use, module side:   rpc_message_prepare(req, RPC_CALL_C_Sign, RPC_REQUEST);
//                             req.write_ulong(session); ...; send req.buffer as one frame;
//                             receive a frame into resp.buffer; rpc_message_parse(resp,
//                             RPC_RESPONSE); resp.read_byte_array(...)
// Daemon side:                receive into req.buffer; rpc_message_parse(req, RPC_REQUEST);
//                             req.read_*() in signature order; rpc_message_prepare(resp, id,
//                             RPC_RESPONSE); resp.write_*(); or rpc_message_prepare_error(resp,
//                             rv).
//
// Field layouts (writer -> reader):
//   u   8 bytes big-endian.                                  write_ulong / read_ulong
//   y   1 byte.                                              write_byte / read_byte
//   v   major byte, minor byte.                              write_version / read_version
//   s   byte array of exactly the field's size (space padded, no terminator); in the request only
//       C_InitToken's 32-byte label, which may be the null array.
//                                                            write_space_string / read_space_string
//                                                            (daemon: read_space_string_view)
//   ay  byte "present"/"valid"; 1: byte array; 0: uint32 length only. A daemon answers an output
//       length query, or an output that does not fit, with valid 0 and the needed length.
//                                                            write_byte_array / read_byte_array
//                                                            (daemon: read_byte_array_view)
//   fy  byte flags (1 = output buffer null, 2 = length pointer null), uint32 buffer length.
//                                                            write_byte_buffer / read_byte_buffer
//   fu  uint32 capacity of the output array (0 for a null array).
//                                                            write_ulong_buffer / read_ulong_buffer
//   au  byte valid, uint32 count, when valid count 8-byte values.
//                                                            write_ulong_array / read_ulong_array
//   aA  uint32 n; per entry uint32 type, byte valid (0 when ulValueLen is (CK_ULONG)-1), when
//       valid uint32 length L and a byte array (the null array for a null pValue; a ulong
//       attribute with a value is L = 8 and 8 little-endian bytes). Requests and the response of
//       C_GetAttributeValue (followed there by a `u` with that call's own result) share it.
//                                                            write_attribute_array /
//                                                            read_attribute_values (module) /
//                                                            read_attribute_array (daemon)
//   fA  uint32 n; per entry uint32 type and uint32 buffer length (8 for a ulong attribute with a
//       non-zero length, else ulValueLen when pValue is set, else 0 = size query).
//                                                            write_attribute_buffer /
//                                                            read_attribute_buffer
//   M   uint32 mechanism type, byte array parameter: the null array for a mechanism without one,
//       else the portable encoding of mechanism_param.h.
//                                                            write_mechanism / read_mechanism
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

enum rpc_message_type : int { RPC_REQUEST = 1, RPC_RESPONSE = 2 };

// The attribute types whose value is one CK_ULONG: CKA_CLASS, CKA_CERTIFICATE_TYPE, CKA_KEY_TYPE,
// CKA_MODULUS_BITS, CKA_PRIME_BITS, CKA_HW_FEATURE_TYPE.
bool rpc_attribute_is_ulong(CK_ATTRIBUTE_TYPE type);

// A byte array read from a request: data points into the message; absent arrays carry only the
// length the caller gave.
struct rpc_byte_view {
    const CK_BYTE* data = nullptr;
    CK_ULONG length = 0;
    bool present = false;
};

// The most a `fA` field may ask the daemon to allocate, all its buffers together, unless the
// reader gives its own bound; more fails the read before the buffer that passes it is allocated.
inline constexpr uint64_t kRpcMaxAttributeBuffer = 16 * 1024 * 1024;

// A `fy` field as the daemon reads it.
struct rpc_output_buffer {
    bool buffer_null = false;
    bool length_null = false;
    CK_ULONG length = 0;
};

inline constexpr uint8_t kRpcBufferNull = 1;
inline constexpr uint8_t kRpcLengthNull = 2;

// An attribute template decoded on the daemon side; it owns every value.
class rpc_template {
  public:
    CK_ATTRIBUTE* data() { return attributes_.empty() ? nullptr : attributes_.data(); }
    CK_ULONG count() const { return attributes_.size(); }
    const CK_ATTRIBUTE& operator[](size_t i) const { return attributes_[i]; }

    void clear();
    // Appends an entry; a non-null value (or a non-zero capacity) gets its own storage.
    // False when that storage cannot be had.
    bool add(CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length);
    bool add_buffer(CK_ATTRIBUTE_TYPE type, CK_ULONG capacity);
    void add_unavailable(CK_ATTRIBUTE_TYPE type);

  private:
    std::vector<CK_ATTRIBUTE> attributes_;
    std::vector<std::unique_ptr<unsigned char[]>> values_;
};

class rpc_message {
  public:
    rpc_message() = default;
    rpc_message(const rpc_message&) = delete;
    rpc_message& operator=(const rpc_message&) = delete;

    // Zeroed state and a new buffer; false when the buffer cannot be had.
    bool init(rpc_allocator allocator);
    void reset();

    uint32_t call_id = 0;
    int call_type = 0;
    const char* signature = nullptr;
    rpc_buffer buffer;
    uint64_t parsed = 0;

    // Writers.
    bool write_ulong(CK_ULONG value);
    bool write_byte(CK_BYTE value);
    bool write_version(const CK_VERSION& version);
    bool write_space_string(const CK_UTF8CHAR* text, size_t size);
    bool write_byte_array(const CK_BYTE* data, CK_ULONG length);
    bool write_byte_buffer(const CK_BYTE* buffer, const CK_ULONG* length);
    bool write_ulong_buffer(const CK_ULONG* array, CK_ULONG capacity);
    bool write_ulong_array(const CK_ULONG* values, CK_ULONG count);
    bool write_attribute_array(const CK_ATTRIBUTE* attributes, CK_ULONG count);
    bool write_attribute_buffer(const CK_ATTRIBUTE* attributes, CK_ULONG count);
    // CKR_OK, CKR_ARGUMENTS_BAD (null mechanism), CKR_MECHANISM_PARAM_INVALID (a parameter this
    // protocol cannot carry; nothing is written) or CKR_HOST_MEMORY.
    CK_RV write_mechanism(const CK_MECHANISM* mechanism);

    // Readers, module side (responses).
    bool read_ulong(CK_ULONG& value);
    bool read_byte(CK_BYTE& value);
    bool read_version(CK_VERSION& version);
    bool read_space_string(CK_UTF8CHAR* field, size_t size);
    CK_RV read_byte_array(CK_BYTE* buffer, CK_ULONG capacity, CK_ULONG* length);
    CK_RV read_ulong_array(CK_ULONG* array, CK_ULONG capacity, CK_ULONG* count);
    CK_RV read_attribute_values(CK_ATTRIBUTE* attributes, CK_ULONG count);

    // Readers, daemon side (requests).
    bool read_space_string_view(const CK_UTF8CHAR*& text, size_t size);
    bool read_byte_array_view(rpc_byte_view& view);
    bool read_byte_buffer(rpc_output_buffer& buffer);
    bool read_ulong_buffer(CK_ULONG& capacity);
    bool read_attribute_array(rpc_template& attributes);
    bool read_attribute_buffer(rpc_template& attributes,
                               uint64_t total_limit = kRpcMaxAttributeBuffer);
    // CKR_OK, CKR_DEVICE_ERROR (malformed field) or CKR_MECHANISM_PARAM_INVALID.
    CK_RV read_mechanism(rpc_mechanism& mechanism);

  private:
    friend rpc_message* rpc_message_create(rpc_allocator allocator);
    friend void rpc_message_release(rpc_message* message);

    bool written() const { return !buffer.in_error(); }
    bool fail();
    enum class entry_read { ok, header_failed, value_failed, length_mismatch };
    struct attribute_entry {
        uint32_t type = 0;
        bool valid = false;
        uint32_t length = 0;
        const unsigned char* data = nullptr;
        uint64_t data_length = 0;
    };
    entry_read read_attribute_entry(attribute_entry& entry);

    rpc_allocator allocator_ = rpc_default_allocator;
};

// Zeroed message with a new buffer, made through the allocator; null when refused.
rpc_message* rpc_message_create(rpc_allocator allocator);
void rpc_message_release(rpc_message* message);
struct rpc_message_deleter {
    void operator()(rpc_message* message) const { rpc_message_release(message); }
};
using rpc_message_ptr = std::unique_ptr<rpc_message, rpc_message_deleter>;

// Resets the message and writes the header of call `call_id` (0: an error response, no
// signature). True while the buffer is not in error.
bool rpc_message_prepare(rpc_message& message, uint32_t call_id, int type);
// Checks the header of a received message and positions it at its first field. Logs why it fails.
bool rpc_message_parse(rpc_message& message, int type);
// An error response carrying `rv` (which must not be 0).
bool rpc_message_prepare_error(rpc_message& message, CK_RV rv);

}  // namespace hsmproxy
