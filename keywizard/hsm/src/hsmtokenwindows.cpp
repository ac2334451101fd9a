/*
 * Connects the token work to its Qt windows: questions raised during the work become message boxes
 * and dialogs, and the user's choice comes back as a path. selectHsmToken runs the list window,
 * while the installed chooser wraps it for callers that want the bare token name.
 */
#include "hsm/hsmtokenwindows.h"

#include "dialogs/containerprompt.h"
#include "dialogs/modalresults.h"
#include "dialogs/seldevform.h"
#include "framework/dialogowner.h"
#include "framework/messageview.h"
#include "hsm/hsmtokenpropsdlg.h"
#include "hsm/hsmtokensform.h"

namespace {

// The answers of the token windows come from the user.
class TCQtHsmTokenAsker : public TCHsmTokenAsker {
  public:
    explicit TCQtHsmTokenAsker(const TCHSMTokens& tokens) : tokens_(tokens) {}

    void error(const TCString& text) override {
        MessageView(QString::fromUtf8(text), mkError, msgButton(MsgButton::Ok));
    }
    bool askYesNo(const TCString& text, bool warning) override {
        return MessageView(QString::fromUtf8(text), warning ? mkWarning : mkConfirmation,
                           msgButton(MsgButton::Yes) | msgButton(MsgButton::No)) == 6;
    }
    bool tokenProps(const TCHSMTokenDescriptor& edited, TCString& name, TCString& soPin) override {
        THsmTokenPropsDlg dialog(dialogOwner(), tokens_, edited);
        centreOnOwner(&dialog, nullptr);  // on the screen
        // On cancel both output strings keep their previous values.
        if (dialog.exec() != kModalOk) {
            return false;
        }
        // Copied out before the dialog is destroyed, since its destructor wipes the PIN fields.
        name = dialog.name();
        soPin = dialog.soPin();
        return true;
    }
    const TCP11Slot* selectSlot(const std::vector<TCDeviceEntry>& candidates) override {
        return selectDeviceSlot(candidates);
    }

  private:
    const TCHSMTokens& tokens_;
};

}  // namespace

bool selectHsmToken(TCString& pathOut, bool writeMode, const TCString& presetName) {
    TCHSMTokens& tokens = hsmTokens();
    // A list that already has entries is reused without reloading.
    if (tokens.empty()) {
        tokens.load(true);
    }
    TCQtHsmTokenAsker asker(tokens);
    TCHsmTokenWork work(tokens, asker);
    work.setPresetName(presetName);
    THSMTokensForm form(dialogOwner(), work, writeMode);
    if (form.exec() != kModalOk || form.selectedDescriptor() == nullptr) {
        return false;
    }
    // A token named "SoftHSM v2 #01" gives "$:SoftHSM v2 #01".
    pathOut = TCString("$:") + form.selectedDescriptor()->tokenName;
    return true;
}

void installHsmTokenChooser() {
    setHsmTokenChooser([](bool writeMode, TCString& tokenName) {
        TCString path;
        if (!selectHsmToken(path, writeMode)) {
            return false;
        }
        // Drops the two characters of the "$:" prefix that selectHsmToken put in front.
        tokenName = path.substr(2);
        return true;
    });
}
