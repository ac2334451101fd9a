/*
 * Provides a re-entrant mutex with a timeout and an event that is either manual-reset or
 * auto-reset, both built on condition variables. A thread waits on one event directly, or on
 * several through waitAny(), which registers a stack-based Waiter with each event and polls them
 * whenever set() marks it woken. Locks are nested in one order, the event's mutex first and the
 * waiter's second.
 */
#include <algorithm>

#include "baselib/threads.h"

namespace {

template <class Lock, class Condition>
bool waitUntilOrTimeout(std::condition_variable& signal, Lock& lock, unsigned timeoutMs,
                        Condition condition) {
    // The infinite value is a marker, not a duration, so it must not reach wait_for().
    if (timeoutMs == kInfinite) {
        signal.wait(lock, condition);
        return true;
    }
    return signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
}

}  // namespace

bool TCMutex::lock(unsigned timeoutMs) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    // The owner may lock again without waiting; each such lock needs its own unlock().
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    if (!waitUntilOrTimeout(released_, lock, timeoutMs, [this] { return depth_ == 0; })) {
        return false;
    }
    owner_ = self;
    depth_ = 1;
    return true;
}

void TCMutex::unlock() {
    std::lock_guard lock(mutex_);
    // A call from a thread that does not own the mutex changes nothing. The order of the tests
    // matters: depth_ is decremented only once ownership is proven.
    if (depth_ > 0 && owner_ == std::this_thread::get_id() && --depth_ == 0) {
        owner_ = std::thread::id();
        released_.notify_one();
    }
}

TCEvent::TCEvent(bool manualReset, bool initiallySet)
    : manualReset_(manualReset), set_(initiallySet) {}

void TCEvent::set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    // A manual-reset event stays set for all waiting threads; an auto-reset one can be consumed by
    // just one, so one is woken.
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
    // Runs under mutex_, which removeWaiter() also needs, so a waiter cannot disappear during the
    // loop.
    for (Waiter* waiter : waiters_) {
        std::lock_guard waiterLock(waiter->mutex);
        waiter->woken = true;
        waiter->changed.notify_one();
    }
}

void TCEvent::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool TCEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

// The caller must hold mutex_, so that testing and clearing are one step.
bool TCEvent::consumeLocked() {
    if (!set_) {
        return false;
    }
    if (!manualReset_) {
        set_ = false;
    }
    return true;
}

bool TCEvent::tryConsume() {
    std::lock_guard lock(mutex_);
    return consumeLocked();
}

bool TCEvent::wait(unsigned timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!waitUntilOrTimeout(changed_, lock, timeoutMs, [this] { return set_; })) {
        return false;
    }
    return consumeLocked();
}

void TCEvent::addWaiter(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void TCEvent::removeWaiter(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    std::erase(waiters_, waiter);
}

int TCEvent::waitAny(std::initializer_list<TCEvent*> events, unsigned timeoutMs) {
    Waiter waiter;
    // Registered before the first look, so a set() in between still wakes us.
    for (TCEvent* event : events) {
        event->addWaiter(&waiter);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int signalled = -1;
    for (;;) {
        int index = 0;
        // The lowest signalled index wins, and only that event is consumed.
        for (TCEvent* event : events) {
            if (event->tryConsume()) {
                signalled = index;
                break;
            }
            ++index;
        }
        if (signalled >= 0) {
            break;
        }
        // Taken only after the scan: holding it during tryConsume() would reverse the lock order
        // of set() and could deadlock.
        std::unique_lock lock(waiter.mutex);
        if (timeoutMs == kInfinite) {
            waiter.changed.wait(lock, [&] { return waiter.woken; });
        } else if (!waiter.changed.wait_until(lock, deadline, [&] { return waiter.woken; })) {
            break;
        }
        // Cleared before the next scan, so a set() during that scan makes the next wait return at
        // once.
        waiter.woken = false;
    }
    // The waiter lives on this stack frame, so every event must drop its pointer before the
    // return.
    for (TCEvent* event : events) {
        event->removeWaiter(&waiter);
    }
    return signalled;
}
