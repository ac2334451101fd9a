#include "worker_supervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "guarded.h"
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

bool WorkerSupervisor::spawn(Worker& worker, std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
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
    pid_t pid = -1;
    const int status = posix_spawn(&pid, "/proc/self/exe", actions.get(), nullptr,
                                   const_cast<char* const*>(arguments.data()), environ);
    if (status != 0) {
        error = std::string("can't start a worker: ") + std::strerror(status);
        return false;
    }
    worker.pid = pid;
    worker.control = std::move(ours);
    return true;
}

bool WorkerSupervisor::start(const WorkerKey& key, const std::shared_ptr<Worker>& worker) {
    std::string error;
    if (!spawn(*worker, error)) {
        logMessage(LogLevel::error, "%s", error.c_str());
        std::lock_guard lock(mutex_);
        forget(key, worker);
        return false;
    }
    {
        // Entered before its watcher runs, which takes it out again when the worker ends.
        std::lock_guard lock(mutex_);
        running_.push_back(worker);
        if (stopping_) {
            kill(worker->pid, SIGTERM);
        }
    }
    try {
        std::thread([this, key, worker] {
            runGuarded("a worker's watch", [&] { watch(key, worker); });
        }).detach();
    } catch (const std::system_error& failure) {
        logMessage(LogLevel::error, "can't watch worker %d: %s", static_cast<int>(worker->pid),
                   failure.what());
        kill(worker->pid, SIGKILL);
        waitpid(worker->pid, nullptr, 0);
        std::lock_guard lock(mutex_);
        forget(key, worker);
        std::erase(running_, worker);
        worker->pid = -1;
        worker->control.reset();
        allReaped_.notify_all();
        return false;
    }
    logMessage(LogLevel::info, "worker %d started for a new application",
               static_cast<int>(worker->pid));
    return true;
}

bool WorkerSupervisor::handOver(const WorkerKey& key, int connection) {
    std::shared_ptr<Worker> worker;
    std::unique_lock<std::mutex> channel;
    bool starting = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            found = byKey_.emplace(key, std::make_shared<Worker>()).first;
            // Uncontended: nobody else has this worker yet. Others wait for its start on it.
            // A try, since it never waits: a blocking lock here would order the channel after
            // the supervisor's mutex, the reverse of start(), and read as a lock-order inversion.
            channel = std::unique_lock(found->second->channel, std::try_to_lock);
            starting = true;
        }
        worker = found->second;
        // Counted before it leaves: the worker cannot retire with it on its way.
        ++worker->sent;
    }
    if (!starting) {
        channel = std::unique_lock(worker->channel);
    }
    bool passed = false;
    if (starting && !start(key, worker)) {
        // Nothing to undo: the worker is forgotten and never started.
    } else if (worker->pid >= 0 &&
               sendControl(worker->control.get(), {ControlKind::connection, 0}, connection)) {
        passed = true;
    } else {
        logMessage(LogLevel::warning, "can't pass a connection to worker %d",
                   static_cast<int>(worker->pid));
    }
    if (!passed) {
        bool retireNow = false;
        {
            std::lock_guard lock(mutex_);
            --worker->sent;
            retireNow = worker->pid >= 0 && mayRetire(key, worker);
        }
        channel.unlock();
        if (retireNow) {
            retire(*worker);
        }
    }
    return passed;
}

bool WorkerSupervisor::mayRetire(const WorkerKey& key, const std::shared_ptr<Worker>& worker) {
    if (worker->idleAt != static_cast<std::int64_t>(worker->sent)) {
        return false;
    }
    worker->idleAt = -1;
    forget(key, worker);
    return true;
}

void WorkerSupervisor::retire(Worker& worker) {
    std::lock_guard channel(worker.channel);
    sendControl(worker.control.get(), {ControlKind::retire, 0});
}

void WorkerSupervisor::watch(WorkerKey key, std::shared_ptr<Worker> worker) {
    ControlMessage message{};
    UniqueFd unused;
    while (receiveControl(worker->control.get(), message, unused)) {
        if (message.kind != ControlKind::idle) {
            continue;
        }
        bool retireNow = false;
        {
            std::lock_guard lock(mutex_);
            worker->idleAt = message.received;
            // Everything sent has arrived: nothing is in flight, the worker may go.
            retireNow = mayRetire(key, worker);
        }
        if (retireNow) {
            retire(*worker);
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
