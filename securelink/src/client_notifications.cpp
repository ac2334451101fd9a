// TCRClientNotifcationPars: every queue operation holds the mutex, waiting at most 6001 ms.
#include "securelink/notifications.h"

namespace {

// Guards a queue of change notifications with a lock that can fail. Queue operations build a
// QueueLock and give up when the mutex was not obtained in time: at and peek return null, notify
// returns false, and the other two leave the queue as it is. The destructor unlocks only what was
// really locked.
class QueueLock {
  public:
    explicit QueueLock(TCMutex& mutex)
        : mutex_(mutex), locked_(mutex.lock(kNotificationLockTimeoutMs)) {}
    ~QueueLock() {
        if (locked_) {
            mutex_.unlock();
        }
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
    bool locked() const { return locked_; }

  private:
    TCMutex& mutex_;
    bool locked_;
};

}  // namespace

TLyXObjectNtfInfo* TCRClientNotifcationPars::at(std::size_t index) {
    const QueueLock lock(mutex_);
    return lock.locked() ? changes_.ntfAt(index) : nullptr;
}

bool TCRClientNotifcationPars::notify(const TLyXDBDescriptor& record, std::uint16_t kind) {
    // Kind 2 and records with zero flags skip the filter; other records must match condition(). A
    // false result therefore means either filtered out or no lock.
    if (kind != 2 && record.flags != 0 && !record.matchFields(condition(), false)) {
        return false;
    }
    const QueueLock lock(mutex_);
    if (!lock.locked()) {
        return false;
    }
    changes_.add(std::make_unique<TLyXObjectNtfInfo>(record, kind));
    return true;
}

// Takes the entry at index 0 out of the queue and gives it to the caller; null also stands for an
// empty queue.
std::unique_ptr<TLyXObjectNtfInfo> TCRClientNotifcationPars::peek() {
    const QueueLock lock(mutex_);
    if (!lock.locked() || changes_.empty()) {
        return nullptr;
    }
    return std::unique_ptr<TLyXObjectNtfInfo>(
        static_cast<TLyXObjectNtfInfo*>(changes_.take(0).release()));
}

void TCRClientNotifcationPars::excludeNotifications(const TLyXObjectNtfInfo& info) {
    if (info.kind() != 3 && info.kind() != 4) {
        return;
    }
    const QueueLock lock(mutex_);
    if (!lock.locked()) {
        return;
    }
    // Walking from the last index down keeps the indexes still to be visited valid after a
    // removal.
    for (std::size_t i = changes_.count(); i-- > 0;) {
        const TLyXObjectNtfInfo* queued = changes_.ntfAt(i);
        if (queued->objectClass() == info.objectClass() || queued->kind() == 1 ||
            queued->kind() == 2 || queued->id() == info.id()) {
            changes_.remove(i);
        }
    }
}

void TCRClientNotifcationPars::clear() {
    const QueueLock lock(mutex_);
    if (!lock.locked()) {
        return;
    }
    TLyXDBDescriptor::clear();
    changes_.clear();
}
