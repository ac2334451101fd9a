// Signatures over digests that the caller prepared (the to-be-signed part of a request, the
// signed attributes of a CMS message), so that whole structures can be signed on the token.
#include "ecdata.h"
#include "p11template.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"

namespace {

constexpr std::size_t kSha256Size = 32;
constexpr std::size_t kRawSignatureSize = 64;  // r||s of P-256

}  // namespace

TResult TCP11Token::signEcdsaDigest(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& sha256Digest,
                                    TCP11Bytes& derSignature) {
    derSignature.clear();
    if (sha256Digest.size() != kSha256Size) {
        return kP11BadArgument;
    }
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    CK_FUNCTION_LIST_PTR f = functions();
    CK_MECHANISM mechanism{CKM_ECDSA, nullptr, 0};
    if (CK_RV rv = f->C_SignInit(session_, &mechanism, privateKey); rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    TCP11Bytes raw(kRawSignatureSize);
    CK_ULONG length = static_cast<CK_ULONG>(raw.size());
    TCP11Bytes digest = sha256Digest;  // C_Sign takes a non-const buffer
    if (CK_RV rv = f->C_Sign(session_, digest.data(), static_cast<CK_ULONG>(digest.size()),
                             raw.data(), &length);
        rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    raw.resize(length);
    return derFromRawEcdsa(raw, derSignature);
}

TResult TCP11Token::allowProofSignature(CK_OBJECT_HANDLE privateKey) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    TCP11Template update;
    update.addBool(CKA_SIGN, true);
    return p11ResultCode(functions()->C_SetAttributeValue(session_, privateKey, update.attributes(),
                                                          update.count()));
}
