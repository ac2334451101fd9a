// Threads and their locks: the worker-object base of the socket and server classes, mutexes
// (also a named one shared between processes), events, a critical section and a bounded queue.
// Every wait takes milliseconds (kInfinite: no limit) and answers false on time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

constexpr unsigned kInfinite = 0xFFFFFFFFu;

// A recursive lock without a time limit.
class TCCriticalSection {
  public:
    void enter() { mutex_.lock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }
    // For std::lock_guard and std::unique_lock.
    void lock() { enter(); }
    void unlock() { leave(); }

  private:
    std::recursive_mutex mutex_;
};

// A recursive lock of this process with a time limit.
class TCMutex {
  public:
    bool lock(unsigned timeoutMs = kInfinite);
    void unlock();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};

// A recursive lock that, when it has a name, is also held against every other process of the
// user: an advisory lock on the file "mutex-<name>-<checksum>.lock" (the name reduced to safe
// characters) in $XDG_RUNTIME_DIR, else in /tmp/baselib-<uid> (created owner-only; refused when
// it is not). Without a name it is a TCMutex.
class TCAMutex {
  public:
    // initiallyOwned takes the lock at once when nobody holds it (without waiting).
    explicit TCAMutex(std::string_view name = {}, bool initiallyOwned = false);
    ~TCAMutex();
    TCAMutex(const TCAMutex&) = delete;
    TCAMutex& operator=(const TCAMutex&) = delete;

    // False for a named mutex whose lock file could not be opened: such a mutex never locks.
    bool isValid() const { return name_.empty() || fd_ >= 0; }
    const TCString& name() const { return name_; }
    bool lock(unsigned timeoutMs = kInfinite);
    void unlock();

    // True while some TCAMutex of that name exists, in this process or another.
    static bool exists(std::string_view name);
    // The lock file of a name; empty when no safe runtime folder is available.
    static TCString lockFilePath(std::string_view name);

  private:
    TCMutex local_;
    TCString name_;
    int fd_ = -1;
    int depth_ = 0;  // recursion depth of the owning thread (guarded by local_)
};

// A signal that threads wait for. An auto-reset event wakes one wait and clears itself; a
// manual-reset one stays set until reset.
class TCEvent {
  public:
    explicit TCEvent(bool manualReset = false, bool initiallySet = false);
    TCEvent(const TCEvent&) = delete;
    TCEvent& operator=(const TCEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    bool wait(unsigned timeoutMs = kInfinite);
    // Waits until one of the events is set: its index (the first set one, consumed when it
    // auto-resets), or -1 on time-out.
    static int waitAny(std::initializer_list<TCEvent*> events, unsigned timeoutMs = kInfinite);

  private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable changed;
        bool woken = false;
    };
    bool consumeLocked();
    bool tryConsume();
    void addWaiter(Waiter* waiter);
    void removeWaiter(Waiter* waiter);

    const bool manualReset_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
    std::vector<Waiter*> waiters_;
};

// A bounded first-in first-out queue shared by threads. Items are moved in and out; an item
// that does not fit stays with the caller.
template <class T>
class TCMQueue {
  public:
    explicit TCMQueue(std::size_t capacity) : capacity_(capacity) {}

    // False when the queue is still full after timeoutMs (0: do not wait).
    bool push(T&& item, unsigned timeoutMs = 0) { return insert(std::move(item), timeoutMs); }
    bool push(const T& item, unsigned timeoutMs = 0) { return insert(T(item), timeoutMs); }
    // False when the queue is still empty after timeoutMs (0: do not wait); out is then untouched.
    bool pop(T& out, unsigned timeoutMs = 0) {
        std::unique_lock lock(mutex_);
        if (!waitFor(lock, notEmpty_, timeoutMs, [this] { return !items_.empty(); })) {
            return false;
        }
        out = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }
    // Removes every item the predicate accepts; the number removed.
    template <class Predicate>
    std::size_t removeIf(Predicate predicate) {
        std::lock_guard lock(mutex_);
        const std::size_t before = items_.size();
        std::erase_if(items_, predicate);
        const std::size_t removed = before - items_.size();
        if (removed > 0) {
            notFull_.notify_all();
        }
        return removed;
    }
    void clear() {
        removeIf([](const T&) { return true; });
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return capacity_; }

  private:
    template <class Condition>
    static bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                        unsigned timeoutMs, Condition condition) {
        if (timeoutMs == kInfinite) {
            signal.wait(lock, condition);
            return true;
        }
        return signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
    }
    bool insert(T&& item, unsigned timeoutMs) {
        std::unique_lock lock(mutex_);
        if (!waitFor(lock, notFull_, timeoutMs, [this] { return items_.size() < capacity_; })) {
            return false;
        }
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<T> items_;
};

// A worker object: start() runs doExecute again and again on the object's own thread while the
// object is active and no stop is requested. Classes that override doExecute call stop() in their
// own destructor (the base's destructor comes too late for them; it only waits for the thread).
class TCThreadObject {
  public:
    TCThreadObject();
    virtual ~TCThreadObject();
    TCThreadObject(const TCThreadObject&) = delete;
    TCThreadObject& operator=(const TCThreadObject&) = delete;

    // Runs doStart, makes the object active and starts its thread; 0 when it runs (also when it
    // already ran), else doStart's failure.
    virtual TResult start();
    // Requests the stop, runs doTerminate and waits up to timeoutMs for the thread to end: false
    // when it still runs. Called on the object's own thread it only requests the stop.
    virtual bool stop(unsigned timeoutMs);
    virtual void setActive(bool active);
    bool isActive() const { return active_.load(); }
    bool isRunning() const;

    void requestStop();
    bool stopRequested() const { return stopRequested_.load(); }
    // Sleeps ms milliseconds, or less when a stop is requested meanwhile: false then.
    bool Sleep(unsigned ms);

    int getID() const { return id_; }
    TResult lastError() const { return lastError_.load(); }
    void setLastError(TResult code) { lastError_.store(code); }
    // State bits of the derived classes (connected, logged in, ...).
    std::uint32_t state() const { return state_.load(); }
    bool hasState(std::uint32_t bits) const { return (state_.load() & bits) == bits; }
    void setState(std::uint32_t bits) { state_.fetch_or(bits); }
    void clearState(std::uint32_t bits) { state_.fetch_and(~bits); }

    // "Thread_<id>"; names for traces.
    virtual TCString getDebugName() const;
    virtual TCString getName() const { return getDebugName(); }

  protected:
    // One pass of the thread's work; a failure code is kept as the last error. The default
    // idles for a moment.
    virtual TResult doExecute();
    // On the starting thread, before the thread runs; a failure keeps it from running.
    virtual TResult doStart() { return kResultOk; }
    // On the stopping thread, right after the stop request: wake whatever the work waits on.
    virtual void doTerminate() {}
    // On the object's thread, after its last pass.
    virtual void doClose() {}

  private:
    void run();
    bool onOwnThread() const;

    const int id_;
    std::atomic<bool> active_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<TResult> lastError_{kResultOk};
    std::atomic<std::uint32_t> state_{0};

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // stop requests and the end of the thread
    bool running_ = false;
    std::thread thread_;
};
