// Feeds one received response to the module's parser and to the readers of its signature.
#include <cstddef>
#include <cstdint>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/message.h"

namespace {

// Keeps the log silent, so that messages about bad input do not slow the run.
void quiet(const char*) {}

// The signature decides which readers run and in what order, so one accepted message can exercise
// several of them in a row. Unknown letters are passed over.
void readFields(hsmproxy::RpcMessage& response) {
    CK_BYTE bytes[64];
    CK_ULONG ulongs[8];
    CK_ULONG value = 0;
    CK_ULONG length = sizeof bytes;
    CK_VERSION version;
    CK_UTF8CHAR text[64];
    CK_ULONG keyType = 0;
    // The null entry with zero length covers the size query, beside one attribute of fixed size
    // and one of variable length.
    CK_ATTRIBUTE attributes[3] = {{CKA_KEY_TYPE, &keyType, sizeof keyType},
                                  {CKA_LABEL, bytes, sizeof bytes},
                                  {CKA_VALUE, nullptr, 0}};
    for (const char* letter = response.signature; letter != nullptr && *letter != '\0'; ++letter) {
        switch (*letter) {
            case 'u':
                response.readUlong(value);
                break;
            case 'v':
                response.readVersion(version);
                break;
            case 's':
                response.readSpaceString(text, 32);
                break;
            case 'a':
                ++letter;
                if (*letter == 'y') {
                    response.readByteArray(bytes, length, &length);
                } else if (*letter == 'u') {
                    // The capacity is given in elements, not bytes: ulongs has room for 8.
                    response.readUlongArray(ulongs, 8, &value);
                } else if (*letter == 'A') {
                    response.readAttributeValues(attributes, 3);
                    // For "aAu" the pointer now rests on "u", and the loop's increment moves past
                    // it, so that letter is not read again as a separate number.
                    ++letter;  // the trailing `u` is part of the attribute reader
                }
                break;
            default:
                break;
        }
        // Stops at a signature cut short after "a" or "aA", where the pointer already stands on
        // the terminator and must not be advanced again.
        if (*letter == '\0') {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hsmproxy::rpcSetLogHook(quiet);
    hsmproxy::RpcMessage response;
    if (!response.init(hsmproxy::rpcDefaultAllocator)) {
        return 0;
    }
    // The input is added as it is, with no header or length put before it, so the parser meets the
    // raw bytes.
    response.buffer.addRaw(data, size);
    if (hsmproxy::rpcMessageParse(response, hsmproxy::kRpcResponse)) {
        readFields(response);
    }
    return 0;
}
