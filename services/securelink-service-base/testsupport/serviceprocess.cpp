/*
 * Runs a program as a child process with its standard output on a pipe and reads until the first
 * line break, the end of output or the deadline. The port is taken from that output, and a
 * non-zero port is what ready() reports. The ways of ending the child all pass through reap, which
 * collects the status and clears pid_ and port_, so later calls find nothing to signal.
 */
#include "serviceprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

TServiceProcess::TServiceProcess(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& logPath, int waitMs) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 below gives it a standard
    // output without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or read would never see the end of output when the child
    // exits early.
    close(pipeFds[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(pipeFds[0]);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (output_.find('\n') == std::string::npos) {
        // Recomputed each round, so output arriving in pieces cannot stretch the total wait beyond
        // waitMs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{pipeFds[0], POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    const auto marker = output_.find(": ready on ");
    const auto colon = output_.rfind(':');
    if (marker != std::string::npos && colon != std::string::npos && colon > marker + 1) {
        port_ = static_cast<std::uint16_t>(std::atoi(output_.c_str() + colon + 1));
    }
}

TServiceProcess::~TServiceProcess() {
    stop();
}

int TServiceProcess::stop() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    return reap();
}

int TServiceProcess::wait() {
    return pid_ > 0 ? reap() : -1;
}

void TServiceProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
}

int TServiceProcess::reap() {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
    // A child ended by a signal has no exit status and gives -1.
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
