// Certificates: reading what openssl writes (DER, PEM, Base64), writing what openssl reads,
// key identifiers, validity, kind flags, profiles and bad input.
#include "testpki.h"

#include <gtest/gtest.h>

#include "pkicore/kindflags.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/x509.h"

#include <baselib/translation.h>

using testpki::runOpenssl;

namespace {

// Checks certificate handling against openssl as an independent writer and reader, then against
// certificates built to order by testpki::makeCert. Data goes from openssl's files into TLyX509
// and from TLyX509 back to files that openssl must accept. Later tests vary one property of a
// CertSpec, such as validity, usage or profile, and read it back. The last ones feed damaged bytes
// and expect a particular code for each kind of damage. Files live in the fixture's temporary
// folder, which is new for each test.
class X509Test : public ::testing::Test {
  protected:
    void SetUp() override { setCurrentLanguageID(kLangRussian); }
    testpki::TempDir dir;
};

// openssl makes a self-signed certificate; we read it in each file form and see its fields.
TEST_F(X509Test, ReadsCertificateMadeByOpensslInEveryForm) {
    std::string key = dir.file("k.pem"), pem = dir.file("c.pem"), der = dir.file("c.der");
    // The subject is quoted because the command passes through a shell and the name contains a
    // space. The utf8 option makes openssl read the Cyrillic name as UTF-8 and not as single-byte
    // text.
    ASSERT_EQ(runOpenssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " +
                         key + " -out " + pem +
                         " -days 30 -subj \"/CN=Иван Петренко/serialNumber=UA-42/O=Test\"" +
                         " -addext keyUsage=digitalSignature -utf8"),
              0);
    ASSERT_EQ(runOpenssl("x509 -in " + pem + " -outform DER -out " + der), 0);
    std::string skiText;
    ASSERT_EQ(runOpenssl("x509 -in " + pem + " -noout -ext subjectKeyIdentifier", &skiText), 0);
    std::string expectedKeyId;
    // The first output line is a heading whose words also contain hex letters, so it is skipped.
    // Of the rest only the digits are kept, in upper case: "ab:0f" becomes "AB0F".
    for (char c : skiText.substr(skiText.find('\n') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            expectedKeyId += static_cast<char>(std::toupper(c));

    std::string derBytes = testpki::readFile(der);
    std::string base64 = dir.file("c.b64");
    // Base64 without the PEM begin and end lines, the third form that the loader has to recognise
    // from the content.
    testpki::writeFile(base64, tcs::toBase64(derBytes.data(), derBytes.size()));

    for (const std::string& path : {pem, der, base64}) {
        SCOPED_TRACE(path);
        TLyX509 cert;
        ASSERT_EQ(cert.loadFromFile(path), kResultOk);
        EXPECT_EQ(cert.ownerName(), "Иван Петренко");
        EXPECT_EQ(cert.getSubjectSerial(), "UA-42");
        // The certificate is self-signed, so its issuer carries the same serialNumber entry as its
        // subject.
        EXPECT_EQ(cert.getIssuer().getEntryByNid(105), "UA-42");
        EXPECT_EQ(cert.getKeyIDStr(), expectedKeyId);
        EXPECT_EQ(cert.getSubjectKeyID().size(), 20u);
        // Here 0 stands for the current time. Taken as 1970 it would fall before the start of
        // validity.
        EXPECT_EQ(cert.isExpired_l(0), kResultOk);
        EXPECT_TRUE(cert.isSelfSigned());
        EXPECT_NE(cert.kindFlags() & lyxKindSignature, 0u);
        // Whichever form was read, the object must hold exactly the original DER bytes.
        EXPECT_EQ(cert.der(), std::vector<unsigned char>(derBytes.begin(), derBytes.end()));
    }
}

TEST_F(X509Test, WrittenCertificateIsAcceptedByOpenssl) {
    testpki::Issued issued = testpki::makeCert({.commonName = "Writer"});
    TLyX509 cert = issued.lyx();
    // Format 0 writes DER and 1 writes PEM. openssl is told which to expect, so a mixed-up format
    // fails.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        std::string path = dir.file("out" + std::to_string(format));
        ASSERT_EQ(cert.saveToFile(path, format), kResultOk);
        std::string fingerprint;
        ASSERT_EQ(runOpenssl("x509 -noout -subject -inform " + std::string(format ? "PEM" : "DER") +
                                 " -in " + path,
                             &fingerprint),
                  0);
        EXPECT_NE(fingerprint.find("CN = Writer"), std::string::npos) << fingerprint;
    }
    EXPECT_EQ(TLyX509().saveToFile(dir.file("empty"), 0), kLyXNoDer);
    // A missing folder is not created on the way, so saving into it is a write error.
    EXPECT_EQ(cert.saveToFile(dir.file("missing-dir/x.crt"), 0), kLyXFileWrite);
}

TEST_F(X509Test, DerHandedOutIsReleasedWithCryptoFree) {
    TLyX509 cert = testpki::makeCert({}).lyx();
    unsigned char* der = nullptr;
    int length = cert.toDER(&der);
    ASSERT_GT(length, 0);
    TLyX509 copy;
    // The copy is compared only after the buffer has been freed, so it must not depend on those
    // bytes.
    EXPECT_EQ(copy.fromDER(der, static_cast<std::size_t>(length)), kResultOk);
    CRYPTO_free(der, __FILE__, __LINE__);
    EXPECT_TRUE(copy.sameAs(cert));
    // der still holds the freed address at this point. An empty object must overwrite it with
    // null, so that the caller does not free it twice.
    EXPECT_EQ(TLyX509().toDER(&der), 0);
    EXPECT_EQ(der, nullptr);
}

TEST_F(X509Test, ValidityIsJudgedAtTheGivenTime) {
    std::time_t now = std::time(nullptr);
    // The window runs ten days either way, so a shift of eleven days lands one day outside it on
    // each side.
    TLyX509 cert = testpki::makeCert({.notBefore = -10 * 86400, .notAfter = 10 * 86400}).lyx();
    EXPECT_EQ(cert.isExpired_l(now), kResultOk);
    EXPECT_EQ(cert.isExpired_l(now + 11 * 86400), kLyXExpired);
    EXPECT_EQ(cert.isExpired_l(now - 11 * 86400), kLyXNotYetValid);
    // now was read before the certificate took its own time, so the two may differ slightly and
    // five seconds are allowed.
    EXPECT_NEAR(static_cast<double>(cert.getNotAfter_time(true)),
                static_cast<double>(now + 10 * 86400), 5.0);
}

// Every bit in expectedSet must be present and every bit in expectedClear absent. Bits in neither
// mask are not judged, so a row names only what it is about.
struct KindCase {
    const char* name;
    testpki::CertSpec spec;
    std::uint32_t expectedSet;
    std::uint32_t expectedClear;
};

TEST_F(X509Test, KindFlagsFollowTheCertificateContents) {
    const std::string role = LYX_OID_ROLE_ARC;
    const KindCase cases[] = {
        {"signature",
         {.keyUsage = "digitalSignature"},
         lyxKindSignature,
         lyxKindKeyAgreement | lyxKindCA},
        {"key agreement", {.keyUsage = "keyAgreement"}, lyxKindKeyAgreement, lyxKindSignature},
        {"CA", {.ca = true}, lyxKindCA | lyxKindCrlSigner | lyxKindSelfSigned, lyxKindSignature},
        {"start", {.extendedKeyUsage = {role + ".0"}}, lyxKindStart, lyxKindKeyAdmin},
        {"key admin",
         {.extendedKeyUsage = {role + ".25", "clientAuth"}},
         lyxKindKeyAdmin | lyxKindClient,
         lyxKindStart},
        {"server", {.extendedKeyUsage = {"serverAuth"}}, lyxKindServer, lyxKindClient},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TLyX509 cert = testpki::makeCert(entry.spec).lyx();
        // Comparing with the whole mask requires all of its bits. A test for non-zero would pass
        // with just one of them.
        EXPECT_EQ(cert.kindFlags() & entry.expectedSet, entry.expectedSet);
        EXPECT_EQ(cert.kindFlags() & entry.expectedClear, 0u);
    }
    testpki::Issued ca = testpki::makeCert({.ca = true});
    // Issued by another certificate, unlike the table's entries, which are self-signed. This shows
    // that the self-signed flag follows the issuer.
    TLyX509 issued = testpki::makeCert({.extendedKeyUsage = {role + ".0"}}, &ca).lyx();
    EXPECT_TRUE(issued.isStart());
    EXPECT_FALSE(issued.isCA());
    EXPECT_EQ(issued.kindFlags() & lyxKindSelfSigned, 0u);
    EXPECT_TRUE(ca.lyx().isCA());
}

TEST_F(X509Test, ProfileComesFromOurCertificatePolicy) {
    EXPECT_EQ(testpki::makeCert({.profile = 102}).lyx().getProfileID(), 102);
    // Profile 0 must come back as 0 and not be confused with -1, which means no profile policy is
    // present.
    EXPECT_EQ(testpki::makeCert({.profile = 0}).lyx().scanProfileID(), 0);
    EXPECT_EQ(testpki::makeCert({}).lyx().getProfileID(), -1);
}

TEST_F(X509Test, BadInputGivesDocumentedCodes) {
    std::vector<unsigned char> der = testpki::makeCert({}).lyx().der();
    std::string good = tcs::toBase64(der.data(), der.size());
    struct BadFile {
        const char* name;
        std::string content;
        TResult expected;
    };
    // Two codes are kept apart: broken text wrapping or Base64 gives kLyXBadEncoding, while text
    // that decodes to something other than a certificate gives kLyXBadDer. "AAAA" is valid Base64
    // for three zero bytes, so it falls in the second group. The garbage row gives its length
    // explicitly because it contains a zero byte that would otherwise end the string.
    const BadFile cases[] = {
        {"truncated DER", std::string(der.begin(), der.begin() + static_cast<long>(der.size() / 2)),
         kLyXBadDer},
        {"DER with trailing bytes", std::string(der.begin(), der.end()) + "xx", kLyXBadDer},
        {"garbage bytes", std::string("\x01\x02\xff\xfe\x00\x10", 6), kLyXBadDer},
        {"PEM with bad Base64",
         "-----BEGIN CERTIFICATE-----\nMII*not&base64!\n-----END CERTIFICATE-----\n",
         kLyXBadEncoding},
        {"PEM without end line", "-----BEGIN CERTIFICATE-----\n" + good + "\n", kLyXBadEncoding},
        {"PEM of something else", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
         kLyXBadDer},
        {"bare Base64 cut short", good.substr(0, good.size() - 3), kLyXBadEncoding},
        {"empty file", "", kLyXBadDer},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // One path serves all rows, since writing replaces the previous content.
        std::string path = dir.file("bad");
        testpki::writeFile(path, entry.content);
        TLyX509 cert;
        EXPECT_EQ(cert.loadFromFile(path), entry.expected);
        // After a failed load the object must look untouched: empty, without flags and without a
        // key identifier.
        EXPECT_TRUE(cert.empty());
        EXPECT_EQ(cert.kindFlags(), 0u);
        EXPECT_EQ(cert.getKeyIDStr(), "");
    }
    TLyX509 cert;
    EXPECT_EQ(cert.loadFromFile(dir.file("no-such-file")), kLyXFileRead);
    // A null pointer is refused even when the length claims that there are bytes.
    EXPECT_EQ(cert.fromDER(nullptr, 10), kLyXBadDer);
}

TEST_F(X509Test, EveryPrefixOfTheDerIsRefused) {
    std::vector<unsigned char> der = testpki::makeCert({}).lyx().der();
    // Stops one byte short of the full length, which would decode. Each shorter piece, the empty
    // one included, is less than the outer length promises, and a failure prints the length at
    // which it happened.
    for (std::size_t length = 0; length < der.size(); ++length) {
        TLyX509 cert;
        ASSERT_EQ(cert.fromDER(der.data(), length), kLyXBadDer) << length;
    }
}

}  // namespace
