// Result codes of the registration service's replies, in the CA facility (0x900000) that the
// client shows with its own texts; the low bits of the 0x258.. block are HTTP statuses + 200.
#pragma once

#include <baselib/result.h>
#include <baselib/types.h>

constexpr TResult kJcmpAlreadyRegistered = 0xC0900007u;  // the same request is registered
constexpr TResult kJcmpUnsupportedType = 0xC0900008u;    // an object type or class not served
constexpr TResult kJcmpNotIssuedYet = 0xC090000Cu;       // the request still waits
constexpr TResult kJcmpDatabaseBusy = 0xC0900018u;       // SQLite stayed locked
constexpr TResult kJcmpRejected = 0xC0900019u;           // the operator rejected the request
constexpr TResult kJcmpNotFound = 0xC090001Fu;           // no request with that id
constexpr TResult kJcmpBadRequest = 0xC0900258u;         // 400: malformed body or object
constexpr TResult kJcmpForbidden = 0xC090025Bu;          // 403: not confirmed, or issue refused
constexpr TResult kJcmpUnknownPath = 0xC090025Cu;        // 404: no such operation
constexpr TResult kJcmpTooLarge = 0xC0900265u;           // 413: body above the limit
constexpr TResult kJcmpInternal = 0xC09002BCu;           // 500: database or CA failure

// A code and the Russian message that goes with it (already translated).
struct TJcmpOutcome {
    TResult code = kResultOk;
    TCString message;
};
