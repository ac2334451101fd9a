// The SRV facility (0x500000): the library's own result codes, Windows Sockets errors as codes,
// and their texts.
#pragma once

#include <cstdint>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

constexpr std::uint32_t kSrvFacility = 0x00500000u;

constexpr TResult kSrvErrServerNotLoaded = 0xC0500001u;
constexpr TResult kSrvErrServerBusy = 0xC0500002u;     // a server lock not obtained in time
constexpr TResult kSrvErrClientInit = 0xC0500004u;     // the client has no socket object
constexpr TResult kSrvErrNotRegistered = 0xC0500005u;  // a request of no known connection
constexpr TResult kSrvErrBadQueryCode = 0xC0500007u;
constexpr TResult kSrvErrNoRights = 0xC0500009u;       // refused for lack of rights (not a failure)
constexpr TResult kSrvErrBadCrc = 0xC050000Au;         // integrity of the received data broken
constexpr TResult kSrvErrBadFormat = 0xC050000Bu;      // received data of a wrong format
constexpr TResult kSrvErrUnknownAnswer = 0xC050000Fu;  // an answer of an unknown kind
constexpr TResult kSrvErrInactive = 0xC0500010u;       // client inactive too long
constexpr TResult kSrvErrBadAddress = 0xC0500012u;     // server address or port wrong
constexpr TResult kSrvErrRead = 0xC0500014u;           // a read primitive failed
constexpr TResult kSrvErrWrite = 0xC0500015u;          // a write primitive failed
constexpr TResult kSrvErrBadContainer = 0xC0500016u;   // no certificate in the key container
constexpr TResult kSrvErrSocketsInit = 0xC0500017u;    // sockets not started
constexpr TResult kSrvErrWaitTimeout = 0xC0500018u;    // nothing arrived within the wait
constexpr TResult kSrvErrNoReadBuffer = 0xC0500019u;
constexpr TResult kSrvErrBadAuthData = 0xC050001Au;       // handshake block refused
constexpr TResult kSrvErrBadClientType = 0xC050001Bu;     // not an extended connection
constexpr TResult kSrvErrNotAuthenticated = 0xC050001Cu;  // handshake not completed
constexpr TResult kSrvErrInternal = 0xC050001Fu;          // internal failure of the server
constexpr TResult kSrvErrBadHandle = 0xC0500026u;         // the object has no socket

// Logged when a client's new login closes its older connection.
constexpr TResult kSrvWarnReconnected = 0x80500001u;
// Information codes of the session start and end lines.
constexpr TResult kSrvInfoSessionStart = 0x40900004u;
constexpr TResult kSrvInfoSessionEnd = 0x40900005u;

// The SRV code of a Windows Sockets error number (10054 -> 0xC0502746).
constexpr TResult srvSocketCode(int wsaError) {
    return 0xC0500000u | (static_cast<std::uint32_t>(wsaError) & 0xFFFFFu);
}
// The Windows Sockets number carried in the low 20 bits of a code.
constexpr int socketErrorOf(TResult code) {
    return static_cast<int>(code & 0xFFFFFu);
}

// Texts (translated) of Windows Sockets numbers, of the library's own codes, of any SRV code,
// and of any code a server may answer with.
SECURELINK_EXPORT TCString getWSAError(int wsaError);
SECURELINK_EXPORT TCString csGetErrorText(TResult code);
SECURELINK_EXPORT TCString getCSocErrorText(TResult code);
SECURELINK_EXPORT TCString getCServerErrorText(TResult code);

// True when the code belongs to the SRV facility.
SECURELINK_EXPORT bool isCSError(TResult code);
// The code itself when it says that the connection is gone (reset, refused, time-out, ...), else 0.
SECURELINK_EXPORT TResult checkBreakConnection(TResult code);

// Registers the SRV facility's texts with baselib's message registry (done at library load).
SECURELINK_EXPORT void installErrorFunc();
SECURELINK_EXPORT void uninstallErrorFunc();
