// The binding's operations on a key container whose new keys and requests were made beforehand:
// register, status, fetch (with the chain checked against the CA named) and issue.
#include "pkiapi/container.h"
#include "support/jcmptest.h"

namespace jcmptest {
namespace {

// Each test prepares a container in this process, runs the client on it as a separate program, and
// then reads the container back to see what the run changed.
class JcmpClientContainerOperations : public JcmpServiceTest {
  protected:
    // New keys and both requests in the demo container, as the wizard's key step leaves them.
    void makeRequests(const std::string& name) {
        // The object goes out of scope with this helper, before the client opens the same file.
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(container(name), password(name).c_str()), 0u);
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
        ASSERT_EQ(csp.reqCount(), 2);
    }
    ProgramRun onContainer(const std::string& name, const std::string& command,
                           bool withCa = true) {
        std::vector<std::string> args = {"--container", container(name), "--password-file",
                                         passwordFile(name), "--json"};
        // Leaving out the CA file lets a test check that certificates without a trusted chain are
        // refused.
        if (withCa) {
            args.push_back("--ca-file");
            args.push_back(caFile());
        }
        args.push_back(command);
        return client(args);
    }
};

TEST_F(JcmpClientContainerOperations, RegisteredRequestsAreFetchedOnlyWithTrustedChains) {
    makeRequests("due.pfx");
    ProgramRun run = onContainer("due.pfx", "register-all");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;

    run = onContainer("due.pfx", "status-table");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const ContainerState made = inspect("due.pfx");
    // The table is one text, so each request's id is searched for within it.
    for (const std::string& id : made.requestIds)
        EXPECT_NE(jsonOf(run).value("description", "").find(id), std::string::npos) << id;

    run = onContainer("due.pfx", "fetch");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    auto reply = jsonOf(run);
    // Before approval a fetch succeeds with two requests and nothing stored: waiting is not an
    // error. The default of -1 makes a missing field fail the check.
    EXPECT_EQ(reply.value("requests", -1), 2);
    EXPECT_EQ(reply.value("stored", -1), 0);

    ASSERT_EQ(service({"approve", "--all"}).exitStatus, 0);
    // Without the CA certificate no chain is trusted and nothing is stored.
    run = onContainer("due.pfx", "fetch", false);
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    EXPECT_EQ(jsonOf(run).value("stored", -1), 0);
    // The requests must survive the refused fetch, or the next one could not pick up their
    // certificates.
    EXPECT_EQ(inspect("due.pfx").requestIds, made.requestIds);

    run = onContainer("due.pfx", "fetch");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // The same command with the CA named now stores both certificates, which shows that only the
    // missing CA held them back.
    EXPECT_EQ(jsonOf(run).value("stored", -1), 2);
    const ContainerState after = inspect("due.pfx");
    EXPECT_TRUE(after.requestIds.empty());
    EXPECT_EQ(after.verified, 0u);
}

// There is no approve step here: the certificates have to arrive within the single run.
TEST_F(JcmpClientContainerOperations, IssueAllStoresTheCertificates) {
    makeRequests("start.pfx");
    const ProgramRun run = onContainer("start.pfx", "issue-all");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const ContainerState after = inspect("start.pfx");
    EXPECT_TRUE(after.requestIds.empty());
    EXPECT_EQ(after.verified, 0u);
}

TEST_F(JcmpClientContainerOperations, WrongPasswordIsReportedWithTheLibrarysCode) {
    // The line end is part of the file but not of the password, so the refusal is due to the
    // password itself.
    testpki::writeFile(file("wrong.password"), "not-the-password\n");
    const ProgramRun run = client({"--container", container("due.pfx"), "--password-file",
                                   file("wrong.password"), "--json", "status-table"});
    EXPECT_EQ(run.exitStatus, 1);
    // The run fails but still prints its JSON report, with the library's code passed through
    // unchanged.
    EXPECT_EQ(codeOf(jsonOf(run)), 0xC0800201u);
}

}  // namespace
}  // namespace jcmptest
