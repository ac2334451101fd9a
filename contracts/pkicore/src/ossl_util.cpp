/*
 * Converts OpenSSL objects to plain C++ values and display text: times, hex, object identifiers,
 * key descriptions and extension values. The functions share no changing state and can be called
 * in any order, though some build on others, as asn1TimeText does on asn1TimeToTime and timeText.
 * Conversions that can fail mostly signal it by an empty result, zero or false.
 */
#include "ossl_util.h"

#include "pkicore/lyxcodes.h"
#include "pkicore/profiles.h"

#include <baselib/translation.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

namespace pkicore {

// A null or unreadable time gives 0, the same value as the start of 1970, so callers that need to
// tell them apart must check beforehand.
std::time_t asn1TimeToTime(const ASN1_TIME* time) {
    std::tm fields{};
    if (!time || ASN1_TIME_to_tm(time, &fields) != 1)
        return 0;
    // timegm takes the fields as UTC; mktime would shift the result by the local time zone.
    return timegm(&fields);
}

std::string timeText(std::time_t time) {
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &fields);
    return text;
}

std::string asn1TimeText(const ASN1_TIME* time) {
    return time ? timeText(asn1TimeToTime(time)) : std::string();
}

std::string hexUpper(const unsigned char* data, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    return text;
}

// Use the bytes only when the result is true: an odd length leaves the vector as it was, and a bad
// digit leaves the pairs parsed before it. Empty text succeeds with no bytes, and "7F" gives 7 <<
// 4 | 15 = 127.
bool parseHex(std::string_view text, std::vector<unsigned char>& bytes) {
    if (text.size() % 2)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

std::string integerHex(const ASN1_INTEGER* value) {
    if (!value)
        return {};
    BignumPtr number(ASN1_INTEGER_to_BN(value, nullptr));
    if (!number)
        return {};
    // BN_bn2hex allocates its text, so the holder keeps it until it has been copied into the
    // string.
    OsslChars text(BN_bn2hex(number.get()));
    return text ? std::string(text.get()) : std::string();
}

std::string objectOid(const ASN1_OBJECT* object) {
    char text[128];
    int length = OBJ_obj2txt(text, sizeof text, object, 1);
    // OBJ_obj2txt returns the full length even when the text was cut to the buffer. The minimum
    // keeps the copy inside it: a length of 150 yields 127 characters.
    return length > 0 ? std::string(text, std::min<std::size_t>(length, sizeof text - 1))
                      : std::string();
}

std::string objectName(const ASN1_OBJECT* object) {
    int nid = OBJ_obj2nid(object);
    if (nid != NID_undef)
        return OBJ_nid2ln(nid);
    return objectOid(object);
}

std::string keyDescription(EVP_PKEY* key) {
    if (!key)
        return {};
    std::string name;
    switch (EVP_PKEY_get_base_id(key)) {
        case EVP_PKEY_EC: {
            char curve[64] = {};
            std::size_t length = 0;
            name = "EC";
            // If the curve name can't be read, the description stays plain "EC".
            if (EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &length) == 1)
                name += std::string(" ") + curve;
            break;
        }
        case EVP_PKEY_RSA:
            name = "RSA";
            break;
        case EVP_PKEY_ED25519:
            name = "Ed25519";
            break;
        default:
            name = OBJ_nid2sn(EVP_PKEY_get_base_id(key));
            break;
    }
    return tcs::format(vdnTranslateString("%s (%d бит)"), name.c_str(), EVP_PKEY_get_bits(key));
}

// The hash covers only the key bits, without the algorithm or the BIT STRING header. The pointer
// filled in by OpenSSL belongs to the key and must not be freed.
std::vector<unsigned char> publicKeyId(X509_PUBKEY* key) {
    const unsigned char* bits = nullptr;
    int length = 0;
    if (!key || X509_PUBKEY_get0_param(nullptr, &bits, &length, nullptr, key) != 1 || !bits)
        return {};
    std::vector<unsigned char> digest(SHA_DIGEST_LENGTH);
    SHA1(bits, static_cast<std::size_t>(length), digest.data());
    return digest;
}

std::string extensionValueText(X509_EXTENSION* extension) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    // With flags of 0 printing fails for extensions OpenSSL can't interpret, and their raw value
    // is then shown as hex.
    if (X509V3_EXT_print(bio.get(), extension, 0, 0) != 1) {
        ASN1_STRING* data = X509_EXTENSION_get_data(extension);
        return hexUpper(ASN1_STRING_get0_data(data),
                        static_cast<std::size_t>(ASN1_STRING_length(data)));
    }
    char* text = nullptr;
    // The text belongs to the BIO and has no terminating zero, so it is copied by length before
    // the BIO is freed.
    long length = BIO_get_mem_data(bio.get(), &text);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string profileText(int profile) {
    return getProfileCaptionInt(profile) + " (" + std::to_string(profile) + ")";
}

}  // namespace pkicore
