// Usage errors never reach the service: a message on standard error, nothing on standard
// output, exit status 1.
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace jcmptest {
namespace {

TEST(JcmpClientCommandLine, UsageErrorsAreRefusedBeforeAnyExchange) {
    const char* program = std::getenv("JCMP_CLIENT_PROGRAM");
    ASSERT_NE(program, nullptr);
    const std::string url = "http://127.0.0.1:9/";
    const std::vector<std::vector<std::string>> cases = {
        {"--url", url},                                         // no command
        {"status", "8", "01"},                                  // no --url
        {"--url", url, "frobnicate"},                           // unknown command
        {"--url", url, "register", "8"},                        // an operand missing
        {"--url", url, "status", "x", "01"},                    // a class that is not a number
        {"--url", url, "load", "20", "01", "--capacity", "0"},  // an empty buffer
        {"--url", url, "--password", "secret", "fetch"},        // passwords only from files
        {"--url", url, "status", "8", "01", "--early"},         // an option of another command
        {"--url", url, "fetch"},                                // a container command without one
        {"--url", url, "--container", "c.pfx", "status", "8", "01"},
        {"--url", url, "--container", "c.pfx", "renew", "--wait"},  // a value missing
    };
    ASSERT_FALSE(cases.empty());
    for (const auto& arguments : cases) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun run = runProgram(argv);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(JcmpClientCommandLine, HelpAndVersionNeedNoService) {
    const char* program = std::getenv("JCMP_CLIENT_PROGRAM");
    ASSERT_NE(program, nullptr);
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = runProgram({program, option});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("jcmp-client"), std::string::npos);
    }
}

}  // namespace
}  // namespace jcmptest
