// The one table between the system's errno values and the Windows Sockets error numbers, so that
// the socket layers and the HTTP client report the numbers (and texts) the rest of the system
// knows: ECONNRESET is 10054, ETIMEDOUT 10060, and so on.
#pragma once

#include "baselib/types.h"

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSCALLFAILURE = 10107;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;

// The Windows Sockets number of an errno value: 0 for 0, WSASYSCALLFAILURE for a value that has
// no Windows Sockets counterpart. EPIPE (writing after the peer went away) reads as a reset.
int wsaErrorFromErrno(int errnoValue);

// The errno value of a Windows Sockets number: 0 for 0, EIO for a number with no errno of its own
// (the name-resolution numbers among them).
int errnoFromWsaError(int wsaError);

// The Windows Sockets number of a getaddrinfo/getnameinfo failure (EAI_*); EAI_SYSTEM takes the
// errno saved right after the call.
int wsaErrorFromGaiError(int gaiError, int savedErrno);

// wsaErrorFromErrno of the calling thread's errno.
int lastWsaError();

// The translated text of a Windows Sockets number ("WSAECONNREFUSED:..."); "Внутренняя ошибка
// системы" for a number without one.
TCString wsaErrorText(int wsaError);
