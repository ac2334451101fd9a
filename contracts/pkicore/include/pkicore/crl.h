// A certificate revocation list.
#pragma once

#include "pkicore/asn1base.h"
#include "pkicore/htmlview.h"
#include "pkicore/osslptr.h"

#include <ctime>
#include <string>

class TLyXCrl : public TLyX509Base {
  public:
    TLyXCrl();
    explicit TLyXCrl(X509_CRL* crl);  // takes a reference
    TLyXCrl(const TLyXCrl& other);
    TLyXCrl& operator=(const TLyXCrl& other);
    ~TLyXCrl() override;

    TResult fromDER(const void* der, std::size_t length) override;
    int toDER(unsigned char** out) const override;
    bool empty() const override { return !crl_; }
    // The summary page (issuer, dates, number of entries) without the entries.
    void htmlDescription(std::string& text, int forPrint) const override;
    // The summary page followed by a table of every entry (serial, date, reason).
    void htmlView(std::string& text, bool forPrint) const;

    // Reads DER or PEM.
    TResult loadFromFile(const std::string& path);

    std::string ownerName() const override;  // the issuer's name
    TLyX509Name getIssuer() const override;
    int numRev() const;
    // Entry i: serial (upper-case hex), revocation time, reason (-1 when the entry gives none).
    std::string revokedSerial(int index) const;
    std::time_t revokedTime(int index) const;
    int revokedReason(int index) const;
    std::time_t lastUpdate() const;
    std::time_t nextUpdate() const;  // 0 when absent

    X509_CRL* handle() const { return crl_.get(); }

  private:
    void describe(TLyXHtmlPage& page) const;

    pkicore::X509CrlPtr crl_;
};
