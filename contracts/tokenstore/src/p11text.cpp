/*
 * Converts between text and the fixed-size, blank-padded fields of PKCS#11, which carry no
 * terminator, so the size always travels with the pointer.
 */
#include "p11text.h"

#include <cstring>

TCString fromPaddedField(const unsigned char* field, std::size_t size) {
    std::size_t length = size;
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == '\0')) {
        --length;
    }
    return TCString(reinterpret_cast<const char*>(field), length);
}

bool toPaddedField(const TCString& text, unsigned char* field, std::size_t size) {
    std::size_t length = text.size();
    if (length > size) {
        length = size;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) {
            --length;
        }
    }
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), length);
    return length == text.size();
}
