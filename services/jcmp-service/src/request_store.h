// The requests the service received, in SQLite (jcmp.db). Every write is one transaction; the
// service's threads share one connection behind a mutex, and other programs on the same file
// (the operator commands) wait for its lock up to the busy time-out.
#pragma once

#include "jcmp_codes.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Request states as "status" reports them (the object status values of the PKI core).
constexpr int kJcmpStatusWaiting = 0x1001;   // 4097: registered, waits for the operator
constexpr int kJcmpStatusRejected = 0x1003;  // 4099: rejected by the operator
constexpr int kJcmpStatusReady = 0x1008;     // 4104: the certificate is issued

struct TJcmpRecord {
    std::string id;        // the request's key identifier (upper-case hexadecimal)
    int objectClass = 0;   // 8: signed request, 3: bare PKCS#10
    std::string keyKind;   // the key's kind in words (" ЭП", " связи")
    std::string holder;    // the holder's common name
    int confirmation = 0;  // TLyXConfirmedMode of the request
    bool preterm = false;  // an early change
    int status = kJcmpStatusWaiting;
    std::int64_t registered = 0;             // seconds since 1970
    std::int64_t decided = 0;                // issued or rejected; 0 while waiting
    std::vector<unsigned char> request;      // DER as received
    std::vector<unsigned char> certificate;  // DER of the issued certificate
};

class TJcmpStore {
  public:
    TJcmpStore() = default;
    TJcmpStore(const TJcmpStore&) = delete;
    TJcmpStore& operator=(const TJcmpStore&) = delete;

    // Opens (and creates) the database.
    TJcmpOutcome open(const std::string& path);

    // kJcmpNotFound when there is no such request.
    TJcmpOutcome find(const std::string& id, TJcmpRecord& record);
    // kJcmpAlreadyRegistered when the id is taken (nothing changed).
    TJcmpOutcome insert(const TJcmpRecord& record);
    // Gives a waiting request its certificate; kJcmpNotFound when it does not wait (any more).
    TJcmpOutcome markIssued(const std::string& id, const std::vector<unsigned char>& certificate,
                            std::int64_t when);
    // Rejects a waiting request; kJcmpNotFound when it does not wait.
    TJcmpOutcome markRejected(const std::string& id, std::int64_t when);
    // Every request in the order of registration, without the DER objects.
    TJcmpOutcome list(std::vector<TJcmpRecord>& records);
    // The ids of the waiting requests, oldest first.
    TJcmpOutcome waitingIds(std::vector<std::string>& ids);

  private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    TJcmpOutcome failure(int rc) const;
    TJcmpOutcome changeWaiting(const char* sql, const std::string& id, std::int64_t when,
                               const std::vector<unsigned char>* certificate);

    std::mutex mutex_;
    std::unique_ptr<sqlite3, Closer> db_;
};
