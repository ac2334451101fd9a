// Token initialisation, sessions, login and PINs.
#include "baselib/logging.h"
#include "baselib/translation.h"
#include "p11logins.h"
#include "p11text.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"
#include "tokenstore/progress.h"

namespace {

// PKCS#11 takes PINs as non-const byte pointers; the module only reads them.
CK_UTF8CHAR_PTR pinBytes(const TCString& pin) {
    return reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin.data()));
}

}  // namespace

// Null when the slot has no library or its library has no module loaded, so callers have to test
// it or go through requireSession.
CK_FUNCTION_LIST_PTR TCP11Token::functions() const {
    return slot_.library() ? slot_.library()->functions() : nullptr;
}

// The library can be unloaded while a session is still recorded here; that case gets its own code,
// apart from having no session.
TResult TCP11Token::requireSession() const {
    if (!hasSession()) {
        return kP11NoSession;
    }
    return functions() != nullptr ? kResultOk : kP11LibraryNotReady;
}

// PKCS#11 refuses C_InitToken while a session with the token is open, so this object's own is
// closed first; sessions held elsewhere still block it. Afterwards no session is open, and
// startSession has to follow.
TResult TCP11Token::initToken(const TCP11Slot& slot, const TCString& soPin, const TCString& label) {
    closeSession();
    CK_FUNCTION_LIST_PTR f = slot.library() ? slot.library()->functions() : nullptr;
    if (f == nullptr) {
        return kP11LibraryNotReady;
    }
    if (soPin.empty()) {
        return kP11EmptyPin;
    }
    // PKCS#11 reads exactly 32 blank-padded bytes here, without a terminating zero.
    CK_UTF8CHAR paddedLabel[32];
    if (label.empty() || !toPaddedField(label, paddedLabel, sizeof paddedLabel)) {
        return kP11BadArgument;
    }
    TCP11ProgressScope progress(TR_NOOP("Инициализация HSM-токена"));
    const CK_RV rv = f->C_InitToken(slot.slotId(), pinBytes(soPin),
                                    static_cast<CK_ULONG>(soPin.size()), paddedLabel);
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    ZQ_HLogFmtText(kResultOk, vdnTranslateString("Токен в слоте %lu инициализирован"),
                   static_cast<unsigned long>(slot.slotId()));
    return kResultOk;
}

// slot_ and session_ are set after C_OpenSession succeeds, so a failed start leaves the object
// without a session. The argument must not be this object's own slot_, which closeSession()
// resets.
TResult TCP11Token::startSession(const TCP11Slot& slot, bool readWrite) {
    closeSession();
    CK_FUNCTION_LIST_PTR f = slot.library() ? slot.library()->functions() : nullptr;
    if (f == nullptr) {
        return kP11LibraryNotReady;
    }
    // PKCS#11 requires CKF_SERIAL_SESSION in every C_OpenSession call.
    CK_FLAGS flags = CKF_SERIAL_SESSION;
    if (readWrite) {
        flags |= CKF_RW_SESSION;
    }
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    const CK_RV rv = f->C_OpenSession(slot.slotId(), flags, nullptr, nullptr, &session);
    if (rv == CKR_TOKEN_NOT_RECOGNIZED && !slot.tokenInitialized()) {
        return kP11TokenNotInitialized;
    }
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    slot_ = slot;
    session_ = session;
    return kResultOk;
}

TResult TCP11Token::login(const TCString& pin, bool asSecurityOfficer) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    if (pin.empty()) {
        return kP11EmptyPin;
    }
    TCP11ProgressScope progress(TR_NOOP("Подключение к HSM-токену"));
    if (!asSecurityOfficer) {
        // Logging in again first gives up the old share, or this session would be counted twice.
        // With two sessions the count goes from 2 to 1 and back to 2; with one, the token is
        // logged out and C_Login checks the PIN anew.
        if (userLoggedIn_) {
            p11logins::logoutUser(functions(), slot_.slotId(), session_);
        }
        const CK_RV rv = p11logins::loginUser(functions(), slot_.slotId(), session_, pin);
        // userLoggedIn_ marks a login counted in p11logins, while a security officer's login sets
        // loggedIn_ alone. closeSession() picks the way to log out by this difference.
        loggedIn_ = userLoggedIn_ = rv == CKR_OK;
        return p11ResultCode(rv);
    }
    const CK_RV rv =
        functions()->C_Login(session_, CKU_SO, pinBytes(pin), static_cast<CK_ULONG>(pin.size()));
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        return kResultOk;  // another session holds the login; logging out stays its job
    }
    loggedIn_ = rv == CKR_OK;
    return p11ResultCode(rv);
}

// C_InitPIN works in a read-write session where the security officer is logged in, so login(pin,
// true) comes first.
TResult TCP11Token::setUserPin(const TCString& pin) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    if (pin.empty()) {
        return kP11EmptyPin;
    }
    return p11ResultCode(
        functions()->C_InitPIN(session_, pinBytes(pin), static_cast<CK_ULONG>(pin.size())));
}

TResult TCP11Token::changePin(const TCString& oldPin, const TCString& newPin) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    if (oldPin.empty() || newPin.empty()) {
        return kP11EmptyPin;
    }
    const CK_RV rv =
        functions()->C_SetPIN(session_, pinBytes(oldPin), static_cast<CK_ULONG>(oldPin.size()),
                              pinBytes(newPin), static_cast<CK_ULONG>(newPin.size()));
    // Otherwise a later session giving the new PIN would be compared with the old digest and
    // turned away.
    if (rv == CKR_OK && userLoggedIn_) {
        p11logins::changeUserPin(functions(), slot_.slotId(), newPin);
    }
    return p11ResultCode(rv);
}

// Can be repeated: without a session it just resets the fields. Logging out needs the session
// handle and so comes before C_CloseSession. If the module is already unloaded, its calls are
// skipped and the state is still cleared.
void TCP11Token::closeSession() {
    if (session_ != CK_INVALID_HANDLE) {
        if (CK_FUNCTION_LIST_PTR f = functions()) {
            if (userLoggedIn_) {
                p11logins::logoutUser(f, slot_.slotId(), session_);
            } else if (loggedIn_) {
                f->C_Logout(session_);
            }
            f->C_CloseSession(session_);
        }
    }
    session_ = CK_INVALID_HANDLE;
    loggedIn_ = userLoggedIn_ = false;
    // Reset last, because functions() and slotId() above read slot_.
    slot_ = TCP11Slot{};
}
