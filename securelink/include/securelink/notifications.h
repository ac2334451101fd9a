// The notification bookkeeping of a client: the condition of interest and the queue of changes,
// shared by the thread that receives changes and the one that takes them.
#pragma once

#include <cstdint>
#include <memory>

#include <baselib/threads.h>
#include <pkiapi/dbrecords.h>

#include "securelink/objectinfo.h"
#include "securelink/securelink_export.h"

// How long an operation waits for the queue before it gives up.
constexpr unsigned kNotificationLockTimeoutMs = 6001;

class SECURELINK_EXPORT TCRClientNotifcationPars : public TLyXDBDescriptor {
  public:
    TCRClientNotifcationPars() = default;
    TCRClientNotifcationPars(const TCRClientNotifcationPars&) = delete;
    TCRClientNotifcationPars& operator=(const TCRClientNotifcationPars&) = delete;

    TLyXDBDescriptor& condition() { return *this; }
    const TLyXDBDescriptor& condition() const { return *this; }
    TLyXObjectNtfList& changes() { return changes_; }
    // The queued notification at index (still owned by the queue), or null.
    TLyXObjectNtfInfo* at(std::size_t index);

    // Queues a notification of the record; false when it is of no interest (kinds other than 2:
    // a record with flags that does not match the condition) or the queue is not obtained.
    bool notify(const TLyXDBDescriptor& record, std::uint16_t kind);
    // The first queued notification, handed to the caller; null when none (or no queue).
    std::unique_ptr<TLyXObjectNtfInfo> peek();
    // For infos of kind 3 or 4: drops the queued notifications of the info's class, of kind 1
    // or 2, or of the info's identifier.
    void excludeNotifications(const TLyXObjectNtfInfo& info);
    // The condition and the queue.
    void clear();

  private:
    TLyXObjectNtfList changes_;
    TCMutex mutex_;
};

// Marks a list operation of a client object for the guard's lifetime (state bit 4096).
constexpr std::uint32_t kClientListBusy = 4096;

class TCThObjBusy {
  public:
    explicit TCThObjBusy(TCThreadObject* object) : object_(object) {
        if (object_ != nullptr) {
            object_->setState(kClientListBusy);
        }
    }
    ~TCThObjBusy() {
        if (object_ != nullptr) {
            object_->clearState(kClientListBusy);
        }
    }
    TCThObjBusy(const TCThObjBusy&) = delete;
    TCThObjBusy& operator=(const TCThObjBusy&) = delete;

  private:
    TCThreadObject* object_;
};
