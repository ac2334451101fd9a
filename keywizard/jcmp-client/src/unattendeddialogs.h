// The wizard's windows answered from the command line: the container and the passwords come from
// the options, an early change is made only when asked for, and every text shown goes to
// standard error. Nobody is there to choose another container or a file, so those questions end
// the key change.
#pragma once

#include "secretinput.h"
#include "wizard/stepdialogs.h"

class TLyX509Csp;

struct TCRenewAnswers {
    TCString containerPath;
    const TCSecret* password = nullptr;     // the container's
    const TCSecret* newPassword = nullptr;  // null: the container keeps its password
    bool early = false;                     // change keys that are not yet due
};

class TCUnattendedDialogs : public TCStepDialogs {
  public:
    TCUnattendedDialogs(TLyX509Csp& csp, const TCRenewAnswers& answers);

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

    // Why the key change stopped: the first failure or refusal (0 when there was none).
    TResult stopCode() const { return stopCode_; }
    const TCString& stopText() const { return stopText_; }

  private:
    void stop(TResult code, const TCString& text);
    bool copyPassword(char* buffer);

    TLyX509Csp& csp_;
    TCRenewAnswers answers_;
    bool loaded_ = false;
    TResult stopCode_ = 0;
    TCString stopText_;
};
