// PKCS#12 files as other tools and older exports make them, and files whose keys do not belong to
// their certificates or requests.
#include "containerfixture.h"
#include "pkcs12codec.h"

#include <baselib/files.h>

namespace {

// writeKeySet goes past TLyX509Csp straight to the encoder, so a test can produce files that the
// library refuses to open.
class Pkcs12FilesTest : public ContainerFixture {
  protected:
    // Writes a key set as a container file the way the library would.
    std::string writeKeySet(const pkiapi::TLyXKeySet& keys, const std::string& name) {
        pkiapi::TLyXBytes image;
        // The function returns a value, which rules out ASSERT. After a failure here the path is
        // still returned and the test goes on to fail at its load.
        EXPECT_EQ(pkiapi::encodePkcs12(keys, kPassword, image), 0u);
        const std::string path = dir_.file(name);
        EXPECT_EQ(writeBuff(path, image.data(), image.size()), kResultOk);
        return path;
    }
};

TEST_F(Pkcs12FilesTest, LegacyExportOpensWithItsPassword) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder legacy"}, &ca_);
    testpki::writeFile(dir_.file("pass.txt"), std::string(kPassword) + "\n");
    const std::string path = dir_.file("legacy.pfx");
    ASSERT_NO_FATAL_FAILURE(
        testcontainer::exportLegacyPkcs12(dir_, holder, dir_.file("pass.txt"), path));
    std::string output;
    // openssl is asked first which ciphers the file uses. Without this proof the test could pass
    // on a file that is not a legacy one at all.
    ASSERT_EQ(testpki::runOpenssl("pkcs12 -legacy -info -noout -in " + path +
                                      " -passin file:" + dir_.file("pass.txt"),
                                  &output),
              0)
        << output;
    ASSERT_NE(output.find("RC2"), std::string::npos) << "made with RC2-40: " << output;

    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    ASSERT_NE(csp.getSelfCrt(), nullptr);
    EXPECT_EQ(csp.getSelfCrt()->der(), holder.lyx().der());
    EXPECT_EQ(TLyX509Csp().load(path, "не тот пароль"), kLyXWrongPassword);
}

TEST_F(Pkcs12FilesTest, NewFilesKeepModernEncryption) {
    const std::string path = makeContainer("modern", 200);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);  // the legacy provider is loaded by now
    // The old and the new password are the same, so the file is saved again by the library and
    // still opens with the password written to pass.txt.
    ASSERT_EQ(csp.changePassword(kPassword, kPassword), 0u);
    testpki::writeFile(dir_.file("pass.txt"), std::string(kPassword) + "\n");
    std::string output;
    // The command has no -legacy option here, unlike the one for the old export, so openssl has to
    // manage with its default algorithms.
    ASSERT_EQ(
        testpki::runOpenssl(
            "pkcs12 -info -noout -in " + path + " -passin file:" + dir_.file("pass.txt"), &output),
        0)
        << output;
    EXPECT_NE(output.find("MAC: sha256"), std::string::npos) << output;
    EXPECT_NE(output.find("PBES2, PBKDF2, AES-256-CBC"), std::string::npos) << output;
    EXPECT_EQ(output.find("RC2"), std::string::npos) << output;
}

TEST_F(Pkcs12FilesTest, KeyThatDoesNotMatchItsCertificateOrRequestIsRefused) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder"}, &ca_);
    testpki::Issued other = testpki::makeCert({.commonName = "Other"}, &ca_);
    auto keyOf = [](const testpki::Issued& issued) {
        // One reference goes to adoptKey and the other stays with the issued key, so the same
        // holder key can be put into both key sets.
        EVP_PKEY_up_ref(issued.key.get());
        return pkiapi::adoptKey(issued.key.get());
    };

    pkiapi::TLyXKeySet wrongCertificate;
    wrongCertificate.currentOf(pkiapi::TLyXKeyPurpose::signature) =
        pkiapi::TLyXCurrentKey{{keyOf(holder), {}}, other.lyx()};

    // The current key and certificate match in this set, so a refusal can only come from the
    // pending entry.
    pkiapi::TLyXKeySet wrongRequest;
    wrongRequest.currentOf(pkiapi::TLyXKeyPurpose::signature) =
        pkiapi::TLyXCurrentKey{{keyOf(holder), {}}, holder.lyx()};
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair(), strangerKey = makeLyXKeyPair();
    TLyX509Req request;
    // The request is made for strangerKey, but the set stores newKey beside it. The holder's
    // confirmation is genuine, which leaves the differing key as the one thing wrong.
    ASSERT_EQ(makeX509Req(strangerKey.get(), {.subject = {{"CN", "Holder"}}}, request), 0u);
    TLyXSignedReq signedRequest;
    ASSERT_EQ(makeSignedReq(request, holder.key.get(), holder.lyx(), signedRequest), 0u);
    EVP_PKEY_up_ref(newKey.get());
    wrongRequest.pendingOf(pkiapi::TLyXKeyPurpose::signature) =
        pkiapi::TLyXPendingKey{{pkiapi::adoptKey(newKey.get()), {}}, signedRequest};

    // The pairs hold pointers, so the key sets are not copied for the loop. The name serves both
    // as the trace text and as the file name, certificate.pfx or request.pfx.
    for (const auto& [name, keys] :
         {std::pair{"certificate", &wrongCertificate}, std::pair{"request", &wrongRequest}}) {
        SCOPED_TRACE(name);
        const std::string path = writeKeySet(*keys, std::string(name) + ".pfx");
        TLyX509Csp csp;
        EXPECT_EQ(csp.load(path, kPassword), kLyXKeyMismatch);
        // A refused load must not leave half of the container behind in the object.
        EXPECT_EQ(csp.getSelfCrt(), nullptr);
    }
    EXPECT_FALSE(BLIB_GetTextMessage(kLyXKeyMismatch).empty());
}

}  // namespace
