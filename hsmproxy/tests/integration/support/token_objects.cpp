/*
 * Creates keys and runs sign, encrypt and decrypt calls through a PKCS#11 function list, and does
 * the counterpart work in OpenSSL, so that a test can check the token against a second
 * implementation. A typical path generates a pair, reads its public parts with attributeValue(),
 * and passes them with the token's signature to one of the verify functions. The PKCS#11
 * operations return the module's CK_RV, while attributeValue() and the OpenSSL encryptors answer a
 * failure with an empty result. The keys are session objects, which disappear with their session.
 */
#include "token_objects.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace pkcs11test {

namespace {

// The free function is part of the type, so the aliases below stay as small as a plain pointer.
// unique_ptr doesn't call it for null.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Not const, because CK_ATTRIBUTE holds a plain void pointer. All templates below share these two,
// so nothing may write to them.
CK_BBOOL kTrue = CK_TRUE;
CK_BBOOL kFalse = CK_FALSE;

// Builds a public key from its parameters; an unusable set gives null, which the callers test
// before they go on.
PkeyPtr keyFromParams(const char* type, OSSL_PARAM* params) {
    PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        return nullptr;
    }
    return PkeyPtr(key);
}

PkeyPtr rsaPublicKey(const Bytes& modulus, const Bytes& exponent) {
    // PKCS#11 big integers are big-endian bytes without a sign, the form BN_bin2bn reads.
    BnPtr n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
    BnPtr e(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
    ParamBldPtr builder(OSSL_PARAM_BLD_new());
    // The builder keeps only a pointer to the number, so n and e must live until
    // OSSL_PARAM_BLD_to_param has run.
    OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
    OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
    ParamPtr params(OSSL_PARAM_BLD_to_param(builder.get()));
    return keyFromParams("RSA", params.get());
}

PkeyPtr ecPublicKey(const Bytes& ecPoint) {
    // CKA_EC_POINT is the DER OCTET STRING around the uncompressed point.
    const unsigned char* at = ecPoint.data();
    // The call moves the pointer it is given past the parsed bytes, hence the separate variable.
    // For P-256 the value has 67 bytes: tag 04, length 41 (65) and the point of 65 bytes, which is
    // what raw receives.
    ASN1_OCTET_STRING* point =
        d2i_ASN1_OCTET_STRING(nullptr, &at, static_cast<long>(ecPoint.size()));
    if (point == nullptr) {
        return nullptr;
    }
    Bytes raw(point->data, point->data + point->length);
    ASN1_OCTET_STRING_free(point);
    ParamBldPtr builder(OSSL_PARAM_BLD_new());
    // The curve is fixed, so a point from a key on another curve is no use here;
    // generateEcKeyPair() makes keys on this one.
    OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, raw.data(),
                                     raw.size());
    ParamPtr params(OSSL_PARAM_BLD_to_param(builder.get()));
    return keyFromParams("EC", params.get());
}

// A length query first, then the call with a buffer of that length.
template <typename Call>
CK_RV twoStep(Bytes& out, Call&& call) {
    // A length query leaves the operation active in PKCS#11, so one Init call serves both steps.
    CK_ULONG length = 0;
    if (const CK_RV rv = call(nullptr, &length); rv != CKR_OK) {
        return rv;
    }
    out.assign(length, 0);
    const CK_RV rv = call(out.data(), &length);
    // The first length may be an upper bound. When a padded decryption announces 32 bytes and
    // delivers 20, the buffer shrinks to 20; after an error it is emptied.
    out.resize(rv == CKR_OK ? length : 0);
    return rv;
}

}  // namespace

// The session needs a logged-in user, since the private key is created with CKA_PRIVATE. Both
// handles land in pair, and they are meaningful only when the result is CKR_OK.
CK_RV generateRsaKeyPair(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_ULONG bits,
                         KeyPair& pair) {
    CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    CK_BYTE exponent[] = {0x01, 0x00, 0x01};
    CK_ATTRIBUTE publicTemplate[] = {{CKA_TOKEN, &kFalse, sizeof kFalse},
                                     {CKA_VERIFY, &kTrue, sizeof kTrue},
                                     {CKA_ENCRYPT, &kTrue, sizeof kTrue},
                                     {CKA_MODULUS_BITS, &bits, sizeof bits},
                                     {CKA_PUBLIC_EXPONENT, exponent, sizeof exponent}};
    // A sensitive key can't be read out in plain text, so tests reach the private half only
    // through the module's own operations.
    CK_ATTRIBUTE privateTemplate[] = {{CKA_TOKEN, &kFalse, sizeof kFalse},
                                      {CKA_PRIVATE, &kTrue, sizeof kTrue},
                                      {CKA_SENSITIVE, &kTrue, sizeof kTrue},
                                      {CKA_SIGN, &kTrue, sizeof kTrue},
                                      {CKA_DECRYPT, &kTrue, sizeof kTrue}};
    return f->C_GenerateKeyPair(session, &mechanism, publicTemplate, std::size(publicTemplate),
                                privateTemplate, std::size(privateTemplate), &pair.publicKey,
                                &pair.privateKey);
}

// Works like the RSA variant, with the curve in place of the key size. The derive flag decides
// whether the private key may also be used for key agreement; signing is allowed either way.
CK_RV generateEcKeyPair(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, KeyPair& pair,
                        bool derive) {
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    // DER of the OID prime256v1.
    CK_BYTE curve[] = {0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07};
    CK_ATTRIBUTE publicTemplate[] = {{CKA_TOKEN, &kFalse, sizeof kFalse},
                                     {CKA_VERIFY, &kTrue, sizeof kTrue},
                                     {CKA_EC_PARAMS, curve, sizeof curve}};
    CK_ATTRIBUTE privateTemplate[] = {{CKA_TOKEN, &kFalse, sizeof kFalse},
                                      {CKA_PRIVATE, &kTrue, sizeof kTrue},
                                      {CKA_SENSITIVE, &kTrue, sizeof kTrue},
                                      {CKA_SIGN, &kTrue, sizeof kTrue},
                                      {CKA_DERIVE, derive ? &kTrue : &kFalse, sizeof kTrue}};
    return f->C_GenerateKeyPair(session, &mechanism, publicTemplate, std::size(publicTemplate),
                                privateTemplate, std::size(privateTemplate), &pair.publicKey,
                                &pair.privateKey);
}

// The length of value selects the kind of key: 16, 24 or 32 bytes for AES-128, AES-192 or AES-256.
// Because the value itself is given, the template carries no separate length.
CK_RV createAesKey(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, const Bytes& value,
                   CK_OBJECT_HANDLE& key) {
    CK_OBJECT_CLASS keyClass = CKO_SECRET_KEY;
    CK_KEY_TYPE keyType = CKK_AES;
    CK_ATTRIBUTE attributes[] = {
        {CKA_CLASS, &keyClass, sizeof keyClass},
        {CKA_KEY_TYPE, &keyType, sizeof keyType},
        {CKA_TOKEN, &kFalse, sizeof kFalse},
        {CKA_ENCRYPT, &kTrue, sizeof kTrue},
        {CKA_DECRYPT, &kTrue, sizeof kTrue},
        {CKA_VALUE, const_cast<unsigned char*>(value.data()), value.size()}};
    return f->C_CreateObject(session, attributes, std::size(attributes), &key);
}

Bytes attributeValue(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                     CK_ATTRIBUTE_TYPE type) {
    // A null pValue asks for the length alone; the second call then fills a buffer of that size.
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    // An attribute that is sensitive or that the object doesn't have ends here with an empty
    // result, so a caller can't tell it from an attribute with an empty value.
    if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
        return {};
    }
    Bytes value(attribute.ulValueLen);
    attribute.pValue = value.data();
    if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        return {};
    }
    value.resize(attribute.ulValueLen);
    return value;
}

// The mechanism is taken by value because C_SignInit wants a non-const pointer; a parameter it
// points to still belongs to the caller and must outlive the call. If the Init call fails,
// signature keeps its earlier content.
CK_RV signData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
               CK_OBJECT_HANDLE key, const Bytes& data, Bytes& signature) {
    if (const CK_RV rv = f->C_SignInit(session, &mechanism, key); rv != CKR_OK) {
        return rv;
    }
    return twoStep(signature, [&](CK_BYTE* out, CK_ULONG* length) {
        return f->C_Sign(session, const_cast<CK_BYTE*>(data.data()), data.size(), out, length);
    });
}

// Init and the two-step call belong together on one session, as in signData(). For AES-GCM the
// PKCS#11 output is the ciphertext followed by the tag, the layout opensslAesEncrypt() also
// returns.
CK_RV encryptData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
                  CK_OBJECT_HANDLE key, const Bytes& data, Bytes& out) {
    if (const CK_RV rv = f->C_EncryptInit(session, &mechanism, key); rv != CKR_OK) {
        return rv;
    }
    return twoStep(out, [&](CK_BYTE* buffer, CK_ULONG* length) {
        return f->C_Encrypt(session, const_cast<CK_BYTE*>(data.data()), data.size(), buffer,
                            length);
    });
}

// Takes the whole ciphertext at once. Wrong padding or a wrong tag shows up as the return value of
// C_Decrypt, with out emptied if the length query had succeeded.
CK_RV decryptData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
                  CK_OBJECT_HANDLE key, const Bytes& data, Bytes& out) {
    if (const CK_RV rv = f->C_DecryptInit(session, &mechanism, key); rv != CKR_OK) {
        return rv;
    }
    return twoStep(out, [&](CK_BYTE* buffer, CK_ULONG* length) {
        return f->C_Decrypt(session, const_cast<CK_BYTE*>(data.data()), data.size(), buffer,
                            length);
    });
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes sha256(const Bytes& data) {
    // SHA-256 has a fixed output of 32 bytes, so the reported length isn't needed.
    Bytes digest(32);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

// Takes the data itself, not its digest: OpenSSL hashes it with SHA-256 here, so the token's
// mechanism has to use SHA-256 too.
bool opensslVerifyRsa(const Bytes& modulus, const Bytes& exponent, const Bytes& data,
                      const Bytes& signature, bool pss) {
    PkeyPtr key = rsaPublicKey(modulus, exponent);
    MdCtxPtr context(EVP_MD_CTX_new());
    // Belongs to the digest context once set, so it must not be freed separately.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!key ||
        EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    // Without this step OpenSSL uses PKCS #1 v1.5 padding. The salt length is checked exactly, so
    // a PSS signature made with a salt other than 32 bytes is rejected.
    if (pss && (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1 ||
                EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, 32) != 1)) {
        return false;
    }
    // A bad signature gives 0 and other errors may be negative, so only 1 counts as valid.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(),
                            data.size()) == 1;
}

// Expects the digest, not the data: no hash is set on the context, so the bytes are verified as
// they are. Callers with plain data pass it through sha256() first.
bool opensslVerifyEcdsa(const Bytes& ecPoint, const Bytes& digest, const Bytes& signature) {
    PkeyPtr key = ecPublicKey(ecPoint);
    // On P-256, r and s take 32 bytes each, padded with leading zeros, so any other size can't be
    // split correctly.
    if (!key || signature.size() != 64) {
        return false;
    }
    // PKCS#11 gives r and s side by side; OpenSSL wants the DER form.
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // The signature object takes over both numbers, and ECDSA_SIG_free() releases them with it.
    ECDSA_SIG_set0(sig, BN_bin2bn(signature.data(), 32, nullptr),
                   BN_bin2bn(signature.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    // With der null on entry OpenSSL allocates the buffer, which is why it is released with
    // OPENSSL_free() below. The DER length varies with the leading bytes of r and s.
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    PkeyCtxPtr context(EVP_PKEY_CTX_new(key.get(), nullptr));
    const bool valid = context && EVP_PKEY_verify_init(context.get()) == 1 &&
                       EVP_PKEY_verify(context.get(), der, static_cast<size_t>(derLength),
                                       digest.data(), digest.size()) == 1;
    OPENSSL_free(der);
    return valid;
}

Bytes opensslAesEncrypt(const std::string& cipherName, const Bytes& key, const Bytes& iv,
                        const Bytes& data, const Bytes& aad) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, cipherName.c_str(), nullptr);
    CipherCtxPtr context(EVP_CIPHER_CTX_new());
    const bool gcm = cipherName.find("GCM") != std::string::npos;
    // Leaves room for a full block of padding and a 16-byte tag. With CBC padding, 20 bytes of
    // data become 32; with GCM they stay 20 and the tag makes 36.
    Bytes out(data.size() + 32);
    int length = 0;
    int total = 0;
    // The cipher is set first without key and IV, so that the IV length can still be changed
    // before the IV is read. Each later step runs only while ok holds.
    bool ok = cipher != nullptr &&
              EVP_EncryptInit_ex2(context.get(), cipher, nullptr, nullptr, nullptr) == 1;
    if (ok && gcm) {
        // GCM assumes an IV of 12 bytes unless told otherwise, and would read that many whatever
        // the size of iv.
        ok = EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                                 nullptr) == 1;
    }
    ok = ok && EVP_EncryptInit_ex2(context.get(), nullptr, key.data(), iv.data(), nullptr) == 1;
    if (ok && !aad.empty()) {
        // A null output marks the bytes as additional data: they enter the tag but produce no
        // ciphertext.
        ok = EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(),
                               static_cast<int>(aad.size())) == 1;
    }
    ok = ok && EVP_EncryptUpdate(context.get(), out.data(), &length, data.data(),
                                 static_cast<int>(data.size())) == 1;
    // The data call has replaced the count left by the additional data, so only ciphertext is
    // added up.
    total = length;
    ok = ok && EVP_EncryptFinal_ex(context.get(), out.data() + total, &length) == 1;
    total += length;
    if (ok && gcm) {
        // The tag exists only after the final call, so it is fetched last and placed right behind
        // the ciphertext.
        ok = EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + total) == 1;
        total += 16;
    }
    EVP_CIPHER_free(cipher);
    out.resize(ok ? static_cast<size_t>(total) : 0);
    return out;
}

// The result is meant for decryption by the token, and OAEP uses fresh random bytes, so two calls
// with the same data give different output. Data too long for the modulus ends in an empty result.
Bytes opensslRsaOaepEncrypt(const Bytes& modulus, const Bytes& exponent, const Bytes& data,
                            const Bytes& label) {
    PkeyPtr key = rsaPublicKey(modulus, exponent);
    PkeyCtxPtr context(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    // SHA-1 is set for both the label hash and the mask function; the token's OAEP parameters must
    // name the same pair or its decryption fails.
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) != 1) {
        return {};
    }
    // OpenSSL takes over the label's memory and frees it itself, so it gets a copy of its own and
    // not the vector's buffer.
    if (!label.empty() &&
        EVP_PKEY_CTX_set0_rsa_oaep_label(context.get(), OPENSSL_memdup(label.data(), label.size()),
                                         static_cast<int>(label.size())) != 1) {
        return {};
    }
    size_t length = 0;
    // Asks for the size only, which for RSA is that of the modulus: 256 bytes for a 2048-bit key.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &length, data.data(), data.size()) != 1) {
        return {};
    }
    Bytes out(length);
    if (EVP_PKEY_encrypt(context.get(), out.data(), &length, data.data(), data.size()) != 1) {
        return {};
    }
    out.resize(length);
    return out;
}

}  // namespace pkcs11test
