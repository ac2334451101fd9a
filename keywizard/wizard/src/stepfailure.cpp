/*
 * Reports a failed step both to the log and to the user; the log line gets the code's message text
 * appended, unless the code is kStepNoCodeText.
 */
#include "wizard/stepfailure.h"

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"

void reportStepFailure(TCStepDialogs& dialogs, TResult code, const TCString& what) {
    const TCString line = code == kStepNoCodeText ? what : what + ": " + BLIB_GetTextMessage(code);
    ZQ_HLogText(code, line.c_str());
    dialogs.failure(code, what);
}

void reportRegistrationFailure(TCStepDialogs& dialogs, TResult code) {
    reportStepFailure(dialogs, code, vdnTranslateString("Регистрация сертификата"));
}
