#include "dialogs/wizarddialogs.h"

#include <cstring>

#include "baselib/messages.h"
#include "dialogs/chainview.h"
#include "dialogs/filedialogs.h"
#include "dialogs/objectviews.h"
#include "dialogs/passworddialog.h"
#include "dialogs/wipe.h"
#include "framework/translate.h"

TResult TCWizardDialogs::loadContainerWithPrompt(const char* what, const TCContainerLoad& load,
                                                 std::uint32_t flags, char* passwordBuffer,
                                                 const char* historyName) {
    keyDevices()->initLib();
    const TCString title =
        tcs::format(vdnTranslateString("Загрузка контейнера %s"), vdnTranslateString(what));
    char localPassword[kPromptPasswordSize] = {};
    char* password = passwordBuffer != nullptr ? passwordBuffer : localPassword;
    password[0] = '\0';
    char path[kContainerPathSize] = {};
    TResult result = kUserCancelled;
    if (promptKeyContainer(title.c_str(), path, password, flags, historyName, 0)) {
        result = load(path, password);
        if (isErrorCode(result)) {
            qmrShowErrorMessage(result, vdnTranslateString("Загрузка контейнера %s. %s!"), path,
                                BLIB_GetTextMessage(result).c_str());
        }
    }
    wipeBytes(localPassword, sizeof(localPassword));
    return result;
}

bool TCQtWizardDialogs::promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer,
                                           std::uint32_t flags, const char* historyName,
                                           int keyKind) {
    return ::promptKeyContainer(title, pathOut, passwordBuffer, flags, historyName, keyKind);
}

int TCQtWizardDialogs::askNewPassword(char* passwordOut, const char* title) {
    return ::askNewPassword(passwordOut, title, nullptr);
}

int TCQtWizardDialogs::checkObject(const TLyX509Base& object, bool confirm, const QString& what) {
    return ::checkObject(object, confirm, what);
}

int TCQtWizardDialogs::showHtmlPage(const TCString& html, const QString& caption, int mode) {
    return ::showHtmlPage(html, caption, mode);
}

int TCQtWizardDialogs::printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog,
                                    int copies) {
    return ::printObjects(objects, showDialog, copies);
}

int TCQtWizardDialogs::reviewRequests(const std::vector<const TLyX509Base*>& requests,
                                      const QString& caption) {
    return ::reviewRequests(requests, caption);
}

bool TCQtWizardDialogs::askRequestFileToSave(QString& path, const char* title) {
    return ::askRequestFileToSave(path, title);
}

bool TCQtWizardDialogs::askCertificateFileToLoad(QString& path, const char* title) {
    return ::askCertificateFileToLoad(path, title);
}

bool TCQtWizardDialogs::openFileDialog(QString& path, const char* title, const char* filter,
                                       const char* defaultExt) {
    return ::openFileDialog(path, title, filter, defaultExt);
}

bool TCQtWizardDialogs::loadCertificateFromFile(const char* title, TLyX509& certificate,
                                                bool check) {
    return ::loadCertificateFromFile(title, certificate, check);
}

bool TCQtWizardDialogs::showCertChain(TCXCertsChain& chain, bool confirm) {
    return ::showCertChain(chain, confirm);
}
