// File containers under the conditions callers meet: odd passwords and paths, failing writes,
// several writers.
#include "containerfixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

class FileFaultsTest : public ContainerFixture {};

// Runs body in a child process whose files may not grow beyond limitBytes; the child's exit code.
template <class Body>
int withFileSizeLimit(rlim_t limitBytes, Body body) {
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileFaultsTest, PasswordsOfEveryKindRoundTripAndOpenWithOpenssl) {
    std::string cyrillicLong;
    for (int i = 0; i < 300; ++i) {
        cyrillicLong += "ж";
    }
    const std::vector<std::string> passwords = {"", "пароль с пробелами", "ключ-😀-𝄞",
                                                std::string(1000, 'x'), cyrillicLong};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password.substr(0, 20));
        const std::string path = makeContainer("p", 200);
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path, kPassword), 0u);
        ASSERT_EQ(csp.changePassword(kPassword, password.c_str()), 0u);
        TLyX509Csp reloaded;
        ASSERT_EQ(reloaded.load(path, password.c_str()), 0u);
        EXPECT_EQ(reloaded.load(path, "другой"), kLyXWrongPassword);
        std::string output;
        testpki::writeFile(dir_.file("pass.txt"), password + "\n");
        EXPECT_EQ(testpki::runOpenssl("pkcs12 -in '" + path + "' -passin file:" +
                                          dir_.file("pass.txt") + " -nokeys -noout",
                                      &output),
                  0)
            << output;
    }
}

TEST_F(FileFaultsTest, SymlinkedContainerIsUpdatedThroughTheLink) {
    const std::string target = makeContainer("target", 200);
    const std::string link = dir_.file("ссылка на контейнер.pfx");
    fs::create_symlink(target, link);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(link, kPassword), 0u);
    ASSERT_EQ(csp.changePassword(kPassword, "новый"), 0u);
    EXPECT_TRUE(fs::is_symlink(link));
    TLyX509Csp reloaded;
    EXPECT_EQ(reloaded.load(target, "новый"), 0u);
}

TEST_F(FileFaultsTest, FolderInsteadOfAFile) {
    const std::string folder = dir_.file("папка.pfx");
    fs::create_directory(folder);
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(folder, kPassword), kLyXFileRead);
    testpki::Issued sign = testpki::makeCert({}, &ca_);
    TLyX509 cert = sign.lyx();
    EXPECT_TRUE(isErrorCode(
        LyX_CreateFileContainer(folder, kPassword, {sign.key.get(), &cert}, nullptr, {})));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(FileFaultsTest, DiskFullLeavesTheContainerAndItsPassword) {
    const std::string path = makeContainer("full", 200);
    const std::string before = testpki::readFile(path);
    const int code = withFileSizeLimit(before.size() / 2, [&] {
        TLyX509Csp csp;
        if (csp.load(path, kPassword) != 0) {
            return 10;
        }
        if (csp.changePassword(kPassword, "новый") != kLyXFileWrite) {
            return 11;
        }
        // Memory keeps the old password too: a second try with it works once space is back.
        return csp.changePassword(kPassword, "новый") == kLyXFileWrite ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testpki::readFile(path), before);
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().extension(), ".pfx") << entry.path();
    }
}

TEST_F(FileFaultsTest, FailedCreationLeavesNoFile) {
    testpki::Issued sign = testpki::makeCert({}, &ca_);
    TLyX509 cert = sign.lyx();
    const std::string path = dir_.file("new.pfx");
    const int code = withFileSizeLimit(100, [&] {
        return LyX_CreateFileContainer(path, kPassword, {sign.key.get(), &cert}, nullptr, {}) ==
                       kLyXFileWrite
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileFaultsTest, TwoThreadsCommittingTheSameContainerTakeTurns) {
    const std::string path = makeContainer("shared", 200);
    // Each commit either goes through or is refused as stale; a refused writer loads again.
    auto writer = [&](const char* password, int& commits) {
        TLyX509Csp csp;
        while (commits < 5) {
            ASSERT_EQ(csp.load(path, kPassword), 0u);
            ASSERT_EQ(csp.beginUpdate(), 0u);
            ASSERT_EQ(csp.changePassword(kPassword, password), 0u);
            ASSERT_EQ(csp.changePassword(password, kPassword), 0u);
            TResult code = csp.endUpdate(false);
            ASSERT_TRUE(code == 0 || code == kLyXContainerChanged) << std::hex << code;
            commits += code == 0 ? 1 : 0;
        }
    };
    int firstCommits = 0, secondCommits = 0;
    std::thread first(writer, "первый", std::ref(firstCommits));
    std::thread second(writer, "второй", std::ref(secondCommits));
    first.join();
    second.join();
    TLyX509Csp reloaded;
    EXPECT_EQ(reloaded.load(path, kPassword), 0u);
}

TEST_F(FileFaultsTest, AStaleCopyDoesNotOverwriteAnotherWritersKeyChange) {
    const std::string path = makeContainer("race", 5);
    TLyX509Csp first, stale;
    ASSERT_EQ(first.load(path, kPassword), 0u);
    ASSERT_EQ(stale.load(path, kPassword), 0u);
    ASSERT_EQ(first.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    const std::string changed = testpki::readFile(path);

    EXPECT_EQ(stale.changePassword(kPassword, "новый"), kLyXContainerChanged);
    ASSERT_EQ(stale.beginUpdate(), 0u);
    ASSERT_EQ(stale.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(stale.endUpdate(false), kLyXContainerChanged);
    EXPECT_EQ(stale.reqCount(), 0);
    EXPECT_EQ(testpki::readFile(path), changed);

    // The writer that made the change goes on committing; a fresh load sees its keys.
    ASSERT_EQ(first.changePassword(kPassword, "новый"), 0u);
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path, "новый"), 0u);
    EXPECT_EQ(reloaded.reqCount(), 2);
    EXPECT_EQ(reloaded.changePassword("новый", kPassword), 0u);
}

TEST_F(FileFaultsTest, RequestsReadBackAfterAReload) {
    const std::string path = makeContainer("reload", 5);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path, kPassword), 0u);
    ASSERT_EQ(reloaded.reqCount(), 2);
    for (int kind :
         {kLyXObjSignRequest, kLyXObjSignRequestBare, kLyXObjKaRequest, kLyXObjKaRequestBare}) {
        EXPECT_EQ(testcontainer::object(reloaded, kind), testcontainer::object(csp, kind)) << kind;
    }
    TLyNDefKeysChkInfo info;
    EXPECT_EQ(reloaded.LyX_NeedChangeDefaultKeys(14, &info),
              csp.LyX_NeedChangeDefaultKeys(14, &info));
}

}  // namespace
