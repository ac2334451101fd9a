// The slot list of a module.
#include "tokenstore/p11slot.h"

#include "tokenstore/codes.h"

TResult TCP11Slots::load(const TCP11LibPtr& library, bool listUninitialised) {
    // Emptied before the checks, so a failed load leaves an empty list. Pointers handed out by the
    // find methods end here as well.
    slots_.clear();
    CK_FUNCTION_LIST_PTR functions = library ? library->functions() : nullptr;
    if (functions == nullptr) {
        return kP11LibraryNotReady;
    }
    std::vector<CK_SLOT_ID> ids;
    CK_RV rv;
    // The list can grow between the two calls (a token plugged in): ask again then.
    do {
        CK_ULONG count = 0;
        rv = functions->C_GetSlotList(CK_TRUE, nullptr, &count);
        if (rv != CKR_OK) {
            return p11ResultCode(rv);
        }
        ids.resize(count);
        rv = functions->C_GetSlotList(CK_TRUE, ids.data(), &count);
        // The second call rewrites count. If a token went away meanwhile, 3 ids shrink to 2; if
        // the buffer was too small, the loop asks for a fresh count.
        ids.resize(count);
    } while (rv == CKR_BUFFER_TOO_SMALL);
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    for (CK_SLOT_ID id : ids) {
        TCP11Slot slot;
        // A token removed meanwhile is simply not listed.
        if (isErrorCode(slot.initSlot(library, id))) {
            continue;
        }
        if (slot.tokenInitialized() || listUninitialised) {
            slots_.push_back(std::move(slot));
        }
    }
    return kResultOk;
}

// The pointer leads into slots_ and holds only until the next load. Null is also the answer when
// load was told to leave uninitialised tokens out.
TCP11Slot* TCP11Slots::findEmpty() {
    for (auto& slot : slots_) {
        if (!slot.tokenInitialized()) {
            return &slot;
        }
    }
    return nullptr;
}

// Compares the composed name of model and serial or slot number, not the label; the first match in
// list order wins.
TCP11Slot* TCP11Slots::findByTokenName(const TCString& tokenName) {
    for (auto& slot : slots_) {
        if (slot.getTokenName() == tokenName) {
            return &slot;
        }
    }
    return nullptr;
}

TCP11Slot* TCP11Slots::findBySlotId(CK_SLOT_ID slotId) {
    for (auto& slot : slots_) {
        if (slot.slotId() == slotId) {
            return &slot;
        }
    }
    return nullptr;
}
