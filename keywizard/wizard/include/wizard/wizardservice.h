// The registration service as the wizard uses it; absent when the program settings name none.
#pragma once

#include <cstdint>

#include "baselib/result.h"
#include "baselib/types.h"

// Bits of the issuing restrictions the service reports.
constexpr std::uint32_t kRestrictStartConfirmed = 16;
constexpr std::uint32_t kRestrictSelfConfirmed = 32;
constexpr std::uint32_t kRestrictEarlyChange = 64;
constexpr std::uint32_t kRestrictOnlineIssue = 128;

// Option of fetchCertificates: check each request's status before loading its certificate.
constexpr int kFetchCheckStatus = 3;

class TCWizardService {
  public:
    virtual ~TCWizardService() = default;

    virtual TResult getIssuingRestrictions(std::uint32_t& restrictions) = 0;
    // kinds: bit 1 signature request, bit 2 key-agreement request (0 = every kind held).
    virtual TResult registerAll(int kinds) = 0;
    virtual TResult issueAll(int kinds) = 0;
    virtual TResult fetchCertificates(int& requestsSeen, int& certificatesStored, int options) = 0;
    // The requests' state at the service as HTML; empty when there is nothing to show.
    virtual TCString statusTable() = 0;
};
