#include "dialogs/passwordrules.h"

#include "baselib/passwords.h"
#include "dialogs/promptrules.h"
#include "dialogs/quickfill.h"

int passwordFieldLength(int configuredMax) {
    return configuredMax > 0 ? configuredMax : kDefaultPasswordFieldLength;
}

bool passwordSaveEnabled(const TCString& changed, const TCString& other, int minLength) {
    return utf8Length(changed) >= minLength && changed == other;
}

bool passwordAcceptable(const TCString& password, const TCString& configuredTest) {
    if (!configuredTest.empty() && password == configuredTest) {
        return true;
    }
    return testPassword(password, kNewPasswordQuality) != 0;
}

TCString passwordHotKeyFill(int digit, const TCString& configuredTest) {
    switch (digit) {
        case 1:
            return configuredTest;
        case 2:
            return quickFillPasswords().password2;
        case 3:
            return quickFillPasswords().password3;
        default:
            return {};
    }
}
