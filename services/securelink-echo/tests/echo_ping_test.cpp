// securelink-echo and securelink-ping as programs: the echo server started on a free port and
// awaited by its readiness line, the ping run against it with trusted and untrusted identities.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "serviceprocess.h"
#include "session_pki.h"

namespace {

class EchoPingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pki_ = new SessionPki(); }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }

    // The echo server trusting alice and bob, on a free port; its standard error goes to log.
    static std::unique_ptr<TServiceProcess> startEcho(std::vector<std::string> extra = {},
                                                      const std::string& log = "echo.log") {
        std::vector<std::string> arguments = {"--listen",        "127.0.0.1:0",
                                              "--container",     pki_->server.container,
                                              "--password-file", pki_->server.passwordFile,
                                              "--trust",         pki_->alice.certificate,
                                              "--trust",         pki_->bob.certificate,
                                              "--revision",      "7"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<TServiceProcess>(SECURELINK_ECHO_PATH, arguments,
                                                 pki_->dir().file(log));
    }

    // HOST:PORT from the readiness line, empty when there is none.
    static std::string addressOf(const TServiceProcess& echo) {
        const std::string& ready = echo.output();
        const std::string prefix = "securelink-echo: ready on ";
        if (ready.rfind(prefix, 0) != 0) {
            return {};
        }
        return ready.substr(prefix.size(), ready.find('\n') - prefix.size());
    }

    static int ping(const std::string& address, const SessionIdentity& client,
                    const SessionIdentity& server, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--connect",       address,
                                              "--container",     client.container,
                                              "--password-file", client.passwordFile,
                                              "--server-cert",   server.certificate};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        TServiceProcess program(SECURELINK_PING_PATH, arguments, pki_->dir().file("ping.log"));
        return program.wait();
    }

    static inline SessionPki* pki_ = nullptr;
};

TEST_F(EchoPingTest, PingSucceedsOnlyWhenBothEndsAreTrusted) {
    const std::unique_ptr<TServiceProcess> echo = startEcho();
    const std::string address = addressOf(*echo);
    ASSERT_FALSE(address.empty()) << "readiness line: " << echo->output();
    EXPECT_NE(std::string::npos, address.find("127.0.0.1:"));
    EXPECT_EQ(std::string::npos, address.find(":0"));

    EXPECT_EQ(0, ping(address, pki_->alice, pki_->server,
                      {"--sizes", "0,1,8,1000,70000,200000", "--count", "3"}));
    // The server's certificate is not the one the client was told to trust.
    EXPECT_NE(0, ping(address, pki_->bob, pki_->rogue));
    EXPECT_EQ(0, ping(address, pki_->bob, pki_->rogue, {"--no-verify-server"}));
    // The echo server does not know the client.
    EXPECT_NE(0, ping(address, pki_->rogue, pki_->server));
    EXPECT_EQ(2, ping(address, pki_->alice, pki_->server, {"--sizes", "1,x"}));

    EXPECT_EQ(0, echo->stop());
}

// The event log (here the session's start, code 0x40900004) reaches standard error only with
// --verbose; otherwise it goes to the system log.
TEST_F(EchoPingTest, EventLinesOnStandardErrorOnlyWithVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "without --verbose");
        const std::string log = verbose ? "verbose.log" : "quiet.log";
        const std::unique_ptr<TServiceProcess> echo = startEcho(
            verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{}, log);
        const std::string address = addressOf(*echo);
        ASSERT_FALSE(address.empty()) << "readiness line: " << echo->output();
        EXPECT_EQ(0, ping(address, pki_->alice, pki_->server));
        EXPECT_EQ(0, echo->stop());
        std::ifstream in(pki_->dir().file(log));
        const std::string printed{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(printed.find("[40900004] ") != std::string::npos, verbose) << printed;
    }
}

}  // namespace
