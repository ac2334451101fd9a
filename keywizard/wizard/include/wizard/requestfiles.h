// The file side of the wizard: requests saved to ".rq7" files, certificates and chains read from
// files and registered with the stored requests, printed request forms.
#pragma once

#include <cstdint>
#include <functional>

#include "baselib/types.h"
#include "wizard/stepdialogs.h"
#include "wizard/wizardcontainer.h"

// Request object kinds.
constexpr int kSignatureRequestKind = 2;
constexpr int kAgreementRequestKind = 8;
// Bits of the key-change mask.
constexpr std::uint32_t kChangeSignatureKey = 0x20000;
constexpr std::uint32_t kChangeAgreementKey = 0x10000;

// The proposal for request file names without extension: a file container's path without its
// extension, else the transliterated common name.
TCString requestFilesBase(const TCWizardContainer& container);

class TCRequestFiles {
  public:
    // viewBeforeRegister tells whether objects are shown for confirmation before registration.
    TCRequestFiles(TCWizardContainer& container, TCStepDialogs& dialogs,
                   std::function<bool()> viewBeforeRegister);

    // After key generation in file mode: offers the requests the mask names; always true (a
    // write error does not fail the step, the files can be written again later).
    bool saveAfterKeyGeneration(const unsigned char* signatureRequest, int signatureLength,
                                const unsigned char* agreementRequest, int agreementLength,
                                std::uint32_t mask, const TCString& owner, const TCString& base);
    // Both stored requests, the key-agreement one only after the signature one was saved.
    void saveRequests();
    bool saveRequestFile(int kind);

    // Asks for certificate files until every stored request has its certificate (true) or the
    // user cancels or a registration fails (false).
    bool loadCertificatesFromFiles();
    // Both return true to go on asking for files, false to stop.
    bool registerCertificateFile(const TCString& path, TCStringList& pendingIds);
    bool registerChainFile(const TCString& path, TCStringList& pendingIds);

    // Prints every stored request in one job of two copies.
    void printRequests();

  private:
    // what: the failed save and its file; reason: the system's, when it gave one.
    void reportWriteFailure(TResult code, const TCString& what, const TCString& reason);
    void saveOne(const unsigned char* data, int length, const char* title, const TCString& path,
                 const char* logFormat, const TCString& owner, bool& cancelled);

    TCWizardContainer& container_;
    TCStepDialogs& dialogs_;
    std::function<bool()> viewBeforeRegister_;
};
