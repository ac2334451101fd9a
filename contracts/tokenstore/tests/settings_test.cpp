// Module paths and the default start password: settings, never built-in values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tokenstore/settings.h"

namespace {

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        // Values inherited from the shell that runs the tests would otherwise count as
        // configuration and break the checks for empty defaults.
        unsetenv("LYX_CTX_DEF_PIN_FILE");
        unsetenv("LYX_PKCS11_MODULE");
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tokenstore-settings-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the folder's real name can be taken
        // from the same string afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        // What the setters store outlives a test. Storing an empty text takes the override away
        // again.
        setCTXDef_p("");
        setP11ModulePath(kP11MediaHSM, "");
        setP11ModulePath(3, "");
        std::filesystem::remove_all(directory_);
    }
    std::filesystem::path directory_;
};

TEST_F(Settings, StartPasswordIsEmptyUntilConfigured) {
    EXPECT_EQ(getCTXDef_p(), "");

    const auto file = directory_ / "start-pin";
    // Only the first line counts, and its carriage return must go too: "from-file-1\r\n" gives
    // "from-file-1".
    std::ofstream(file) << "from-file-1\r\nsecond line\n";
    setenv("LYX_CTX_DEF_PIN_FILE", file.c_str(), 1);
    EXPECT_EQ(getCTXDef_p(), "from-file-1");

    setCTXDef_p("from-setter");
    EXPECT_EQ(getCTXDef_p(), "from-setter");
    // Clearing the override uncovers the file again, so the setter hides the file's value without
    // replacing it.
    setCTXDef_p("");
    EXPECT_EQ(getCTXDef_p(), "from-file-1");

    // A file that is missing gives an empty password, not the one read a moment ago.
    setenv("LYX_CTX_DEF_PIN_FILE", (directory_ / "missing").c_str(), 1);
    EXPECT_EQ(getCTXDef_p(), "");
}

TEST_F(Settings, ModulePathPrefersTheSetterThenTheEnvironment) {
    setenv("LYX_PKCS11_MODULE", "/opt/hsm/libvendor.so", 1);
    EXPECT_EQ(getP11ModulePath(kP11MediaHSM), "/opt/hsm/libvendor.so");
    setP11ModulePath(kP11MediaHSM, "/opt/other.so");
    EXPECT_EQ(getP11ModulePath(kP11MediaHSM), "/opt/other.so");
    // Other media types take no environment default.
    EXPECT_EQ(getP11ModulePath(3), "");
    setP11ModulePath(3, "/opt/usb.so");
    EXPECT_EQ(getP11ModulePath(3), "/opt/usb.so");
}

TEST(WipeSecret, EmptiesTheText) {
    TCString pin = "12345678";
    wipeSecret(pin);
    EXPECT_TRUE(pin.empty());
}

}  // namespace
