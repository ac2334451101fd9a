// Configured test passwords that the hot keys of the password fields fill in. None has a
// built-in value: an empty one fills nothing.
#pragma once

#include "baselib/types.h"

struct TCQuickFillPasswords {
    TCString password2;     // QuickFillPassword2 (password dialog, Ctrl+Alt+2)
    TCString password3;     // QuickFillPassword3 (password dialog, Ctrl+Alt+3)
    TCString openPassword;  // QuickFillOpenPassword (container prompt, Ctrl+Alt+3)
};

// Set once at start-up from the program's settings; thread-safe. (QuickFillPassword itself is
// the test password of setPassMinMax.)
void setQuickFillPasswords(const TCQuickFillPasswords& passwords);
TCQuickFillPasswords quickFillPasswords();
