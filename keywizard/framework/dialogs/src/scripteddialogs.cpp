#include <cstring>

#include "dialogs/modalresults.h"
#include "dialogs/wizarddialogs.h"
#include "pkicore/x509.h"

namespace {

void copyText(const TCString& text, char* buffer, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace

const TCDialogAnswer* TCScriptedWizardDialogs::take(TCDialogAnswer::Kind kind,
                                                    const QString& call) {
    calls_ << call;
    if (answers_.empty() || answers_.front().kind != kind) {
        mismatches_ << call;
        return nullptr;
    }
    current_ = std::move(answers_.front());
    answers_.pop_front();
    return &current_;
}

bool TCScriptedWizardDialogs::promptKeyContainer(const char* title, char* pathOut,
                                                 char* passwordBuffer, std::uint32_t, const char*,
                                                 int) {
    const auto* answer =
        take(TCDialogAnswer::Prompt, QStringLiteral("prompt: ") + QString::fromUtf8(title));
    if (answer == nullptr || !answer->accept) {
        return false;
    }
    copyText(answer->path.toStdString(), pathOut, kContainerPathSize);
    if (passwordBuffer != nullptr) {
        copyText(answer->password, passwordBuffer, kPromptPasswordSize);
    }
    return true;
}

int TCScriptedWizardDialogs::askNewPassword(char* passwordOut, const char* title) {
    const auto* answer =
        take(TCDialogAnswer::NewPassword, QStringLiteral("password: ") + QString::fromUtf8(title));
    if (answer == nullptr || !answer->accept) {
        return 1;
    }
    copyText(answer->password, passwordOut, kPromptPasswordSize);
    return 0;
}

int TCScriptedWizardDialogs::checkObject(const TLyX509Base&, bool, const QString& what) {
    const auto* answer = take(TCDialogAnswer::CheckObject, QStringLiteral("check: ") + what);
    return answer != nullptr ? answer->result : kModalCancel;
}

int TCScriptedWizardDialogs::showHtmlPage(const TCString&, const QString& caption, int) {
    const auto* answer = take(TCDialogAnswer::HtmlPage, QStringLiteral("page: ") + caption);
    return answer != nullptr ? answer->result : kModalCancel;
}

int TCScriptedWizardDialogs::printObjects(const std::vector<const TLyX509Base*>& objects, bool,
                                          int) {
    const auto* answer =
        take(TCDialogAnswer::Print, QStringLiteral("print: %1").arg(objects.size()));
    return answer != nullptr ? answer->result : 0;
}

int TCScriptedWizardDialogs::reviewRequests(const std::vector<const TLyX509Base*>& requests,
                                            const QString& caption) {
    if (requests.empty()) {
        return kModalCancel;
    }
    const auto* answer = take(TCDialogAnswer::Review, QStringLiteral("review: ") + caption);
    return answer != nullptr ? answer->result : kModalCancel;
}

bool TCScriptedWizardDialogs::askRequestFileToSave(QString& path, const char* title) {
    return openFileDialog(path, title, "", "rq7");
}

bool TCScriptedWizardDialogs::askCertificateFileToLoad(QString& path, const char* title) {
    return openFileDialog(path, title, "", "crt");
}

bool TCScriptedWizardDialogs::openFileDialog(QString& path, const char* title, const char*,
                                             const char*) {
    const auto* answer =
        take(TCDialogAnswer::FileDialog,
             QStringLiteral("file: ") + QString::fromUtf8(title != nullptr ? title : ""));
    if (answer == nullptr || !answer->accept) {
        return false;
    }
    path = answer->path;
    return true;
}

bool TCScriptedWizardDialogs::loadCertificateFromFile(const char* title, TLyX509& certificate,
                                                      bool) {
    const auto* answer =
        take(TCDialogAnswer::LoadCertificate,
             QStringLiteral("certificate: ") + QString::fromUtf8(title != nullptr ? title : ""));
    if (answer == nullptr || !answer->accept) {
        return false;
    }
    TLyX509 loaded;
    if (isErrorCode(loaded.loadFromFile(answer->path.toStdString()))) {
        mismatches_ << QStringLiteral("unreadable certificate: ") + answer->path;
        return false;
    }
    certificate = loaded;
    return true;
}

bool TCScriptedWizardDialogs::showCertChain(TCXCertsChain&, bool confirm) {
    const auto* answer =
        take(TCDialogAnswer::CertChain,
             QStringLiteral("chain: ") + (confirm ? QStringLiteral("confirm") : QString()));
    return answer != nullptr && answer->accept;
}
