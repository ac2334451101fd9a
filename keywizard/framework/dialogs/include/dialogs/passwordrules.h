// The rules of the password dialog without widgets.
#pragma once

#include "baselib/types.h"

// The default length limit of the password fields when the rules give no maximum.
constexpr int kDefaultPasswordFieldLength = 31;
// The quality level new passwords must reach.
constexpr int kNewPasswordQuality = 6;

int passwordFieldLength(int configuredMax);
// After a change of one field: the changed text reaches minLength characters and both are equal.
bool passwordSaveEnabled(const TCString& changed, const TCString& other, int minLength);
// On OK: the test password passes, any other must reach the quality level, tested whole.
bool passwordAcceptable(const TCString& password, const TCString& configuredTest);
// The password a Ctrl+Alt+digit fills in ("1" the test password, "2", "3" the quick-fill
// settings); empty when none is configured.
TCString passwordHotKeyFill(int digit, const TCString& configuredTest);
