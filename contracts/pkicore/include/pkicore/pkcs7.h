// PKCS#7 / CMS objects that carry certificates: the base of the signed request and the bundle.
#pragma once

#include "pkicore/x509list.h"

// A source of certificates for an object that carries none (the key container's certificates).
using TLyXCertificateSource = bool (*)(void* source, TLyX509List& certificates);

class TLyXNPkcs7 : public TLyX509Base {
  public:
    explicit TLyXNPkcs7(int objectClass) : TLyX509Base(objectClass) {}

    // The certificates the object carries, or that initCertList gave it.
    int numCert() const { return certs_.count(); }
    const TLyX509List& certList() const { return certs_; }
    // When the object carries no certificates, takes them from the source. False when none came.
    bool initCertList(TLyXCertificateSource function, void* source);
    // The certificate that signed the object, found among the certificates; null when absent.
    virtual const TLyX509* lastIssuer() const { return nullptr; }

  protected:
    TLyX509List& mutableCerts() { return certs_; }

  private:
    TLyX509List certs_;
};

// A PKCS#7 SignedData that carries certificates (".p7b", class 20). Its DER is the one it was read
// from, or the bundle of the list it was made of.
class TLyXPkcs7 : public TLyXNPkcs7 {
  public:
    TLyXPkcs7() : TLyXNPkcs7(lyxClassPkcs7) {}
    explicit TLyXPkcs7(const TLyX509List& certificates);

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return der_.empty(); }
    void htmlDescription(std::string& text, int forPrint) const override;
    std::string ownerName() const override;

  private:
    std::vector<unsigned char> der_;
};
