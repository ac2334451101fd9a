// renew against a real registration service: a start container is issued at once, a due one is
// registered, waits for the operator and is fetched by the next run; the container is read back
// with the key-container library each time.
#include "pkiapi/container.h"
#include "support/jcmptest.h"

namespace jcmptest {
namespace {

// Has to satisfy the container's password rules, or the runs that use it stop before any key is
// made.
constexpr const char* kNewPassword = "Zx7#Kq2!vRt9";
// The code for opening a container with the wrong password; here it proves that the old password
// has stopped working.
constexpr TResult kWrongPassword = 0xC0800201u;

// Tests take a container's state before a run, start renew as a separate program and compare the
// state afterwards. Exit status and JSON reply are checked as well, since scripts depend on them.
class JcmpClientRenew : public JcmpServiceTest {
  protected:
    void SetUp() override {
        JcmpServiceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the paths are used.
        if (HasFatalFailure())
            return;
        newPasswordFile_ = file("new.password");
        testpki::writeFile(newPasswordFile_, std::string(kNewPassword) + "\n");
    }

    // Extra options go in front of the command word. The container's original password file is
    // always named, so this helper no longer fits once a run has changed the password.
    ProgramRun renew(const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--container", container(name), "--password-file", passwordFile(name),
            "--ca-file",   caFile(),        "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("renew");
        return client(args);
    }
    // After a renew with the new password: the old one no longer opens the container.
    void expectNewCertificate(const std::string& name, const ContainerState& before,
                              const std::string& passwordNow) {
        // The state in before must be taken ahead of the first run, since a changed key id is the
        // proof of new keys. Loading is asserted first, so a wrong password shows up as such and
        // not as a row of other mismatches.
        const ContainerState after = inspectContainer(container(name), passwordNow, caFile());
        ASSERT_EQ(after.loaded, 0u);
        EXPECT_NE(after.certificateKeyId, before.certificateKeyId) << "no new keys";
        EXPECT_TRUE(after.requestIds.empty()) << "requests left without certificates";
        EXPECT_EQ(after.verified, 0u) << "certificate does not verify to the service's CA";
    }

    std::string newPasswordFile_;
};

TEST_F(JcmpClientRenew, StartContainerIsIssuedAtOnce) {
    const ContainerState before = inspect("start.pfx");
    ASSERT_EQ(before.loaded, 0u);

    const ProgramRun run = renew("start.pfx", {"--new-password-file", newPasswordFile_});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto reply = jsonOf(run);
    EXPECT_EQ(codeOf(reply), 0u);
    EXPECT_EQ(reply.value("status", ""), "issued");
    // The defaults differ on purpose: if both fields were missing, -1 against -2 would still fail.
    EXPECT_EQ(reply.value("stored", -1), reply.value("requests", -2));

    expectNewCertificate("start.pfx", before, kNewPassword);
    // The state is read with the container's original password, which must be refused now.
    EXPECT_EQ(inspect("start.pfx").loaded, kWrongPassword);
}

// Three runs over one container: the first makes the keys and registers the requests, the second
// finds them still waiting, and the third stores the certificates after approval.
TEST_F(JcmpClientRenew, DueContainerWaitsForApprovalAndIsFetchedByTheNextRun) {
    const ContainerState before = inspect("due.pfx");
    ASSERT_EQ(before.loaded, 0u);

    ProgramRun run = renew("due.pfx", {"--new-password-file", newPasswordFile_});
    // Status 2 is kRenewWaiting: the requests are registered but no certificate has come yet.
    ASSERT_EQ(run.exitStatus, 2) << run.out << run.err;
    EXPECT_EQ(jsonOf(run).value("status", ""), "waiting");
    // The new password already applies while the requests wait, so the later runs have to use it.
    const ContainerState waiting = inspectContainer(container("due.pfx"), kNewPassword, caFile());
    ASSERT_EQ(waiting.requestIds.size(), 2u);

    // Still waiting: the run asks again and makes no new keys.
    const std::string passwordNow = file("now.password");
    // Written without a line end, unlike the file from SetUp; both forms must be read alike.
    testpki::writeFile(passwordNow, kNewPassword);
    const std::vector<std::string> again = {"--container",     container("due.pfx"),
                                            "--password-file", passwordNow,
                                            "--ca-file",       caFile(),
                                            "--json",          "renew"};
    run = client(again);
    ASSERT_EQ(run.exitStatus, 2) << run.out << run.err;
    // Equal ids show that the second run kept the requests and did not replace them with new ones.
    EXPECT_EQ(inspectContainer(container("due.pfx"), kNewPassword, caFile()).requestIds,
              waiting.requestIds);

    const ProgramRun approved = service({"approve", "--all"});
    ASSERT_EQ(approved.exitStatus, 0) << approved.err;
    run = client(again);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(jsonOf(run).value("stored", -1), 2);
    // Compared with the state before the first run, so the key change is checked across all three.
    expectNewCertificate("due.pfx", before, kNewPassword);
}

// The client runs in the background while this process plays the operator, so approval arrives
// during its wait.
TEST_F(JcmpClientRenew, WaitPollsUntilTheOperatorApproves) {
    const ContainerState before = inspect("due.pfx");
    BackgroundProgram waiting;
    std::vector<std::string> argv = {std::getenv("JCMP_CLIENT_PROGRAM"),
                                     "--url",
                                     url(),
                                     "--container",
                                     container("due.pfx"),
                                     "--password-file",
                                     passwordFile("due.pfx"),
                                     "--ca-file",
                                     caFile(),
                                     "--json",
                                     "renew",
                                     "--wait",
                                     "60"};
    ASSERT_TRUE(waiting.start(argv));
    // The operator approves once both requests are registered.
    bool registered = false;
    // Each round reads the container and the service's list again. The attempt limit ends the loop
    // if the requests never appear.
    for (int attempt = 0; attempt < 5000 && !registered; ++attempt) {
        const ContainerState made = inspect("due.pfx");
        const ProgramRun listed = service({"list"});
        // Two conditions come first: the container holds both requests and the list was read. Each
        // id must then appear in the list, so with one of two registered the flag drops back to
        // false and the loop goes on. Approving at that point would miss the second request.
        registered = made.requestIds.size() == 2 && listed.exitStatus == 0;
        for (const std::string& id : made.requestIds)
            registered = registered && listed.out.find(id) != std::string::npos;
    }
    ASSERT_TRUE(registered);
    ASSERT_EQ(service({"approve", "--all"}).exitStatus, 0);
    ASSERT_TRUE(registered);
    const ProgramRun run = waiting.wait();
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // No new password was given, so the original one must still open the container.
    expectNewCertificate("due.pfx", before, password("due.pfx"));
}

TEST_F(JcmpClientRenew, KeysNotYetDueStayUnlessEarlyIsAsked) {
    // confirm() in unattendeddialogs.cpp says no to a valid certificate without waiting requests
    // unless --early is given. The refused run must leave the same key and no requests.
    const ContainerState before = inspect("notdue.pfx");
    const ProgramRun run = renew("notdue.pfx");
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    EXPECT_EQ(codeOf(jsonOf(run)), 0xC0C0032Du);
    const ContainerState after = inspect("notdue.pfx");
    EXPECT_EQ(after.certificateKeyId, before.certificateKeyId);
    EXPECT_TRUE(after.requestIds.empty());

    // Asked for, the early change is issued at once: the service accepts early changes.
    const ProgramRun early = renew("notdue.pfx", {"--early"});
    ASSERT_EQ(early.exitStatus, 0) << early.out << early.err;
    EXPECT_EQ(jsonOf(early).value("status", ""), "issued");
    // The state in before still holds, because the refused run changed nothing.
    expectNewCertificate("notdue.pfx", before, password("notdue.pfx"));
}

TEST_F(JcmpClientRenew, WeakNewPasswordChangesNothing) {
    // Replaces the acceptable password that SetUp wrote to this file.
    testpki::writeFile(newPasswordFile_, "password1\n");
    const ProgramRun run = renew("start.pfx", {"--new-password-file", newPasswordFile_});
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const ContainerState after = inspect("start.pfx");
    // A refused password must stop the change before the container is touched: the old password
    // still works and no request was made.
    EXPECT_EQ(after.loaded, 0u) << "the old password must still open the container";
    EXPECT_TRUE(after.requestIds.empty());
}

TEST_F(JcmpClientRenew, PasswordFromStandardInput) {
    const ContainerState before = inspect("start.pfx");
    // No password file is named, so the password comes through standard input. That is not a
    // terminal here, and readSecretFromInput then reads the line without a prompt.
    const ProgramRun run =
        client({"--container", container("start.pfx"), "--ca-file", caFile(), "--json", "renew"},
               password("start.pfx") + "\n");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    expectNewCertificate("start.pfx", before, password("start.pfx"));
}

TEST_F(JcmpClientRenew, RequestsTheServiceNeverGotAreSentAgain) {
    // Keys and requests made while the service could not be reached.
    {
        // The scope closes the library's object before the client opens the same container.
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(container("due.pfx"), password("due.pfx").c_str()), 0u);
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    }
    const ContainerState made = inspect("due.pfx");
    ASSERT_EQ(made.requestIds.size(), 2u);

    ProgramRun run = renew("due.pfx");
    ASSERT_EQ(run.exitStatus, 2) << run.out << run.err;
    // The ids are the same as before the run: the waiting requests were sent as they were, with no
    // new keys made for them.
    EXPECT_EQ(inspect("due.pfx").requestIds, made.requestIds);
    ASSERT_EQ(service({"approve", "--all"}).exitStatus, 0);
    // The second run can use the original password again, since no new one was asked for.
    run = renew("due.pfx");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const ContainerState after = inspect("due.pfx");
    EXPECT_TRUE(after.requestIds.empty());
    EXPECT_EQ(after.verified, 0u);
}

TEST_F(JcmpClientRenew, UnreachableServiceLeavesTheContainerAsItWas) {
    const ContainerState before = inspect("due.pfx");
    // Started directly so that --url can name a closed port. A new password is given as well, to
    // show that it does not take effect when the service cannot be reached.
    const ProgramRun run =
        runProgram({std::getenv("JCMP_CLIENT_PROGRAM"), "--url",
                    "http://127.0.0.1:" + std::to_string(closedPort()) + "/", "--container",
                    container("due.pfx"), "--password-file", passwordFile("due.pfx"),
                    "--new-password-file", newPasswordFile_, "--json", "renew"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(codeOf(jsonOf(run)), 0xC0C0274Du);
    const ContainerState after = inspect("due.pfx");
    // Opening with the original password proves that the password change was not kept; the key id
    // and the empty request list prove the same for the keys.
    EXPECT_EQ(after.loaded, 0u);
    EXPECT_EQ(after.certificateKeyId, before.certificateKeyId);
    EXPECT_TRUE(after.requestIds.empty());
}

}  // namespace
}  // namespace jcmptest
