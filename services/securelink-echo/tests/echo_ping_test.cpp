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

    static std::string readLog(const std::string& log) {
        std::ifstream in(pki_->dir().file(log));
        return {std::istreambuf_iterator<char>(in), {}};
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
        const std::string printed = readLog(log);
        EXPECT_EQ(printed.find("[40900004] ") != std::string::npos, verbose) << printed;
    }
}

// A value the program cannot take: status 2, the program and the option named, the usage after.
TEST_F(EchoPingTest, WrongValuesAreRefusedWithTheUsage) {
    const std::vector<std::string> echoRequired = {"--container",     pki_->server.container,
                                                   "--password-file", pki_->server.passwordFile,
                                                   "--trust",         pki_->alice.certificate};
    const std::vector<std::string> pingRequired = {"--connect",       "127.0.0.1:1",
                                                   "--container",     pki_->alice.container,
                                                   "--password-file", pki_->alice.passwordFile,
                                                   "--server-cert",   pki_->server.certificate};
    const struct {
        const char* program;
        const char* name;
        const std::vector<std::string>& required;
        std::vector<std::string> wrong;
        const char* usage;
    } cases[] = {
        {SECURELINK_ECHO_PATH,
         "securelink-echo",
         echoRequired,
         {"--listen", "no-port"},
         "securelink-echo --listen"},
        {SECURELINK_ECHO_PATH,
         "securelink-echo",
         echoRequired,
         {"--listen", "127.0.0.1:0", "--revision", "65536"},
         "securelink-echo --listen"},
        {SECURELINK_PING_PATH,
         "securelink-ping",
         pingRequired,
         {"--sizes", "1,x"},
         "securelink-ping --connect"},
        {SECURELINK_PING_PATH,
         "securelink-ping",
         pingRequired,
         {"--count", "0"},
         "securelink-ping --connect"},
    };
    int run = 0;
    for (const auto& c : cases) {
        const std::string option = c.wrong[c.wrong.size() - 2];
        // The log file is appended to: one for each run.
        const std::string log = "refused" + std::to_string(++run) + ".log";
        SCOPED_TRACE(std::string(c.name) + " " + option);
        std::vector<std::string> arguments = c.required;
        arguments.insert(arguments.end(), c.wrong.begin(), c.wrong.end());
        TServiceProcess program(c.program, arguments, pki_->dir().file(log));
        EXPECT_EQ(2, program.wait());
        const std::string printed = readLog(log);
        const std::string message = printed.substr(0, printed.find('\n'));
        EXPECT_EQ(0u, message.rfind(std::string(c.name) + ": ", 0)) << printed;
        EXPECT_NE(std::string::npos, message.find(option)) << printed;
        EXPECT_NE(std::string::npos, printed.find(c.usage, message.size())) << printed;
    }
}

}  // namespace
