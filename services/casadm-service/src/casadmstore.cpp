/*
 * Keeps the log and the issued certificates in two SQLite tables. The open method must succeed
 * first, since it creates the tables the other methods use. Certificates are stored as DER beside
 * their key id and expiry time, which serve only for lookup and order; descriptors are built anew
 * from the DER at each read, through collect and certificateDescriptor. Failures come back as
 * result codes, except in the certificate count.
 */
#include "casadmstore.h"

#include <pkicore/lyxcodes.h>

bool TCCasAdmStore::open(const std::string& path) {
    // The tables are created only if the database opened, and existing ones keep their rows.
    return db_.open(path) &&
           db_.exec(
               "CREATE TABLE IF NOT EXISTS log ("
               " number INTEGER PRIMARY KEY AUTOINCREMENT,"
               " code INTEGER NOT NULL, text TEXT NOT NULL, time INTEGER NOT NULL);"
               "CREATE TABLE IF NOT EXISTS certificates ("
               " id TEXT PRIMARY KEY NOT NULL,"
               " not_after INTEGER NOT NULL, der BLOB NOT NULL)");
}

TResult TCCasAdmStore::addLog(std::uint32_t code, const std::string& text, std::uint64_t time) {
    TCSqlStatement insert(db_, "INSERT INTO log (code, text, time) VALUES (?1, ?2, ?3)");
    // SQLite integers are signed 64-bit, so the values are cast here and cast back in lastLog.
    insert.bind(1, static_cast<std::int64_t>(code))
        .bind(2, text)
        .bind(3, static_cast<std::int64_t>(time));
    return insert.run() ? kResultOk : kLyXFileWrite;
}

TResult TCCasAdmStore::lastLog(std::vector<TCLogMsg>& messages, std::size_t limit) {
    // The inner query picks the newest records and the outer one puts them back in ascending
    // order: with records 1 to 10 and a limit of 3 the answer is 8, 9, 10.
    TCSqlStatement query(db_,
                         "SELECT number, code, text, time FROM"
                         " (SELECT * FROM log ORDER BY number DESC LIMIT ?1) ORDER BY number");
    query.bind(1, static_cast<std::int64_t>(limit));
    messages.clear();
    while (query.step()) {
        messages.emplace_back(static_cast<std::uint32_t>(query.columnInt(0)),
                              static_cast<std::uint32_t>(query.columnInt(1)), query.columnText(2),
                              static_cast<std::uint64_t>(query.columnInt(3)));
    }
    // The loop ends alike after the last row and on an error, and only failed() tells them apart.
    // After an error the vector may hold part of the records.
    return query.failed() ? kLyXFileRead : kResultOk;
}

TResult TCCasAdmStore::addCertificate(const TLyX509& certificate) {
    const std::vector<unsigned char> der = certificate.der();
    if (der.empty()) {
        return kLyXNoDer;
    }
    // A second certificate with the same key id is ignored without an error, and the first row
    // stays.
    TCSqlStatement insert(db_,
                          "INSERT OR IGNORE INTO certificates (id, not_after, der)"
                          " VALUES (?1, ?2, ?3)");
    insert.bind(1, certificate.getKeyIDStr())
        .bind(2, static_cast<std::int64_t>(certificate.getNotAfter_time()))
        .bindBlob(3, der.data(), der.size());
    return insert.run() ? kResultOk : kLyXFileWrite;
}

std::size_t TCCasAdmStore::certificateCount() {
    TCSqlStatement query(db_, "SELECT count(*) FROM certificates");
    // Zero also stands for a failed query.
    return query.step() ? static_cast<std::size_t>(query.columnInt(0)) : 0;
}

// The query must have the DER as its first column. Rows that cannot be parsed are skipped, so the
// output can be shorter than the table.
TResult TCCasAdmStore::collect(TCSqlStatement& query, std::vector<TLyXDBDescriptor>& out) {
    out.clear();
    while (query.step()) {
        const std::string der = query.columnBlob(0);
        TLyX509 certificate;
        if (!isErrorCode(certificate.fromDER(der.data(), der.size()))) {
            out.push_back(certificateDescriptor(certificate));
        }
    }
    return query.failed() ? kLyXFileRead : kResultOk;
}

TResult TCCasAdmStore::descriptors(std::vector<TLyXDBDescriptor>& out) {
    TCSqlStatement query(db_, "SELECT der FROM certificates ORDER BY id");
    return collect(query, out);
}

TResult TCCasAdmStore::expiringBetween(std::int64_t from, std::int64_t until,
                                       std::vector<TLyXDBDescriptor>& out) {
    // Both ends belong to the range, and the certificate that expires first comes first. Those
    // that expired before the start are left out.
    TCSqlStatement query(db_,
                         "SELECT der FROM certificates WHERE not_after >= ?1 AND not_after <= ?2"
                         " ORDER BY not_after");
    query.bind(1, from).bind(2, until);
    return collect(query, out);
}

TResult TCCasAdmStore::descriptor(const std::string& id, TLyXDBDescriptor& out) {
    TCSqlStatement query(db_, "SELECT der FROM certificates WHERE id = ?1");
    query.bind(1, id);
    std::vector<TLyXDBDescriptor> found;
    const TResult result = collect(query, found);
    if (isErrorCode(result)) {
        return result;
    }
    // The id is the primary key, so there is at most one row. A row whose DER cannot be parsed
    // also ends here, and the output is left untouched.
    if (found.empty()) {
        return kLyXCertNotFound;
    }
    out = found.front();
    return kResultOk;
}

TLyXDBDescriptor certificateDescriptor(const TLyX509& certificate) {
    TLyXDBDescriptor record;
    objectInfo2ObjectRec(TLyX509ObjInfo(certificate), record);
    record.data = certificate.der();
    // Added to the mask with |= so that the bits already set for the other fields stay.
    record.maskA |= lyxFldData;
    return record;
}
