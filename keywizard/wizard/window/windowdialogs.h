// The step engine's windows: the shared dialogs (real or scripted), the message window and the
// captured-log window.
#pragma once

#include "containerlock.h"
#include "dialogs/wizarddialogs.h"
#include "pkiapi/container.h"
#include "wizard/stepdialogs.h"

class QWidget;

class TCWindowStepDialogs : public TCStepDialogs {
  public:
    TCWindowStepDialogs(TCWizardDialogs& dialogs, TLyX509Csp& csp, QWidget* owner)
        : dialogs_(dialogs), csp_(csp), owner_(owner) {}

    TResult loadContainer(const char* what, char* password) override;
    bool checkObject(const TLyX509Base& object, const TCString& what) override;
    int reviewRequests(const TCString& caption) override;
    bool askNewPassword(char* password, const TCString& caption) override;
    void message(const TCString& text, TCStepMessageKind kind) override;
    void failure(TResult code, const TCString& what) override;
    bool confirm(const TCString& text) override;
    void notice(const TCString& text, const TCString& caption) override;
    bool askRequestFileToSave(TCString& path, const TCString& title) override;
    bool openFileDialog(TCString& path, const TCString& title, const TCString& filter,
                        const TCString& defaultExtension) override;
    bool showCertChain(const TCXCertsChain& chain) override;
    void printObjects(const std::vector<const TLyX509Base*>& objects, int copies) override;
    void showHtmlPage(const TCString& html, const TCString& caption) override;
    void runWithLogCapture(const std::function<void()>& operation) override;

  private:
    TCWizardDialogs& dialogs_;
    TLyX509Csp& csp_;
    QWidget* owner_;
    TCContainerLock lock_;  // of the container loaded in csp_
};
