// An owning list of certificates, read from and written to PKCS#7 bundles.
#pragma once

#include "pkicore/x509.h"

#include <baselib/types.h>

#include <memory>
#include <string>
#include <vector>

class TLyXNPkcs7;

class TLyX509List {
  public:
    TLyX509List() = default;
    TLyX509List(const TLyX509List& other);
    TLyX509List& operator=(const TLyX509List& other);
    TLyX509List(TLyX509List&&) noexcept = default;
    TLyX509List& operator=(TLyX509List&&) noexcept = default;
    virtual ~TLyX509List() = default;

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    // The certificate at index, or null outside the list.
    TLyX509* at(int index) const;
    int indexOf(const TLyX509* certificate) const;
    // Takes ownership; returns the index (-1 for null).
    int add(std::unique_ptr<TLyX509> certificate);
    int addCopy(const TLyX509& certificate);
    void clear() { items_.clear(); }

    // Replaces the content with the certificates of a PKCS#7 file (DER or PEM).
    // kLyXFileRead, kLyXBadEncoding, kLyXBadDer; kLyXEmptyChain when it holds no certificate.
    TResult readP7(const std::string& path);
    // Writes the list as a PKCS#7 certificate bundle: DER, or PEM when pem is true.
    TResult writeP7(const std::string& path, bool pem) const;
    // Replaces the content from bytes: a PKCS#7 bundle (DER or PEM), or one or more certificates.
    TResult fromBin(const void* data, std::size_t length);
    // The DER of the list as a PKCS#7 bundle (empty on failure).
    std::vector<unsigned char> toP7() const;
    // Replaces the content with the certificates that a PKCS#7 object carries.
    TResult fromPKCS7(const TLyXNPkcs7& pkcs7);

    TLyX509* byKeyIDStr(const std::string& keyId) const;
    TLyX509* byKeyID(const void* keyId, std::size_t length) const;
    // The certificate of the list that issued `certificate` (its key verifies the signature),
    // or null; a self-signed certificate finds itself when it is in the list.
    TLyX509* findSigner(const TLyX509& certificate) const;

  private:
    std::vector<std::unique_ptr<TLyX509>> items_;
};
