// Whether a token already holds keys.
#include <algorithm>
#include <array>

#include "baselib/translation.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/p11token.h"
#include "tokenstore/progress.h"
#include "tokenstore/settings.h"

namespace {

// Two digits per byte, high half first: the bytes 01 4E become "014E".
TCString hexText(const TCP11Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    TCString text;
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace

// An empty or uninitialised token gives kResultOk, one with keys kP11TokenHasKeys and the list of
// their ids in keyText. Other codes mean that the check itself failed.
TResult isTokenEmpty(const TCString& tokenName, TCString& keyText) {
    keyText.clear();
    // Lives until the function returns, so the end of the progress is reported on the early
    // returns too.
    TCP11ProgressScope progress(TR_NOOP("Поиск ключей на HSM-токене"));
    std::shared_ptr<TCP11TokenStorage> storage;
    if (const TResult status = TCP11TokenStorage::open(kP11MediaHSM, storage);
        isErrorCode(status)) {
        return status;
    }
    TCP11Slots slots;
    // Uninitialised tokens are listed as well, so that one is answered as empty below and not as
    // missing.
    if (const TResult status = storage->directory(slots, true); isErrorCode(status)) {
        return status;
    }
    // Points into slots, which therefore has to stay alive and unloaded while slot is used.
    const TCP11Slot* slot = slots.findByTokenName(tokenName);
    if (slot == nullptr) {
        return kP11TokenNotFound;
    }
    if (!slot->tokenInitialized()) {
        return kResultOk;  // nothing can be stored on it yet
    }
    TCP11Token token;
    if (const TResult status = token.startSession(*slot, false); isErrorCode(status)) {
        return status;
    }
    // Without a login only the public objects are visible: a key pair shows through its
    // public key, a secret key only when it is public.
    std::vector<TCString> ids;
    bool keysFound = false;
    for (CK_OBJECT_CLASS keyClass :
         std::array<CK_OBJECT_CLASS, 3>{CKO_PRIVATE_KEY, CKO_PUBLIC_KEY, CKO_SECRET_KEY}) {
        std::vector<CK_OBJECT_HANDLE> keys;
        if (const TResult status = token.findObjects({.objectClass = keyClass}, keys);
            isErrorCode(status)) {
            return status;
        }
        // Kept apart from ids: a key without a readable id still makes the token non-empty, and
        // keyText may then be empty.
        keysFound = keysFound || !keys.empty();
        for (CK_OBJECT_HANDLE key : keys) {
            TCP11Bytes id;
            if (isSuccessCode(token.readId(key, id)) && !id.empty()) {
                const TCString text = hexText(id);
                // The halves of a key pair usually share one id, which should appear once.
                if (std::find(ids.begin(), ids.end(), text) == ids.end()) {
                    ids.push_back(text);
                }
            }
        }
    }
    if (!keysFound) {
        return kResultOk;
    }
    for (const auto& id : ids) {
        // The ids 4E and C0 give "4E,C0"; the comma is added only when something precedes it.
        keyText += keyText.empty() ? id : "," + id;
    }
    return kP11TokenHasKeys;
}
