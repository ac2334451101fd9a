// A signed certificate request: CMS SignedData that encapsulates a PKCS#10 request and is signed
// by the confirming key, whose certificate it includes (".rq7").
#pragma once

#include "pkicore/pkcs7.h"
#include "pkicore/x509req.h"

#include <ctime>

// How a request is confirmed (getConfirmedMode).
enum TLyXConfirmedMode : int {
    lyxConfirmedNone = 0,   // no signer certificate at hand
    lyxConfirmedStart = 1,  // signed with a start certificate's key
    lyxConfirmedSelf =
        2,  // signed with the holder's current key (its certificate is not a start one)
};

// What the certificate confirming a request must chain to, by the kind of confirmation.
struct TLyXConfirmationTrust {
    const TLyX509* ca = nullptr;       // for a request confirmed by the holder's current key
    const TLyX509* startCa = nullptr;  // for a request confirmed by a start certificate
};

// A verified confirmation: code 0 and the mode, or why the confirmation is not accepted:
//   kLyXSignerNotFound      no confirming certificate at hand;
//   kLyXBadSignature, kLyXBadRequest, kLyXNoDer, kLyXCryptoFailure   as verifySignature;
//   kLyXCertNotFound        the CA this kind of confirmation must come from is not given;
//   kLyXConfirmerNotValid   the confirming certificate is not valid now (cause: kLyXExpired or
//                           kLyXNotYetValid);
//   kLyXConfirmerUntrusted  it does not chain to that CA (cause: the chain's code);
//   kLyXHolderMismatch      the request names another holder than the confirming certificate.
struct TLyXConfirmation {
    TResult code = kResultOk;
    TResult cause = kResultOk;
    TLyXConfirmedMode mode = lyxConfirmedNone;
};

class TLyXSignedReq : public TLyXNPkcs7 {
  public:
    TLyXSignedReq();
    TLyXSignedReq(const TLyXSignedReq& other);
    TLyXSignedReq& operator=(const TLyXSignedReq& other);
    ~TLyXSignedReq() override;

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return !cms_; }
    void htmlDescription(std::string& text, int forPrint) const override;

    const TLyX509Req& request() const { return request_; }
    std::string ownerName() const override { return request_.ownerName(); }
    TLyX509Name getSubject() const override { return request_.getSubject(); }
    std::vector<unsigned char> getKeyID() const override { return request_.getKeyID(); }
    std::uint32_t kindFlags() const override { return request_.kindFlags(); }
    int scanProfileID() const override { return request_.scanProfileID(); }

    // The signer's certificate, found by the SignerInfo's identifier among the certificates.
    const TLyX509* lastIssuer() const override;
    int signerCount() const override;
    const TLyX509* signer(int index) const override;

    // The mode as the signer's certificate tells it, unchecked: for callers that only show or
    // sort requests already checked.
    TLyXConfirmedMode getConfirmedMode() const;
    // The mode once the confirmation is verified: the signatures, the confirming certificate's
    // path to the CA of its kind, its validity now and the holder's name.
    TLyXConfirmation getConfirmedMode(const TLyXConfirmationTrust& trust) const;
    bool confirmedByStart() const { return getConfirmedMode() == lyxConfirmedStart; }
    bool confirmedBySelf() const { return getConfirmedMode() == lyxConfirmedSelf; }
    bool isPretermChanged() const { return request_.isPretermChanged(); }
    // Checks the CMS signature with the signer's certificate (not its path) and the inner request's
    // own signature. 0, kLyXSignerNotFound, kLyXBadSignature or kLyXBadRequest.
    TResult verifySignature() const;

  private:
    friend TResult makeSignedReq(const TLyX509Req& request, EVP_PKEY* confirmingKey,
                                 const TLyX509& confirmingCert, std::time_t signedAt,
                                 TLyXSignedReq& out);

    pkicore::CmsPtr cms_;
    TLyX509Req request_;
};

// Wraps `request` into a signed request, signed by `confirmingKey` with `confirmingCert` included
// and `signedAt` as its signing time.
// kLyXBadParameter when the key does not belong to the certificate; kLyXCryptoFailure otherwise.
TResult makeSignedReq(const TLyX509Req& request, EVP_PKEY* confirmingKey,
                      const TLyX509& confirmingCert, std::time_t signedAt, TLyXSignedReq& out);
// The same, signed now.
TResult makeSignedReq(const TLyX509Req& request, EVP_PKEY* confirmingKey,
                      const TLyX509& confirmingCert, TLyXSignedReq& out);
