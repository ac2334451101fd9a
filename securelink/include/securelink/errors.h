// The SRV facility (0x500000): the library's own result codes, Windows Sockets errors as codes,
// and their texts.
#pragma once

#include <cstdint>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

constexpr std::uint32_t kSrvFacility = 0x00500000u;

constexpr TResult kSrvErrServerNotLoaded = 0xC0500001u;
constexpr TResult kSrvErrBadQueryCode = 0xC0500007u;
constexpr TResult kSrvErrBadCrc = 0xC050000Au;       // integrity of the received data broken
constexpr TResult kSrvErrBadFormat = 0xC050000Bu;    // received data of a wrong format
constexpr TResult kSrvErrInactive = 0xC0500010u;     // client inactive too long
constexpr TResult kSrvErrBadAddress = 0xC0500012u;   // server address or port wrong
constexpr TResult kSrvErrRead = 0xC0500014u;         // a read primitive failed
constexpr TResult kSrvErrWrite = 0xC0500015u;        // a write primitive failed
constexpr TResult kSrvErrSocketsInit = 0xC0500017u;  // sockets not started
constexpr TResult kSrvErrWaitTimeout = 0xC0500018u;  // nothing arrived within the wait
constexpr TResult kSrvErrNoReadBuffer = 0xC0500019u;
constexpr TResult kSrvErrInternal = 0xC050001Fu;   // internal failure of the server
constexpr TResult kSrvErrBadHandle = 0xC0500026u;  // the object has no socket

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
