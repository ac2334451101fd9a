// The identities of the storage and administration clients: set by callers, else read from the
// identity file named by the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include <baselib/types.h>

#include "securelink/identitysettings.h"
#include "testpki.h"

namespace {

// Gives each test a temporary folder for an identity file and the files it names. The identities
// and the environment variable are shared by the whole process, so they are reset around each test
// to keep one from seeing another's values. A test writes its files, points the variable at the
// identity file and only then asks for a value.
class IdentitySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { resetSecurelinkIdentities(); }
    void TearDown() override {
        unsetenv("SECURELINK_IDENTITIES");
        resetSecurelinkIdentities();
    }
    void write(const std::string& name, const std::string& content) {
        testpki::writeFile(dir.file(name), content);
    }

    testpki::TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    const std::string folder = dir.path().string();
};

TEST_F(IdentitySettingsTest, NothingWithoutAFileOrASetting) {
    // The variable names a file that does not exist; this reads as no value and not as an error.
    setenv("SECURELINK_IDENTITIES", (folder + "/absent.conf").c_str(), 1);
    EXPECT_EQ("", getSecurelinkIdentity(TSecurelinkIdentity::storageClientContainer));
    EXPECT_EQ("", getSecurelinkIdentity(TSecurelinkIdentity::adminContainerPassword));
}

TEST_F(IdentitySettingsTest, FileNamesTheValuesInEveryForm) {
    // The length is given because the fourth byte is zero: without it the string would end after
    // three bytes.
    const std::string der = std::string("\x30\x82\x01\x00\xFF", 5);
    const TCString base64 = tcs::toBase64(der);
    write("client.pfx", der);            // binary
    write("server.b64", base64 + "\n");  // Base64 text
    write("client.pem", "-----BEGIN CERTIFICATE-----\n" + base64 + "\n-----END CERTIFICATE-----\n");
    write("admin.pass", "secret\nsecond line\n");
    // The entries mix a relative file name, found beside the identity file, with an absolute path,
    // and vary the blanks around the key and value. The last key has nothing after its equals
    // sign.
    write("identities.conf",
          "# identities\n"
          "storage-client-container = client.pfx\n"
          "storage-server-certificate=" +
              folder +
              "/server.b64\n"
              "  storage-client-certificate =  client.pem  \n"
              "admin-container-password-file = admin.pass\n"
              "admin-container =\n");
    setenv("SECURELINK_IDENTITIES", (folder + "/identities.conf").c_str(), 1);
    EXPECT_EQ(folder + "/identities.conf", getSecurelinkIdentityFile());

    // All three files come out as the same Base64 text: the binary one is encoded, the text one
    // loses its line end, and the PEM one loses its header and footer lines.
    EXPECT_EQ(base64, getSecurelinkIdentity(TSecurelinkIdentity::storageClientContainer));
    EXPECT_EQ(base64, getSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate));
    EXPECT_EQ(base64, getSecurelinkIdentity(TSecurelinkIdentity::storageClientCertificate));
    // Only the first line of the password file counts, without its line end.
    EXPECT_EQ("secret", getSecurelinkIdentity(TSecurelinkIdentity::adminContainerPassword));
    EXPECT_EQ("", getSecurelinkIdentity(TSecurelinkIdentity::adminContainer));
    EXPECT_EQ("", getSecurelinkIdentity(TSecurelinkIdentity::storageClientContainerPassword));
}

TEST_F(IdentitySettingsTest, ACallersValueWinsUntilReset) {
    write("server.b64", "QUJD\n");
    write("identities.conf", "storage-server-certificate = server.b64\n");
    setenv("SECURELINK_IDENTITIES", (folder + "/identities.conf").c_str(), 1);
    // The caller's setting hides the file's entry until the reset, after which the file supplies
    // the value again.
    setSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate, "");
    EXPECT_EQ("", getSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate));
    resetSecurelinkIdentities();
    EXPECT_EQ("QUJD", getSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate));
}

}  // namespace
