// The inner state of a container context: the key set, the update bracket and the password.
#pragma once

#include "keyset.h"
#include "storage.h"

#include <baselib/types.h>

#include <memory>
#include <optional>

namespace pkiapi {

struct TLyXContextState {
    TLyXKeySet keys;
    TCString password;
    std::unique_ptr<TLyXStorage> storage;
    int updateDepth = 0;
    std::optional<TLyXKeySet> snapshot;
    TCString snapshotPassword;

    TLyXContextState();
    ~TLyXContextState();
    TLyXContextState(const TLyXContextState&) = delete;
    TLyXContextState& operator=(const TLyXContextState&) = delete;

    // Writes the key set now unless a bracket is open (then endUpdate writes it).
    TResult commit();
    // Replaces the content (after a load); the old password is wiped.
    void replace(TLyXKeySet newKeys, TCString newPassword, std::unique_ptr<TLyXStorage> where);
    void setPassword(TCString newPassword);
};

// Runs a change inside its own bracket: the change and the write succeed together, or the
// container is left as it was.
template <class Change>
TResult applyChange(TLyXContextState& state, Change&& change) {
    TLyXKeySet before = state.keys;
    TResult code = change(state.keys);
    if (!isErrorCode(code)) {
        TResult written = state.commit();
        if (!isErrorCode(written)) {
            return code;
        }
        code = written;
    }
    state.keys = std::move(before);
    return code;
}

}  // namespace pkiapi
