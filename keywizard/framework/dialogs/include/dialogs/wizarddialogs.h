// The dialogs the wizard asks, behind one interface: the real windows, or a scripted double
// that answers them in order (tests).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"
#include "dialogs/containerprompt.h"

class TLyX509;
class TLyX509Base;
class TCXCertsChain;

class TCWizardDialogs {
  public:
    virtual ~TCWizardDialogs() = default;
    // promptKeyContainer; pathOut kContainerPathSize bytes, passwordBuffer kPromptPasswordSize
    // bytes or null.
    virtual bool promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer,
                                    std::uint32_t flags, const char* historyName, int keyKind) = 0;
    // askNewPassword: 0 saved, 1 cancelled.
    virtual int askNewPassword(char* passwordOut, const char* title) = 0;
    virtual int checkObject(const TLyX509Base& object, bool confirm, const QString& what) = 0;
    virtual int showHtmlPage(const TCString& html, const QString& caption, int mode) = 0;
    // The objects in one print job.
    virtual int printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog,
                             int copies) = 0;
    virtual int reviewRequests(const std::vector<const TLyX509Base*>& requests,
                               const QString& caption) = 0;
    virtual bool askRequestFileToSave(QString& path, const char* title) = 0;
    virtual bool askCertificateFileToLoad(QString& path, const char* title) = 0;
    virtual bool openFileDialog(QString& path, const char* title, const char* filter,
                                const char* defaultExt) = 0;
    virtual bool loadCertificateFromFile(const char* title, TLyX509& certificate, bool check) = 0;
    virtual bool showCertChain(TCXCertsChain& chain, bool confirm) = 0;

    // loadContainerWithPrompt on these dialogs: the prompt, then the load; a failed load is
    // shown. kUserCancelled when the prompt was cancelled.
    TResult loadContainerWithPrompt(const char* what, const TCContainerLoad& load,
                                    std::uint32_t flags = 0, char* passwordBuffer = nullptr,
                                    const char* historyName = nullptr);
};

// The real windows.
class TCQtWizardDialogs : public TCWizardDialogs {
  public:
    bool promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer,
                            std::uint32_t flags, const char* historyName, int keyKind) override;
    int askNewPassword(char* passwordOut, const char* title) override;
    int checkObject(const TLyX509Base& object, bool confirm, const QString& what) override;
    int showHtmlPage(const TCString& html, const QString& caption, int mode) override;
    int printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog,
                     int copies) override;
    int reviewRequests(const std::vector<const TLyX509Base*>& requests,
                       const QString& caption) override;
    bool askRequestFileToSave(QString& path, const char* title) override;
    bool askCertificateFileToLoad(QString& path, const char* title) override;
    bool openFileDialog(QString& path, const char* title, const char* filter,
                        const char* defaultExt) override;
    bool loadCertificateFromFile(const char* title, TLyX509& certificate, bool check) override;
    bool showCertChain(TCXCertsChain& chain, bool confirm) override;
};

// One scripted answer. Which fields count depends on the dialog it answers.
struct TCDialogAnswer {
    enum Kind {
        Prompt,           // accept, path, password
        NewPassword,      // accept, password
        CheckObject,      // result
        HtmlPage,         // result
        Print,            // result
        Review,           // result
        FileDialog,       // accept, path (request save, certificate load, open)
        LoadCertificate,  // accept, path: the certificate is read from path
        CertChain,        // accept
    };
    Kind kind;
    bool accept = true;
    int result = 1;
    QString path;
    TCString password;
};

// Answers the dialogs from a queue, in order. A call whose kind does not match the next answer,
// or a call on an empty queue, is recorded as a mismatch and answered "cancel".
class TCScriptedWizardDialogs : public TCWizardDialogs {
  public:
    void push(TCDialogAnswer answer) { answers_.push_back(std::move(answer)); }
    bool allAnswered() const { return answers_.empty(); }
    // "kind: title" of every call, in order, and the calls that found no matching answer.
    const QStringList& calls() const { return calls_; }
    const QStringList& mismatches() const { return mismatches_; }

    bool promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer,
                            std::uint32_t flags, const char* historyName, int keyKind) override;
    int askNewPassword(char* passwordOut, const char* title) override;
    int checkObject(const TLyX509Base& object, bool confirm, const QString& what) override;
    int showHtmlPage(const TCString& html, const QString& caption, int mode) override;
    int printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog,
                     int copies) override;
    int reviewRequests(const std::vector<const TLyX509Base*>& requests,
                       const QString& caption) override;
    bool askRequestFileToSave(QString& path, const char* title) override;
    bool askCertificateFileToLoad(QString& path, const char* title) override;
    bool openFileDialog(QString& path, const char* title, const char* filter,
                        const char* defaultExt) override;
    bool loadCertificateFromFile(const char* title, TLyX509& certificate, bool check) override;
    bool showCertChain(TCXCertsChain& chain, bool confirm) override;

  private:
    // The next answer when it is of this kind; null (and a mismatch) otherwise.
    const TCDialogAnswer* take(TCDialogAnswer::Kind kind, const QString& call);
    std::deque<TCDialogAnswer> answers_;
    TCDialogAnswer current_{TCDialogAnswer::Prompt};
    QStringList calls_;
    QStringList mismatches_;
};
