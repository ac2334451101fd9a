// Feeds one received response to the module's parser and to the readers of its signature.
#include <cstddef>
#include <cstdint>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/message.h"

namespace {

// Discards log messages, which malformed inputs could otherwise produce in great numbers.
void quiet(const char*) {}

// Follows the signature letter by letter and calls the reader for each type. Results are ignored:
// a reader may refuse the data, but must stay inside the buffers given here.
void read_fields(hsmproxy::rpc_message& response) {
    CK_BYTE bytes[64];
    CK_ULONG ulongs[8];
    CK_ULONG value = 0;
    CK_ULONG length = sizeof bytes;
    CK_VERSION version;
    CK_UTF8CHAR text[64];
    CK_ULONG key_type = 0;
    // Two attributes offer buffers and the third a null pointer with length zero, which is how
    // PKCS#11 asks for a value's size.
    CK_ATTRIBUTE attributes[3] = {{CKA_KEY_TYPE, &key_type, sizeof key_type},
                                  {CKA_LABEL, bytes, sizeof bytes},
                                  {CKA_VALUE, nullptr, 0}};
    for (const char* letter = response.signature; letter != nullptr && *letter != '\0'; ++letter) {
        switch (*letter) {
            case 'u':
                response.read_ulong(value);
                break;
            case 'v':
                response.read_version(version);
                break;
            case 's':
                response.read_space_string(text, 32);
                break;
            case 'a':
                // An array takes two letters, the second naming its element type: "uay" reads a
                // number, then a byte array.
                ++letter;
                if (*letter == 'y') {
                    response.read_byte_array(bytes, length, &length);
                } else if (*letter == 'u') {
                    response.read_ulong_array(ulongs, 8, &value);
                } else if (*letter == 'A') {
                    response.read_attribute_values(attributes, 3);
                    ++letter;  // the trailing `u` is part of the attribute reader
                }
                break;
            default:
                break;
        }
        // If "a" was the last letter, the step above has already reached the terminator, and the
        // loop's own increment would go past it.
        if (*letter == '\0') {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hsmproxy::rpc_set_log_hook(quiet);
    hsmproxy::rpc_message response;
    if (!response.init(hsmproxy::rpc_default_allocator)) {
        return 0;
    }
    response.buffer.add_raw(data, size);
    // Fields are read only from a message the parser accepted.
    if (hsmproxy::rpc_message_parse(response, hsmproxy::RPC_RESPONSE)) {
        read_fields(response);
    }
    return 0;
}
