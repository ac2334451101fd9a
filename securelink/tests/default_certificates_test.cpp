// The default certificate list and the Base64 and memory conversions of certificates and key
// containers.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <pkiapi/container.h>
#include <pkiapi/create.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509list.h>

#include "securelink/defcerts.h"
#include "securelink/identitysettings.h"
#include "test_certificate.h"

namespace {

// Exercises the default certificate list through its add, look-up, count and clear functions, and
// the conversions of certificates and key containers to Base64 text and memory images. The list is
// shared state behind free functions, so the fixture empties it before and after each test; the
// positions and counts expected here depend on that. The container tests work on their own objects
// instead: they build a key, a self-signed certificate and a password-protected file in a
// temporary folder, load that file, and convert the loaded container.
class DefaultCertList : public ::testing::Test {
  protected:
    void SetUp() override { clearDefCertList(); }
    void TearDown() override { clearDefCertList(); }
};

// Adding returns the position of the entry, so a repeat gives the existing position and no error:
// 0 on the emptied list, 0 again for the same certificate, and the count stays at 1.
TEST_F(DefaultCertList, SameKeyIdentifierIsListedOnce) {
    const auto cert = makeTestCertificate("Trusted");
    ASSERT_TRUE(cert);
    const int first = addCertToDefList(cert.get(), true);
    EXPECT_EQ(0, first);
    EXPECT_EQ(first, addCertToDefList(cert.get(), true));
    EXPECT_EQ(1, defCertCount());

    // Taken without copy: the list owns the object.
    auto other = makeTestCertificate("Other");
    // release() is needed because clearing the list destroys the object; a smart pointer still
    // holding it would delete it a second time.
    EXPECT_EQ(1, addCertToDefList(other.release(), false));
    EXPECT_EQ(2, defCertCount());

    TLyX509 out;
    const std::vector<unsigned char> keyId = cert->getSubjectKeyID();
    ASSERT_EQ(kResultOk,
              getCertFromDefListByID(&out, keyId.data(), static_cast<int>(keyId.size())));
    EXPECT_TRUE(out.sameAs(*cert));
    // The same key identifier, wrapped as an octet string, must find the entry as the raw bytes
    // did.
    const TCASN1OctetString octets(keyId.data(), keyId.size());
    TLyX509 viaOctets;
    EXPECT_EQ(kResultOk, getCertFromDefList(&viaOctets, &octets));
}

// Counts its destruction, to show who owns a certificate handed over without copy.
class CountedCertificate : public TLyX509 {
  public:
    // The copied base gives the list the same key identifier as the source, so a copy of a listed
    // certificate counts as a duplicate.
    CountedCertificate(const TLyX509& source, int& destroyed)
        : TLyX509(source), destroyed_(destroyed) {}
    // The override compiles only while the base destructor is virtual, which the count relies on
    // when the list deletes through a TLyX509 pointer.
    ~CountedCertificate() override { ++destroyed_; }

  private:
    // The counter must outlive the object, which writes to it while being destroyed.
    int& destroyed_;
};

// Passing false hands over the pointer whatever the outcome: a duplicate is destroyed during the
// call, a new entry when the list is cleared. The caller must not use or delete it afterwards.
TEST_F(DefaultCertList, HandedOverCertificateIsOwnedByTheListEvenWhenADuplicate) {
    const auto cert = makeTestCertificate("Trusted");
    ASSERT_EQ(0, addCertToDefList(cert.get(), true));

    int duplicateDestroyed = 0;
    EXPECT_EQ(0, addCertToDefList(new CountedCertificate(*cert, duplicateDestroyed), false));
    EXPECT_EQ(1, duplicateDestroyed);
    EXPECT_EQ(1, defCertCount());

    int keptDestroyed = 0;
    const auto other = makeTestCertificate("Other");
    EXPECT_EQ(1, addCertToDefList(new CountedCertificate(*other, keptDestroyed), false));
    EXPECT_EQ(0, keptDestroyed);
    // Clearing must happen here and not be left to TearDown, which runs after the test body has
    // ended: keptDestroyed would be gone and the destructor would write through a dangling
    // reference.
    clearDefCertList();
    EXPECT_EQ(1, keptDestroyed);
}

TEST_F(DefaultCertList, UnknownKeyIdentifierLeavesTheOutputAlone) {
    const auto listed = makeTestCertificate("Listed");
    addCertToDefList(listed.get(), true);
    const auto stranger = makeTestCertificate("Stranger");
    // The output starts as a copy of another certificate, so that a failed look-up that cleared or
    // overwrote it would show.
    TLyX509 out(*listed);
    const std::vector<unsigned char> keyId = stranger->getSubjectKeyID();
    EXPECT_EQ(kLyXCertNotFound,
              getCertFromDefListByID(&out, keyId.data(), static_cast<int>(keyId.size())));
    EXPECT_TRUE(out.sameAs(*listed));
}

TEST_F(DefaultCertList, Base64CertificatesGoInAndBadTextIsRefused) {
    const auto cert = makeTestCertificate("From text");
    TCString text;
    ASSERT_EQ(kResultOk, certToStr(text, cert.get()));
    EXPECT_EQ(kResultOk, addCertBerToDefList(text.c_str()));
    EXPECT_EQ(kResultOk, addCertBerStrToDefList(text));  // already listed: not added again
    EXPECT_EQ(1, defCertCount());

    struct Case {
        const char* name;
        TCString text;
    };
    // Each text goes both to the plain conversion and to the list, and both must give the same
    // code. The last one decodes to one byte more than kMaxCertificateDer.
    const Case bad[] = {
        {"not Base64", "@@not base64@@"},
        {"Base64 of no certificate", tcs::toBase64("hello")},
        {"empty", ""},
        {"DER above 8192 bytes", tcs::toBase64(std::string(kMaxCertificateDer + 1, '\x30'))},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        TLyX509 target;
        EXPECT_EQ(kLyXBadEncoding, strToCert(&target, c.text));
        EXPECT_EQ(kLyXBadEncoding, addCertBerStrToDefList(c.text));
    }
    EXPECT_EQ(1, defCertCount());
    TLyX509 empty;
    // A certificate object that was never filled has nothing to encode, which has a code of its
    // own, apart from bad encoding.
    EXPECT_EQ(kLyXNoDer, certToStr(text, &empty));
}

TEST_F(DefaultCertList, StorageCertificatesComeFromTheirSettings) {
    const auto server = makeTestCertificate("Storage server");
    const auto client = makeTestCertificate("Storage client");
    TCString serverText, clientText;
    ASSERT_EQ(kResultOk, certToStr(serverText, server.get()));
    ASSERT_EQ(kResultOk, certToStr(clientText, client.get()));
    // Nothing is built in: without settings both are refused.
    setSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate, "");
    setSecurelinkIdentity(TSecurelinkIdentity::storageClientCertificate, "");
    // The settings are read when this is called, so the same call succeeds below once both texts
    // are set.
    EXPECT_EQ(kLyXBadEncoding, addAllDefCerts());
    EXPECT_EQ(0, defCertCount());

    setSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate, serverText);
    setSecurelinkIdentity(TSecurelinkIdentity::storageClientCertificate, clientText);
    EXPECT_EQ(kResultOk, addAllDefCerts());
    EXPECT_EQ(2, defCertCount());
    // The fixture clears the list but not the settings, so they are emptied here. Only EXPECT
    // checks stand between setting and emptying them, so a failed check still gets this far.
    setSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate, "");
    setSecurelinkIdentity(TSecurelinkIdentity::storageClientCertificate, "");
}

// A file container made at test time with one signature key and its certificate.
class ContainerConversions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, mkdtemp(folder_));
        key_.reset(EVP_EC_gen("P-256"));
        ASSERT_TRUE(key_);
        X509* raw = X509_new();
        // The stored number is one below the version: 2 means X.509 v3, which extensions require.
        X509_set_version(raw, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(raw), 77);
        X509_gmtime_adj(X509_getm_notBefore(raw), 0);
        X509_gmtime_adj(X509_getm_notAfter(raw), 86400);
        X509_NAME* name = X509_get_subject_name(raw);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>("Holder"), -1, -1, 0);
        X509_set_issuer_name(raw, name);
        X509_set_pubkey(raw, key_.get());
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The certificate is both issuer and subject. "hash" derives the identifier from its
        // public key, so the key must be set before this step.
        X509V3_set_ctx(&ctx, raw, raw, nullptr, nullptr, 0);
        if (X509_EXTENSION* ski =
                X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_key_identifier, "hash")) {
            X509_add_ext(raw, ski, -1);
            // X509_add_ext stores a copy, so the extension made here still has to be freed.
            X509_EXTENSION_free(ski);
        }
        // Signing comes last because the signature covers the fields set above; the call returns
        // the signature's length, or 0 on failure.
        ASSERT_GT(X509_sign(raw, key_.get(), EVP_sha256()), 0);
        certificate_ = std::make_unique<TLyX509>(raw);
        X509_free(raw);
        path_ = std::string(folder_) + "/holder.pfx";
        TLyXNewContainerKey signature;
        signature.key = key_.get();
        signature.certificate = certificate_.get();
        ASSERT_EQ(kResultOk, LyX_CreateFileContainer(path_, "secret", signature, nullptr, {}));
        ASSERT_EQ(kResultOk, csp_.load(path_, "secret"));
    }
    void TearDown() override {
        // The file goes first, since rmdir removes only an empty folder.
        std::remove(path_.c_str());
        rmdir(folder_);
    }

    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder_[32] = "/tmp/defcerts-XXXXXX";
    std::string path_;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
    std::unique_ptr<TLyX509> certificate_;
    TLyX509Csp csp_;
};

TEST_F(ContainerConversions, TextRoundTripLoadsAgainWithThePassword) {
    TCString text;
    // The text is protected by the password given here, not by the "secret" of the file the
    // container came from.
    ASSERT_EQ(kResultOk, cspToStr_p(text, &csp_, "pw"));
    TLyX509Csp loaded;
    ASSERT_EQ(kResultOk, strToCsp_p(&loaded, text, "pw"));
    ASSERT_NE(nullptr, loaded.getSelfCrt());
    EXPECT_TRUE(loaded.getSelfCrt()->sameAs(*certificate_));

    // A container loaded from text must itself be convertible, not only one loaded from a file.
    TCString again;
    ASSERT_EQ(kResultOk, cspToStr_p(again, &loaded, "pw"));
    TLyX509Csp third;
    EXPECT_EQ(kResultOk, strToCsp_p(&third, again, "pw"));

    TLyX509Csp wrong;
    EXPECT_NE(kResultOk, strToCsp_p(&wrong, text, "other"));
    EXPECT_EQ(kLyXBadEncoding, strToCsp_p(&wrong, "%%%", "pw"));
    EXPECT_EQ(kLyXBadEncoding,
              strToCsp_p(&wrong, tcs::toBase64(std::string(kMaxContainerImage + 1, 'x')), "pw"));
}

TEST_F(ContainerConversions, TooSmallBufferCopiesNothing) {
    std::vector<unsigned char> image(kMaxContainerImage);
    // The size works both ways: it holds the buffer's capacity on entry and the image's length on
    // return.
    unsigned size = kMaxContainerImage;
    ASSERT_EQ(kResultOk, cspToMem_p(&csp_, image.data(), &size, nullptr));
    ASSERT_GT(size, 0u);

    // One byte less than the image needs, filled with a known value so that even a partial copy
    // would show.
    std::vector<unsigned char> small(size - 1, 0xEE);
    unsigned smallSize = size - 1;
    EXPECT_EQ(kLyXBufferTooSmall, cspToMem_p(&csp_, small.data(), &smallSize, nullptr));
    EXPECT_EQ(std::vector<unsigned char>(size - 1, 0xEE), small);

    // A null password is the empty one.
    TLyX509Csp loaded;
    EXPECT_EQ(kResultOk, memToCsp_p(&loaded, image.data(), size, ""));
}

// Needs no key or file: a container never loaded reports kLyXNoContainer, not a code about the
// buffer.
TEST(ContainerConversionsEmpty, EmptyContainerPassesItsCodeThrough) {
    TLyX509Csp empty;
    unsigned size = 16;
    unsigned char buffer[16];
    EXPECT_EQ(kLyXNoContainer, cspToMem_p(&empty, buffer, &size, "pw"));
}

}  // namespace
