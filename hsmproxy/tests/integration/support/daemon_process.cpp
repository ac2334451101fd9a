/*
 * Runs the daemon as a child process with both its outputs on pipes, which a reader thread drains
 * until they end. start() spawns the child and then sleeps on the condition variable until the
 * reader has found the ready line or seen both pipes close. The reader writes address_, log_ and
 * outputClosed_ under mutex_ and wakes the waiters after each change. stop() and kill() send a
 * signal and end in reap(), which joins the reader, so the log is complete once they return.
 */
#include "daemon_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools.h"

extern char** environ;

namespace pkcs11test {

namespace {

constexpr std::string_view kReady = "hsmproxyd: ready on ";

}  // namespace

DaemonProcess::~DaemonProcess() {
    if (pid_ > 0) {
        stop();
    }
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool DaemonProcess::start(const std::vector<std::string>& arguments) {
    // Assigning a new thread to a reader_ that is still joinable would terminate the program.
    if (reader_.joinable()) {
        reader_.join();
    }
    {
        std::lock_guard lock(mutex_);
        address_.clear();
        outputClosed_ = false;
    }
    int out[2];
    int err[2];
    // Close-on-exec keeps these ends out of the child; the dup2 copies made for it below don't
    // carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> all = {tools().daemon, "--module", tools().softhsmModule};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The reader sees end of file only when no process holds a write end, so the parent's copies
    // must go.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        pid_ = -1;
        return false;
    }
    reader_ = std::thread(&DaemonProcess::readOutput, this, out[0], err[0]);
    std::unique_lock lock(mutex_);
    // A daemon that exits early closes its pipes, which ends the wait before the 30 seconds are
    // over.
    changed_.wait_for(lock, std::chrono::seconds(30),
                      [this] { return !address_.empty() || outputClosed_; });
    return !address_.empty();
}

void DaemonProcess::readOutput(int stdoutFd, int stderrFd) {
    std::string pendingOut;
    pollfd fds[2] = {{stdoutFd, POLLIN, 0}, {stderrFd, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            std::lock_guard lock(mutex_);
            if (i == 0) {
                pendingOut.append(chunk, static_cast<size_t>(got));
                const auto at = pendingOut.find(kReady);
                const auto end = pendingOut.find('\n', at);
                if (at != std::string::npos && end != std::string::npos && address_.empty()) {
                    address_ = pendingOut.substr(at + kReady.size(), end - at - kReady.size());
                }
            } else {
                log_.append(chunk, static_cast<size_t>(got));
            }
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    outputClosed_ = true;
    changed_.notify_all();
}

bool DaemonProcess::waitForLog(const std::string& text, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // The wait also ends when the output closes, so the text is searched once more, still under
    // the lock.
    return changed_.wait_for(lock, timeout, [&] {
        return log_.find(text) != std::string::npos || outputClosed_;
    }) && log_.find(text) != std::string::npos;
}

std::string DaemonProcess::log() {
    std::lock_guard lock(mutex_);
    return log_;
}

int DaemonProcess::reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (reader_.joinable()) {
        reader_.join();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DaemonProcess::stop() {
    // Signalling pid -1 would reach every process this user may signal.
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    return reap();
}

void DaemonProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
}

}  // namespace pkcs11test
