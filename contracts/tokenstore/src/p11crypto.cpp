// Signing and key agreement with private keys that stay on the token.
#include <openssl/crypto.h>

#include "ecdata.h"
#include "p11template.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"

namespace {

constexpr CK_ULONG kScalarSize = 32;  // a P-256 coordinate: the shared secret, half a raw signature

}  // namespace

TResult TCP11Token::signEcdsaSha256(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& data,
                                    TCP11Bytes& derSignature) {
    derSignature.clear();
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    // Hashing here keeps to plain CKM_ECDSA, which every EC token offers.
    TCP11Bytes digest;
    if (const TResult status = sha256(data, digest); isErrorCode(status)) {
        return status;
    }
    return signEcdsaDigest(privateKey, digest, derSignature);
}

TResult TCP11Token::deriveEcdh(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& peerSpkiDer,
                               TCP11Bytes& sharedSecret) {
    sharedSecret.clear();
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    TCP11Bytes peerPoint;
    if (const TResult status = ecPointFromSpki(peerSpkiDer, peerPoint); isErrorCode(status)) {
        return status;
    }
    CK_ECDH1_DERIVE_PARAMS params{CKD_NULL, 0, nullptr, static_cast<CK_ULONG>(peerPoint.size()),
                                  peerPoint.data()};
    CK_MECHANISM mechanism{CKM_ECDH1_DERIVE, &params, sizeof params};
    // A session object readable once: the caller turns the secret into its work key.
    TCP11Template secret;
    secret.addUlong(CKA_CLASS, CKO_SECRET_KEY)
        .addUlong(CKA_KEY_TYPE, CKK_GENERIC_SECRET)
        .addBool(CKA_TOKEN, false)
        .addBool(CKA_SENSITIVE, false)
        .addBool(CKA_EXTRACTABLE, true)
        .addUlong(CKA_VALUE_LEN, kScalarSize);
    CK_FUNCTION_LIST_PTR f = functions();
    CK_OBJECT_HANDLE derived = CK_INVALID_HANDLE;
    const CK_RV rv = f->C_DeriveKey(session_, &mechanism, privateKey, secret.attributes(),
                                    secret.count(), &derived);
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    const TResult status = getAttribute(derived, CKA_VALUE, sharedSecret);
    f->C_DestroyObject(session_, derived);
    if (isErrorCode(status)) {
        OPENSSL_cleanse(sharedSecret.data(), sharedSecret.size());
        sharedSecret.clear();
    }
    return status;
}
