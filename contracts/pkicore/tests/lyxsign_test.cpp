// Signature records: DER form, signing and verifying, streams, bad records.
#include "pkicore/lyxsign.h"
#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/osslptr.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// EVP_PKEY_Q_keygen reads its last argument according to the algorithm: a curve name for "EC", a
// size_t bit count for "RSA". The braces around 2048 matter because a variadic call does not
// convert a plain int to size_t. A null parameter selects the second form.
pkicore::EvpPkeyPtr makeKey(const char* algorithm, const char* parameter) {
    return pkicore::EvpPkeyPtr(parameter != nullptr
                                   ? EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm, parameter)
                                   : EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm, size_t{2048}));
}

const std::string kData = "268 bytes of a signed login block, or any other data";
// Twenty bytes that other tests depend on: DerIsTheAgreedStructure searches the dump for the same
// digits as one hex run, and RefusesBadRecords adds the length into an offset. Change the value
// and that hex string together.
const Bytes kKeyIdBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x32,
                           0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00, 0x11, 0x22, 0x33};

// Gives each test its own new P-256 key and a record already signed over kData with keyId_. The
// assertions in SetUp are fatal, so a test body does not run on a record that failed to sign.
class SignRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        key_ = makeKey("EC", "P-256");
        ASSERT_TRUE(key_);
        ASSERT_EQ(record_.sign(kData.data(), kData.size(), key_.get(), keyId_), kResultOk);
    }

    pkicore::EvpPkeyPtr key_;
    TCIdentifier keyId_{kKeyIdBytes.data(), kKeyIdBytes.size()};
    TLyXSign record_;
};

TEST_F(SignRecord, VerifiesAndRoundTripsThroughDer) {
    EXPECT_EQ(record_.verify(kData.data(), kData.size(), key_.get()), kResultOk);
    // One appended byte changes the digest, so the signature no longer matches. Wrong data and a
    // wrong key give the same code.
    const std::string altered = kData + ".";
    EXPECT_EQ(record_.verify(altered.data(), altered.size(), key_.get()), kLyXBadSignature);
    const auto otherKey = makeKey("EC", "P-256");
    EXPECT_EQ(record_.verify(kData.data(), kData.size(), otherKey.get()), kLyXBadSignature);

    Bytes der;
    ASSERT_EQ(record_.toDER(der), kResultOk);
    TLyXSign decoded;
    std::size_t consumed = 0;
    ASSERT_EQ(decoded.fromDER(der.data(), der.size(), &consumed), kResultOk);
    // The consumed count lets a caller find what follows the record in a larger buffer; here
    // nothing follows, so it equals the whole size.
    EXPECT_EQ(consumed, der.size());
    EXPECT_TRUE(decoded.keyIdentifier() == keyId_);
    EXPECT_EQ(decoded.verify(kData.data(), kData.size(), key_.get()), kResultOk);
}

TEST_F(SignRecord, DerIsTheAgreedStructure) {
    Bytes der;
    ASSERT_EQ(record_.toDER(der), kResultOk);
    pkitest::ScratchDir dir;
    const std::string file = dir.file("sign.der");
    const std::string dump = dir.file("sign.txt");
    pkitest::writeBytes(file, der.data(), der.size());
    // The external openssl program serves as an independent reader of the encoding. Its error
    // output goes into the dump as well.
    if (!pkitest::run(pkitest::opensslCommand() + " asn1parse -inform DER -in " + file + " > " +
                      dump + " 2>&1")) {
        GTEST_FAIL() << "openssl asn1parse refused the record";
    }
    const Bytes text = pkitest::readBytes(dump);
    const std::string parsed(text.begin(), text.end());
    EXPECT_NE(parsed.find("SEQUENCE"), std::string::npos) << parsed;
    // asn1parse prints an OCTET STRING with unprintable bytes as one uppercase hex run, so this
    // finds the key identifier stored raw and in order.
    EXPECT_NE(parsed.find("[HEX DUMP]:0123456789ABCDEF1032547698BADCFE00112233"), std::string::npos)
        << parsed;
    EXPECT_NE(parsed.find("ecdsa-with-SHA256"), std::string::npos) << parsed;

    // The signature value is a DER ECDSA-Sig-Value that OpenSSL verifies on its own.
    const Bytes& value = record_.signatureValue();
    // d2i_ECDSA_SIG moves the cursor past what it parsed. Comparing the distance with the size
    // proves that no bytes trail the signature value.
    const unsigned char* cursor = value.data();
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
        d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(value.size())), ECDSA_SIG_free);
    EXPECT_TRUE(sig);
    EXPECT_EQ(static_cast<std::size_t>(cursor - value.data()), value.size());
}

TEST_F(SignRecord, TravelsOnAStreamAfterOtherData) {
    TCMemoryIOStream stream;
    const char block[] = "fixed-size block before the record";
    // sizeof counts the terminating zero too, and the seek below uses the same expression, so both
    // agree on where the record starts.
    stream.write(block, sizeof block);
    ASSERT_EQ(record_.writeTo(stream), kResultOk);
    stream.write("tail", 4);

    stream.seek(sizeof block);
    TLyXSign read;
    ASSERT_EQ(read.readFrom(stream), kResultOk);
    EXPECT_EQ(read.verify(kData.data(), kData.size(), key_.get()), kResultOk);
    // readFrom has to stop at the record's last byte. If it read ahead, these four bytes would be
    // lost to the next reader.
    char tail[4] = {};
    EXPECT_EQ(stream.read(tail, 4), 4u);
    EXPECT_EQ(std::string(tail, 4), "tail");

    // A stream that ends inside the record.
    Bytes der;
    ASSERT_EQ(record_.toDER(der), kResultOk);
    // The outer length now promises three bytes more than the stream holds. The object still
    // carries the record read above, so the empty() check shows that a failed read clears old
    // content.
    TCMemoryIOStream cut(der.data(), der.size() - 3);
    EXPECT_EQ(read.readFrom(cut), kLyXBadSignRecord);
    EXPECT_TRUE(read.empty());
}

TEST_F(SignRecord, RefusesBadRecords) {
    Bytes der;
    ASSERT_EQ(record_.toDER(der), kResultOk);
    Bytes wrongTag = der;
    // Index 2 is the first content byte because the whole record is under 128 bytes and its
    // SEQUENCE header takes two. 0x04 is OCTET STRING, 0x05 is NULL.
    wrongTag[2] = 0x05;                                     // first field no longer an OCTET STRING
    // DER demands the shortest length form: 3 must be the single byte 0x03, not 0x81 0x03.
    Bytes longForm = {0x30, 0x81, 0x03, 0x04, 0x01, 0x00};  // a long form where the short one fits
    // The outer length of 5 is right: a one-byte OCTET STRING (3 bytes) and an empty OID (2
    // bytes), but no signature value follows.
    Bytes missingField = {0x30, 0x05, 0x04, 0x01, 0x00, 0x06, 0x00};
    const Bytes truncated(der.begin(), der.end() - 1);
    struct Case {
        const char* name;
        const Bytes& der;
    };
    const Case cases[] = {{"wrong tag", wrongTag},
                          {"long-form length", longForm},
                          {"missing field", missingField},
                          {"truncated", truncated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLyXSign decoded;
        EXPECT_EQ(decoded.fromDER(c.der.data(), c.der.size()), kLyXBadSignRecord);
    }

    // Another algorithm decodes but is not accepted.
    Bytes otherAlgorithm = der;
    // SEQUENCE header 2, OCTET STRING header 2, identifier 20, OID header 2, then 7 to reach the
    // last of eight OID bytes: offset 33. In ecdsa-with-SHA256 that byte is 0x02.
    const std::size_t oidAt = 2 + 2 + kKeyIdBytes.size() + 2 + 7;  // last OID byte
    otherAlgorithm[oidAt] = 0x03;                                  // ecdsa-with-SHA384
    TLyXSign decoded;
    ASSERT_EQ(decoded.fromDER(otherAlgorithm.data(), otherAlgorithm.size()), kResultOk);
    EXPECT_EQ(decoded.verify(kData.data(), kData.size(), key_.get()), kLyXSignAlgorithm);
}

// A certificate of the key with the given subject key identifier.
pkicore::X509Ptr certificateWithKeyId(EVP_PKEY* key, const Bytes& keyId) {
    pkicore::X509Ptr certificate(X509_new());
    // Extensions are allowed only in version 3 certificates, and the subject key identifier is
    // one.
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key);
    pkicore::Asn1OctetStringPtr ski(ASN1_OCTET_STRING_new());
    ASN1_OCTET_STRING_set(ski.get(), keyId.data(), static_cast<int>(keyId.size()));
    // The zero marks the extension as not critical. X509V3_ADD_DEFAULT appends it and fails if one
    // of that kind is already there.
    X509_add1_ext_i2d(certificate.get(), NID_subject_key_identifier, ski.get(), 0,
                      X509V3_ADD_DEFAULT);
    // Signing comes last because the signature covers the fields set above; a later change would
    // invalidate it.
    X509_sign(certificate.get(), key, EVP_sha256());
    return certificate;
}

TEST_F(SignRecord, VerifiesWithTheNamedSignersCertificate) {
    const auto own = certificateWithKeyId(key_.get(), kKeyIdBytes);
    EXPECT_EQ(record_.verify(kData.data(), kData.size(), own.get()), kResultOk);

    Bytes otherId = kKeyIdBytes;
    // 0x01 becomes 0xFE. The key is still the right one, so only the identifier comparison can
    // produce this refusal.
    otherId[0] ^= 0xFF;
    const auto otherKeyId = certificateWithKeyId(key_.get(), otherId);
    EXPECT_EQ(record_.verify(kData.data(), kData.size(), otherKeyId.get()), kLyXSignKeyIdMismatch);

    // The right identifier on a certificate of another key still fails.
    const auto otherKey = makeKey("EC", "P-256");
    const auto impostor = certificateWithKeyId(otherKey.get(), kKeyIdBytes);
    EXPECT_EQ(record_.verify(kData.data(), kData.size(), impostor.get()), kLyXBadSignature);
}

TEST(SignRecordKeys, OnlyEcKeysSign) {
    const auto rsa = makeKey("RSA", nullptr);
    TLyXSign record;
    EXPECT_EQ(record.sign("x", 1, rsa.get(), TCIdentifier()), kLyXBadParameter);
    // A refused sign leaves the record unsigned, and verify reports that even though the key
    // passed here is also of the wrong kind.
    EXPECT_EQ(record.verify("x", 1, rsa.get()), kLyXNotSigned);
    Bytes der;
    EXPECT_EQ(record.toDER(der), kLyXNotSigned);
}

}  // namespace
