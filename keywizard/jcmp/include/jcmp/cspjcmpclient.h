// The registration-service client bound to one key container: which requests it holds, sending
// them for registration or immediate issue, and storing what the service returns.
#pragma once

#include <cstdint>

#include "jcmp/jcmpclient.h"

class TLyX509Csp;

// Kind bits of the binding's operations.
constexpr int kKindSignature = 1;
constexpr int kKindAgreement = 2;
constexpr int kKindSignatureBare = 4;  // with bit 1: request kind 1 instead of 2
constexpr int kKindAgreementBare = 8;  // with bit 2: request kind 7 instead of 8
constexpr int kKindLogMissing = 0x10;
constexpr int kKindIssueWhenAllowed = 0x100;

// Options of fetchCertificates.
constexpr int kFetchStatusFirst = 1;

class TLyXCspJCMPClient : public TCjCMPClient {
  public:
    // csp is not owned and may be null.
    explicit TLyXCspJCMPClient(TLyX509Csp* csp);
    ~TLyXCspJCMPClient() override;

    int availableKinds() const;
    TResult readRequest(int kinds, unsigned char* buffer, int& length, TCString& word);
    TResult storeIssued(const unsigned char* request, int length, const TCString& word);
    bool issueAllowed(const unsigned char* request, int length);
    TResult registerOne(int kinds);
    TResult issueOne(int kinds);
    TResult registerAll(int kinds);
    TResult issueAll(int kinds);
    // Appends to text; 0xC0800007 without a container, else 0 (row errors are shown in rows).
    TResult statusTable(TCString& text, bool asHtml);
    // seen and stored are counters, added to.
    TResult fetchCertificates(int& seen, int& stored, int options);

    std::uint32_t cachedRestrictions() const { return cachedRestrictions_; }

  private:
    bool hasContainer() const;
    // registerAll and issueAll: the signature request first, the key-agreement request only when
    // that went well.
    TResult forEachKind(int kinds, TResult (TLyXCspJCMPClient::*one)(int));

    TLyX509Csp* csp_;
    std::uint32_t cachedRestrictions_ = 0;
};
