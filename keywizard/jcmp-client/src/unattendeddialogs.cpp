/*
 * Answers the questions of the key change steps with no user present: from the given answers, from
 * the state of the container, or with a fixed reply. loadContainer opens the container into csp_,
 * where confirm later looks at its certificate and requests. Failures and explained refusals go
 * through stop(), which prints them and keeps the first for stopCode() and stopText().
 */
#include "unattendeddialogs.h"

#include <cstdio>
#include <cstring>

#include "baselib/messages.h"
#include "baselib/passwords.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "clientcodes.h"
#include "containeraccess.h"
#include "dialogs/passwordrules.h"
#include "pkiapi/container.h"
#include "pkicore/lyxcodes.h"

namespace {

void say(const TCString& text) {
    std::fprintf(stderr, "jcmp-client: %s\n", text.c_str());
}

}  // namespace

TCUnattendedDialogs::TCUnattendedDialogs(TLyX509Csp& csp, const TCRenewAnswers& answers)
    : csp_(csp), answers_(answers) {}

// Copies the container's password into one of the wizard's password buffers; a password that
// does not fit stops the key change.
bool TCUnattendedDialogs::copyPassword(char* buffer) {
    // The answers must hold a non-null password, and buffer must have room for kPasswordBufferSize
    // bytes. The strict comparison leaves a place for the closing zero: a 32-byte buffer would
    // take 31 characters.
    const TCString& text = answers_.password->text();
    if (text.size() < kPasswordBufferSize) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    }
    stop(kJcmpCancelled, vdnTranslateString("Пароль контейнера слишком длинный"));
    return false;
}

void TCUnattendedDialogs::stop(TResult code, const TCString& text) {
    say(text);
    // Later failures are printed too, but must not hide the one that ended the change.
    if (stopCode_ != 0)
        return;
    stopCode_ = code;
    stopText_ = text;
}

TResult TCUnattendedDialogs::loadContainer(const char*, char* password) {
    // The steps ask again after a container they refused; there is no other one to offer.
    if (loaded_)
        return kLyXCancelled;
    // Set before the attempt, so a container that failed to open is not tried again either.
    loaded_ = true;
    TCString failure;
    const TResult code = openContainer(answers_.containerPath, *answers_.password, csp_, failure);
    if (isErrorCode(code)) {
        // The steps see only a cancel; the real code is kept in stopCode().
        stop(code, failure);
        return kLyXCancelled;
    }
    return copyPassword(password) ? code : kLyXCancelled;
}

bool TCUnattendedDialogs::checkObject(const TLyX509Base&, const TCString&) {
    return true;
}

int TCUnattendedDialogs::reviewRequests(const TCString&) {
    return 1;
}

bool TCUnattendedDialogs::askNewPassword(char* password, const TCString&) {
    // Without a new password the current one is handed back as the new one.
    if (!answers_.newPassword)
        return copyPassword(password);
    const TCString& chosen = answers_.newPassword->text();
    int minLength = 0;
    int maxLength = 0;
    TCSecret testPassword;
    // Called for the string it returns; the two lengths are not used afterwards. TCSecret wipes
    // this copy on return.
    testPassword.text() = getPassMinMax(minLength, maxLength);
    // On this path only checkPasswLen8 is given the caller's buffer, so it cannot be dropped as a
    // mere second check.
    if (!passwordAcceptable(chosen, testPassword.text()) ||
        !checkPasswLen8(chosen, password, kPasswordBufferSize)) {
        stop(kJcmpCancelled,
             vdnTranslateString("Новый пароль не отвечает требованиям к паролям контейнера"));
        return false;
    }
    return true;
}

void TCUnattendedDialogs::message(const TCString& text, TCStepMessageKind kind) {
    if (kind == TCStepMessageKind::Error)
        stop(kJcmpCancelled, text);
    else
        say(text);
}

void TCUnattendedDialogs::failure(TResult code, const TCString& what) {
    // For kStepNoCodeText the text stands alone; otherwise the code's own message is appended.
    stop(code, code == kStepNoCodeText ? what : what + ": " + BLIB_GetTextMessage(code));
}

// The question's text is ignored and the container's state decides. An expired certificate is
// refused first, so neither --early nor waiting requests can override it. Then a waiting request
// or --early gives yes. A valid certificate with neither gives no.
bool TCUnattendedDialogs::confirm(const TCString&) {
    // The steps ask about a certificate that has ended, about requests already in the container
    // and about a certificate that has not yet fallen due.
    const TLyX509* certificate = csp_.getSelfCrt();
    // A container may have no certificate; the expiry check is then skipped and the date stays
    // empty.
    const TCString end = certificate ? dateStr(certificate->getNotAfter_time(true), false) : "";
    if (certificate && certificate->isExpired_l(0) == kLyXExpired) {
        stop(kLyXExpired,
             tcs::format(vdnTranslateString("Сертификат ключей окончил действие %s: ключи можно "
                                            "сменить только через файлы запросов у "
                                            "администратора регистрации"),
                         end.c_str()));
        return false;
    }
    // Requests made earlier wait at the service: their certificates come first.
    if (csp_.getSelfReq() || answers_.early)
        return true;
    stop(kJcmpCancelled,
         tcs::format(vdnTranslateString("Сертификат ключей действует до %s: срок смены ключей "
                                        "не наступил (досрочная смена: --early)"),
                     end.c_str()));
    return false;
}

void TCUnattendedDialogs::notice(const TCString& text, const TCString& caption) {
    say(caption + ": " + text);
}

bool TCUnattendedDialogs::askRequestFileToSave(TCString&, const TCString&) {
    return false;
}

bool TCUnattendedDialogs::openFileDialog(TCString&, const TCString&, const TCString&,
                                         const TCString&) {
    return false;
}

bool TCUnattendedDialogs::showCertChain(const TCXCertsChain&) {
    return false;
}

void TCUnattendedDialogs::printObjects(const std::vector<const TLyX509Base*>&, int) {}

void TCUnattendedDialogs::showHtmlPage(const TCString&, const TCString&) {}

// The step's work is inside operation, so it must be called even though nothing is captured.
void TCUnattendedDialogs::runWithLogCapture(const std::function<void()>& operation) {
    // The event log already goes to standard error line by line.
    operation();
}
