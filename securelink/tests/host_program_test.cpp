// A host program that loads libsecurelink.so prints nothing of the suite's event log: the lines
// go to the system log unless the host installs a receiver of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the host program with its standard output and error in files of a temporary folder.
HostRun runHost(const std::vector<std::string>& arguments) {
    char folderTemplate[] = "/tmp/securelink-host-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    HostRun run;
    if (folder == nullptr) {
        return run;
    }
    const std::string outPath = std::string(folder) + "/out";
    const std::string errPath = std::string(folder) + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SECURELINK_HOST_PROGRAM_PATH));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    std::filesystem::remove_all(folder);
    return run;
}

TEST(HostProgram, PrintsNothingOfTheEventLogUnlessItInstallsAReceiver) {
    const HostRun quiet = runHost({SECURELINK_SO_PATH});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    // The same calls write event lines: a receiver of the host's own gets them.
    const HostRun shown = runHost({SECURELINK_SO_PATH, "--show-events"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("event 0xC050274D: host_program: connection refused\n"),
              std::string::npos)
        << shown.out;
    EXPECT_EQ(shown.err, "");
}

}  // namespace
