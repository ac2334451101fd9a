// A writer killed at any point of endUpdate leaves the old container or the new one, whole.
#include "containerfixture.h"
#include "storage.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

constexpr const char* kNewPassword = "после-смены-9";

int killAtStage = 0;

void killHere(int stage) {
    if (stage == killAtStage) {
        raise(SIGKILL);
    }
}

// Runs a key change in a child process that dies at the stage (0: one that finishes).
int changeInChild(const std::string& path, int stage) {
    pid_t child = fork();
    if (child == 0) {
        killAtStage = stage;
        pkiapi::setCommitProbe(killHere);
        TLyX509Csp csp;
        bool ok = csp.load(path, ContainerFixture::kPassword) == 0 && csp.beginUpdate() == 0 &&
                  csp.changePassword(ContainerFixture::kPassword, kNewPassword) == 0 &&
                  csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr) == 0 &&
                  csp.endUpdate(false) == 0;
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class CrashTest : public ContainerFixture {};

TEST_F(CrashTest, KilledWriterLeavesTheOldOrTheNewContainer) {
    struct Case {
        int stage;
        bool expectNew;
    };
    // 1: encoded, the file not touched yet; 2: the new file is in place; 0: not killed.
    const std::vector<Case> cases = {{1, false}, {2, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const std::string path = makeContainer("crash" + std::to_string(c.stage), 5);
        const std::string before = testpki::readFile(path);
        const int status = changeInChild(path, c.stage);
        if (c.stage != 0) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        TLyX509Csp csp;
        if (c.expectNew) {
            ASSERT_EQ(csp.load(path, kNewPassword), 0u);
            EXPECT_EQ(csp.reqCount(), 2);
        } else {
            EXPECT_EQ(testpki::readFile(path), before);
            ASSERT_EQ(csp.load(path, kPassword), 0u);
            EXPECT_EQ(csp.reqCount(), 0);
        }
    }
}

TEST_F(CrashTest, KillAtAnArbitraryMomentOfRepeatedCommits) {
    const std::string path = makeContainer("loop", 5);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        TLyX509Csp csp;
        if (csp.load(path, kPassword) != 0) {
            _exit(3);
        }
        for (int round = 0;; ++round) {
            csp.beginUpdate();
            csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr);
            csp.endUpdate(false);
            if (round == 3 && write(ready[1], "r", 1) != 1) {
                _exit(4);
            }
        }
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);  // the child is committing in a loop now
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    EXPECT_EQ(csp.reqCount(), 2);
}

}  // namespace
