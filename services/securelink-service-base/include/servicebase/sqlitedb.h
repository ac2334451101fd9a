// A thin RAII layer over SQLite for the services' stores: one connection, prepared statements
// with bound parameters only, and transactions that roll back unless committed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class TCSqliteDb {
  public:
    TCSqliteDb() = default;
    ~TCSqliteDb();
    TCSqliteDb(const TCSqliteDb&) = delete;
    TCSqliteDb& operator=(const TCSqliteDb&) = delete;

    // Opens (creating) the database file in WAL mode with full synchronisation; false on failure
    // (errorText tells why).
    bool open(const std::string& path);
    // Runs statements without parameters (schema); false on failure.
    bool exec(const char* sql);
    std::string errorText() const;
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

class TCSqlStatement {
  public:
    TCSqlStatement(TCSqliteDb& db, const char* sql);
    ~TCSqlStatement();
    TCSqlStatement(const TCSqlStatement&) = delete;
    TCSqlStatement& operator=(const TCSqlStatement&) = delete;

    // Parameters count from 1.
    TCSqlStatement& bind(int index, std::string_view text);
    TCSqlStatement& bind(int index, std::int64_t value);
    TCSqlStatement& bindBlob(int index, const void* data, std::size_t n);

    // True when a row came; false at the end or on a failure (failed() tells).
    bool step();
    // Runs the statement to its end; false on a failure.
    bool run();
    // True once the statement did not compile or a bind or step failed.
    bool failed() const { return !ok_; }
    // Rows the last run changed.
    int changes() const;

    std::int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    std::string columnBlob(int column) const;

  private:
    TCSqliteDb& db_;
    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = false;
};

// BEGIN IMMEDIATE at construction; ROLLBACK at destruction unless commit succeeded.
class TCSqlTransaction {
  public:
    explicit TCSqlTransaction(TCSqliteDb& db);
    ~TCSqlTransaction();
    TCSqlTransaction(const TCSqlTransaction&) = delete;
    TCSqlTransaction& operator=(const TCSqlTransaction&) = delete;

    bool begun() const { return begun_; }
    bool commit();

  private:
    TCSqliteDb& db_;
    bool begun_ = false;
    bool done_ = false;
};
