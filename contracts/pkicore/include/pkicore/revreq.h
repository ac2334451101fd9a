// A revocation request: which certificate to revoke, why, and when it was asked for.
//
// DER form:
//   RevocationRequest ::= SEQUENCE {
//       certificate  Certificate,        -- the certificate to revoke
//       reason       ENUMERATED,         -- CRLReason of RFC 5280 (0..10)
//       requestTime  GeneralizedTime }
#pragma once

#include "pkicore/x509.h"

#include <ctime>
#include <memory>

class TLyXRevReq : public TLyX509Base {
  public:
    TLyXRevReq();
    TLyXRevReq(const TLyX509& certificate, int reason, std::time_t requestTime);
    TLyXRevReq(const TLyXRevReq& other);
    TLyXRevReq& operator=(const TLyXRevReq& other);
    ~TLyXRevReq() override;

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return !cert_; }
    void htmlDescription(std::string& text, int forPrint) const override;

    // The certificate to revoke, or null; copy true gives a new object the caller owns (else ours).
    const TLyX509* revokedCert(bool copy) const;
    int reason() const { return reason_; }
    std::time_t requestTime() const { return time_; }
    std::string ownerName() const override;
    TLyX509Name getIssuer() const override;
    std::vector<unsigned char> getKeyID() const override;

  private:
    std::unique_ptr<TLyX509> cert_;
    int reason_ = 0;
    std::time_t time_ = 0;
};
