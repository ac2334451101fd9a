// The user logins of this process. PKCS#11 shares one login among all sessions of a token: a
// second C_Login answers "already logged in" without looking at the PIN, and one C_Logout ends
// the login of every session. So a later session's PIN is compared with the one that logged in,
// and only the last session to leave logs out.
#pragma once

#include <p11-kit/pkcs11.h>

#include "baselib/types.h"

namespace p11logins {

// CKR_OK when the session is logged in (by this PIN or by an earlier session with the same PIN),
// CKR_PIN_INCORRECT when an earlier session logged in with another PIN, else the module's code.
CK_RV loginUser(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, CK_SESSION_HANDLE session,
                const TCString& pin);
// The logged-in user's PIN has changed to newPin.
void changeUserPin(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, const TCString& newPin);
// The session leaves the login; the last one out logs the token out.
void logoutUser(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, CK_SESSION_HANDLE session);

}  // namespace p11logins
