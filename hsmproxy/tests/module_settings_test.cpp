// The argument string, the address forms and the PSK key file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "argument_string.h"
#include "hsmproxy/rpc/address.h"
#include "module_state.h"
#include "psk_key_file.h"
#include "test_support.h"

namespace hsmproxy {
namespace {

using test::LogCapture;

// The parser writes into the global `g_settings`. Resetting it on both sides keeps values from
// leaking between these tests and into others in the same program.
class ArgumentStringTest : public ::testing::Test {
  protected:
    void SetUp() override { g_settings = ModuleSettings{}; }
    void TearDown() override { g_settings = ModuleSettings{}; }
};

TEST_F(ArgumentStringTest, QuotedValueKeepsItsSpace) {
    parseArgumentString("socket=tcp://127.0.0.1:2345 tls_psk_file='/etc/hsm/my key.psk'");
    EXPECT_STREQ(g_settings.socketAddress, "tcp://127.0.0.1:2345");
    EXPECT_STREQ(g_settings.pskFile, "/etc/hsm/my key.psk");
}

TEST_F(ArgumentStringTest, CasesAndTheirMessages) {
    struct ArgumentCase {
        const char* text;
        const char* socket;
        const char* message;
    };
    // A colon works as separator like the equals sign, and the later of two values stays. A
    // leading space is reported, yet the socket after it is read. Outside quotes a backslash keeps
    // the following space in the value and stays there itself. A backslash with nothing after it
    // stops the parsing with a message, but settings already read remain.
    const std::vector<ArgumentCase> cases = {
        {"mode=1", "", "unrecognized argument: mode=1"},
        {"socket:/run/a socket=/run/b", "/run/b", nullptr},
        {" socket=/run/a", "/run/a", "unrecognized argument: "},
        {"socket=\"/run/with space\"", "/run/with space", nullptr},
        {"socket=/run/a\\ b", "/run/a\\ b", nullptr},
        {"socket=/run/a socket", "/run/a", nullptr},  // no value leaves the setting
        {"socket=/run/a mode=\\", "/run/a",
         "couldn't parse argument string: socket=/run/a mode=\\"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this reset a value left by the case before could satisfy the next one.
        g_settings = ModuleSettings{};
        LogCapture log;
        parseArgumentString(c.text);
        EXPECT_STREQ(g_settings.socketAddress, c.socket);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        } else {
            // A null message means that nothing at all may be logged, not merely that no text is
            // expected.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(ArgumentStringTest, LongValueIsCut) {
    std::string path(400, 'p');
    parseArgumentString(("socket=" + path).c_str());
    // Of 400 characters the first 255 are kept and still end in a terminator, so an overlong value
    // is shortened rather than refused.
    EXPECT_EQ(std::string(g_settings.socketAddress), path.substr(0, 255));
}

TEST(AddressTest, HostAndPortForms) {
    struct AddressCase {
        const char* rest;
        const char* host;
        const char* port;
        bool hasPort;
    };
    // Brackets are stripped from the host, and colons between them do not start a port. `hasPort`
    // tells a missing port from the text alone, where the port is an empty string.
    const std::vector<AddressCase> cases = {
        {"127.0.0.1:2345", "127.0.0.1", "2345", true},
        {"[::1]:2345", "::1", "2345", true},
        {"host", "host", "", false},
        {"[fe80::1]", "fe80::1", "", false},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.rest);
        RpcHostPort parsed = rpcSplitHostPort(c.rest);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.hasPort, c.hasPort);
    }
    EXPECT_EQ(rpcAddressTransport("tls://[::1]:2345"), RpcTransport::tls);
    // The scheme is compared with its case, so "TCP" is not recognized and the whole address
    // counts as local.
    EXPECT_EQ(rpcAddressTransport("TCP://host:1"), RpcTransport::local);
}

class PskKeyFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep runs in parallel from sharing a directory.
        directory_ = std::filesystem::temp_directory_path() /
                     ("hsmproxy-psk-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::string write(const std::string& content) {
        std::string path = (directory_ / "key.psk").string();
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is returned. Binary mode keeps "\r\n" as written. A second call replaces
        // the file.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::filesystem::path directory_;
};

TEST_F(PskKeyFileTest, FirstLineWithColonAndMixedCaseHex) {
    std::string path = write("no colon here\nclient:aB0f\r\nother:0000\n");
    unsigned char key[16];
    // The line without a colon is skipped, the carriage return is not taken as a digit, and the
    // four digits give two bytes. The third line is not reached.
    ASSERT_EQ(readPskKeyFile(path.c_str(), key, sizeof key), 2u);
    EXPECT_EQ(key[0], 0xAB);
    EXPECT_EQ(key[1], 0x0F);
}

TEST_F(PskKeyFileTest, BadKeysAreRefusedWithTheirMessage) {
    struct KeyCase {
        const char* content;
        size_t keySize;
        const char* message;
    };
    // The reported position is the number of the digit pair, counted from 1: `g` sits in the first
    // pair of "0g12", `z` in the third of "0011zz". Eight digits make 4 bytes, too many for a key
    // size of 2.
    const std::vector<KeyCase> cases = {
        {"id:abc\n", 16, "un-even length TLS-PSK key"},
        {"id:0g12\n", 16, "bad TLS-PSK 'id' hex char at position 1 (g)"},
        {"id:0011zz\n", 16, "bad TLS-PSK 'id' hex char at position 3 (z)"},
        {"id:00112233\n", 2, "too long TLS-PSK 'id' key (max 2)"},
        {"id:\n", 16, "Failed loading TLS-PSK 'id' from keyfile '%s'"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.content);
        std::string path = write(c.content);
        unsigned char key[16];
        LogCapture log;
        EXPECT_EQ(readPskKeyFile(path.c_str(), key, c.keySize), 0u);
        char expected[512];
        // The last message contains `%s` and takes the path; the others have no conversion, and
        // printf ignores surplus arguments.
        std::snprintf(expected, sizeof expected, c.message, path.c_str());
        EXPECT_TRUE(log.has(expected));
        // True when the message does not start with "Failed". A specific reason is followed by the
        // general line, while the empty key logs the general line alone, already checked above.
        if (std::string(c.message).rfind("Failed", 0) != 0) {
            EXPECT_TRUE(log.has("Failed loading TLS-PSK 'id' from keyfile '" + path + "'"));
        }
    }
}

TEST_F(PskKeyFileTest, OverlongLineEndsTheReading) {
    std::string path = write(std::string(1100, 'x') + "\nid:0011\n");
    unsigned char key[16];
    // The second line is a valid key, so 0 shows that the overlong line ends the search instead of
    // being skipped.
    EXPECT_EQ(readPskKeyFile(path.c_str(), key, sizeof key), 0u);
}

TEST_F(PskKeyFileTest, LineLengthLimitCountsTheLineFeed) {
    const std::string filler = "#" + std::string(1020, 'x');  // 1021 characters
    unsigned char key[512];
    // With its line feed the filler has 1022 characters and is accepted; one more `x` makes 1023
    // and ends the reading. Lines without a line feed agree: 3 + 1018 = 1021 characters pass and
    // give 1018 / 2 = 509 bytes, 3 + 1020 = 1023 do not. The refused key would be 510 bytes and
    // fit in `key`, so the line length is what stops it.
    EXPECT_EQ(readPskKeyFile(write(filler + "\nid:0011\n").c_str(), key, sizeof key), 2u);
    EXPECT_EQ(readPskKeyFile(write(filler + "x\nid:0011\n").c_str(), key, sizeof key), 0u);
    EXPECT_EQ(readPskKeyFile(write("id:" + std::string(1018, '0')).c_str(), key, 512), 509u);
    EXPECT_EQ(readPskKeyFile(write("id:" + std::string(1020, '0')).c_str(), key, 512), 0u);
}

TEST_F(PskKeyFileTest, MissingFileIsLogged) {
    std::string path = (directory_ / "absent").string();
    unsigned char key[16];
    LogCapture log;
    // The directory exists, so the failure and the system's error text concern the file alone.
    EXPECT_EQ(readPskKeyFile(path.c_str(), key, sizeof key), 0u);
    EXPECT_TRUE(log.has("can't open TLS-PSK keyfile '" + path +
                        "' for reading : No such file or directory"));
}

}  // namespace
}  // namespace hsmproxy
