#include "hsmproxy/rpc/message.h"

#include <cstring>
#include <new>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {
namespace {

constexpr uint64_t kUint32Max = 0xFFFFFFFF;

uint32_t clamp_to_uint32(CK_ULONG value) {
    return value > kUint32Max ? static_cast<uint32_t>(kUint32Max) : static_cast<uint32_t>(value);
}

void ulong_to_little_endian(CK_ULONG value, unsigned char out[8]) {
    uint64_t wide = value;
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(wide >> (8 * i));
    }
}

// On a host with a 32-bit CK_ULONG the cast keeps the low half, as the protocol allows.
CK_ULONG ulong_from_little_endian(const unsigned char in[8]) {
    uint64_t wide = 0;
    for (int i = 7; i >= 0; --i) {
        wide = (wide << 8) | in[i];
    }
    return static_cast<CK_ULONG>(wide);
}

const char* signature_of(uint32_t call_id, int type) {
    if (call_id == 0 || call_id > RPC_CALL_MAX) {
        return nullptr;
    }
    if (type == RPC_REQUEST) {
        return rpc_call_table[call_id].request;
    }
    if (type == RPC_RESPONSE) {
        return rpc_call_table[call_id].response;
    }
    return nullptr;
}

}  // namespace

bool rpc_attribute_is_ulong(CK_ATTRIBUTE_TYPE type) {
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

void rpc_template::clear() {
    attributes_.clear();
    values_.clear();
}

bool rpc_template::add(CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length) {
    CK_ATTRIBUTE attribute{type, nullptr, length};
    if (value != nullptr) {
        std::unique_ptr<unsigned char[]> storage(new (std::nothrow) unsigned char[length + 1]);
        if (!storage) {
            return false;
        }
        std::memcpy(storage.get(), value, length);
        attribute.pValue = storage.get();
        values_.push_back(std::move(storage));
    }
    attributes_.push_back(attribute);
    return true;
}

bool rpc_template::add_buffer(CK_ATTRIBUTE_TYPE type, CK_ULONG capacity) {
    CK_ATTRIBUTE attribute{type, nullptr, capacity};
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

void rpc_template::add_unavailable(CK_ATTRIBUTE_TYPE type) {
    attributes_.push_back(CK_ATTRIBUTE{type, nullptr, CK_UNAVAILABLE_INFORMATION});
}

bool rpc_message::init(rpc_allocator allocator) {
    call_id = 0;
    call_type = 0;
    signature = nullptr;
    parsed = 0;
    return buffer.init(0, allocator);
}

void rpc_message::reset() {
    call_id = 0;
    call_type = 0;
    signature = nullptr;
    parsed = 0;
    buffer.reset();
}

bool rpc_message::fail() {
    ++buffer.failures;
    return false;
}

rpc_message* rpc_message_create(rpc_allocator allocator) {
    void* memory = allocator(nullptr, sizeof(rpc_message));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* message = new (memory) rpc_message();
    message->allocator_ = allocator;
    if (!message->init(allocator)) {
        rpc_message_release(message);
        return nullptr;
    }
    return message;
}

void rpc_message_release(rpc_message* message) {
    if (message == nullptr) {
        return;
    }
    rpc_allocator allocator = message->allocator_;
    message->~rpc_message();
    allocator(message, 0);
}

bool rpc_message_prepare(rpc_message& message, uint32_t call_id, int type) {
    message.reset();
    if (call_id > RPC_CALL_MAX) {
        return false;
    }
    message.call_id = call_id;
    message.call_type = type;
    message.signature = signature_of(call_id, type);
    message.buffer.add_uint32(call_id);
    if (message.signature != nullptr) {
        message.buffer.add_byte_array(reinterpret_cast<const unsigned char*>(message.signature),
                                      std::strlen(message.signature));
    }
    message.parsed = 0;
    return !message.buffer.in_error();
}

bool rpc_message_prepare_error(rpc_message& message, CK_RV rv) {
    return rv != CKR_OK && rpc_message_prepare(message, RPC_CALL_ERROR, RPC_RESPONSE) &&
           message.write_ulong(rv);
}

bool rpc_message_parse(rpc_message& message, int type) {
    message.parsed = 0;
    message.signature = nullptr;
    uint32_t call_id = 0;
    if (!message.buffer.get_uint32(message.parsed, call_id)) {
        rpc_log("invalid message: couldn't read call identifier");
        return false;
    }
    if (call_id == RPC_CALL_ERROR) {
        if (type == RPC_REQUEST) {
            rpc_log("invalid message: error code in request");
            return false;
        }
        message.call_id = RPC_CALL_ERROR;
        message.call_type = type;
        return true;
    }
    if (call_id > RPC_CALL_MAX) {
        rpc_log("invalid message: bad call id: %d", static_cast<int>(call_id));
        message.call_id = 0;
        return false;
    }
    message.call_id = call_id;
    message.call_type = type;
    message.signature = signature_of(call_id, type);

    const unsigned char* signature = nullptr;
    uint64_t length = 0;
    if (!message.buffer.get_byte_array(message.parsed, signature, length)) {
        rpc_log("invalid message: couldn't read signature");
        return false;
    }
    size_t expected = message.signature != nullptr ? std::strlen(message.signature) : 0;
    if (signature == nullptr || length != expected ||
        (expected > 0 && std::memcmp(signature, message.signature, expected) != 0)) {
        rpc_log("invalid message: signature doesn't match");
        return false;
    }
    return true;
}

// Writers.

bool rpc_message::write_ulong(CK_ULONG value) {
    buffer.add_uint64(value);
    return written();
}

bool rpc_message::write_byte(CK_BYTE value) {
    buffer.add_byte(value);
    return written();
}

bool rpc_message::write_version(const CK_VERSION& version) {
    buffer.add_byte(version.major);
    buffer.add_byte(version.minor);
    return written();
}

bool rpc_message::write_space_string(const CK_UTF8CHAR* text, size_t size) {
    buffer.add_byte_array(text, size);
    return written();
}

bool rpc_message::write_byte_array(const CK_BYTE* data, CK_ULONG length) {
    if (data != nullptr) {
        buffer.add_byte(1);
        buffer.add_byte_array(data, length);
    } else if (length > kUint32Max) {
        fail();
    } else {
        buffer.add_byte(0);
        buffer.add_uint32(static_cast<uint32_t>(length));
    }
    return written();
}

bool rpc_message::write_byte_buffer(const CK_BYTE* output, const CK_ULONG* length) {
    uint8_t flags = 0;
    if (output == nullptr) {
        flags |= kRpcBufferNull;
    }
    if (length == nullptr) {
        flags |= kRpcLengthNull;
    }
    buffer.add_byte(flags);
    buffer.add_uint32(length != nullptr ? clamp_to_uint32(*length) : 0);
    return written();
}

bool rpc_message::write_ulong_buffer(const CK_ULONG* array, CK_ULONG capacity) {
    buffer.add_uint32(array != nullptr ? clamp_to_uint32(capacity) : 0);
    return written();
}

bool rpc_message::write_ulong_array(const CK_ULONG* values, CK_ULONG count) {
    if (count > kUint32Max) {
        return fail();
    }
    buffer.add_byte(values != nullptr ? 1 : 0);
    buffer.add_uint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; values != nullptr && i < count; ++i) {
        buffer.add_uint64(values[i]);
    }
    return written();
}

bool rpc_message::write_attribute_array(const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if ((attributes == nullptr && count != 0) || count > kUint32Max) {
        return fail();
    }
    buffer.add_uint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ATTRIBUTE& attribute = attributes[i];
        if (attribute.type > kUint32Max) {
            return fail();
        }
        buffer.add_uint32(static_cast<uint32_t>(attribute.type));
        if (attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
            buffer.add_byte(0);
            continue;
        }
        buffer.add_byte(1);
        const auto* value = static_cast<const unsigned char*>(attribute.pValue);
        if (attribute.ulValueLen == 0) {
            buffer.add_uint32(0);
            buffer.add_byte_array(value, 0);
        } else if (rpc_attribute_is_ulong(attribute.type) && value != nullptr &&
                   attribute.ulValueLen >= sizeof(CK_ULONG)) {
            CK_ULONG number = 0;
            std::memcpy(&number, value, sizeof number);
            unsigned char wire[8];
            ulong_to_little_endian(number, wire);
            buffer.add_uint32(sizeof wire);
            buffer.add_byte_array(wire, sizeof wire);
        } else if (attribute.ulValueLen > kRpcMaxArrayLength) {
            return fail();
        } else {
            buffer.add_uint32(static_cast<uint32_t>(attribute.ulValueLen));
            buffer.add_byte_array(value, attribute.ulValueLen);
        }
    }
    return written();
}

bool rpc_message::write_attribute_buffer(const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if ((attributes == nullptr && count != 0) || count > kUint32Max) {
        return fail();
    }
    buffer.add_uint32(static_cast<uint32_t>(count));
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ATTRIBUTE& attribute = attributes[i];
        if (attribute.type > kUint32Max) {
            return fail();
        }
        CK_ULONG length = 0;
        if (rpc_attribute_is_ulong(attribute.type) && attribute.ulValueLen != 0) {
            length = 8;
        } else if (attribute.pValue != nullptr) {
            length = attribute.ulValueLen;
        }
        buffer.add_uint32(static_cast<uint32_t>(attribute.type));
        buffer.add_uint32(clamp_to_uint32(length));
    }
    return written();
}

CK_RV rpc_message::write_mechanism(const CK_MECHANISM* mechanism) {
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
         rpc_mechanism_param_form(mechanism->mechanism) == rpc_param_form::unknown)) {
        buffer.add_uint32(static_cast<uint32_t>(mechanism->mechanism));
        buffer.add_byte_array(nullptr, 0);
        return written() ? CKR_OK : CKR_HOST_MEMORY;
    }
    rpc_buffer parameter;
    CK_RV rv = rpc_mechanism_param_encode(*mechanism, parameter);
    if (rv != CKR_OK) {
        return rv;
    }
    buffer.add_uint32(static_cast<uint32_t>(mechanism->mechanism));
    buffer.add_byte_array(parameter.data(), parameter.used());
    return written() ? CKR_OK : CKR_HOST_MEMORY;
}

// Readers, module side.

bool rpc_message::read_ulong(CK_ULONG& value) {
    uint64_t wide = 0;
    if (!buffer.get_uint64(parsed, wide)) {
        return false;
    }
    value = static_cast<CK_ULONG>(wide);
    return true;
}

bool rpc_message::read_byte(CK_BYTE& value) {
    return buffer.get_byte(parsed, value);
}

bool rpc_message::read_version(CK_VERSION& version) {
    return buffer.get_byte(parsed, version.major) && buffer.get_byte(parsed, version.minor);
}

bool rpc_message::read_space_string(CK_UTF8CHAR* field, size_t size) {
    const CK_UTF8CHAR* text = nullptr;
    if (!read_space_string_view(text, size)) {
        return false;
    }
    if (text == nullptr) {
        rpc_log("invalid length space padded string received: %d != %d", static_cast<int>(size), 0);
        return fail();
    }
    std::memcpy(field, text, size);
    return true;
}

CK_RV rpc_message::read_byte_array(CK_BYTE* output, CK_ULONG capacity, CK_ULONG* length) {
    uint8_t valid = 0;
    if (!buffer.get_byte(parsed, valid)) {
        return CKR_DEVICE_ERROR;
    }
    if (valid == 0) {
        uint32_t needed = 0;
        if (!buffer.get_uint32(parsed, needed)) {
            return CKR_DEVICE_ERROR;
        }
        *length = needed;
        return output != nullptr ? CKR_BUFFER_TOO_SMALL : CKR_OK;
    }
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    if (!buffer.get_byte_array(parsed, data, size)) {
        return CKR_DEVICE_ERROR;
    }
    *length = size;
    if (output == nullptr) {
        return CKR_OK;
    }
    if (size > capacity) {
        return CKR_BUFFER_TOO_SMALL;
    }
    if (size > 0) {
        std::memcpy(output, data, size);
    }
    return CKR_OK;
}

CK_RV rpc_message::read_ulong_array(CK_ULONG* array, CK_ULONG capacity, CK_ULONG* count) {
    uint8_t valid = 0;
    uint32_t announced = 0;
    if (!buffer.get_byte(parsed, valid) || !buffer.get_uint32(parsed, announced)) {
        return CKR_DEVICE_ERROR;
    }
    *count = announced;
    if (valid == 0) {
        return array == nullptr ? CKR_OK : CKR_BUFFER_TOO_SMALL;
    }
    if (announced > capacity) {
        return CKR_BUFFER_TOO_SMALL;
    }
    for (uint32_t i = 0; i < announced; ++i) {
        uint64_t value = 0;
        if (!buffer.get_uint64(parsed, value)) {
            break;
        }
        if (array != nullptr) {
            array[i] = static_cast<CK_ULONG>(value);
        }
    }
    return buffer.in_error() ? CKR_DEVICE_ERROR : CKR_OK;
}

rpc_message::entry_read rpc_message::read_attribute_entry(attribute_entry& entry) {
    entry = attribute_entry{};
    uint8_t valid = 0;
    if (!buffer.get_uint32(parsed, entry.type) || !buffer.get_byte(parsed, valid)) {
        return entry_read::header_failed;
    }
    entry.valid = valid != 0;
    if (entry.valid && (!buffer.get_uint32(parsed, entry.length) ||
                        !buffer.get_byte_array(parsed, entry.data, entry.data_length))) {
        return entry_read::value_failed;
    }
    if (entry.data != nullptr && entry.data_length != entry.length) {
        return entry_read::length_mismatch;
    }
    return entry_read::ok;
}

CK_RV rpc_message::read_attribute_values(CK_ATTRIBUTE* attributes, CK_ULONG count) {
    uint32_t announced = 0;
    if (!buffer.get_uint32(parsed, announced)) {
        return CKR_DEVICE_ERROR;
    }
    if (announced != count) {
        rpc_log("received an attribute array with wrong number of attributes");
        return CKR_DEVICE_ERROR;
    }
    bool too_small = false;
    for (CK_ULONG i = 0; i < count; ++i) {
        attribute_entry entry;
        switch (read_attribute_entry(entry)) {
            case entry_read::ok:
                break;
            case entry_read::header_failed:
                return CKR_DEVICE_ERROR;
            case entry_read::value_failed:
                rpc_log("failed reading byte array");
                return CKR_DEVICE_ERROR;
            case entry_read::length_mismatch:
                rpc_log("attribute length does not match attribute data");
                return CKR_DEVICE_ERROR;
        }
        if (buffer.in_error()) {
            return CKR_DEVICE_ERROR;
        }
        if (attributes == nullptr) {
            continue;
        }
        CK_ATTRIBUTE& attribute = attributes[i];
        if (entry.type != attribute.type) {
            rpc_log("returned attributes in invalid order");
            return CKR_DEVICE_ERROR;
        }
        if (!entry.valid) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            continue;
        }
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
        } else if (entry.length == 8 && rpc_attribute_is_ulong(entry.type)) {
            number = ulong_from_little_endian(entry.data);
            value = &number;
            length = sizeof number;
        }
        if (length > attribute.ulValueLen) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            too_small = true;
            continue;
        }
        if (length > 0) {
            std::memcpy(attribute.pValue, value, length);
        }
        attribute.ulValueLen = length;
    }
    CK_ULONG rv = CKR_OK;
    if (!read_ulong(rv)) {
        return CKR_DEVICE_ERROR;
    }
    return too_small && rv == CKR_OK ? CKR_BUFFER_TOO_SMALL : rv;
}

// Readers, daemon side.

bool rpc_message::read_space_string_view(const CK_UTF8CHAR*& text, size_t size) {
    const unsigned char* data = nullptr;
    uint64_t length = 0;
    if (!buffer.get_byte_array(parsed, data, length)) {
        return false;
    }
    if (data != nullptr && length != size) {
        rpc_log("invalid length space padded string received: %d != %d", static_cast<int>(size),
                static_cast<int>(length));
        return fail();
    }
    text = data;
    return true;
}

bool rpc_message::read_byte_array_view(rpc_byte_view& view) {
    view = rpc_byte_view{};
    uint8_t present = 0;
    if (!buffer.get_byte(parsed, present)) {
        return false;
    }
    view.present = present != 0;
    if (!view.present) {
        uint32_t length = 0;
        if (!buffer.get_uint32(parsed, length)) {
            return false;
        }
        view.length = length;
        return true;
    }
    const unsigned char* data = nullptr;
    uint64_t length = 0;
    if (!buffer.get_byte_array(parsed, data, length)) {
        return false;
    }
    view.data = data;
    view.length = length;
    return true;
}

bool rpc_message::read_byte_buffer(rpc_output_buffer& output) {
    uint8_t flags = 0;
    uint32_t length = 0;
    if (!buffer.get_byte(parsed, flags) || !buffer.get_uint32(parsed, length)) {
        return false;
    }
    output.buffer_null = (flags & kRpcBufferNull) != 0;
    output.length_null = (flags & kRpcLengthNull) != 0;
    output.length = length;
    return true;
}

bool rpc_message::read_ulong_buffer(CK_ULONG& capacity) {
    uint32_t value = 0;
    if (!buffer.get_uint32(parsed, value)) {
        return false;
    }
    capacity = value;
    return true;
}

bool rpc_message::read_attribute_array(rpc_template& attributes) {
    attributes.clear();
    uint32_t count = 0;
    if (!buffer.get_uint32(parsed, count)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        attribute_entry entry;
        if (read_attribute_entry(entry) != entry_read::ok) {
            return fail();
        }
        if (!entry.valid) {
            attributes.add_unavailable(entry.type);
            continue;
        }
        bool added = false;
        if (entry.data != nullptr && entry.length == 8 && rpc_attribute_is_ulong(entry.type)) {
            CK_ULONG number = ulong_from_little_endian(entry.data);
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

bool rpc_message::read_attribute_buffer(rpc_template& attributes, uint64_t total_limit) {
    attributes.clear();
    uint32_t count = 0;
    if (!buffer.get_uint32(parsed, count)) {
        return false;
    }
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0;
        uint32_t length = 0;
        if (!buffer.get_uint32(parsed, type) || !buffer.get_uint32(parsed, length)) {
            return false;
        }
        CK_ULONG capacity = length;
        if (rpc_attribute_is_ulong(type) && length == 8) {
            capacity = sizeof(CK_ULONG);
        }
        total += capacity;
        if (total > total_limit || !attributes.add_buffer(type, capacity)) {
            return fail();
        }
    }
    return true;
}

CK_RV rpc_message::read_mechanism(rpc_mechanism& mechanism) {
    uint32_t type = 0;
    const unsigned char* parameter = nullptr;
    uint64_t length = 0;
    if (!buffer.get_uint32(parsed, type) || !buffer.get_byte_array(parsed, parameter, length)) {
        return CKR_DEVICE_ERROR;
    }
    return mechanism.decode(type, parameter, length);
}

}  // namespace hsmproxy
