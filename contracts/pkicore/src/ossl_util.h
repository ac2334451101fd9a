// Helpers shared by the object classes: times, hex, names of OpenSSL objects, file content.
#pragma once

#include "pkicore/osslptr.h"

#include <baselib/result.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pkicore {

std::time_t asn1TimeToTime(const ASN1_TIME* time);
// "2026-12-31 05:31:05 UTC"
std::string timeText(std::time_t time);
std::string asn1TimeText(const ASN1_TIME* time);

std::string hexUpper(const unsigned char* data, std::size_t length);
inline std::string hexUpper(const std::vector<unsigned char>& bytes) {
    return hexUpper(bytes.data(), bytes.size());
}
// Parses hex text (either case, no separators); false on anything else.
bool parseHex(std::string_view text, std::vector<unsigned char>& bytes);
std::string integerHex(const ASN1_INTEGER* value);

// The dotted or long name of an object identifier, for display.
std::string objectName(const ASN1_OBJECT* object);
std::string objectOid(const ASN1_OBJECT* object);
// The key's algorithm and size in words ("EC P-256 (256 бит)").
std::string keyDescription(EVP_PKEY* key);
// SHA-1 of the subjectPublicKey bits: the key identifier of RFC 5280, method 1.
std::vector<unsigned char> publicKeyId(X509_PUBKEY* key);
// The text OpenSSL prints for an extension's value.
std::string extensionValueText(X509_EXTENSION* extension);

// The profile's caption with its number ("Профиль ЭП (21)").
std::string profileText(int profile);

// One more reference to an object counted by UpRef; null when there is none or counting fails.
template <auto UpRef, typename T>
T* sharedReference(T* object) {
    return object && UpRef(object) == 1 ? object : nullptr;
}

// Decodes DER with d2i that must fill exactly `length` bytes; null on bad input or trailing bytes.
template <typename Ptr, typename D2I>
Ptr decodeWholeDer(D2I d2i, const void* der, std::size_t length) {
    if (!der || length == 0 || length > 0x7FFFFFFF)
        return Ptr();
    const auto* start = static_cast<const unsigned char*>(der);
    const unsigned char* cursor = start;
    Ptr decoded(d2i(nullptr, &cursor, static_cast<long>(length)));
    if (decoded && cursor != start + length)
        decoded.reset();
    return decoded;
}

// Copies DER of i2d into an OPENSSL_malloc buffer for toDER; returns its length (0: none).
template <typename T, typename I2D>
int derOut(const T* object, I2D i2d, unsigned char** out) {
    if (out)
        *out = nullptr;
    if (!object || !out)
        return 0;
    unsigned char* buffer = nullptr;
    int length = i2d(const_cast<T*>(object), &buffer);
    if (length <= 0)
        return 0;
    *out = buffer;
    return length;
}

}  // namespace pkicore
