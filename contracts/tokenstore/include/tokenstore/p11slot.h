// A PKCS#11 slot of a media type's module, with the information of its token.
#pragma once

#include <p11-kit/pkcs11.h>

#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"
#include "tokenstore/p11lib.h"

class TCP11Slot {
  public:
    TCP11Slot() = default;

    // Attaches to the slot of the media type's module (loaded through the token storage) and
    // reads its token information. kP11SlotNotFound when the slot has no token.
    TResult initSlot(int mediaType, CK_SLOT_ID slotId);
    // Attaches to a slot of an already loaded module.
    TResult initSlot(const TCP11LibPtr& library, CK_SLOT_ID slotId);
    // Reads the token information again (after the token was initialised or replaced).
    TResult getTokenInfo();

    bool isValid() const { return library_ != nullptr; }
    bool tokenInitialized() const { return (tokenInfo_.flags & CKF_TOKEN_INITIALIZED) != 0; }
    bool userPinInitialized() const { return (tokenInfo_.flags & CKF_USER_PIN_INITIALIZED) != 0; }

    // The token's label, serial number and model, without the padding blanks.
    TCString getLabel() const;
    TCString getSerial() const;
    TCString getModel() const;
    // The name of the token in HSM container paths ("$:" + name): "<model> #<serial>", or
    // "<model> #slot<id>" for a token that has no serial yet (uninitialised).
    TCString getTokenName() const;
    const CK_TOKEN_INFO& tokenInfo() const { return tokenInfo_; }

    CK_SLOT_ID slotId() const { return slotId_; }
    int mediaType() const { return library_ ? library_->mediaType() : -1; }
    const TCP11LibPtr& library() const { return library_; }

  private:
    TCP11LibPtr library_;
    CK_SLOT_ID slotId_ = 0;
    CK_TOKEN_INFO tokenInfo_{};
};

// The slots of a module that hold a token, in the module's order.
class TCP11Slots {
  public:
    // Re-reads the slot list of the module. listUninitialised: include slots whose token has
    // not been initialised yet.
    TResult load(const TCP11LibPtr& library, bool listUninitialised);

    std::size_t count() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    TCP11Slot& at(std::size_t index) { return slots_.at(index); }
    const TCP11Slot& at(std::size_t index) const { return slots_.at(index); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

    // The first slot with an uninitialised token, or null.
    TCP11Slot* findEmpty();
    // The slot whose token has this name (TCP11Slot::getTokenName), or null.
    TCP11Slot* findByTokenName(const TCString& tokenName);
    TCP11Slot* findBySlotId(CK_SLOT_ID slotId);

  private:
    std::vector<TCP11Slot> slots_;
};
