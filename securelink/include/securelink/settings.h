// Process-wide settings of the socket layer, and the address helper.
#pragma once

#include <baselib/result.h>

#include "securelink/securelink_export.h"

constexpr int kDefaultDataTimeOutMs = 90000;
// Passes of one sliced transfer, everywhere in the library.
constexpr int kTransferSlices = 30000;
// parseAddress works on at most this many characters of an address; host and port buffers
// must hold kMaxAddressLength + 1 bytes.
constexpr unsigned kMaxAddressLength = 259;

// Starts the sockets layer (the library does so once when it is loaded); 0 or
// kSrvErrSocketsInit. Starts are counted: KSDoneSockets undoes one of them, and the layer stops
// when every start is undone.
SECURELINK_EXPORT TResult KSStartSockets();
SECURELINK_EXPORT TResult KSDoneSockets();
SECURELINK_EXPORT bool KSSocketsStarted();

// The budget of one blocking read or write, in milliseconds.
SECURELINK_EXPORT int KSGetDataTimeOut();
SECURELINK_EXPORT void KSSetDataTimeOut(int timeoutMs);
// Inactivity limit of server-side clients in seconds; 0 switches the check off.
SECURELINK_EXPORT long getClientCheckTimeout();
SECURELINK_EXPORT void setClientCheckTimeout(long seconds);
SECURELINK_EXPORT bool killHanging();

// Splits "host:port" at the first ':'. Without a port the default port is taken when given.
// False for an empty or too long address, or when no port results. host and port receive
// NUL-terminated texts of at most kMaxAddressLength characters.
SECURELINK_EXPORT bool parseAddress(const char* address, char* host, char* port,
                                    const char* defaultPort);
