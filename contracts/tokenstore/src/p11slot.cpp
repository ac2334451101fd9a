// One slot and the information of its token.
#include "tokenstore/p11slot.h"

#include "p11text.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11storage.h"

// Only the storage's library is handed on. The storage pointer is local, so the slot works through
// library_ from then on and not through the registry.
TResult TCP11Slot::initSlot(int mediaType, CK_SLOT_ID slotId) {
    std::shared_ptr<TCP11TokenStorage> storage;
    if (const TResult status = TCP11TokenStorage::open(mediaType, storage); isErrorCode(status)) {
        return status;
    }
    return initSlot(storage->library(), slotId);
}

TResult TCP11Slot::initSlot(const TCP11LibPtr& library, CK_SLOT_ID slotId) {
    library_ = library;
    slotId_ = slotId;
    // Cleared before the query, so that a failed one does not leave the previous token's label or
    // serial to be read.
    tokenInfo_ = CK_TOKEN_INFO{};
    return getTokenInfo();
}

TResult TCP11Slot::getTokenInfo() {
    CK_FUNCTION_LIST_PTR functions = library_ ? library_->functions() : nullptr;
    if (functions == nullptr) {
        return kP11LibraryNotReady;
    }
    CK_SLOT_INFO slotInfo{};
    CK_RV rv = functions->C_GetSlotInfo(slotId_, &slotInfo);
    // C_GetSlotInfo succeeds for an empty slot too; the flag tells whether a token is in it.
    if (rv == CKR_SLOT_ID_INVALID || (rv == CKR_OK && !(slotInfo.flags & CKF_TOKEN_PRESENT))) {
        return kP11SlotNotFound;
    }
    if (rv == CKR_OK) {
        rv = functions->C_GetTokenInfo(slotId_, &tokenInfo_);
    }
    // The token can go between the two calls, which then counts the same as an empty slot.
    if (rv == CKR_TOKEN_NOT_PRESENT) {
        return kP11SlotNotFound;
    }
    return p11ResultCode(rv);
}

TCString TCP11Slot::getLabel() const {
    return fromPaddedField(tokenInfo_.label, sizeof tokenInfo_.label);
}

TCString TCP11Slot::getSerial() const {
    return fromPaddedField(tokenInfo_.serialNumber, sizeof tokenInfo_.serialNumber);
}

TCString TCP11Slot::getModel() const {
    return fromPaddedField(tokenInfo_.model, sizeof tokenInfo_.model);
}

TCString TCP11Slot::getTokenName() const {
    const TCString serial = getSerial();
    // Without a serial the slot number tells tokens apart: model M in slot 3 gives "M #slot3",
    // with serial 12 it gives "M #12".
    if (!serial.empty()) {
        return getModel() + " #" + serial;
    }
    return getModel() + tcs::format(" #slot%lu", static_cast<unsigned long>(slotId_));
}
