/*
 * Converts P-256 public keys and ECDSA signatures between the byte forms a PKCS#11 token works
 * with and the DER that OpenSSL reads and writes. Public keys pass through the bare 65-byte point,
 * whose form is checked by isP256Point before it is used or reported as good. The conversions
 * share no state: the result goes to an output argument and the outcome to the returned code.
 */
#include "ecdata.h"

#include <openssl/core_names.h>

#include "osslhandles.h"
#include "tokenstore/codes.h"

namespace {

constexpr std::size_t kP256PointSize = 65;  // 0x04 || x || y
constexpr std::size_t kP256ScalarSize = 32;

// Looks at length and first byte, not at whether the point lies on the curve. The size is compared
// first, so an empty vector is not indexed.
bool isP256Point(const TCP11Bytes& point) {
    return point.size() == kP256PointSize && point[0] == 0x04;
}

}  // namespace

const TCP11Bytes& p256EcParams() {
    static const TCP11Bytes params{0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
    return params;
}

TResult ecPointFromAttribute(const TCP11Bytes& attribute, TCP11Bytes& point) {
    // The length tells the two forms apart, because 0x04 is also the DER tag of an OCTET STRING: a
    // bare point has 65 bytes, a wrapped one is 04 41 plus those 65, so 67.
    if (isP256Point(attribute)) {
        point = attribute;
        return kResultOk;
    }
    const unsigned char* cursor = attribute.data();
    OctetStringPtr wrapped(
        d2i_ASN1_OCTET_STRING(nullptr, &cursor, static_cast<long>(attribute.size())));
    if (!wrapped) {
        return kP11BadKeyData;
    }
    const unsigned char* data = ASN1_STRING_get0_data(wrapped.get());
    point.assign(data, data + ASN1_STRING_length(wrapped.get()));
    return isP256Point(point) ? kResultOk : kP11BadKeyData;
}

TResult spkiFromEcPoint(const TCP11Bytes& point, TCP11Bytes& spki) {
    spki.clear();
    if (!isP256Point(point)) {
        return kP11BadKeyData;
    }
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!build ||
        !OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1",
                                         0) ||
        !OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(),
                                          point.size())) {
        return kP11CryptoFailed;
    }
    ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    PKeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    // The import decodes the point, so 65 bytes of the right form that are not on the curve end
    // here.
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
        return kP11BadKeyData;
    }
    PKeyPtr key(raw);
    spki = derOf(key.get(), i2d_PUBKEY);
    return spki.empty() ? kP11CryptoFailed : kResultOk;
}

TResult ecPointFromSpki(const TCP11Bytes& spki, TCP11Bytes& point) {
    point.clear();
    const unsigned char* cursor = spki.data();
    PKeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(spki.size())));
    char group[32] = {};
    // d2i_PUBKEY moves cursor past the key it read, so bytes left over after it are refused.
    if (!key || cursor != spki.data() + spki.size() || !EVP_PKEY_is_a(key.get(), "EC") ||
        !EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                        nullptr) ||
        TCString(group) != "prime256v1") {
        return kP11BadKeyData;
    }
    point.resize(kP256PointSize);
    std::size_t length = 0;
    if (!EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(),
                                         point.size(), &length)) {
        point.clear();
        return kP11BadKeyData;
    }
    // A shorter encoding, such as a 33-byte compressed point, fits the buffer but fails the check
    // below.
    point.resize(length);
    return isP256Point(point) ? kResultOk : kP11BadKeyData;
}

TResult derFromRawEcdsa(const TCP11Bytes& raw, TCP11Bytes& der) {
    der.clear();
    if (raw.size() != 2 * kP256ScalarSize) {
        return kP11CryptoFailed;
    }
    EcdsaSigPtr signature(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(raw.data(), kP256ScalarSize, nullptr);
    BIGNUM* s = BN_bin2bn(raw.data() + kP256ScalarSize, kP256ScalarSize, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds. In this block they still
    // belong to this function, and BN_free accepts null.
    if (!signature || r == nullptr || s == nullptr || !ECDSA_SIG_set0(signature.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return kP11CryptoFailed;
    }
    der = derOf(signature.get(), i2d_ECDSA_SIG);
    return der.empty() ? kP11CryptoFailed : kResultOk;
}

TResult sha256(const TCP11Bytes& data, TCP11Bytes& digest) {
    // Room for the largest digest; EVP_Digest reports 32 for SHA-256 and the buffer is cut to
    // that.
    digest.resize(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr)) {
        digest.clear();
        return kP11CryptoFailed;
    }
    digest.resize(length);
    return kResultOk;
}
