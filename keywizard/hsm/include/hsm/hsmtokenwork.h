// What the HSM token windows do, without widgets: adding a token from the free slots,
// initialising it (the token-library calls in their order), the check of the keys it holds,
// deleting it from the list and choosing it. The windows collect the user's answers through
// TCHsmTokenAsker and show the rows.
#pragma once

#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"
#include "dialogs/keydevices.h"
#include "hsm/hsmtokens.h"

class TCP11Slot;

// Longest token name: the PKCS#11 label the token gets at initialisation.
constexpr std::size_t kHsmTokenLabelMax = 32;

class TCHsmTokenAsker {
  public:
    virtual ~TCHsmTokenAsker() = default;
    // Texts are translated already.
    virtual void error(const TCString& text) = 0;
    virtual bool askYesNo(const TCString& text, bool warning) = 0;
    // The properties dialog on the copy being edited: false when cancelled; else the name
    // (trimmed; the dialog accepts only names that tokenNameProblem lets pass) and the
    // security officer's PIN.
    virtual bool tokenProps(const TCHSMTokenDescriptor& edited, TCString& name,
                            TCString& soPin) = 0;
    // The free slots in three columns; the chosen entry's slot, or null.
    virtual const TCP11Slot* selectSlot(const std::vector<TCDeviceEntry>& candidates) = 0;
};

// Why the properties dialog refuses a name for the edited token (translated), or "" when it
// accepts it: empty, longer than a token label, or the name of a token in another slot.
TCString tokenNameProblem(const TCHSMTokens& tokens, const TCHSMTokenDescriptor& edited,
                          const TCString& name);

// A certificate of the certificate database that matches keys of a token.
struct TCHsmKeyCertificate {
    TCString name;
    int status = 0;   // the database's object status (8193, 8194, 8199: valid)
    int profile = 0;  // certificate profile number
};

// The certificate database a host supplies; keywizard supplies none.
class TCHsmCertificateLookup {
  public:
    virtual ~TCHsmCertificateLookup() = default;
    // The certificate (object kind 2) of the keys that keyText names; false when none.
    virtual bool findByKeys(const TCString& keyText, TCHsmKeyCertificate& found) = 0;
};

class TCHsmTokenWork {
  public:
    TCHsmTokenWork(TCHSMTokens& tokens, TCHsmTokenAsker& asker,
                   TCHsmCertificateLookup* certificates = nullptr)
        : tokens_(tokens), asker_(asker), certificates_(certificates) {}

    void setPresetName(const TCString& name) { presetName_ = name; }
    const TCString& lastInitialized() const { return lastInitialized_; }
    TCHSMTokens& tokens() const { return tokens_; }

    // "Добавить": the token of a free slot, initialised and appended (and the list saved);
    // null when cancelled or failed.
    TCHSMTokenDescriptor* addToken();
    // "Инициализировать": true when the token was initialised and the list saved.
    bool initializeEntry(TCHSMTokenDescriptor& descriptor);
    // 0, kUserCancelled, or the token library's failure (shown already).
    TResult initializeToken(TCHSMTokenDescriptor& descriptor, TCP11Slot& slot);
    // 0 when the token may be initialised; else kUserCancelled or the failure (shown already).
    TResult checkTokenKeys(const TCHSMTokenDescriptor& descriptor);
    // The properties dialog until the name is free in the list; false when cancelled.
    bool editTokenProps(TCHSMTokenDescriptor& descriptor, TCString& soPin);
    // -1: no valid certificate is known for the keys (always so without a certificate
    // database); 0: a valid certificate; 1: a valid certificate of a profile the system cannot do
    // without (1, 20, 21, 22, 102, 110).
    int findCertificateForKeys(const TCString& keyText, TCString& certificateName,
                               TCString& profileName);
    // "Удалить", after the question; true when the token left the list.
    bool deleteToken(TCHSMTokenDescriptor& descriptor);
    // "Выбрать": true when the window may close with this token. In write mode a token not
    // initialised in this window is offered for initialisation first.
    bool chooseToken(TCHSMTokenDescriptor& descriptor, bool writeMode);

  private:
    void showFailure(const char* russianText, TResult status);

    TCHSMTokens& tokens_;
    TCHsmTokenAsker& asker_;
    TCHsmCertificateLookup* certificates_;
    TCString presetName_;
    TCString lastInitialized_;
};
