// A bare certificate request (PKCS#10), and how to make one.
#pragma once

#include "pkicore/asn1base.h"
#include "pkicore/htmlview.h"
#include "pkicore/osslptr.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a new request carries. The subject is a list of (short name or OID, UTF-8 value) pairs,
// in order ("CN", "O", "C", "serialNumber", ...). keyUsage: the X509v3 KU_* bits to ask for.
struct TLyXReqParams {
    std::vector<std::pair<std::string, std::string>> subject;
    unsigned keyUsage = KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION;
    int profileId = -1;          // the profile attribute; -1 = none
    bool pretermChange = false;  // the early-change attribute
};

// Copies share the OpenSSL request, which is not changed once it is made and signed: a copy
// costs no decoding of the public key.
class TLyX509Req : public TLyX509Base {
  public:
    TLyX509Req();
    TLyX509Req(const TLyX509Req& other);
    TLyX509Req& operator=(const TLyX509Req& other);
    ~TLyX509Req() override;

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return !req_; }
    void htmlDescription(std::string& text, int forPrint) const override;

    std::string ownerName() const override;
    TLyX509Name getSubject() const override;
    std::vector<unsigned char> getKeyID() const override;
    // Signature or key agreement, from the requested key usage (kindflags.h bits 15..17).
    std::uint32_t kindFlags() const override;
    int scanProfileID() const override;
    bool isPretermChanged() const;
    // True when the request's own signature verifies with its public key.
    bool verifySelf() const;
    // The rows of the request's page (without title and end).
    void describe(TLyXHtmlPage& page) const;

    // For reading; only the maker of a request that no copy shares yet completes it through it.
    X509_REQ* handle() const { return req_.get(); }
    // Takes ownership.
    void assign(X509_REQ* request);

  private:
    std::shared_ptr<X509_REQ> req_;
};

// Makes a request for the key pair `key` (signed with it, SHA-256).
// kLyXBadParameter for an unknown subject field, kLyXCryptoFailure when signing fails.
TResult makeX509Req(EVP_PKEY* key, const TLyXReqParams& params, TLyX509Req& out);
// The same request for a key whose private half is elsewhere (a token): subject, public key and
// attributes set, signature algorithm and value left for the caller to fill in (until then
// verifySelf is false). Only the public half of publicKey is used.
TResult makeUnsignedX509Req(EVP_PKEY* publicKey, const TLyXReqParams& params, TLyX509Req& out);
// A new EC P-256 key pair; null on failure.
pkicore::EvpPkeyPtr makeLyXKeyPair();
