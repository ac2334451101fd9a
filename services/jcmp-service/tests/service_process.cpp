#include "service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

constexpr int kReadyTimeoutMs = 30000;
const std::string kReadyPrefix = "jcmp-service: ready on http://";

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

pid_t spawn(std::vector<std::string> args, int outFd, int errFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void drain(int fd, std::string& text) {
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
}

int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string programFromEnv(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

ProgramRun runProgram(const std::vector<std::string>& argv) {
    ProgramRun run;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return run;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    const pid_t pid = spawn(argv, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    // Standard error is read on its own thread so that neither pipe can fill up and block.
    std::thread errReader(drain, err[0], std::ref(run.err));
    drain(out[0], run.out);
    errReader.join();
    if (pid > 0) {
        run.status = waitExit(pid);
    }
    return run;
}

ServiceProcess::~ServiceProcess() {
    stop();
}

bool ServiceProcess::start(const std::string& program, const std::string& dataFolder) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    // Both streams go to the pipe: a service left behind by a crashed test holds no stream of
    // the test runner open.
    pid_ = spawn({program, "--listen", "127.0.0.1:0", "--data", dataFolder}, out[1], out[1]);
    close(out[1]);
    outFd_ = out[0];
    if (pid_ <= 0) {
        return false;
    }
    std::string& line = output_;
    line.clear();
    pollfd wait{outFd_, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, kReadyTimeoutMs) > 0) {
        char chunk[256];
        const ssize_t got = read(outFd_, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        line.append(chunk, static_cast<std::size_t>(got));
    }
    if (line.rfind(kReadyPrefix, 0) != 0) {
        return false;
    }
    const std::string address = line.substr(kReadyPrefix.size());
    const std::size_t colon = address.rfind(':');
    host_ = address.substr(0, colon);
    port_ = std::atoi(address.c_str() + colon + 1);
    return port_ > 0;
}

int ServiceProcess::stop() {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, SIGTERM);
    const int status = waitExit(pid_);
    pid_ = -1;
    close(outFd_);
    outFd_ = -1;
    return status;
}
