/*
 * Finds the programs and modules the tests need and runs programs for them, capturing what they
 * print. The paths are fixed at build time and shared through one table, which the check for
 * missing tools reads before a test starts. Running a program merges the caller's variables into
 * the current environment, spawns the child with both output streams on one pipe, drains that pipe
 * and then collects the exit status.
 */
#include "tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace pkcs11test {

const Tools& tools() {
    static const Tools paths{PKCS11TEST_SOFTHSM_MODULE, PKCS11TEST_SOFTHSM_UTIL,
                             PKCS11TEST_PKCS11_TOOL,    PKCS11TEST_DAEMON,
                             PKCS11TEST_PROXY_MODULE,   PKCS11TEST_SANITIZER_PRELOAD};
    return paths;
}

std::string missingTools(bool needsPkcs11Tool) {
    const Tools& t = tools();
    if (t.softhsmModule.empty() || access(t.softhsmModule.c_str(), R_OK) != 0) {
        return "SoftHSM2 module (libsofthsm2.so) not installed";
    }
    if (t.softhsmUtil.empty() || access(t.softhsmUtil.c_str(), X_OK) != 0) {
        return "softhsm2-util not installed";
    }
    if (needsPkcs11Tool && (t.pkcs11Tool.empty() || access(t.pkcs11Tool.c_str(), X_OK) != 0)) {
        return "pkcs11-tool (opensc) not installed";
    }
    return {};
}

namespace {

// A variable in extra replaces the inherited one of the same name, so the child never sees both
// values.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name keeps its '=', so an added PATH=x replaces PATH=y but leaves PATHS=z alone.
        const auto name = text.substr(0, text.find('=') + 1);
        bool overridden = false;
        for (const auto& added : extra) {
            overridden = overridden || added.starts_with(name);
        }
        if (!overridden) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    CommandResult result;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 1 and 2 lose the close-on-exec flag; the original pipe ends keep it and
    // vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto variables = environmentWith(environment);
    std::vector<char*> envp;
    for (const auto& variable : variables) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds the write end, the read loop below could never see end of file.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        result.output = std::string("can't start ") + arguments[0] + ": " + std::strerror(spawned);
        return result;
    }
    char chunk[4096];
    ssize_t got;
    // Drained before waitpid, because a child blocked on a full pipe would never exit.
    while ((got = read(output[0], chunk, sizeof chunk)) > 0) {
        result.output.append(chunk, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported as shells do: signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace pkcs11test
