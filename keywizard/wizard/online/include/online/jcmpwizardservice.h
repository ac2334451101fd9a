// The registration service as the wizard's steps use it, over the client bound to the
// window's key container.
#pragma once

#include "jcmp/cspjcmpclient.h"
#include "wizard/wizardservice.h"

class TCJcmpWizardService : public TCWizardService {
  public:
    // trustedCaFile: the CA certificate that fetched chains must verify to; empty refuses them.
    TCJcmpWizardService(TLyX509Csp& csp, const TCString& baseUrl, const TCString& trustedCaFile);

    TResult getIssuingRestrictions(std::uint32_t& restrictions) override {
        return client_.getIssuingRestrictions(restrictions);
    }
    TResult registerAll(int kinds) override { return client_.registerAll(kinds); }
    TResult issueAll(int kinds) override { return client_.issueAll(kinds); }
    TResult fetchCertificates(int& requestsSeen, int& certificatesStored, int options) override {
        return client_.fetchCertificates(requestsSeen, certificatesStored, options);
    }
    TCString statusTable() override;

    TLyXCspJCMPClient& client() { return client_; }

  private:
    TLyXCspJCMPClient client_;
};
