// The daemon's command line, listen addresses and pre-shared key file.
#include <gtest/gtest.h>

#include "daemon_options.h"
#include "listen_address.h"
#include "psk_key_file.h"

namespace hsmproxyd {
namespace {

TEST(DaemonOptions, ParsesTheDocumentedForm) {
    // Each option takes the word after it as its value. The port 0 and the spin time 0 check that
    // a zero is accepted as a value.
    const char* argv[] = {
        "hsmproxyd", "--module",    "/lib/m.so", "--listen",    "tls://[::1]:0", "--psk-file",
        "/etc/k",    "--log-level", "debug",     "--max-frame", "65536",         "--spin-us",
        "0"};
    std::string error;
    const auto options = parseDaemonOptions(std::size(argv), argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ("/lib/m.so", options->modulePath);
    EXPECT_EQ("tls://[::1]:0", options->listenAddress);
    EXPECT_EQ("/etc/k", options->pskFile);
    EXPECT_EQ(LogLevel::debug, options->logLevel);
    EXPECT_EQ(65536u, options->maxFrameSize);
    EXPECT_EQ(0, options->spinMicroseconds);
    // No option here asks for a worker, so the flag has to stay off.
    EXPECT_FALSE(options->worker);
}

TEST(DaemonOptions, RefusesIncompleteOrUnknownOptions) {
    // In order: no module, no listen address, an option without its value, an unknown option, an
    // unknown log level, and three bad frame sizes. Of those, 12 is too small, 1x has a character
    // after the number, and 16777217 is one more than 16 MiB.
    const std::vector<std::vector<const char*>> cases = {
        {"hsmproxyd", "--listen", "/s"},
        {"hsmproxyd", "--module", "/m"},
        {"hsmproxyd", "--module", "/m", "--listen"},
        {"hsmproxyd", "--module", "/m", "--listen", "/s", "--frobnicate", "1"},
        {"hsmproxyd", "--module", "/m", "--listen", "/s", "--log-level", "loud"},
        {"hsmproxyd", "--module", "/m", "--listen", "/s", "--max-frame", "12"},
        {"hsmproxyd", "--module", "/m", "--listen", "/s", "--max-frame", "1x"},
        {"hsmproxyd", "--module", "/m", "--listen", "/s", "--max-frame", "16777217"},
    };
    for (const auto& argv : cases) {
        std::string error;
        EXPECT_FALSE(parseDaemonOptions(static_cast<int>(argv.size()), argv.data(), error))
            << argv.back();
        // A refusal has to leave a message as well as an empty result.
        EXPECT_FALSE(error.empty());
    }
    // Help is accepted without the module and listen address that are otherwise required.
    const char* help[] = {"hsmproxyd", "--help"};
    std::string error;
    EXPECT_TRUE(parseDaemonOptions(2, help, error)->help);
}

TEST(ListenAddress, Forms) {
    // For a local address the third text is the path and the port is empty. In the rows that are
    // not valid, the transport and the texts are fillers that are not compared.
    struct Case {
        const char* text;
        bool valid;
        Transport transport;
        const char* hostOrPath;
        const char* port;
    } cases[] = {
        {"/run/hsm/sock.pkcs11", true, Transport::local, "/run/hsm/sock.pkcs11", ""},
        {"tcp://127.0.0.1:2345", true, Transport::tcp, "127.0.0.1", "2345"},
        {"tls://[::1]:0", true, Transport::tls, "::1", "0"},
        {"tls://localhost:99", true, Transport::tls, "localhost", "99"},
        {"tcp://host", false, Transport::tcp, "", ""},
        {"tcp://:80", false, Transport::tcp, "", ""},
        {"tcp://[::1:80", false, Transport::tcp, "", ""},
        {"tcp://host:http", false, Transport::tcp, "", ""},
        {"tcp://host:70000", false, Transport::tcp, "", ""},
        {"", false, Transport::local, "", ""},
        {"TCP://host:1", true, Transport::local, "TCP://host:1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto address = parseListenAddress(c.text, error);
        ASSERT_EQ(c.valid, address.has_value()) << error;
        if (!c.valid) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(c.transport, address->transport);
        EXPECT_EQ(c.hostOrPath, c.transport == Transport::local ? address->path : address->host);
        EXPECT_EQ(c.port, address->port);
        // Formatting must give back the very text that was parsed, including the brackets around
        // ::1, which the parsed host does not keep.
        EXPECT_EQ(c.text, formatListenAddress(*address));
    }
    std::string error;
    // A socket path has to fit into sun_path, which is 108 bytes on Linux, so 120 characters are
    // refused.
    EXPECT_FALSE(parseListenAddress(std::string(120, 'x'), error));
}

TEST(PskKeyFile, FirstLineWithAColonHoldsTheKey) {
    // The first case skips a line without a colon, reads hex digits of either case, drops the
    // carriage return and ignores the later identity. Positions in the messages count pairs of
    // digits from 1: in 00112z the bad character is in the third pair, 2z, so the position is 3.
    struct Case {
        const char* text;
        std::vector<std::uint8_t> key;
        const char* error;
    } cases[] = {
        {"comment line\nclient:aB0f\r\nother:0000\n", {0xAB, 0x0F}, ""},
        {":00ff", {0x00, 0xFF}, ""},
        {"id:abc\n", {}, "un-even length TLS-PSK key"},
        {"id:0g12\n", {}, "bad TLS-PSK 'id' hex char at position 1 (g)"},
        {"id:00112z\n", {}, "bad TLS-PSK 'id' hex char at position 3 (z)"},
        {"id:\n", {}, "empty TLS-PSK key"},
        {"no colon here\n", {}, "no line with an identity and a key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = hsmproxy::parsePskKeyText(c.text, kMaxPskLength);
        EXPECT_EQ(c.error, result.message);
        // An empty key in the table marks a case that must fail; no valid case has one.
        if (c.key.empty()) {
            EXPECT_NE(hsmproxy::PskKeyFault::none, result.fault);
        } else {
            ASSERT_EQ(hsmproxy::PskKeyFault::none, result.fault);
            EXPECT_EQ(c.key, result.value.key);
        }
    }
    // Two digits make one byte, so with a limit of 256 this is 514 digits for 257 bytes, one byte
    // too many.
    const auto result =
        hsmproxy::parsePskKeyText("id:" + std::string(2 * (kMaxPskLength + 1), 'a'), kMaxPskLength);
    EXPECT_NE(hsmproxy::PskKeyFault::none, result.fault);
    EXPECT_EQ("too long TLS-PSK 'id' key (max 256)", result.message);
}

}  // namespace
}  // namespace hsmproxyd
