/*
 * Checks the threading classes: worker threads, a bounded queue, events, and mutexes within and
 * between processes. Worker tests steer a small TCThreadObject subclass with events, so they wait
 * for a known point in a pass instead of guessing with delays. Short time-outs appear where a wait
 * is expected to fail, and kGenerous where it should succeed. The named mutex tests redirect the
 * runtime folder to a temporary one, so their lock files do not meet those of running programs.
 */
#include "baselib/threads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kGenerous = 10000;  // a limit that only a hang reaches

// Counts its passes and signals after the third one; can be made to block or fail.
class CountingWorker : public TCThreadObject {
  public:
    // The thread must end here and not in the base destructor: by then the events and counters
    // that doExecute uses would already be destroyed.
    ~CountingWorker() override { stop(kInfinite); }

    std::atomic<int> passes{0};
    TCEvent firstPassBegun{true};
    // The argument true makes these events manual-reset: they stay set until reset, so a wait that
    // begins late still succeeds.
    TCEvent thirdPass{true};
    TCEvent release{true, true};  // doExecute blocks while this is reset
    std::atomic<bool> closed{false};
    // The worker thread reads these plain fields without a lock, so set them before start.
    TResult startResult = kResultOk;
    TResult passResult = kResultOk;
    unsigned sleepMs = 0;

  protected:
    TResult doStart() override { return startResult; }
    TResult doExecute() override {
        // Signalled before the possible block, so a test that has seen it knows a pass is under
        // way and can hold it there with release.
        firstPassBegun.set();
        release.wait();
        if (++passes == 3) {
            thirdPass.set();
        }
        if (sleepMs > 0) {
            Sleep(sleepMs);
        }
        return passResult;
    }
    void doClose() override { closed = true; }
};

TEST(ThreadObject, RepeatsUntilStopped) {
    CountingWorker worker;
    EXPECT_FALSE(worker.isRunning());
    ASSERT_EQ(worker.start(), kResultOk);
    EXPECT_TRUE(worker.isActive());
    ASSERT_TRUE(worker.thirdPass.wait(kGenerous));
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_FALSE(worker.isRunning());
    EXPECT_TRUE(worker.closed);
    const int passes = worker.passes;
    EXPECT_GE(passes, 3);
    EXPECT_EQ(worker.passes, passes) << "no pass after the stop";
    // The temporary worker is never started, so an ID exists from construction on.
    EXPECT_NE(worker.getID(), CountingWorker().getID());
    EXPECT_EQ(worker.getDebugName(), "Thread_" + std::to_string(worker.getID()));

    // A stopped worker starts again.
    worker.thirdPass.reset();
    worker.passes = 0;
    ASSERT_EQ(worker.start(), kResultOk);
    EXPECT_TRUE(worker.thirdPass.wait(kGenerous));
    EXPECT_TRUE(worker.stop(kGenerous));
}

TEST(ThreadObject, StopWakesASleepingWorker) {
    CountingWorker worker;
    worker.sleepMs = 3600 * 1000;  // an hour: only the stop request ends it
    ASSERT_EQ(worker.start(), kResultOk);
    // Waiting for the first pass matters: a stop that came before it could end the loop with no
    // pass at all, and the count below would not be 1.
    ASSERT_TRUE(worker.firstPassBegun.wait(kGenerous));
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_EQ(worker.passes, 1);
}

TEST(ThreadObject, StopTimesOutOnABusyWorkerAndSucceedsLater) {
    CountingWorker worker;
    worker.release.reset();
    ASSERT_EQ(worker.start(), kResultOk);
    ASSERT_TRUE(worker.firstPassBegun.wait(kGenerous));
    // A stop that times out leaves its request in force. After the release the blocked pass
    // finishes and no second one begins, hence one pass below.
    EXPECT_FALSE(worker.stop(20)) << "the pass is still blocked";
    EXPECT_TRUE(worker.isRunning());
    worker.release.set();
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_EQ(worker.passes, 1);
}

TEST(ThreadObject, InactiveOrFailedStartRunsNoPass) {
    CountingWorker refused;
    refused.startResult = kErrInvalidArgument;
    // The error from doStart is handed to the caller of start, and no thread is left running.
    EXPECT_EQ(refused.start(), kErrInvalidArgument);
    EXPECT_FALSE(refused.isRunning());
    EXPECT_EQ(refused.passes, 0);

    CountingWorker deactivated;
    deactivated.release.reset();
    ASSERT_EQ(deactivated.start(), kResultOk);
    ASSERT_TRUE(deactivated.firstPassBegun.wait(kGenerous));
    // The flag is cleared while the pass is held, so the loop finds it when the pass returns. No
    // stop is called here, and doClose must still run.
    deactivated.setActive(false);
    deactivated.release.set();
    // The pass under way finishes, then the loop ends by itself.
    while (deactivated.isRunning()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(deactivated.passes, 1);
    EXPECT_TRUE(deactivated.closed);
}

TEST(ThreadObject, KeepsFailuresAndState) {
    CountingWorker worker;
    worker.passResult = kErrTimeout;
    ASSERT_EQ(worker.start(), kResultOk);
    // Reaching the third pass shows that a failing pass does not end the loop; its result is kept
    // for lastError.
    ASSERT_TRUE(worker.thirdPass.wait(kGenerous));
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_EQ(worker.lastError(), kErrTimeout);

    // State is a set of bits: 1 and 4 make 5, and clearing 1 leaves 4.
    worker.setState(1 | 4);
    EXPECT_TRUE(worker.hasState(1));
    worker.clearState(1);
    EXPECT_FALSE(worker.hasState(1));
    EXPECT_EQ(worker.state(), 4u);
}

// Breaking a connection stops its worker from that worker's own thread.
class SelfStoppingWorker : public TCThreadObject {
  public:
    ~SelfStoppingWorker() override { stop(kInfinite); }
    std::atomic<bool> stoppedItself{false};
    TCEvent done{true};

  protected:
    TResult doExecute() override {
        // A thread cannot wait for its own end, so stop must only record the request here and
        // return true at once. The result is stored before done is set, so the test reads it after
        // the wait.
        stoppedItself = stop(kGenerous);
        done.set();
        return kResultOk;
    }
};

TEST(ThreadObject, StopFromItsOwnThreadDoesNotDeadlock) {
    SelfStoppingWorker worker;
    ASSERT_EQ(worker.start(), kResultOk);
    ASSERT_TRUE(worker.done.wait(kGenerous));
    EXPECT_TRUE(worker.stoppedItself);
    while (worker.isRunning()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(worker.stop(kGenerous));
}

TEST(Queue, BoundAndTimeouts) {
    TCMQueue<std::unique_ptr<int>> queue(2);
    EXPECT_TRUE(queue.push(std::make_unique<int>(1)));
    EXPECT_TRUE(queue.push(std::make_unique<int>(2)));
    auto third = std::make_unique<int>(3);
    // std::move is only a cast, so the pointer is emptied only if the queue accepts the item.
    // After 10 ms without room it must stay intact, because it is pushed again below.
    EXPECT_FALSE(queue.push(std::move(third), 10));
    ASSERT_NE(third, nullptr) << "a refused item stays with the caller";
    EXPECT_EQ(queue.size(), 2u);

    std::unique_ptr<int> out;
    EXPECT_TRUE(queue.pop(out));
    EXPECT_EQ(*out, 1);
    EXPECT_TRUE(queue.push(std::move(third)));
    // Item 1 was popped and 3 added, so the queue holds 2 and 3. Removing 2 makes room in the
    // middle of the order, and the next pop gives 3.
    EXPECT_EQ(queue.removeIf([](const std::unique_ptr<int>& item) { return *item == 2; }), 1u);
    EXPECT_TRUE(queue.pop(out));
    EXPECT_EQ(*out, 3);
    EXPECT_FALSE(queue.pop(out, 10));
    EXPECT_EQ(*out, 3) << "untouched on time-out";
}

TEST(Queue, BlockedProducerResumesWhenConsumed) {
    TCMQueue<int> queue(1);
    ASSERT_TRUE(queue.push(1));
    std::atomic<bool> pushed{false};
    // Whether the producer blocks before or after the pop below, its push succeeds once the single
    // place is free. The join orders the read of pushed after its write.
    std::thread producer([&] { pushed = queue.push(2, kInfinite); });
    int out = 0;
    ASSERT_TRUE(queue.pop(out));
    producer.join();
    EXPECT_TRUE(pushed);
    ASSERT_TRUE(queue.pop(out, kGenerous));
    EXPECT_EQ(out, 2);
}

TEST(Queue, ManyProducersAndConsumersLoseNothing) {
    constexpr int kProducers = 4;
    constexpr int kItemsEach = 2000;
    // Sixteen places for 8000 items make it likely that producers block and are woken again.
    TCMQueue<int> queue(16);
    std::atomic<long long> consumedSum{0};
    std::atomic<int> consumedCount{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int i = 1; i <= kItemsEach; ++i) {
                // Producer p adds p * 2000 + 1 to p * 2000 + 2000, so the four ranges cover 1 to
                // 8000 without overlap.
                ASSERT_TRUE(queue.push(p * kItemsEach + i, kInfinite));
            }
        });
    }
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&] {
            int item = 0;
            while (consumedCount < kProducers * kItemsEach) {
                // The short time-out lets a consumer look at the count again. With an endless
                // wait, the one that did not get the last item would hang.
                if (queue.pop(item, 5)) {
                    consumedSum += item;
                    ++consumedCount;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const long long n = kProducers * kItemsEach;
    EXPECT_EQ(consumedCount, n);
    // The sum of 1 to 8000 is 8000 * 8001 / 2 = 32004000. Together with the count it reveals items
    // lost or delivered twice.
    EXPECT_EQ(consumedSum, n * (n + 1) / 2);
    EXPECT_TRUE(queue.empty());
}

TEST(Event, AutoAndManualReset) {
    TCEvent automatic;
    EXPECT_FALSE(automatic.wait(0));
    automatic.set();
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(10)) << "an auto-reset event wakes one wait";

    TCEvent manual(true);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.isSet());

    // The set may come before or after the wait begins; an auto-reset event keeps the signal until
    // one wait takes it.
    std::thread setter([&] { automatic.set(); });
    EXPECT_TRUE(automatic.wait(kGenerous));
    setter.join();
}

TEST(Event, WaitAny) {
    TCEvent stopEvent;
    TCEvent queueEvent;
    // The result is the position in the list, or -1 on time-out. An auto-reset event that ends the
    // wait is reset by it, as a single wait would do.
    EXPECT_EQ(TCEvent::waitAny({&stopEvent, &queueEvent}, 10), -1);
    queueEvent.set();
    EXPECT_EQ(TCEvent::waitAny({&stopEvent, &queueEvent}, 0), 1);
    EXPECT_FALSE(queueEvent.isSet()) << "consumed";
    std::thread setter([&] { stopEvent.set(); });
    EXPECT_EQ(TCEvent::waitAny({&stopEvent, &queueEvent}, kGenerous), 0);
    setter.join();
}

TEST(Mutex, RecursiveAndTimed) {
    TCMutex mutex;
    ASSERT_TRUE(mutex.lock());
    ASSERT_TRUE(mutex.lock(0)) << "recursive for its owner";
    std::atomic<bool> otherGotIt{true};
    // The attempt needs another thread, since the owner would succeed by recursion. The flag
    // starts as true, so false can only come from the failed lock.
    std::thread other([&] { otherGotIt = mutex.lock(20); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two locks need two unlocks before another thread can take the mutex.
    mutex.unlock();
    mutex.unlock();
    std::thread later([&] {
        otherGotIt = mutex.lock(kGenerous);
        mutex.unlock();
    });
    later.join();
    EXPECT_TRUE(otherGotIt);

    TCCriticalSection section;
    std::lock_guard outer(section);
    EXPECT_TRUE(section.tryEnter());
    // Balances only tryEnter; the guard releases its own entry at the end of the scope.
    section.leave();
}

class NamedMutex : public ::testing::Test {
  protected:
    // mkdtemp creates the folder for its owner alone, which the lock file needs: a folder that
    // others may enter is passed over. The old variable is copied because setenv may invalidate
    // the pointer from getenv.
    void SetUp() override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = runtime != nullptr;
        savedRuntime_ = hadRuntime_ ? runtime : "";
        std::string pattern =
            (std::filesystem::temp_directory_path() / "baselib-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (hadRuntime_) {
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;

  private:
    bool hadRuntime_ = false;
    std::string savedRuntime_;
};

TEST_F(NamedMutex, ExcludesOtherHoldersAndProcesses) {
    constexpr const char* kName = "Global\\LyX509_PSTORAGE_RUNNING";
    EXPECT_FALSE(TCAMutex::exists(kName));
    {
        TCAMutex first(kName);
        ASSERT_TRUE(first.isValid());
        EXPECT_TRUE(TCAMutex::exists(kName));
        ASSERT_TRUE(first.lock(0));
        ASSERT_TRUE(first.lock(0)) << "recursive for its owner";

        // This object is used by the same thread, yet it is refused: ownership belongs to the
        // object and not to the thread.
        TCAMutex second(kName);
        EXPECT_FALSE(second.lock(20));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TCAMutex inChild(kName);
            // _exit skips the exit handlers and buffered output copied from the parent, which
            // would otherwise run or appear twice. Status 1 means that the child got the lock.
            _exit(inChild.lock(20) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "another process could take a held mutex";

        first.unlock();
        first.unlock();
        EXPECT_TRUE(second.lock(kGenerous));
        second.unlock();
    }
    EXPECT_FALSE(TCAMutex::exists(kName)) << "gone with its last object";
}

TEST_F(NamedMutex, LockFileStaysPrivateAndInItsFolder) {
    const TCString path = TCAMutex::lockFilePath("../../etc/passwd");
    // A name with path parts must not lead out of the folder.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_);
    // Turning the slash into an underscore alone would give both names one file, and unrelated
    // mutexes would block each other.
    EXPECT_NE(TCAMutex::lockFilePath("a/b"), TCAMutex::lockFilePath("a_b"));
    TCAMutex mutex("../../etc/passwd", true);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    mutex.unlock();

    // A runtime folder that others may enter is not used.
    chmod(folder_.c_str(), 0755);
    const TCString fallback = TCAMutex::lockFilePath("x");
    // rfind from position 0 tests only the beginning, so this says that the new path does not
    // start with the folder.
    EXPECT_EQ(fallback.rfind(folder_, 0), std::string::npos);
}

}  // namespace
