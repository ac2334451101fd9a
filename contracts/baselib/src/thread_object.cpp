/*
 * Runs a worker thread that calls doExecute() repeatedly until it is deactivated or asked to stop.
 * start() calls doStart() on the caller's thread and then launches run(), which ends with
 * doClose(). The mutex guards the thread handle and running_, and the condition variable wakes
 * both a sleeping worker and a caller waiting in stop(). A stopped object can be started again.
 */
#include <cstdio>

#include "baselib/threads.h"

namespace {

std::atomic<int> nextThreadObjectId{1};

}  // namespace

TCThreadObject::TCThreadObject() : id_(nextThreadObjectId.fetch_add(1)) {}

TCThreadObject::~TCThreadObject() {
    requestStop();
    std::thread thread;
    {
        // The handle is moved out so that the join happens without the mutex, which run() needs in
        // order to finish.
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        // A thread cannot join itself, so it is detached in that case.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

TResult TCThreadObject::start() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            return kResultOk;
        }
        finished = std::move(thread_);
    }
    if (finished.joinable()) {
        // The previous thread has left its loop but still needs a join; assigning over a joinable
        // std::thread would terminate the program.
        finished.join();
    }
    stopRequested_.store(false);
    const TResult started = doStart();
    if (isErrorCode(started)) {
        return started;
    }
    // Must come before the launch, because run() exits at once when active_ is false.
    setActive(true);
    // Held until the handle is stored, so onOwnThread() in the new thread cannot see an empty one.
    std::lock_guard lock(mutex_);
    running_ = true;
    thread_ = std::thread(&TCThreadObject::run, this);
    return kResultOk;
}

bool TCThreadObject::stop(unsigned timeoutMs) {
    requestStop();
    doTerminate();
    // The worker cannot wait for its own end, so true here means only that the stop was requested.
    if (onOwnThread()) {
        return true;
    }
    std::unique_lock lock(mutex_);
    const auto ended = [this] { return !running_; };
    if (timeoutMs == kInfinite) {
        wake_.wait(lock, ended);
    } else if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
        // The handle stays in place after a timeout, so stop() can be called again.
        return false;
    }
    std::thread thread = std::move(thread_);
    lock.unlock();
    if (thread.joinable()) {
        thread.join();
    }
    return true;
}

void TCThreadObject::setActive(bool active) {
    active_.store(active);
}

bool TCThreadObject::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void TCThreadObject::requestStop() {
    // Setting the flag under the mutex keeps a thread that is about to sleep from missing the
    // notification.
    std::lock_guard lock(mutex_);
    stopRequested_.store(true);
    wake_.notify_all();
}

// Returns true when the time passed without a stop request, and false as soon as one is seen.
bool TCThreadObject::Sleep(unsigned ms) {
    std::unique_lock lock(mutex_);
    if (ms == 0) {
        lock.unlock();
        std::this_thread::yield();
        return !stopRequested_.load();
    }
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return stopRequested_.load(); });
}

TCString TCThreadObject::getDebugName() const {
    char name[32];
    std::snprintf(name, sizeof name, "Thread_%d", id_);
    return name;
}

TResult TCThreadObject::doExecute() {
    Sleep(10);
    return kResultOk;
}

void TCThreadObject::run() {
    while (active_.load() && !stopRequested_.load()) {
        const TResult result = doExecute();
        if (isErrorCode(result)) {
            // An error is recorded but does not end the loop, and a later success does not clear
            // it.
            lastError_.store(result);
        }
    }
    // Comes before running_ is cleared, so a stop() that waited for the end returns after the
    // closing work is done.
    doClose();
    std::lock_guard lock(mutex_);
    running_ = false;
    wake_.notify_all();
}

bool TCThreadObject::onOwnThread() const {
    std::lock_guard lock(mutex_);
    return thread_.get_id() == std::this_thread::get_id();
}
