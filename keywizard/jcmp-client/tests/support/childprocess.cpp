/*
 * Runs a child process over three pipes and gathers its output on a separate thread, so that a
 * talkative child cannot block on a full pipe. start() spawns the child, feeds its input and hands
 * both output pipes to collect(), which appends to the buffers under mutex_ and signals changed_.
 * waitForLine() sleeps on that signal, while wait() and stop() reap the child and join the reader
 * before copying the result. Call start() first, then waitForLine() if needed, then one of the two
 * endings.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace jcmptest {

// Destroying a joinable std::thread ends the whole process, so a child not yet waited for is
// stopped and its reader joined first.
BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0)
        stop();
}

bool BackgroundProgram::start(const std::vector<std::string>& argv, const std::string& input) {
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; dup2 clears the flag on
    // descriptors 0, 1 and 2. A child that inherited the write end of its own input would never
    // see end of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return false;
    std::vector<char*> args;
    // args points into these strings, which must stay alive and unmoved until posix_spawn returns.
    std::vector<std::string> copies = argv;
    for (auto& arg : copies) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here too, or collect() would never reach end of file on the
    // output pipes.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return false;
    }
    // Small inputs (passwords) fit the pipe; the child reads them when it likes.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        close(in[1]);
        return false;
    }
    close(in[1]);
    reader_ = std::thread(&BackgroundProgram::collect, this, out[0], err[0]);
    return true;
}

void BackgroundProgram::collect(int outFd, int errFd) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (pollfd& fd : fds) {
            // A closed pipe may report POLLHUP without POLLIN, so any event leads to a read, and a
            // result of 0 marks the end.
            if (fd.fd < 0 || fd.revents == 0)
                continue;
            char chunk[4096];
            const ssize_t got = read(fd.fd, chunk, sizeof chunk);
            if (got <= 0) {
                close(fd.fd);
                // poll ignores negative descriptors, so the other stream can go on alone.
                fd.fd = -1;
                --open;
                continue;
            }
            std::lock_guard lock(mutex_);
            (&fd == &fds[0] ? out_ : err_).append(chunk, static_cast<std::size_t>(got));
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    outputClosed_ = true;
    changed_.notify_all();
}

std::optional<std::string> BackgroundProgram::waitForLine(const std::string& prefix,
                                                          std::chrono::seconds timeout) {
    std::optional<std::string> found;
    // The whole output is scanned again at each wakeup. getline sets eof on a last line without a
    // newline, so a half-received line is not returned, even when its prefix already matches.
    auto lookup = [&] {
        std::istringstream lines(out_);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(prefix, 0) == 0 && !lines.eof()) {
                found = line;
                return true;
            }
        }
        return false;
    };
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return lookup() || outputClosed_; });
    return found;
}

ProgramRun BackgroundProgram::wait() {
    ProgramRun run;
    if (pid_ <= 0)
        return run;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Joining before copying makes the output complete, as the reader ends only after both streams
    // have closed.
    if (reader_.joinable())
        reader_.join();
    // A child killed by a signal gives -1, including one that stop() ends without its handling
    // SIGTERM.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::lock_guard lock(mutex_);
    run.out = out_;
    run.err = err_;
    return run;
}

ProgramRun BackgroundProgram::stop() {
    if (pid_ > 0)
        kill(pid_, SIGTERM);
    return wait();
}

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& input) {
    BackgroundProgram program;
    if (!program.start(argv, input))
        return {};
    return program.wait();
}

}  // namespace jcmptest
