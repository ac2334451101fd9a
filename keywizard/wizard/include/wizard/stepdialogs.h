// The windows the wizard's steps need, behind one small interface: the program answers them with
// its dialogs, tests with scripted answers. Every text passed in is already translated (UTF-8).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "baselib/passwords.h"  // kPasswordBufferSize: the password buffers
#include "baselib/result.h"
#include "baselib/types.h"

class TLyX509Base;
class TCXCertsChain;

// The code of a failure that has no text of its own: the box shows what failed alone.
constexpr TResult kStepNoCodeText = 0xFFFFFFFFu;

enum class TCStepMessageKind { Warning, Error, Information };

class TCStepDialogs {
  public:
    virtual ~TCStepDialogs() = default;

    // The container prompt: loads the container and leaves its password in password.
    // kLyXCancelled when the user cancelled; anything else means the prompt has run (it reports
    // its own load errors).
    virtual TResult loadContainer(const char* what, char* password) = 0;
    // Shows an object for confirmation; true when the user accepted it.
    virtual bool checkObject(const TLyX509Base& object, const TCString& what) = 0;
    // Shows the container's requests: 1 accepted, 2 the container holds none, other: refused.
    virtual int reviewRequests(const TCString& caption) = 0;
    // A new password into password; true when one was entered.
    virtual bool askNewPassword(char* password, const TCString& caption) = 0;

    virtual void message(const TCString& text, TCStepMessageKind kind) = 0;
    // An error box: what failed, then the text of the code (none for kStepNoCodeText).
    virtual void failure(TResult code, const TCString& what) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const TCString& text) = 0;
    // An information box with its own caption.
    virtual void notice(const TCString& text, const TCString& caption) = 0;

    // File choice; true when the user chose one, path then holds it. A filter reads
    // "Name|*.ext|Name|*.*".
    virtual bool askRequestFileToSave(TCString& path, const TCString& title) = 0;
    virtual bool openFileDialog(TCString& path, const TCString& title, const TCString& filter,
                                const TCString& defaultExtension) = 0;

    // Shows a chain for confirmation; true when accepted.
    virtual bool showCertChain(const TCXCertsChain& chain) = 0;
    // One print dialog, then the objects in one job.
    virtual void printObjects(const std::vector<const TLyX509Base*>& objects, int copies) = 0;
    virtual void showHtmlPage(const TCString& html, const TCString& caption) = 0;

    // Runs the operation while the event log is captured, then shows the captured lines.
    virtual void runWithLogCapture(const std::function<void()>& operation) = 0;
};
