#include "windowdialogs.h"

#include <QString>

#include "baselib/messages.h"
#include "dialogs/modalresults.h"
#include "framework/loggrabber.h"
#include "framework/messageview.h"
#include "framework/operationlog.h"
#include "pkicore/certchain.h"
#include "wizard/startup.h"

namespace {

QString qt(const TCString& text) {
    return QString::fromStdString(text);
}

// The message-box flag for an information icon with OK.
constexpr unsigned kInformationOk = 64;

}  // namespace

TResult TCWindowStepDialogs::loadContainer(const char* what, char* password) {
    return dialogs_.loadContainerWithPrompt(
        what,
        [this](const char* path, const char* secret) {
            // The container that was loaded before is given up: only a successful load is used.
            if (!lock_.acquire(path))
                return kContainerInUse;
            return csp_.load(path, secret);
        },
        0, password);
}

bool TCWindowStepDialogs::checkObject(const TLyX509Base& object, const TCString& what) {
    return dialogs_.checkObject(object, true, qt(what)) == kModalOk;
}

int TCWindowStepDialogs::reviewRequests(const TCString& caption) {
    std::vector<const TLyX509Base*> requests;
    for (int i = 0; i < csp_.reqCount(); ++i) requests.push_back(csp_.getReqAt(i));
    return dialogs_.reviewRequests(requests, qt(caption));
}

bool TCWindowStepDialogs::askNewPassword(char* password, const TCString& caption) {
    return dialogs_.askNewPassword(password, caption.c_str()) == 0;
}

void TCWindowStepDialogs::message(const TCString& text, TCStepMessageKind kind) {
    const int shown = kind == TCStepMessageKind::Error     ? mkError
                      : kind == TCStepMessageKind::Warning ? mkWarning
                                                           : mkInformation;
    MessageView(qt(text), shown, msgButton(MsgButton::Ok));
}

void TCWindowStepDialogs::failure(TResult code, const TCString& what) {
    BLIB_ShowErrorMessage(owner_, code, 1, "%s", what.c_str());
}

bool TCWindowStepDialogs::confirm(const TCString& text) {
    constexpr int kModalYes = 6;
    return MessageView(qt(text), mkConfirmation,
                       msgButton(MsgButton::Yes) | msgButton(MsgButton::No)) == kModalYes;
}

void TCWindowStepDialogs::notice(const TCString& text, const TCString& caption) {
    MessageViewBox(owner_, qt(text), qt(caption), kInformationOk);
}

bool TCWindowStepDialogs::askRequestFileToSave(TCString& path, const TCString& title) {
    QString chosen = qt(path);
    if (!dialogs_.askRequestFileToSave(chosen, title.c_str()))
        return false;
    path = chosen.toStdString();
    return true;
}

bool TCWindowStepDialogs::openFileDialog(TCString& path, const TCString& title,
                                         const TCString& filter, const TCString& defaultExtension) {
    QString chosen = qt(path);
    if (!dialogs_.openFileDialog(chosen, title.c_str(), filter.c_str(), defaultExtension.c_str()))
        return false;
    path = chosen.toStdString();
    return true;
}

bool TCWindowStepDialogs::showCertChain(const TCXCertsChain& chain) {
    // The view may build or verify the chain it shows; the registration keeps the file's order.
    TCXCertsChain shown(chain);
    return dialogs_.showCertChain(shown, true);
}

void TCWindowStepDialogs::printObjects(const std::vector<const TLyX509Base*>& objects, int copies) {
    dialogs_.printObjects(objects, true, copies);
}

void TCWindowStepDialogs::showHtmlPage(const TCString& html, const TCString& caption) {
    dialogs_.showHtmlPage(html, qt(caption), kViewModeClose);
}

void TCWindowStepDialogs::runWithLogCapture(const std::function<void()>& operation) {
    TCLogGrabber grabber;
    operation();
    showOperationLog(grabber, 0);
}
