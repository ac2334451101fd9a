// EC P-256 key pairs on the token.
#include "baselib/translation.h"
#include "ecdata.h"
#include "p11template.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"
#include "tokenstore/progress.h"

// The usage picks one ability: sign sets CKA_SIGN and CKA_VERIFY, anything else sets CKA_DERIVE,
// which deriveEcdh needs. allowProofSignature can later turn CKA_SIGN on for a derive key. Both
// halves get the same label and id, so one can be found from the other.
TResult TCP11Token::generateEcKeyPair(const TCString& label, const TCP11Bytes& id,
                                      TP11KeyUsage usage, TCP11KeyPair& pair) {
    pair = TCP11KeyPair{};
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    const bool signing = usage == TP11KeyUsage::sign;
    TCP11Template publicKey;
    publicKey.addUlong(CKA_CLASS, CKO_PUBLIC_KEY)
        .addUlong(CKA_KEY_TYPE, CKK_EC)
        .addBool(CKA_TOKEN, true)
        .addBool(CKA_PRIVATE, false)
        .addBool(CKA_VERIFY, signing)
        .addText(CKA_LABEL, label)
        .addBytes(CKA_ID, id)
        .addBytes(CKA_EC_PARAMS, p256EcParams());
    // The curve is named in the public template alone: PKCS#11 generates the pair from that and
    // the private key follows it.
    TCP11Template privateKey;
    privateKey.addUlong(CKA_CLASS, CKO_PRIVATE_KEY)
        .addUlong(CKA_KEY_TYPE, CKK_EC)
        .addBool(CKA_TOKEN, true)
        .addBool(CKA_PRIVATE, true)
        .addBool(CKA_SENSITIVE, true)
        .addBool(CKA_EXTRACTABLE, false)
        .addBool(CKA_SIGN, signing)
        .addBool(CKA_DERIVE, !signing)
        .addText(CKA_LABEL, label)
        .addBytes(CKA_ID, id);
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    TCP11ProgressScope progress(TR_NOOP("Генерация ключей на HSM-токене"));
    return p11ResultCode(functions()->C_GenerateKeyPair(
        session_, &mechanism, publicKey.attributes(), publicKey.count(), privateKey.attributes(),
        privateKey.count(), &pair.publicKey, &pair.privateKey));
}

// The session check happens inside getAttribute. The token's point is unwrapped if necessary and
// then rebuilt as SubjectPublicKeyInfo; spkiDer stays empty when reading or unwrapping fails.
TResult TCP11Token::publicKeyDer(CK_OBJECT_HANDLE publicKey, TCP11Bytes& spkiDer) {
    spkiDer.clear();
    TCP11Bytes attribute;
    if (const TResult status = getAttribute(publicKey, CKA_EC_POINT, attribute);
        isErrorCode(status)) {
        return status;
    }
    TCP11Bytes point;
    if (const TResult status = ecPointFromAttribute(attribute, point); isErrorCode(status)) {
        return status;
    }
    return spkiFromEcPoint(point, spkiDer);
}
