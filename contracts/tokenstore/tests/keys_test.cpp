// EC keys, signatures and key agreement on the token, checked against OpenSSL; container objects.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "baselib/translation.h"
#include "softhsm_fixture.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"
#include "tokenstore/progress.h"

namespace {

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;
struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// d2i_PUBKEY advances the pointer it is given, hence the separate cursor. Bytes that do not parse
// give a null key, which the caller has to check.
PKeyPtr keyFromSpki(const TCP11Bytes& spki) {
    const unsigned char* cursor = spki.data();
    return PKeyPtr(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(spki.size())));
}

// With a null der, i2d_PUBKEY allocates the buffer itself, so it is released with OPENSSL_free
// after copying. A negative length, its sign of failure, becomes an empty result.
TCP11Bytes spkiOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    TCP11Bytes result(der, der + std::max(length, 0));
    OPENSSL_free(der);
    return result;
}

// Takes the unhashed data and a DER-encoded signature, as EVP_DigestVerify does its own SHA-256. A
// token signature passes only if it was made over the same hash and comes in that encoding.
bool opensslVerifies(EVP_PKEY* key, const TCP11Bytes& data, const TCP11Bytes& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(),
                            data.size()) == 1;
}

class KeysTest : public SoftHsmFixture {
  protected:
    void SetUp() override {
        SoftHsmFixture::SetUp();
        // The base SetUp can skip the test, and a skip does not leave this function by itself;
        // without the check a token would be opened all the same.
        if (!IsSkipped()) {
            ASSERT_TRUE(openUserToken("keys", token_));
        }
    }
    void TearDown() override {
        // token_ is a member and outlives TearDown, so its session is closed by hand before the
        // base class cleans up.
        token_.closeSession();
        SoftHsmFixture::TearDown();
    }
    TCP11Token token_;
};

TEST_F(KeysTest, SignatureOfATokenKeyVerifiesWithOpenSsl) {
    TCP11KeyPair pair;
    ASSERT_EQ(token_.generateEcKeyPair("sign", {0x01, 0x02}, TP11KeyUsage::sign, pair), kResultOk);
    TCP11Bytes spki;
    // The key is read back from the token in the encoding OpenSSL parses, so the check below does
    // not depend on the token's own verification.
    ASSERT_EQ(token_.publicKeyDer(pair.publicKey, spki), kResultOk);
    PKeyPtr publicKey = keyFromSpki(spki);
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(EVP_PKEY_get_bits(publicKey.get()), 256);

    const TCP11Bytes data{'l', 'o', 'g', 'i', 'n'};
    TCP11Bytes signature;
    ASSERT_EQ(token_.signEcdsaSha256(pair.privateKey, data, signature), kResultOk);
    EXPECT_TRUE(opensslVerifies(publicKey.get(), data, signature));
    // Differs from the signed data in the last letter only, which shows that the check can fail at
    // all.
    const TCP11Bytes other{'l', 'o', 'g', 'i', 'N'};
    EXPECT_FALSE(opensslVerifies(publicKey.get(), other, signature));

    // The private key never leaves the token.
    TCP11Bytes value;
    // The error code is mapped back to the module's return value, to show that the read was
    // refused for sensitivity and not for some other reason.
    EXPECT_EQ(p11ReturnValueOf(token_.readValue(pair.privateKey, value)), CKR_ATTRIBUTE_SENSITIVE);
    // A signature key does not agree keys.
    TCP11Bytes secret;
    // The pair was generated for TP11KeyUsage::sign. The peer key passed here is its own valid
    // public key, so bad key data is not the cause of the refusal.
    EXPECT_TRUE(isErrorCode(token_.deriveEcdh(pair.privateKey, spki, secret)));
}

TEST_F(KeysTest, KeyGenerationReportsItsProgress) {
    // The scope translates its text when it opens, so the language has to be set before the key is
    // generated.
    ASSERT_EQ(setCurrentLanguageID(kLangRussian), kResultOk);
    std::vector<std::string> events;
    // Lambdas without captures convert to the plain function pointers of the hook; the vector
    // reaches them through the user pointer.
    setP11ProgressHook(
        [](const char* text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        },
        [](void* user) { static_cast<std::vector<std::string>*>(user)->push_back("end"); },
        &events);
    TCP11KeyPair pair;
    const TResult status = token_.generateEcKeyPair("p", {0x0D}, TP11KeyUsage::sign, pair);
    // The hook is global to the process and points to the local vector. It is removed before the
    // first assertion on the result, because a failing ASSERT returns at once.
    setP11ProgressHook(nullptr, nullptr, nullptr);
    resetCurrentLanguageID();
    ASSERT_EQ(status, kResultOk);
    // One text and one end, in that order: a second scope opened during generation would add
    // another text.
    EXPECT_EQ(events, (std::vector<std::string>{"Генерация ключей на HSM-токене", "end"}));
}

// Both sides compute the secret independently: the token from its private key and the peer's
// public key, OpenSSL from the peer's private key and the token's public key.
TEST_F(KeysTest, KeyAgreementMatchesTheOpenSslPeer) {
    TCP11KeyPair pair;
    ASSERT_EQ(token_.generateEcKeyPair("ka", {0x0A}, TP11KeyUsage::derive, pair), kResultOk);
    TCP11Bytes tokenSpki;
    ASSERT_EQ(token_.publicKeyDer(pair.publicKey, tokenSpki), kResultOk);

    PKeyPtr peer(EVP_EC_gen("P-256"));
    ASSERT_TRUE(peer);
    TCP11Bytes tokenSecret;
    ASSERT_EQ(token_.deriveEcdh(pair.privateKey, spkiOf(peer.get()), tokenSecret), kResultOk);

    PKeyPtr tokenPublic = keyFromSpki(tokenSpki);
    CtxPtr ctx(EVP_PKEY_CTX_new(peer.get(), nullptr));
    std::size_t length = 0;
    ASSERT_EQ(EVP_PKEY_derive_init(ctx.get()), 1);
    ASSERT_EQ(EVP_PKEY_derive_set_peer(ctx.get(), tokenPublic.get()), 1);
    // With a null buffer the call only reports the length needed; the second call fills the
    // buffer.
    ASSERT_EQ(EVP_PKEY_derive(ctx.get(), nullptr, &length), 1);
    TCP11Bytes peerSecret(length);
    ASSERT_EQ(EVP_PKEY_derive(ctx.get(), peerSecret.data(), &length), 1);
    // The shared secret is the x coordinate of a P-256 point, 256 bits or 32 bytes. The raw value
    // is compared, so neither side may run it through a key derivation function.
    EXPECT_EQ(tokenSecret.size(), 32u);
    EXPECT_EQ(tokenSecret, peerSecret);
}

TEST_F(KeysTest, ForeignOrBrokenPeerKeysAreRefused) {
    TCP11KeyPair pair;
    ASSERT_EQ(token_.generateEcKeyPair("ka", {0x0B}, TP11KeyUsage::derive, pair), kResultOk);
    // A well-formed key, but on another curve than the token's P-256 key, so parsing alone does
    // not catch it.
    PKeyPtr otherCurve(EVP_EC_gen("P-384"));
    ASSERT_TRUE(otherCurve);
    TCP11Bytes secret;
    EXPECT_EQ(token_.deriveEcdh(pair.privateKey, spkiOf(otherCurve.get()), secret), kP11BadKeyData);
    TCP11Bytes truncated = spkiOf(otherCurve.get());
    // Half of the encoding no longer matches the length in its header; the empty key after it
    // covers the case with no header at all.
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(token_.deriveEcdh(pair.privateKey, truncated, secret), kP11BadKeyData);
    EXPECT_EQ(token_.deriveEcdh(pair.privateKey, {}, secret), kP11BadKeyData);
    // Checked after all three refusals: none of them may leave bytes in the output.
    EXPECT_TRUE(secret.empty());
}

TEST_F(KeysTest, DataObjectsAreFoundAndRemovedByLabel) {
    const TCP11Bytes image{1, 2, 3, 4};
    ASSERT_EQ(token_.createData("container", "lyx", image), kResultOk);
    // Shares the application name with the first object but not the label, so a removal that
    // matches too much would show.
    ASSERT_EQ(token_.createData("other", "lyx", {9}), kResultOk);

    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    // Both conditions have to match; the same filter then serves for finding, removing and
    // checking the removal.
    const TCP11ObjectFilter byLabel{.objectClass = CKO_DATA, .label = TCString("container")};
    ASSERT_EQ(token_.findObject(byLabel, object), kResultOk);
    TCP11Bytes value;
    ASSERT_EQ(token_.readValue(object, value), kResultOk);
    EXPECT_EQ(value, image);

    std::size_t removed = 0;
    ASSERT_EQ(token_.destroyObjects(byLabel, &removed), kResultOk);
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(token_.findObject(byLabel, object), kP11ObjectNotFound);
    std::vector<CK_OBJECT_HANDLE> rest;
    // Searching by application alone finds what is left: of the two objects created, only "other"
    // remains.
    ASSERT_EQ(token_.findObjects({.application = TCString("lyx")}, rest), kResultOk);
    EXPECT_EQ(rest.size(), 1u);
}

TEST_F(KeysTest, CertificatesAndKeysAreRenamedTogether) {
    PKeyPtr key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    // The length -1 makes OpenSSL measure the string itself; the name is UTF-8 and not ASCII on
    // purpose of the value given.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Тест"), -1, -1, 0);
    // Issuer equals subject and the key signs itself, which makes a self-signed certificate, valid
    // for 3600 seconds from now.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 42);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // Signed last, since the signature covers the fields set above.
    ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);
    unsigned char* buffer = nullptr;
    const int length = i2d_X509(certificate.get(), &buffer);
    const TCP11Bytes der(buffer, buffer + length);
    OPENSSL_free(buffer);

    const TCP11Bytes newId{0x4E}, currentId{0xC0};
    ASSERT_EQ(token_.createCertificate("new", newId, der), kResultOk);
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    // The object is looked up by the id it was stored under, and its value must be the same bytes
    // as the DER passed in.
    ASSERT_EQ(token_.findObject({.objectClass = CKO_CERTIFICATE, .id = newId}, object), kResultOk);
    TCP11Bytes value;
    ASSERT_EQ(token_.readValue(object, value), kResultOk);
    EXPECT_EQ(value, der);

    ASSERT_EQ(token_.setLabelAndId(object, "current", currentId), kResultOk);
    TCString label;
    ASSERT_EQ(token_.readLabel(object, label), kResultOk);
    EXPECT_EQ(label, "current");
    // The search names no class, so it shows that nothing on the token carries the old id any
    // more.
    EXPECT_EQ(token_.findObject({.id = newId}, object), kP11ObjectNotFound);

    TCP11Bytes garbage = der;
    // One byte short, so the length in the outer DER header exceeds the data; such a certificate
    // must be refused.
    garbage.resize(der.size() - 1);
    EXPECT_EQ(token_.createCertificate("bad", newId, garbage), kP11BadKeyData);
}

}  // namespace
