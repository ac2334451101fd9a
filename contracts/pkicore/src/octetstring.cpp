/*
 * Keeps its own copy of the content bytes of an ASN.1 string or integer, with the sign held
 * separately, and converts them to a number or hex text.
 */
#include "pkicore/octetstring.h"

TCASN1OctetString::TCASN1OctetString(const ASN1_STRING* value) {
    if (value == nullptr) {
        return;
    }
    assign(ASN1_STRING_get0_data(value), static_cast<std::size_t>(ASN1_STRING_length(value)));
    // Must follow assign, which resets the flag. OpenSSL stores only the magnitude in the bytes
    // and marks a negative integer by its type.
    negative_ = ASN1_STRING_type(value) == V_ASN1_NEG_INTEGER;
}

void TCASN1OctetString::assign(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr) {
        length = 0;
    }
    bytes_.assign(bytes, bytes + length);
    negative_ = false;
}

std::int64_t TCASN1OctetString::asI64() const {
    if (bytes_.empty() || negative_) {
        return -1;
    }
    std::size_t first = 0;
    while (first < bytes_.size() && bytes_[first] == 0) {
        ++first;
    }
    // The value must fit in 63 bits after leading zeros are skipped: eight bytes starting with 7F
    // pass, while 80 gives -1. Bytes that are all zero give 0.
    if (bytes_.size() - first > 8 || (bytes_.size() - first == 8 && (bytes_[first] & 0x80) != 0)) {
        return -1;
    }
    std::uint64_t value = 0;
    for (std::size_t i = first; i < bytes_.size(); ++i) {
        value = (value << 8) | bytes_[i];
    }
    return static_cast<std::int64_t>(value);
}

std::string TCASN1OctetString::hexText() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes_.size() * 2);
    for (std::uint8_t byte : bytes_) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}
