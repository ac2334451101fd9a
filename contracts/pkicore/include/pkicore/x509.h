// A certificate.
#pragma once

#include "pkicore/asn1base.h"
#include "pkicore/kindflags.h"
#include "pkicore/osslptr.h"

#include <ctime>
#include <string>
#include <vector>

class TLyX509 : public TLyX509Base {
  public:
    TLyX509();
    // Takes a reference of the certificate (the caller keeps its own).
    explicit TLyX509(X509* certificate);
    TLyX509(const TLyX509& other);
    TLyX509& operator=(const TLyX509& other);
    ~TLyX509() override;

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return !cert_; }
    void htmlDescription(std::string& text, int forPrint) const override;

    // Reads a file holding one certificate as DER, PEM or bare Base64 of the DER.
    // kLyXFileRead: no such file; kLyXBadEncoding: text that does not decode; kLyXBadDer: not a
    // certificate.
    TResult loadFromFile(const std::string& path);
    // Writes the certificate: format 0 DER, 1 PEM. kLyXNoDer when empty, kLyXFileWrite on failure.
    TResult saveToFile(const std::string& path, int format) const;

    std::string ownerName() const override;
    TLyX509Name getSubject() const override;
    TLyX509Name getIssuer() const override;
    std::vector<unsigned char> getKeyID() const override;
    // The subject key identifier as bytes (the same as getKeyID).
    std::vector<unsigned char> getSubjectKeyID() const { return getKeyID(); }
    // The authority key identifier's key identifier, empty when absent.
    std::vector<unsigned char> getAuthorityKeyID() const;
    std::uint32_t kindFlags() const override;
    int scanProfileID() const override;

    // The serial number as upper-case hexadecimal.
    std::string serialHex() const;
    // The subject's serialNumber attribute (NID 105), empty when absent.
    std::string getSubjectSerial() const;
    std::time_t getNotBefore_time() const;
    // End of validity. utc true: seconds since 1970 (the usual time_t); false: the UTC calendar
    // reading taken as local time (for displays that show it without a zone).
    std::time_t getNotAfter_time(bool utc = true) const;
    // 0 when valid at `at` (0 = now); kLyXExpired after the end, kLyXNotYetValid before the start.
    TResult isExpired_l(std::time_t at) const;
    // A start certificate carries our role <arc>.2.0 in its extended key usage (kindflags.h).
    bool isStart() const { return (kindFlags() & lyxKindStart) != 0; }
    bool isCA() const { return (kindFlags() & lyxKindCA) != 0; }
    bool isSelfSigned() const;
    // True when `issuer` holds the key that signed this certificate and its subject is our issuer.
    bool isIssuedBy(const TLyX509& issuer) const;
    bool sameAs(const TLyX509& other) const;

    X509* handle() const { return cert_.get(); }

  private:
    pkicore::X509Ptr cert_;
};
