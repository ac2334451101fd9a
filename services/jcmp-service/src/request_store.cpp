/*
 * Keeps the received requests in one SQLite table and moves each from waiting to issued or
 * rejected. Every public method locks mutex_, prepares a statement, binds, steps and turns the
 * SQLite result into a TJcmpOutcome; the two decisions share changeWaiting. open must succeed
 * before the other methods are called, as they use its connection. The private helpers at the top
 * fix how text, BLOBs and NULL pass between the table and TJcmpRecord.
 */
#include "request_store.h"

#include "console.h"

namespace {

// Ten seconds. When the wait runs out SQLite reports SQLITE_BUSY, which failure() turns into
// kJcmpDatabaseBusy.
constexpr int kBusyTimeoutMs = 10000;

// IF NOT EXISTS lets open() run this on an existing file. It does not alter an existing table, so
// a column added here does not reach databases already created.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS requests ("
    " id TEXT PRIMARY KEY,"
    " class INTEGER NOT NULL,"
    " key_kind TEXT NOT NULL,"
    " holder TEXT NOT NULL,"
    " confirmation INTEGER NOT NULL,"
    " preterm INTEGER NOT NULL,"
    " status INTEGER NOT NULL,"
    " registered INTEGER NOT NULL,"
    " decided INTEGER NOT NULL DEFAULT 0,"
    " request BLOB NOT NULL,"
    " certificate BLOB)";

// The order is shared: readColumns reads these nine as columns 0 to 8, and insert binds them as
// parameters 1 to 9. A change here needs both changed.
constexpr const char* kColumns =
    "id, class, key_kind, holder, confirmation, preterm, status, registered, decided";

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// On failure the returned pointer is empty and rc holds the reason, so callers test rc before they
// bind.
Statement prepare(sqlite3* db, const std::string& sql, int& rc) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    return Statement(statement);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the text need not outlive the call.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void bindBlob(sqlite3_stmt* statement, int index, const std::vector<unsigned char>& bytes) {
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
}

// The text is fetched before its length, so the length is that of the UTF-8 form. NULL becomes an
// empty string.
std::string columnText(sqlite3_stmt* statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// SQLite gives a null pointer for NULL and for a zero-length BLOB; both become an empty vector. A
// waiting request thus reads with an empty certificate.
std::vector<unsigned char> columnBlob(sqlite3_stmt* statement, int index) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, index));
    return bytes ? std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement, index))
                 : std::vector<unsigned char>();
}

// The columns of kColumns, in that order.
void readColumns(sqlite3_stmt* statement, TJcmpRecord& record) {
    record.id = columnText(statement, 0);
    record.objectClass = sqlite3_column_int(statement, 1);
    record.keyKind = columnText(statement, 2);
    record.holder = columnText(statement, 3);
    record.confirmation = sqlite3_column_int(statement, 4);
    record.preterm = sqlite3_column_int(statement, 5) != 0;
    record.status = sqlite3_column_int(statement, 6);
    record.registered = sqlite3_column_int64(statement, 7);
    record.decided = sqlite3_column_int64(statement, 8);
}

}  // namespace

// Call it with mutex_ held: sqlite3_errmsg describes the latest call on the shared connection, and
// another thread's call would replace the text.
TJcmpOutcome TJcmpStore::failure(int rc) const {
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        return {kJcmpDatabaseBusy, formatText(TR_NOOP("База данных занята"))};
    }
    return {kJcmpInternal,
            formatText(TR_NOOP("Ошибка базы данных: %s"), db_ ? sqlite3_errmsg(db_.get()) : "")};
}

TJcmpOutcome TJcmpStore::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // The handle is taken over before rc is looked at, since SQLite usually returns one even when
    // opening fails. It has to be closed, and failure() reads the message from it.
    db_.reset(db);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL lets the operator's commands read while the service writes.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    return rc == SQLITE_OK ? TJcmpOutcome{} : failure(rc);
}

TJcmpOutcome TJcmpStore::find(const std::string& id, TJcmpRecord& record) {
    std::lock_guard lock(mutex_);
    int rc = 0;
    Statement statement = prepare(
        db_.get(),
        std::string("SELECT ") + kColumns + ", request, certificate FROM requests WHERE id = ?",
        rc);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    bindText(statement.get(), 1, id);
    rc = sqlite3_step(statement.get());
    // The id is the primary key, so one step is enough: it gives the row, or SQLITE_DONE when
    // there is none.
    if (rc == SQLITE_DONE) {
        return {kJcmpNotFound,
                formatText(TR_NOOP("Запрос с идентификатором %s не найден"), id.c_str())};
    }
    if (rc != SQLITE_ROW) {
        return failure(rc);
    }
    readColumns(statement.get(), record);
    // Columns 9 and 10 follow the nine of kColumns, as the SELECT above appends them.
    record.request = columnBlob(statement.get(), 9);
    record.certificate = columnBlob(statement.get(), 10);
    return {};
}

TJcmpOutcome TJcmpStore::insert(const TJcmpRecord& record) {
    std::lock_guard lock(mutex_);
    int rc = 0;
    Statement statement =
        prepare(db_.get(),
                std::string("INSERT INTO requests (") + kColumns +
                    ", request, certificate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                rc);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    sqlite3_stmt* s = statement.get();
    bindText(s, 1, record.id);
    sqlite3_bind_int(s, 2, record.objectClass);
    bindText(s, 3, record.keyKind);
    bindText(s, 4, record.holder);
    sqlite3_bind_int(s, 5, record.confirmation);
    sqlite3_bind_int(s, 6, record.preterm ? 1 : 0);
    sqlite3_bind_int(s, 7, record.status);
    sqlite3_bind_int64(s, 8, record.registered);
    sqlite3_bind_int64(s, 9, record.decided);
    bindBlob(s, 10, record.request);
    if (record.certificate.empty()) {
        sqlite3_bind_null(s, 11);
    } else {
        bindBlob(s, 11, record.certificate);
    }
    // A single statement is its own transaction: the row is there whole or not at all.
    rc = sqlite3_step(s);
    // The primary key detects the duplicate, with no lookup beforehand. Two threads or programs
    // inserting the same id at once therefore cannot both succeed.
    if (rc == SQLITE_CONSTRAINT) {
        return {kJcmpAlreadyRegistered,
                formatText(TR_NOOP("Запрос с идентификатором %s уже зарегистрирован"),
                           record.id.c_str())};
    }
    return rc == SQLITE_DONE ? TJcmpOutcome{} : failure(rc);
}

// The SQL must number its parameters as bound here: ?1 time, ?2 id, ?3 the waiting status, ?4
// certificate. Because the UPDATE itself tests the status, the first of two competing decisions
// wins and the second changes no row.
TJcmpOutcome TJcmpStore::changeWaiting(const char* sql, const std::string& id, std::int64_t when,
                                       const std::vector<unsigned char>* certificate) {
    std::lock_guard lock(mutex_);
    int rc = 0;
    Statement statement = prepare(db_.get(), sql, rc);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    sqlite3_bind_int64(statement.get(), 1, when);
    bindText(statement.get(), 2, id);
    sqlite3_bind_int(statement.get(), 3, kJcmpStatusWaiting);
    // The SQL of a rejection has no ?4, so a null pointer skips this binding.
    if (certificate) {
        bindBlob(statement.get(), 4, *certificate);
    }
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) {
        return failure(rc);
    }
    // The count belongs to the UPDATE just made, since mutex_ keeps the other threads off the
    // connection. Zero means an unknown id or a request already decided.
    if (sqlite3_changes(db_.get()) == 0) {
        return {kJcmpNotFound,
                formatText(TR_NOOP("Запрос с идентификатором %s не ожидает решения"), id.c_str())};
    }
    return {};
}

TJcmpOutcome TJcmpStore::markIssued(const std::string& id,
                                    const std::vector<unsigned char>& certificate,
                                    std::int64_t when) {
    // The new status goes into the text as a number, here 4104, while ?3 stands for the old status
    // the row must still have.
    const std::string sql = "UPDATE requests SET decided = ?1, certificate = ?4, status = " +
                            std::to_string(kJcmpStatusReady) + " WHERE id = ?2 AND status = ?3";
    return changeWaiting(sql.c_str(), id, when, &certificate);
}

TJcmpOutcome TJcmpStore::markRejected(const std::string& id, std::int64_t when) {
    const std::string sql =
        "UPDATE requests SET decided = ?1, status = " + std::to_string(kJcmpStatusRejected) +
        " WHERE id = ?2 AND status = ?3";
    return changeWaiting(sql.c_str(), id, when, nullptr);
}

// Requests registered within the same second are ordered by rowid. After an error the vector may
// hold the rows read so far, so use it only on success.
TJcmpOutcome TJcmpStore::list(std::vector<TJcmpRecord>& records) {
    std::lock_guard lock(mutex_);
    records.clear();
    int rc = 0;
    Statement statement = prepare(
        db_.get(), std::string("SELECT ") + kColumns + " FROM requests ORDER BY registered, rowid",
        rc);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        readColumns(statement.get(), records.emplace_back());
    }
    // The loop ends on whatever is not a row; SQLITE_DONE alone means the list is complete.
    return rc == SQLITE_DONE ? TJcmpOutcome{} : failure(rc);
}

TJcmpOutcome TJcmpStore::waitingIds(std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    ids.clear();
    int rc = 0;
    Statement statement = prepare(
        db_.get(), "SELECT id FROM requests WHERE status = ? ORDER BY registered, rowid", rc);
    if (rc != SQLITE_OK) {
        return failure(rc);
    }
    sqlite3_bind_int(statement.get(), 1, kJcmpStatusWaiting);
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ids.push_back(columnText(statement.get(), 0));
    }
    return rc == SQLITE_DONE ? TJcmpOutcome{} : failure(rc);
}
