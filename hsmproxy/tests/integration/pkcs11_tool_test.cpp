// A consumer no one here wrote: pkcs11-tool (opensc) runs its self-test through libhsmproxy.so
// and hsmproxyd, and lists the same objects and mechanisms as it does on SoftHSM2 directly.
#include <gtest/gtest.h>

#include "pkcs11_backend.h"
#include "tools.h"

namespace pkcs11test {
namespace {

class Pkcs11Tool : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto missing = missingTools(true); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        backend_ = std::make_unique<Pkcs11Backend>(Backend::local);
        ASSERT_EQ("", backend_->error());
        // The module appends ".pkcs11" to an address from the environment.
        const std::string address = backend_->daemon().address();
        ASSERT_TRUE(address.ends_with(".pkcs11")) << address;
        environment_ = {"HSMPROXY_SOCKET=" + address.substr(0, address.size() - 7)};
        if (!tools().sanitizerPreload.empty()) {
            // pkcs11-tool's own leaks are not ours to judge.
            environment_.push_back("LD_PRELOAD=" + tools().sanitizerPreload);
            environment_.push_back("ASAN_OPTIONS=detect_leaks=0");
        }
        makeKey("EC:prime256v1", "02", "ec-key");
    }

    void makeKey(const std::string& type, const std::string& id, const std::string& label) {
        const auto made = direct({"--keypairgen", "--key-type", type, "--id", id, "--label", label,
                                  "--login", "--pin", kUserPin});
        ASSERT_EQ(0, made.exitCode) << made.output;
    }

    CommandResult direct(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(),
                         {tools().pkcs11Tool, "--module", tools().softhsmModule});
        return runCommand(arguments);
    }

    CommandResult proxied(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {tools().pkcs11Tool, "--module", tools().proxyModule});
        return runCommand(arguments, environment_);
    }

    std::unique_ptr<Pkcs11Backend> backend_;
    std::vector<std::string> environment_;
};

TEST_F(Pkcs11Tool, SelfTestPassesThroughTheDaemon) {
    const auto result = proxied({"--test", "--login", "--pin", kUserPin});
    EXPECT_EQ(0, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("No errors")) << result.output;
}

// With an RSA key the self-test signs, verifies and decrypts with it. SoftHSM2 2.6 refuses the
// OAEP hash pkcs11-tool 0.23 picks, so the run fails there directly too: through the daemon it
// must fail identically, every line and the exit status.
TEST_F(Pkcs11Tool, SelfTestWithAnRsaKeyMatchesTheDirectRun) {
    makeKey("rsa:2048", "01", "rsa-key");
    const auto expected = direct({"--test", "--login", "--pin", kUserPin});
    const auto actual = proxied({"--test", "--login", "--pin", kUserPin});
    EXPECT_EQ(expected.exitCode, actual.exitCode);
    EXPECT_EQ(expected.output, actual.output);
    EXPECT_NE(std::string::npos, actual.output.find("RSA-PKCS: OK")) << actual.output;
}

TEST_F(Pkcs11Tool, ListingsEqualTheDirectOnes) {
    makeKey("rsa:2048", "01", "rsa-key");
    const std::vector<std::vector<std::string>> listings = {
        {"--list-objects", "--login", "--pin", kUserPin},
        {"--list-mechanisms"},
        {"--list-token-slots"}};
    for (const auto& listing : listings) {
        SCOPED_TRACE(listing[0]);
        const auto expected = direct(listing);
        ASSERT_EQ(0, expected.exitCode) << expected.output;
        const auto actual = proxied(listing);
        ASSERT_EQ(0, actual.exitCode) << actual.output;
        EXPECT_EQ(expected.output, actual.output);
    }
    EXPECT_NE(std::string::npos, direct(listings[0]).output.find("rsa-key"));
}

}  // namespace
}  // namespace pkcs11test
