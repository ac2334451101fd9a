// A writer killed at any point of endUpdate leaves the old container or the new one, whole.
#include "containerfixture.h"
#include "storage.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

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

class CrashTest : public ContainerFixture {
  protected:
    // A commit that dies in the middle of writing its temporary file: the write past the file
    // size limit kills it (SIGXFSZ). The child's wait status.
    static int commitKilledWhileWriting(const std::string& path) {
        const std::size_t size = testpki::readFile(path).size();
        pid_t child = fork();
        if (child == 0) {
            rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            TLyX509Csp csp;
            if (csp.load(path, kPassword) != 0) {
                _exit(3);
            }
            rlimit limit{size / 2, size / 2};
            setrlimit(RLIMIT_FSIZE, &limit);
            csp.changePassword(kPassword, kNewPassword);
            _exit(4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    // The files beside the container that carry its name.
    std::vector<std::string> temporariesOf(const std::string& path) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = entry.path().string();
            if (name != path && name.rfind(path + ".", 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }
};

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

TEST_F(CrashTest, KilledCommitsTemporaryFileIsOwnerOnlyAndRemovedByTheNextLoadOrCommit) {
    const std::string path = makeContainer("killed", 5);
    const std::string before = testpki::readFile(path);
    int status = commitKilledWhileWriting(path);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    std::vector<std::string> left = temporariesOf(path);
    ASSERT_EQ(left.size(), 1u);
    struct stat info {};
    ASSERT_EQ(stat(left[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "never readable by others";
    EXPECT_EQ(testpki::readFile(path), before);

    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    EXPECT_TRUE(temporariesOf(path).empty()) << "the load removes it";

    status = commitKilledWhileWriting(path);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(temporariesOf(path).size(), 1u);
    ASSERT_EQ(csp.changePassword(kPassword, kNewPassword), 0u);
    EXPECT_TRUE(temporariesOf(path).empty()) << "the next commit removes it";
    TLyX509Csp reloaded;
    EXPECT_EQ(reloaded.load(path, kNewPassword), 0u);
}

}  // namespace
