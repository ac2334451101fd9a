// The common base of every PKI object of the library, its class numbers and captions.
//
// Class numbers (stable: they travel in streams and in the registration service's URLs):
//    2  certificate (TLyX509)
//    3  certificate request, bare PKCS#10 (TLyX509Req)
//    8  signed certificate request, CMS SignedData around the PKCS#10 (TLyXSignedReq)
//    9  revocation request (TLyXRevReq)
//   16  certificate revocation list (TLyXCrl)
//   20  PKCS#7 certificate bundle, a chain (TLyXPkcs7)
// Any other number has the generic caption "Объект" and no object (buildLyXBase gives null).
#pragma once

#include "pkicore/x509name.h"

#include <baselib/result.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TLyXObjectClass : int {
    lyxClassCertificate = 2,
    lyxClassRequest = 3,
    lyxClassSignedRequest = 8,
    lyxClassRevRequest = 9,
    lyxClassCrl = 16,
    lyxClassPkcs7 = 20,
};

class TLyX509;

// Caption of a class in the nominative ("Сертификат"); capital false gives it in lower case.
std::string getLyXCaption(int objectClass, bool capital = true);
// Caption of a class in the genitive, as used after a verb ("сертификата").
std::string getLyXGI_caption(int objectClass);

class TCASN1Base {
  public:
    explicit TCASN1Base(int objectClass) : class_(objectClass) {}
    virtual ~TCASN1Base() = default;
    TCASN1Base(const TCASN1Base&) = default;
    TCASN1Base& operator=(const TCASN1Base&) = default;

    int getClass() const { return class_; }
    void setClass(int objectClass) { class_ = objectClass; }
    std::string caption() const { return getLyXCaption(class_, true); }
    std::string gi_caption() const { return getLyXGI_caption(class_); }

    // Replaces the content with the decoded DER; kLyXBadDer leaves the object empty.
    virtual TResult fromDER(const void* der, std::size_t length) = 0;
    // The DER in a buffer from OPENSSL_malloc, released by the caller with CRYPTO_free
    // (OPENSSL_free); returns the length, or 0 (out null) when the object is empty.
    virtual int toDER(unsigned char** out) const = 0;
    virtual bool empty() const = 0;
    // Appends the HTML page of the object: forPrint 0 the screen form, 1 the form for printing.
    virtual void htmlDescription(std::string& text, int forPrint) const = 0;

    // The DER as bytes (empty when the object is empty).
    std::vector<unsigned char> der() const;

  private:
    int class_;
};

class TLyX509Base : public TCASN1Base {
  public:
    explicit TLyX509Base(int objectClass);
    ~TLyX509Base() override;
    TLyX509Base(const TLyX509Base& other);
    TLyX509Base& operator=(const TLyX509Base& other);

    // Status as the registration service or a list reports it (0 = unknown); see getXStatusText.
    int status() const { return status_; }
    void setStatus(int value) { status_ = value; }

    // The owner's display name: the subject's common name, else the subject's text, else empty.
    virtual std::string ownerName() const = 0;
    virtual TLyX509Name getSubject() const { return {}; }
    // The issuer's name; empty for objects that have none (requests).
    virtual TLyX509Name getIssuer() const { return {}; }
    // The key identifier as bytes: the subject key identifier of a certificate, the SHA-1 of the
    // public key of a request (the same value a CA puts into the certificate), empty otherwise.
    virtual std::vector<unsigned char> getKeyID() const { return {}; }
    // The key identifier as text: upper-case hexadecimal, two digits a byte, no separators.
    std::string getKeyIDStr() const;
    // Kind flags of the object's key (see kindflags.h); 0 for objects without a key.
    virtual std::uint32_t kindFlags() const { return 0; }
    // The key's kind in words, to follow the word "ключа" (" ЭП", " связи"); detailed: long form.
    std::string getKindDescirption(bool detailed) const;
    // The caption with the key's kind as one phrase ("Сертификат ключа электронной подписи",
    // "Запрос на сертификат ключа ЭП" when not detailed), translated whole so that each language
    // keeps its word order; the plain caption for classes whose objects name no key.
    std::string keyCaption(bool detailed) const;
    // The profile number read from the content: the policy <arc>.1.N of a certificate, the profile
    // attribute of a request; -1 when there is none. getProfileID is the same number.
    virtual int scanProfileID() const { return -1; }
    int getProfileID() const { return scanProfileID(); }

    // Certificates that signed or issued the object (attached with attachSigner, or carried
    // inside).
    bool isSigned() const { return signerCount() > 0; }
    virtual int signerCount() const;
    virtual const TLyX509* signer(int index) const;
    void attachSigner(const TLyX509& certificate);

  private:
    int status_ = 0;
    std::vector<std::unique_ptr<TLyX509>> attachedSigners_;
};

// A new empty object of a class (see the table above), or null for an unknown class.
std::unique_ptr<TLyX509Base> buildLyXBase(int objectClass);
