#include "worker_supervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "log.h"
#include "worker_control.h"

extern char** environ;

namespace hsmproxyd {

namespace {

class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::shared_ptr<WorkerSupervisor::Worker> WorkerSupervisor::spawn(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return nullptr;
    }
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);
    if (theirs.get() == kWorkerControlFd) {
        // dup2 onto itself would keep close-on-exec set.
        theirs.reset(fcntl(ends[1], F_DUPFD_CLOEXEC, kWorkerControlFd + 1));
    }
    const std::string maxFrame = std::to_string(options_.maxFrameSize);
    const std::string linger = std::to_string(options_.workerLingerSeconds);
    const std::string spin = std::to_string(options_.spinMicroseconds);
    const std::string level(logLevelName(options_.logLevel));
    std::vector<const char*> arguments = {
        "hsmproxyd",       "--worker",     "--module",    options_.modulePath.c_str(),
        "--log-level",     level.c_str(),  "--max-frame", maxFrame.c_str(),
        "--worker-linger", linger.c_str(), "--spin-us",   spin.c_str()};
    if (options_.useSyslog) {
        arguments.push_back("--syslog");
    }
    arguments.push_back(nullptr);

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), kWorkerControlFd);
    // The worker never writes standard output; it must not keep the caller's pipe open.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto worker = std::make_shared<Worker>();
    const int status = posix_spawn(&worker->pid, "/proc/self/exe", actions.get(), nullptr,
                                   const_cast<char* const*>(arguments.data()), environ);
    if (status != 0) {
        error = std::string("can't start a worker: ") + std::strerror(status);
        return nullptr;
    }
    worker->control = std::move(ours);
    return worker;
}

bool WorkerSupervisor::handOver(const WorkerKey& key, int connection) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return false;
    }
    auto found = byKey_.find(key);
    if (found == byKey_.end()) {
        std::string error;
        auto worker = spawn(error);
        if (!worker) {
            logMessage(LogLevel::error, "%s", error.c_str());
            return false;
        }
        logMessage(LogLevel::info, "worker %d started for a new application",
                   static_cast<int>(worker->pid));
        running_.push_back(worker);
        std::thread(&WorkerSupervisor::watch, this, key, worker).detach();
        found = byKey_.emplace(key, std::move(worker)).first;
    }
    Worker& worker = *found->second;
    if (!sendControl(worker.control.get(), {ControlKind::connection, 0}, connection)) {
        logMessage(LogLevel::warning, "can't pass a connection to worker %d",
                   static_cast<int>(worker.pid));
        return false;
    }
    ++worker.sent;
    return true;
}

void WorkerSupervisor::watch(WorkerKey key, std::shared_ptr<Worker> worker) {
    ControlMessage message{};
    UniqueFd unused;
    while (receiveControl(worker->control.get(), message, unused)) {
        if (message.kind != ControlKind::idle) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // Everything sent has arrived: nothing is in flight, the worker may go.
        if (message.received == worker->sent) {
            forget(key, worker);
            sendControl(worker->control.get(), {ControlKind::retire, 0});
        }
    }
    // Wait without reaping: until the entry is gone the pid cannot be reused, so stopAll may
    // still signal it.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(worker->pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    if (info.si_code != CLD_EXITED || info.si_status != 0) {
        logMessage(LogLevel::warning, "worker %d ended abnormally (%s %d)",
                   static_cast<int>(worker->pid), info.si_code == CLD_EXITED ? "status" : "signal",
                   info.si_status);
    }
    std::lock_guard lock(mutex_);
    forget(key, worker);
    std::erase(running_, worker);
    waitpid(worker->pid, nullptr, 0);
    allReaped_.notify_all();
}

void WorkerSupervisor::forget(const WorkerKey& key, const std::shared_ptr<Worker>& worker) {
    const auto found = byKey_.find(key);
    if (found != byKey_.end() && found->second == worker) {
        byKey_.erase(found);
    }
}

void WorkerSupervisor::stopAll() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    // A worker in running_ has not been reaped, so its pid is still its own.
    for (const auto& worker : running_) {
        kill(worker->pid, SIGTERM);
    }
    allReaped_.wait(lock, [this] { return running_.empty(); });
}

}  // namespace hsmproxyd
