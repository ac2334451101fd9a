// The small database of the CA administration test service: the server's log and the
// certificates it knows (imported at start or issued by key renewals), in SQLite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <baselib/result.h>
#include <pkiapi/dbrecords.h>
#include <pkicore/x509.h>

#include <securelink/casadmlog.h>
#include <servicebase/sqlitedb.h>

class TCCasAdmStore {
  public:
    bool open(const std::string& path);
    std::string errorText() const { return db_.errorText(); }

    // A log record, numbered by the store.
    TResult addLog(std::uint32_t code, const std::string& text, std::uint64_t time);
    // The newest records (at most limit), oldest first.
    TResult lastLog(std::vector<TCLogMsg>& messages, std::size_t limit);

    // Keeps the certificate (once per key identifier).
    TResult addCertificate(const TLyX509& certificate);
    std::size_t certificateCount();
    // Every certificate as a descriptor whose data block is its DER.
    TResult descriptors(std::vector<TLyXDBDescriptor>& out);
    // Certificates whose end of validity lies between the two times (seconds since 1970).
    TResult expiringBetween(std::int64_t from, std::int64_t until,
                            std::vector<TLyXDBDescriptor>& out);
    // The certificate of that key identifier text; kLyXCertNotFound.
    TResult descriptor(const std::string& id, TLyXDBDescriptor& out);

  private:
    TResult collect(TCSqlStatement& query, std::vector<TLyXDBDescriptor>& out);

    TCSqliteDb db_;
};

// The record of a certificate as the lists carry it: its object info and its DER as data.
TLyXDBDescriptor certificateDescriptor(const TLyX509& certificate);
