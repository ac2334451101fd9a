// A distinguished name (subject or issuer) of a certificate, request or revocation list.
#pragma once

#include "pkicore/osslptr.h"

#include <string>

class TLyX509Name {
  public:
    TLyX509Name() = default;
    explicit TLyX509Name(const X509_NAME* name);
    TLyX509Name(const TLyX509Name& other);
    TLyX509Name& operator=(const TLyX509Name& other);
    TLyX509Name(TLyX509Name&&) noexcept = default;
    TLyX509Name& operator=(TLyX509Name&&) noexcept = default;

    bool empty() const;
    // The UTF-8 value of the first entry with that NID (105 = serialNumber), empty when absent.
    std::string getEntryByNid(int nid) const;
    std::string commonName() const { return getEntryByNid(NID_commonName); }
    // One line, the common name first ("CN=..., O=..., C=...").
    std::string text() const;
    const X509_NAME* handle() const { return name_.get(); }
    bool operator==(const TLyX509Name& other) const;

  private:
    pkicore::X509NamePtr name_;
};
