/*
 * Builds a certificate request, and a signed CMS message around a request, when signing is done by
 * a callback that takes digests. Each maker lays out the unsigned structure, encodes the part that
 * the signature covers, passes its SHA-256 digest to the callback and puts the returned signature
 * in place. The result is then encoded, parsed into the output object and verified, so a signature
 * that does not fit the public key ends in kLyXCryptoFailure.
 */
#include "externalsign.h"

#include <pkicore/lyxcodes.h>

#include <openssl/cms.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

namespace pkiapi {
namespace {

TLyXBytes sha256Of(const unsigned char* data, std::size_t length) {
    TLyXBytes digest(SHA256_DIGEST_LENGTH);
    SHA256(data, length, digest.data());
    return digest;
}

// Object is T or const T, as the encoder takes it.
template <class Object, class T>
TLyXBytes derOf(T* object, int (*encode)(Object*, unsigned char**)) {
    // A null buffer makes the OpenSSL encoder allocate the output itself, which is why it is freed
    // here after the copy.
    unsigned char* buffer = nullptr;
    const int length = encode(object, &buffer);
    // A failed encoder returns a negative length, which becomes an empty vector that callers can
    // test for.
    TLyXBytes der(buffer, buffer + std::max(length, 0));
    OPENSSL_free(buffer);
    return der;
}

void appendDerLength(TLyXBytes& out, std::size_t length) {
    // Lengths up to 127 take a single byte.
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    TLyXBytes digits;
    // Longer lengths are split into bytes with the highest first, after a byte that holds 0x80
    // plus their count: 200 gives 81 C8, and 300 gives 82 01 2C.
    for (std::size_t rest = length; rest != 0; rest >>= 8) {
        digits.insert(digits.begin(), static_cast<std::uint8_t>(rest & 0xFF));
    }
    out.push_back(static_cast<std::uint8_t>(0x80 | digits.size()));
    out.insert(out.end(), digits.begin(), digits.end());
}

// The signed attributes as the signature covers them: a DER SET OF, elements in DER order.
TLyXBytes signedAttributesDer(CMS_SignerInfo* signer) {
    std::vector<TLyXBytes> attributes;
    for (int i = 0; i < CMS_signed_get_attr_count(signer); ++i) {
        attributes.push_back(derOf(CMS_signed_get_attr(signer, i), i2d_X509_ATTRIBUTE));
    }
    // Encodings are compared byte by byte, and when one is the beginning of the other the shorter
    // goes first. A different order would change the digest and the signature would not verify.
    std::sort(attributes.begin(), attributes.end(), [](const TLyXBytes& a, const TLyXBytes& b) {
        const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
        return order != 0 ? order < 0 : a.size() < b.size();
    });
    std::size_t total = 0;
    for (const TLyXBytes& attribute : attributes) {
        total += attribute.size();
    }
    // Inside the message the attributes carry a context tag, but the signature is computed over
    // them with the SET OF tag 0x31, so they are encoded separately here.
    TLyXBytes set{0x31};
    appendDerLength(set, total);
    for (const TLyXBytes& attribute : attributes) {
        set.insert(set.end(), attribute.begin(), attribute.end());
    }
    return set;
}

bool addSignedAttributes(CMS_SignerInfo* signer, const TLyXBytes& contentDigest,
                         std::time_t signedAt) {
    // ASN1_TIME_set picks UTCTime or GeneralizedTime by the year, so the attribute below takes its
    // type from the result.
    pkicore::Asn1TimePtr signingTime(ASN1_TIME_set(nullptr, signedAt));
    // A length of -1 passes the value as an ASN.1 object, while the digest goes in as raw bytes
    // with its real length. The add1 calls copy, so the local time object may be freed afterwards.
    return signingTime &&
           CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                       OBJ_nid2obj(NID_pkcs7_data), -1) == 1 &&
           CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, signingTime->type,
                                       signingTime.get(), -1) == 1 &&
           CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING,
                                       contentDigest.data(),
                                       static_cast<int>(contentDigest.size())) == 1;
}

}  // namespace

TResult makeExternallySignedReq(EVP_PKEY* publicKey, const TLyXReqParams& params,
                                const TLyXDigestSigner& signer, TLyX509Req& out) {
    if (publicKey == nullptr || !signer) {
        return kLyXBadParameter;
    }
    // The request is laid out unsigned by the common maker, then takes the holder's signature
    // over its body.
    TLyX509Req draft;
    if (TResult code = makeUnsignedX509Req(publicKey, params, draft); isErrorCode(code)) {
        return code;
    }
    X509_REQ* request = draft.handle();
    X509_ALGOR* algorithm = X509_ALGOR_new();
    if (algorithm == nullptr ||
        X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_ecdsa_with_SHA256), V_ASN1_UNDEF, nullptr) !=
            1 ||
        X509_REQ_set1_signature_algo(request, algorithm) != 1) {
        X509_ALGOR_free(algorithm);
        return kLyXCryptoFailure;
    }
    // The request has taken its own copy of the algorithm, so this one is released on success too.
    X509_ALGOR_free(algorithm);
    // This encoder builds the request body afresh instead of reusing a cached encoding.
    const TLyXBytes body = derOf(request, i2d_re_X509_REQ_tbs);
    if (body.empty()) {
        return kLyXCryptoFailure;
    }
    TLyXBytes signature;
    // The callback receives the finished digest and must sign it as it is, without hashing it
    // again.
    if (TResult code = signer(sha256Of(body.data(), body.size()), signature); isErrorCode(code)) {
        return code;
    }
    ASN1_BIT_STRING* bits = ASN1_BIT_STRING_new();
    if (bits == nullptr ||
        ASN1_BIT_STRING_set(bits, signature.data(), static_cast<int>(signature.size())) != 1) {
        ASN1_BIT_STRING_free(bits);
        return kLyXCryptoFailure;
    }
    // Marks the bit string as having zero unused bits. Without the flag OpenSSL trims trailing
    // zero bits when encoding, so a signature ending in 0x80 would be written with 7 unused bits.
    bits->flags &= ~0x07L;
    bits->flags |= ASN1_STRING_FLAG_BITS_LEFT;
    // The request owns the bit string from here on, so it must not be freed separately.
    X509_REQ_set0_signature(request, bits);
    const TLyXBytes der = derOf(request, i2d_X509_REQ);
    if (der.empty() || out.fromDER(der.data(), der.size()) != 0 || !out.verifySelf()) {
        return kLyXCryptoFailure;
    }
    return 0;
}

TResult makeExternallySignedCms(const TLyX509Req& request, const TLyX509& confirmingCert,
                                const TLyXDigestSigner& signer, std::time_t signedAt,
                                TLyXSignedReq& out) {
    if (request.empty() || confirmingCert.empty() || !signer) {
        return kLyXBadParameter;
    }
    pkicore::CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_BINARY));
    // The public key is enough for setting up the signer, because OpenSSL only compares it with
    // the certificate and computes no signature at that stage.
    EVP_PKEY* publicKey = X509_get0_pubkey(confirmingCert.handle());
    if (!cms || publicKey == nullptr) {
        return kLyXCryptoFailure;
    }
    // With CMS_PARTIAL the signer is set up (certificate, algorithms) but nothing is signed.
    CMS_SignerInfo* signerInfo =
        CMS_add1_signer(cms.get(), confirmingCert.handle(), publicKey, EVP_sha256(),
                        CMS_PARTIAL | CMS_BINARY | CMS_NOSMIMECAP);
    const std::vector<unsigned char> inner = request.der();
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (signerInfo == nullptr || content == nullptr || inner.empty()) {
        return kLyXCryptoFailure;
    }
    // The content is placed by hand, since no data is streamed through the message. Any earlier
    // string is freed first, and the new one belongs to the message.
    ASN1_OCTET_STRING_free(*content);
    *content = ASN1_OCTET_STRING_new();
    if (*content == nullptr ||
        ASN1_OCTET_STRING_set(*content, inner.data(), static_cast<int>(inner.size())) != 1 ||
        !addSignedAttributes(signerInfo, sha256Of(inner.data(), inner.size()), signedAt)) {
        return kLyXCryptoFailure;
    }
    // All signed attributes must be in place by now, as one added later would not be covered by
    // the signature.
    const TLyXBytes attributes = signedAttributesDer(signerInfo);
    TLyXBytes signature;
    if (TResult code = signer(sha256Of(attributes.data(), attributes.size()), signature);
        isErrorCode(code)) {
        return code;
    }
    // The bytes are copied into the signature string that the signer info already owns.
    if (ASN1_STRING_set(CMS_SignerInfo_get0_signature(signerInfo), signature.data(),
                        static_cast<int>(signature.size())) != 1) {
        return kLyXCryptoFailure;
    }
    const TLyXBytes der = derOf(cms.get(), i2d_CMS_ContentInfo);
    if (der.empty() || out.fromDER(der.data(), der.size()) != 0 || out.verifySignature() != 0) {
        return kLyXCryptoFailure;
    }
    return 0;
}

}  // namespace pkiapi
