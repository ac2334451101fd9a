/*
 * Wraps one SQLite connection, its statements and its transactions so that destructors release
 * them. Errors are not thrown: a statement remembers its first failure in ok_, later binds and
 * steps then do nothing, and so a chain of binds can be checked once, after run or step.
 * Statements and transactions hold a reference to the database object, which must outlive them.
 */
#include "servicebase/sqlitedb.h"

#include <sqlite3.h>

TCSqliteDb::~TCSqliteDb() {
    sqlite3_close_v2(db_);
}

bool TCSqliteDb::open(const std::string& path) {
    // One object opens once; a second open would lose the handle already held.
    if (db_ != nullptr) {
        return false;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite usually gives a handle even when opening fails, so db_ is kept for errorText and
    // closed by the destructor.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        return false;
    }
    // A lock held by another connection is waited for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // The synchronous and foreign_keys settings belong to the connection, not the file, so they
    // are set at every open.
    return exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

bool TCSqliteDb::exec(const char* sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string TCSqliteDb::errorText() const {
    return db_ != nullptr ? sqlite3_errmsg(db_) : "no database";
}

TCSqlStatement::TCSqlStatement(TCSqliteDb& db, const char* sql) : db_(db) {
    ok_ = db.handle() != nullptr &&
          sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr) == SQLITE_OK;
}

TCSqlStatement::~TCSqlStatement() {
    sqlite3_finalize(statement_);
}

TCSqlStatement& TCSqlStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away right after
    // the bind.
    ok_ = ok_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
}

TCSqlStatement& TCSqlStatement::bind(int index, std::int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    return *this;
}

TCSqlStatement& TCSqlStatement::bindBlob(int index, const void* data, std::size_t n) {
    // A zero-length blob is bound as one, not as NULL.
    static const char kEmpty = 0;
    ok_ = ok_ && sqlite3_bind_blob64(statement_, index, n > 0 ? data : &kEmpty, n,
                                     SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
}

bool TCSqlStatement::step() {
    if (!ok_) {
        return false;
    }
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    // Reaching the end keeps ok_ true; any other code, a busy database included, marks the
    // statement failed for good.
    ok_ = code == SQLITE_DONE;
    return false;
}

bool TCSqlStatement::run() {
    while (step()) {
    }
    return ok_;
}

int TCSqlStatement::changes() const {
    return sqlite3_changes(db_.handle());
}

std::int64_t TCSqlStatement::columnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string TCSqlStatement::columnText(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // Asked for after the text, since fetching the text may convert the value and change its
    // length. The byte count also keeps embedded zeros; NULL becomes an empty string.
    const int n = sqlite3_column_bytes(statement_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), n) : std::string();
}

std::string TCSqlStatement::columnBlob(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int n = sqlite3_column_bytes(statement_, column);
    return data != nullptr ? std::string(static_cast<const char*>(data), n) : std::string();
}

TCSqlTransaction::TCSqlTransaction(TCSqliteDb& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a busy database shows in begun() and not at a later
    // write.
    begun_ = db_.exec("BEGIN IMMEDIATE");
}

TCSqlTransaction::~TCSqlTransaction() {
    if (begun_ && !done_) {
        db_.exec("ROLLBACK");
    }
}

bool TCSqlTransaction::commit() {
    // A failed COMMIT leaves done_ false, and the destructor then rolls back.
    done_ = begun_ && db_.exec("COMMIT");
    return done_;
}
