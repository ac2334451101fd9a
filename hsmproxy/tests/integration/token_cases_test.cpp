// The same PKCS#11 cases on SoftHSM2 directly and through libhsmproxy.so + hsmproxyd over a
// local socket, TCP and TLS-PSK. Results are judged by OpenSSL or by the token loaded directly,
// never by the path under test alone: every difference between the backends is a bug.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pkcs11_backend.h"
#include "token_objects.h"
#include "tools.h"

namespace pkcs11test {
namespace {

// Both codes go through rvName, so a failed comparison prints its text for them. The ASSERT form
// returns from the enclosing function without a value, so it works only in void functions;
// reference() and the derive lambda below return something and therefore use EXPECT_CKR.
#define ASSERT_CKR(expected, call) ASSERT_EQ(rvName(expected), rvName(call))
#define EXPECT_CKR(expected, call) EXPECT_EQ(rvName(expected), rvName(call))

// googletest builds a new fixture object for every test, so each case starts with its own backend
// and session and nothing in these members carries over from one case to the next.
class TokenCases : public ::testing::TestWithParam<Backend> {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies may use f
    // and session without checking them. The session is read-write and already logged in as the
    // user, which LoginErrorsPassThrough confirms as its first step.
    void SetUp() override {
        if (const auto missing = missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        backend_ = std::make_unique<Pkcs11Backend>(GetParam());
        ASSERT_EQ("", backend_->error());
        f = backend_->f();
        session = backend_->openSession(true);
        ASSERT_NE(CK_INVALID_HANDLE, session);
    }

    // SoftHSM2 itself, on the same token: the reference the proxied results must equal.
    CK_FUNCTION_LIST* reference() {
        // On the direct backend f already is that library, so comparisons with the reference there
        // hold the module against itself; they carry their weight on the proxied backends.
        if (!backend_->proxied()) {
            return f;
        }
        // Loaded on first use and kept until TearDown, so a test may call reference() many times
        // while C_Initialize runs once. Cases that don't compare with the reference never load it.
        if (!reference_) {
            std::string error;
            reference_ = Pkcs11Library::load(tools().softhsmModule, error);
            EXPECT_TRUE(reference_) << error;
            CK_C_INITIALIZE_ARGS arguments{};
            // No mutex callbacks are given, so this flag lets the library use the operating
            // system's own locks.
            arguments.flags = CKF_OS_LOCKING_OK;
            EXPECT_CKR(CKR_OK, reference_->functions()->C_Initialize(&arguments));
        }
        return reference_->functions();
    }

    // Finalizes while the module is still loaded: the members are destroyed after TearDown,
    // reference_ first and then backend_, in reverse order of declaration. The pointer is null on
    // the direct backend, after a skip and in cases that never asked for a reference.
    void TearDown() override {
        if (reference_) {
            reference_->functions()->C_Finalize(nullptr);
        }
    }

    std::unique_ptr<Pkcs11Backend> backend_;
    std::unique_ptr<Pkcs11Library> reference_;
    // Borrowed from backend_, so it must not be used after that object is gone.
    CK_FUNCTION_LIST* f = nullptr;
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
};

TEST_P(TokenCases, InfoSlotsAndTokenMatchTheToken) {
    CK_INFO info{};
    CK_INFO expectedInfo{};
    ASSERT_CKR(CKR_OK, f->C_GetInfo(&info));
    ASSERT_CKR(CKR_OK, reference()->C_GetInfo(&expectedInfo));
    // Text fields in these structures have a fixed width, are padded with blanks and carry no
    // terminating zero. They are compared over the full width with memcmp, not as C strings.
    EXPECT_EQ(0, std::memcmp(info.manufacturerID, expectedInfo.manufacturerID, 32));
    EXPECT_EQ(0, std::memcmp(info.libraryDescription, expectedInfo.libraryDescription, 32));
    EXPECT_EQ(expectedInfo.libraryVersion.major, info.libraryVersion.major);
    EXPECT_EQ(expectedInfo.libraryVersion.minor, info.libraryVersion.minor);

    // Size query, too small, then the list (the initialised token and a free slot).
    CK_ULONG count = 0;
    ASSERT_CKR(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    ASSERT_EQ(2u, count);
    CK_SLOT_ID one = 0;
    // There is room for one entry where two are needed: the call must fail and still change small
    // from 1 to 2, so that a caller can allocate and try again.
    CK_ULONG small = 1;
    EXPECT_CKR(CKR_BUFFER_TOO_SMALL, f->C_GetSlotList(CK_FALSE, &one, &small));
    EXPECT_EQ(2u, small);
    CK_SLOT_ID withToken[4];
    count = 4;
    ASSERT_CKR(CKR_OK, f->C_GetSlotList(CK_TRUE, withToken, &count));
    // std::find returns the end pointer when the slot is absent, so inequality means that the
    // backend's slot is among those with a token.
    EXPECT_NE(withToken + count, std::find(withToken, withToken + count, backend_->slot()));

    CK_SLOT_INFO slot{};
    CK_SLOT_INFO expectedSlot{};
    ASSERT_CKR(CKR_OK, f->C_GetSlotInfo(backend_->slot(), &slot));
    ASSERT_CKR(CKR_OK, reference()->C_GetSlotInfo(backend_->slot(), &expectedSlot));
    EXPECT_EQ(0, std::memcmp(slot.slotDescription, expectedSlot.slotDescription, 64));
    EXPECT_EQ(expectedSlot.flags, slot.flags);

    CK_TOKEN_INFO token{};
    CK_TOKEN_INFO expectedToken{};
    ASSERT_CKR(CKR_OK, f->C_GetTokenInfo(backend_->slot(), &token));
    ASSERT_CKR(CKR_OK, reference()->C_GetTokenInfo(backend_->slot(), &expectedToken));
    EXPECT_EQ(0, std::memcmp(token.label, expectedToken.label, 32));
    EXPECT_EQ(0, std::memcmp(token.serialNumber, expectedToken.serialNumber, 16));
    EXPECT_EQ(0, std::memcmp(token.model, expectedToken.model, 16));
    EXPECT_EQ(expectedToken.flags, token.flags);
    EXPECT_EQ(expectedToken.ulMaxPinLen, token.ulMaxPinLen);
    EXPECT_EQ(expectedToken.ulMinPinLen, token.ulMinPinLen);
    // The label is blank-padded to 32 bytes, so just its first strlen(kTokenLabel) characters are
    // compared with the constant.
    EXPECT_EQ(std::string(kTokenLabel),
              std::string(reinterpret_cast<char*>(token.label), std::strlen(kTokenLabel)));
    // An ID that belongs to no slot must bring back the token's own error code, not a general
    // failure of the transport.
    EXPECT_CKR(CKR_SLOT_ID_INVALID, f->C_GetTokenInfo(0x7FFFFFF0, &token));
}

TEST_P(TokenCases, MechanismListAndInfoMatchTheToken) {
    CK_ULONG count = 0;
    ASSERT_CKR(CKR_OK, f->C_GetMechanismList(backend_->slot(), nullptr, &count));
    ASSERT_GT(count, 10u);
    std::vector<CK_MECHANISM_TYPE> mechanisms(count);
    ASSERT_CKR(CKR_OK, f->C_GetMechanismList(backend_->slot(), mechanisms.data(), &count));
    CK_ULONG expectedCount = 0;
    ASSERT_CKR(CKR_OK, reference()->C_GetMechanismList(backend_->slot(), nullptr, &expectedCount));
    std::vector<CK_MECHANISM_TYPE> expected(expectedCount);
    ASSERT_CKR(CKR_OK,
               reference()->C_GetMechanismList(backend_->slot(), expected.data(), &expectedCount));
    // Vector equality covers the order as well as the content, so a proxy that sorted or dropped
    // entries would fail here.
    EXPECT_EQ(expected, mechanisms);
    for (const CK_MECHANISM_TYPE type : mechanisms) {
        // Adds the mechanism's number to a failure message, without which a mismatch inside the
        // loop couldn't be traced to its mechanism.
        SCOPED_TRACE(type);
        CK_MECHANISM_INFO info{};
        CK_MECHANISM_INFO expectedInfo{};
        ASSERT_CKR(CKR_OK, f->C_GetMechanismInfo(backend_->slot(), type, &info));
        ASSERT_CKR(CKR_OK, reference()->C_GetMechanismInfo(backend_->slot(), type, &expectedInfo));
        EXPECT_EQ(expectedInfo.ulMinKeySize, info.ulMinKeySize);
        EXPECT_EQ(expectedInfo.ulMaxKeySize, info.ulMaxKeySize);
        EXPECT_EQ(expectedInfo.flags, info.flags);
    }
    CK_ULONG tooFew = 1;
    CK_MECHANISM_TYPE one = 0;
    EXPECT_CKR(CKR_BUFFER_TOO_SMALL, f->C_GetMechanismList(backend_->slot(), &one, &tooFew));
    // count still holds the full number from the calls above, and the failing call must have
    // raised tooFew from 1 to it.
    EXPECT_EQ(count, tooFew);
}

TEST_P(TokenCases, RsaSignaturesVerifyWithOpenSsl) {
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateRsaKeyPair(f, session, 2048, pair));
    const Bytes modulus = attributeValue(f, session, pair.publicKey, CKA_MODULUS);
    const Bytes exponent = attributeValue(f, session, pair.publicKey, CKA_PUBLIC_EXPONENT);
    // 2048 bits are 256 bytes; an RSA signature has the length of the modulus, hence the same
    // number below.
    ASSERT_EQ(256u, modulus.size());
    const Bytes data = bytesOf("the data that is signed");

    // The salt length of 32 equals the size of a SHA-256 digest. The PSS mechanism below holds a
    // pointer to this structure, so it has to outlive the loop.
    CK_RSA_PKCS_PSS_PARAMS pss{CKM_SHA256, CKG_MGF1_SHA256, 32};
    struct Case {
        const char* name;
        CK_MECHANISM mechanism;
        bool pss;
    } cases[] = {{"PKCS#1 v1.5", {CKM_SHA256_RSA_PKCS, nullptr, 0}, false},
                 {"PSS", {CKM_SHA256_RSA_PKCS_PSS, &pss, sizeof pss}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes signature;
        // These mechanisms hash inside the token, so the data goes in as it is and not as a
        // digest.
        ASSERT_CKR(CKR_OK, signData(f, session, c.mechanism, pair.privateKey, data, signature));
        ASSERT_EQ(256u, signature.size());
        EXPECT_TRUE(opensslVerifyRsa(modulus, exponent, data, signature, c.pss));

        // C_VerifyInit and C_SignInit take a pointer to a non-const mechanism, while c is const,
        // so a copy is needed. The copy is shallow and still points at pss.
        CK_MECHANISM mechanism = c.mechanism;
        ASSERT_CKR(CKR_OK, f->C_VerifyInit(session, &mechanism, pair.publicKey));
        // A completed C_Verify ends the operation whether or not the signature matched, so the
        // later check needs its own C_VerifyInit.
        EXPECT_CKR(CKR_OK, f->C_Verify(session, const_cast<CK_BYTE*>(data.data()), data.size(),
                                       signature.data(), signature.size()));
        // The same signature, in parts.
        ASSERT_CKR(CKR_OK, f->C_SignInit(session, &mechanism, pair.privateKey));
        // The 23 bytes go in as 4 and then 19, so the backend has to keep the state of the
        // operation between calls.
        ASSERT_CKR(CKR_OK, f->C_SignUpdate(session, const_cast<CK_BYTE*>(data.data()), 4));
        ASSERT_CKR(CKR_OK, f->C_SignUpdate(session, const_cast<CK_BYTE*>(data.data()) + 4,
                                           data.size() - 4));
        Bytes parts(256);
        CK_ULONG length = parts.size();
        ASSERT_CKR(CKR_OK, f->C_SignFinal(session, parts.data(), &length));
        EXPECT_TRUE(opensslVerifyRsa(modulus, exponent, data, parts, c.pss));
        // PKCS#1 v1.5 is deterministic, so signing in parts must give the same bytes. PSS draws a
        // fresh salt for each signature, so there OpenSSL's verdict has to do.
        if (!c.pss) {
            EXPECT_EQ(signature, parts);
        }

        // One flipped bit must be reported as an invalid signature, which also shows that the
        // successful checks above weren't a fixed answer.
        signature[10] ^= 1;
        ASSERT_CKR(CKR_OK, f->C_VerifyInit(session, &mechanism, pair.publicKey));
        EXPECT_CKR(CKR_SIGNATURE_INVALID,
                   f->C_Verify(session, const_cast<CK_BYTE*>(data.data()), data.size(),
                               signature.data(), signature.size()));
    }
}

TEST_P(TokenCases, EcdsaSignaturesVerifyWithOpenSsl) {
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateEcKeyPair(f, session, pair));
    const Bytes point = attributeValue(f, session, pair.publicKey, CKA_EC_POINT);
    ASSERT_FALSE(point.empty());
    // CKM_ECDSA signs its input without hashing it, so the digest is computed here and the same
    // digest goes to OpenSSL.
    const Bytes digest = sha256(bytesOf("ecdsa input"));
    Bytes signature;
    ASSERT_CKR(CKR_OK,
               signData(f, session, {CKM_ECDSA, nullptr, 0}, pair.privateKey, digest, signature));
    // PKCS#11 returns r and s joined at fixed width, 32 bytes each, and not the DER form that
    // OpenSSL uses by default.
    ASSERT_EQ(64u, signature.size());
    EXPECT_TRUE(opensslVerifyEcdsa(point, digest, signature));
}

TEST_P(TokenCases, AesCbcAndGcmCarryTheirParameters) {
    // 32 bytes make this an AES-256 key, matching the cipher names given to OpenSSL below.
    const Bytes keyValue(32, 0x42);
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    ASSERT_CKR(CKR_OK, createAesKey(f, session, keyValue, key));
    // 41 isn't a multiple of the 16-byte block, so CBC has to pad, here to 48 bytes.
    const Bytes plain = bytesOf("forty-one bytes of plain text to encrypt.");
    Bytes iv(16);
    for (size_t i = 0; i < iv.size(); ++i) {
        // Gives 0, 7, 14 and so on up to 105: all bytes differ, so a shortened or reordered IV
        // would change the ciphertext.
        iv[i] = static_cast<unsigned char>(i * 7);
    }

    // The ciphertext equals OpenSSL's with the same IV: the IV reached the token.
    CK_MECHANISM cbc{CKM_AES_CBC_PAD, iv.data(), iv.size()};
    Bytes cipher;
    ASSERT_CKR(CKR_OK, encryptData(f, session, cbc, key, plain, cipher));
    EXPECT_EQ(opensslAesEncrypt("AES-256-CBC", keyValue, iv, plain), cipher);
    Bytes back;
    ASSERT_CKR(CKR_OK, decryptData(f, session, cbc, key, cipher, back));
    EXPECT_EQ(plain, back);

    Bytes gcmIv(12, 0x24);
    Bytes aad = bytesOf("associated");
    // The IV length is given twice, as 12 bytes and as 96 bits, and the tag length in bits. The
    // mechanism points to this structure, which in turn points to the IV and the associated data,
    // so a proxy must follow the inner pointers; copying the structure's bytes wouldn't be enough.
    CK_GCM_PARAMS gcm{gcmIv.data(), gcmIv.size(), 96, aad.data(), aad.size(), 128};
    CK_MECHANISM gcmMechanism{CKM_AES_GCM, &gcm, sizeof gcm};
    ASSERT_CKR(CKR_OK, encryptData(f, session, gcmMechanism, key, plain, cipher));
    // The token appends the 16-byte tag to the ciphertext, 41 + 16 = 57 bytes, so equality covers
    // the tag and with it the associated data.
    EXPECT_EQ(opensslAesEncrypt("AES-256-GCM", keyValue, gcmIv, plain, aad), cipher);
    ASSERT_CKR(CKR_OK, decryptData(f, session, gcmMechanism, key, cipher, back));
    EXPECT_EQ(plain, back);
    // The last byte belongs to the tag, so the plaintext can no longer be authenticated. The test
    // asks for some failure and doesn't pin the code.
    cipher.back() ^= 1;
    EXPECT_NE(rvName(CKR_OK), rvName(decryptData(f, session, gcmMechanism, key, cipher, back)));
}

TEST_P(TokenCases, RsaOaepWithAndWithoutLabel) {
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateRsaKeyPair(f, session, 2048, pair));
    const Bytes modulus = attributeValue(f, session, pair.publicKey, CKA_MODULUS);
    const Bytes exponent = attributeValue(f, session, pair.publicKey, CKA_PUBLIC_EXPONENT);
    const Bytes secret = bytesOf("a secret for OAEP");
    // A null source with length 0 means an empty label, the same as the empty one passed to
    // OpenSSL below.
    CK_RSA_PKCS_OAEP_PARAMS oaep{CKM_SHA_1, CKG_MGF1_SHA1, CKZ_DATA_SPECIFIED, nullptr, 0};
    CK_MECHANISM mechanism{CKM_RSA_PKCS_OAEP, &oaep, sizeof oaep};
    // OpenSSL encrypts; only the same OAEP parameters decrypt on the token.
    const Bytes cipher = opensslRsaOaepEncrypt(modulus, exponent, secret, {});
    ASSERT_EQ(256u, cipher.size());
    Bytes back;
    ASSERT_CKR(CKR_OK, decryptData(f, session, mechanism, pair.privateKey, cipher, back));
    EXPECT_EQ(secret, back);
    Bytes tokenCipher;
    // OAEP is randomised, so the token's ciphertext can't be compared with OpenSSL's; decrypting
    // it again is the check.
    ASSERT_CKR(CKR_OK, encryptData(f, session, mechanism, pair.publicKey, secret, tokenCipher));
    ASSERT_CKR(CKR_OK, decryptData(f, session, mechanism, pair.privateKey, tokenCipher, back));
    EXPECT_EQ(secret, back);

    // This token takes no label and says so: the refusal shows that the label reached it.
    Bytes label = bytesOf("a label");
    // mechanism points at oaep, so changing it in place is enough for the next call to carry the
    // label.
    oaep.pSourceData = label.data();
    oaep.ulSourceDataLen = label.size();
    EXPECT_CKR(CKR_ARGUMENTS_BAD, f->C_EncryptInit(session, &mechanism, pair.publicKey));
}

TEST_P(TokenCases, EcdhDerivesTheSameSecretBothWays) {
    KeyPair alice;
    KeyPair bob;
    ASSERT_CKR(CKR_OK, generateEcKeyPair(f, session, alice, true));
    ASSERT_CKR(CKR_OK, generateEcKeyPair(f, session, bob, true));
    // Combines one side's private key with the other side's public point. If the derivation fails,
    // the handle stays invalid and the value comes back empty, which the size check on the first
    // result catches.
    auto derive = [&](const KeyPair& own, const KeyPair& other) {
        Bytes point = attributeValue(f, session, other.publicKey, CKA_EC_POINT);
        // CKD_NULL takes the shared secret without a key derivation function, so there is no
        // shared data: length 0 and a null pointer come before the other side's point.
        CK_ECDH1_DERIVE_PARAMS params{CKD_NULL, 0, nullptr, point.size(), point.data()};
        CK_MECHANISM mechanism{CKM_ECDH1_DERIVE, &params, sizeof params};
        CK_OBJECT_CLASS keyClass = CKO_SECRET_KEY;
        CK_KEY_TYPE keyType = CKK_GENERIC_SECRET;
        CK_ULONG length = 32;
        // The derived key must be extractable and not sensitive, or CKA_VALUE couldn't be read
        // back for the comparison.
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL no = CK_FALSE;
        CK_ATTRIBUTE attributes[] = {
            {CKA_CLASS, &keyClass, sizeof keyClass}, {CKA_KEY_TYPE, &keyType, sizeof keyType},
            {CKA_VALUE_LEN, &length, sizeof length}, {CKA_TOKEN, &no, sizeof no},
            {CKA_SENSITIVE, &no, sizeof no},         {CKA_EXTRACTABLE, &yes, sizeof yes}};
        CK_OBJECT_HANDLE secret = CK_INVALID_HANDLE;
        EXPECT_CKR(CKR_OK, f->C_DeriveKey(session, &mechanism, own.privateKey, attributes,
                                          std::size(attributes), &secret));
        return attributeValue(f, session, secret, CKA_VALUE);
    };
    const Bytes first = derive(alice, bob);
    ASSERT_EQ(32u, first.size());
    // Both sides compute the same curve point, so swapping the roles must not change the secret.
    EXPECT_EQ(first, derive(bob, alice));
}

TEST_P(TokenCases, DigestSingleAndMultiPartWithLengthQueries) {
    const Bytes data = bytesOf("abc");
    CK_MECHANISM mechanism{CKM_SHA256, nullptr, 0};
    // One C_DigestInit serves the next three calls: neither a length query nor a buffer that is
    // too small ends the operation, but a successful C_Digest does.
    ASSERT_CKR(CKR_OK, f->C_DigestInit(session, &mechanism));
    CK_ULONG length = 0;
    ASSERT_CKR(CKR_OK, f->C_Digest(session, const_cast<CK_BYTE*>(data.data()), data.size(), nullptr,
                                   &length));
    EXPECT_EQ(32u, length);
    Bytes digest(8);
    length = digest.size();
    EXPECT_CKR(CKR_BUFFER_TOO_SMALL, f->C_Digest(session, const_cast<CK_BYTE*>(data.data()),
                                                 data.size(), digest.data(), &length));
    EXPECT_EQ(32u, length);
    digest.resize(32);
    // length is already 32 here, set by the call that failed, and so matches the resized buffer.
    ASSERT_CKR(CKR_OK, f->C_Digest(session, const_cast<CK_BYTE*>(data.data()), data.size(),
                                   digest.data(), &length));
    EXPECT_EQ(sha256(data), digest);

    ASSERT_CKR(CKR_OK, f->C_DigestInit(session, &mechanism));
    // The same three bytes go in as 1 and 2, and must give the same digest as the single call.
    ASSERT_CKR(CKR_OK, f->C_DigestUpdate(session, const_cast<CK_BYTE*>(data.data()), 1));
    ASSERT_CKR(CKR_OK, f->C_DigestUpdate(session, const_cast<CK_BYTE*>(data.data()) + 1, 2));
    Bytes multi(32);
    length = multi.size();
    ASSERT_CKR(CKR_OK, f->C_DigestFinal(session, multi.data(), &length));
    EXPECT_EQ(sha256(data), multi);
    // The buffer is large enough, so the refusal can come only from the state: the C_DigestFinal
    // above ended the operation.
    EXPECT_CKR(CKR_OPERATION_NOT_INITIALIZED, f->C_DigestFinal(session, multi.data(), &length));
}

TEST_P(TokenCases, FindObjectsAndAttributes) {
    CK_OBJECT_CLASS dataClass = CKO_DATA;
    // With CKA_TOKEN false these are session objects, which disappear with the session. Nothing is
    // left on the token to disturb the count of three in a later run.
    CK_BBOOL no = CK_FALSE;
    for (const char* label : {"first", "second", "third"}) {
        CK_ATTRIBUTE attributes[] = {{CKA_CLASS, &dataClass, sizeof dataClass},
                                     {CKA_TOKEN, &no, sizeof no},
                                     {CKA_LABEL, const_cast<char*>(label), std::strlen(label)},
                                     {CKA_VALUE, const_cast<char*>("value"), 5}};
        CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
        ASSERT_CKR(CKR_OK, f->C_CreateObject(session, attributes, std::size(attributes), &object));
    }
    CK_ATTRIBUTE byClass[] = {{CKA_CLASS, &dataClass, sizeof dataClass}};
    ASSERT_CKR(CKR_OK, f->C_FindObjectsInit(session, byClass, 1));
    std::vector<CK_OBJECT_HANDLE> found;
    // Asks for one handle at a time, so the search position has to survive between calls; a count
    // of zero marks the end.
    for (;;) {
        CK_OBJECT_HANDLE one = 0;
        CK_ULONG count = 0;
        ASSERT_CKR(CKR_OK, f->C_FindObjects(session, &one, 1, &count));
        if (count == 0) {
            break;
        }
        found.push_back(one);
    }
    // A session has one search at a time, so this one must be closed before the search by label
    // below can start.
    ASSERT_CKR(CKR_OK, f->C_FindObjectsFinal(session));
    ASSERT_EQ(3u, found.size());

    const CK_OBJECT_HANDLE object = found[0];
    // Size query of a ulong attribute and of a byte string, then both with values.
    CK_OBJECT_CLASS readClass = 0;
    char label[16] = {};
    CK_ATTRIBUTE sizes[] = {{CKA_CLASS, nullptr, 0}, {CKA_LABEL, nullptr, 0}};
    ASSERT_CKR(CKR_OK, f->C_GetAttributeValue(session, object, sizes, 2));
    EXPECT_EQ(sizeof(CK_OBJECT_CLASS), sizes[0].ulValueLen);
    const CK_ULONG labelLength = sizes[1].ulValueLen;
    // No order of results is assumed: found[0] may be any of the three, and the shortest of their
    // labels has 5 characters.
    EXPECT_GE(labelLength, 5u);
    CK_ATTRIBUTE values[] = {{CKA_CLASS, &readClass, sizeof readClass},
                             {CKA_LABEL, label, sizeof label}};
    ASSERT_CKR(CKR_OK, f->C_GetAttributeValue(session, object, values, 2));
    EXPECT_EQ(CKO_DATA, readClass);
    EXPECT_EQ(labelLength, values[1].ulValueLen);

    // Too small and unknown types come back with the template filled.
    char tiny[2];
    CK_ULONG unused = 0;
    // Three outcomes in one template: the label needs at least 5 bytes and gets 2, the class fits,
    // and a data object has no modulus. The call returns a single code, but each entry must still
    // report its own result, so a proxy has to send the template back even with an error.
    CK_ATTRIBUTE mixed[] = {{CKA_LABEL, tiny, sizeof tiny},
                            {CKA_CLASS, &readClass, sizeof readClass},
                            {CKA_MODULUS, &unused, sizeof unused}};
    EXPECT_CKR(CKR_ATTRIBUTE_TYPE_INVALID, f->C_GetAttributeValue(session, object, mixed, 3));
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, mixed[0].ulValueLen);
    EXPECT_EQ(sizeof readClass, mixed[1].ulValueLen);
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, mixed[2].ulValueLen);
    CK_ATTRIBUTE onlyTiny[] = {{CKA_LABEL, tiny, sizeof tiny}};
    // With the unknown type gone from the template, the short buffer alone decides the code.
    EXPECT_CKR(CKR_BUFFER_TOO_SMALL, f->C_GetAttributeValue(session, object, onlyTiny, 1));

    CK_ATTRIBUTE rename[] = {{CKA_LABEL, const_cast<char*>("renamed"), 7}};
    ASSERT_CKR(CKR_OK, f->C_SetAttributeValue(session, object, rename, 1));
    CK_ATTRIBUTE byLabel[] = {{CKA_LABEL, const_cast<char*>("renamed"), 7}};
    ASSERT_CKR(CKR_OK, f->C_FindObjectsInit(session, byLabel, 1));
    // Room for eight, so a second object wrongly matching the new label would show in the count.
    CK_OBJECT_HANDLE many[8];
    CK_ULONG count = 0;
    ASSERT_CKR(CKR_OK, f->C_FindObjects(session, many, 8, &count));
    ASSERT_CKR(CKR_OK, f->C_FindObjectsFinal(session));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(object, many[0]);

    // A sensitive private key keeps its secret.
    KeyPair pair;
    ASSERT_CKR(CKR_OK, generateRsaKeyPair(f, session, 1024, pair));
    CK_ULONG bits = 0;
    // 512 bytes are far more than the 128 of a 1024-bit exponent, so the refusal can't be due to
    // the buffer's size.
    unsigned char secret[512];
    CK_ATTRIBUTE keyAttributes[] = {{CKA_PRIVATE_EXPONENT, secret, sizeof secret}};
    EXPECT_CKR(CKR_ATTRIBUTE_SENSITIVE,
               f->C_GetAttributeValue(session, pair.privateKey, keyAttributes, 1));
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, keyAttributes[0].ulValueLen);
    CK_ATTRIBUTE modulusBits[] = {{CKA_MODULUS_BITS, &bits, sizeof bits}};
    ASSERT_CKR(CKR_OK, f->C_GetAttributeValue(session, pair.publicKey, modulusBits, 1));
    EXPECT_EQ(1024u, bits);
    ASSERT_CKR(CKR_OK, f->C_DestroyObject(session, object));
    // After the object is destroyed, its handle must be refused even though the same template
    // worked before.
    EXPECT_CKR(CKR_OBJECT_HANDLE_INVALID, f->C_GetAttributeValue(session, object, values, 2));
}

TEST_P(TokenCases, RandomBytes) {
    Bytes first(32);
    Bytes second(32);
    ASSERT_CKR(CKR_OK, f->C_GenerateRandom(session, first.data(), first.size()));
    ASSERT_CKR(CKR_OK, f->C_GenerateRandom(session, second.data(), second.size()));
    EXPECT_NE(first, second);
    // The vectors start out as zeros, so this shows that the buffer was written at all; 32 random
    // zero bytes are too unlikely to matter.
    EXPECT_NE(Bytes(32, 0), first);
    Bytes large(4096);
    ASSERT_CKR(CKR_OK, f->C_GenerateRandom(session, large.data(), large.size()));
    EXPECT_NE(Bytes(4096, 0), large);
}

// Larger than one frame (16 MiB) is split by the module: every byte of the buffer is new.
TEST_P(TokenCases, LargeRandomFillsTheWholeBuffer) {
    // A known value to look for afterwards. A single random byte equals it once in 256 times, so
    // whole blocks of 32 are compared, where a chance match is practically impossible.
    constexpr unsigned char kFill = 0xA5;
    constexpr size_t kBlock = 32;
    // Below the frame size, exactly on it, one byte over and twice as large, so the edges of the
    // split are covered.
    const std::vector<size_t> sizes = {1u << 20, 16u << 20, (16u << 20) + 1, 32u << 20};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        Bytes random(size, kFill);
        ASSERT_CKR(CKR_OK, f->C_GenerateRandom(session, random.data(), random.size()));
        const Bytes untouched(kBlock, kFill);
        // Steps through whole blocks only. For 16 MiB + 1 it stops with one byte left over, which
        // the check of the last 32 bytes after the loop takes in.
        for (size_t at = 0; at + kBlock <= size; at += kBlock) {
            ASSERT_FALSE(std::equal(untouched.begin(), untouched.end(), random.begin() + at))
                << "bytes at " << at << " kept their old value";
        }
        EXPECT_FALSE(std::equal(untouched.begin(), untouched.end(), random.end() - kBlock))
            << "the last bytes kept their old value";
    }
}

TEST_P(TokenCases, LoginErrorsPassThrough) {
    CK_SESSION_INFO info{};
    ASSERT_CKR(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(CKS_RW_USER_FUNCTIONS, info.state);
    EXPECT_EQ(backend_->slot(), info.slotID);
    // Logging out keeps the session open, so the same handle serves the failed and the successful
    // login that follow.
    ASSERT_CKR(CKR_OK, f->C_Logout(session));
    CK_UTF8CHAR wrong[] = "000000";
    // The length is 6 because the array also holds a terminating zero, which isn't part of the
    // PIN.
    EXPECT_CKR(CKR_PIN_INCORRECT, f->C_Login(session, CKU_USER, wrong, 6));
    ASSERT_CKR(CKR_OK, f->C_GetSessionInfo(session, &info));
    // The failed attempt must leave the session usable and still public.
    EXPECT_EQ(CKS_RW_PUBLIC_SESSION, info.state);
    // Has to match the user PIN that the test token was set up with.
    CK_UTF8CHAR right[] = "123456";
    ASSERT_CKR(CKR_OK, f->C_Login(session, CKU_USER, right, 6));
    // The PIN is right, so the code must come from the login state and not from checking the PIN.
    EXPECT_CKR(CKR_USER_ALREADY_LOGGED_IN, f->C_Login(session, CKU_USER, right, 6));
    ASSERT_CKR(CKR_OK, f->C_CloseSession(session));
    EXPECT_CKR(CKR_SESSION_HANDLE_INVALID, f->C_GetSessionInfo(session, &info));
}

// Runs every case above once per backend. The name from backendName becomes the last part of the
// test's name, so it has to be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, TokenCases,
                         ::testing::Values(Backend::direct, Backend::local, Backend::tcp,
                                           Backend::tls),
                         [](const auto& instance) { return backendName(instance.param); });

}  // namespace
}  // namespace pkcs11test
