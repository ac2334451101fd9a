/*
 * Small helpers for the key sets of a container: shared ownership of OpenSSL keys, the emptiness
 * test, and the key identifier with its text form.
 */
#include "keyset.h"

#include <openssl/core_names.h>
#include <openssl/sha.h>

namespace pkiapi {

TLyXKeyPtr adoptKey(EVP_PKEY* key) {
    return TLyXKeyPtr(key, EVP_PKEY_free);
}

bool TLyXKeySet::empty() const {
    for (int i = 0; i < 2; ++i) {
        if (current[i] || pending[i]) {
            return false;
        }
    }
    return certificates.empty() && retired.empty();
}

TLyXBytes keyIdentifierOf(EVP_PKEY* key) {
    if (key == nullptr) {
        return {};
    }
    // The first call asks only for the size of the encoded point, the second fills the buffer.
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0,
                                        &length) != 1) {
        return {};
    }
    TLyXBytes point(length);
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(),
                                        point.size(), &length) != 1) {
        return {};
    }
    TLyXBytes id(SHA_DIGEST_LENGTH);
    SHA1(point.data(), length, id.data());
    return id;
}

// Two upper-case digits a byte, high half first: 0x0A gives "0A", and no bytes give an empty text.
std::string hexText(const TLyXBytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

}  // namespace pkiapi
