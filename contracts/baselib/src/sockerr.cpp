/*
 * Translates error numbers between errno and Windows Sockets, and from getaddrinfo results to
 * Windows Sockets. One table serves both directions and is searched from the start; zero stays
 * zero, and numbers it does not list become a general error. The two directions are not exact
 * inverses, because several errno values can end in the same Windows number.
 */
#include "baselib/sockerr.h"

#include <netdb.h>

#include <cerrno>
#include <utility>

namespace {

// errno first, Windows Sockets number second; each number appears once.
constexpr std::pair<int, int> kErrnoToWsa[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

}  // namespace

int wsaErrorFromErrno(int errnoValue) {
    if (errnoValue == 0) {
        return 0;
    }
    // Handled outside the table, where WSAECONNRESET already belongs to ECONNRESET; translated
    // back, it therefore becomes ECONNRESET and not EPIPE.
    if (errnoValue == EPIPE) {
        return WSAECONNRESET;
    }
    for (const auto& [errnoEntry, wsaEntry] : kErrnoToWsa) {
        if (errnoEntry == errnoValue) {
            return wsaEntry;
        }
    }
    // This number is not in the table, so errnoFromWsaError turns it into EIO.
    return WSASYSCALLFAILURE;
}

int errnoFromWsaError(int wsaError) {
    if (wsaError == 0) {
        return 0;
    }
    for (const auto& [errnoEntry, wsaEntry] : kErrnoToWsa) {
        if (wsaEntry == wsaError) {
            return errnoEntry;
        }
    }
    return EIO;
}

// The caller must save errno right after the failed lookup, since later calls may overwrite it. It
// is used only for EAI_SYSTEM, where the real reason is in errno.
int wsaErrorFromGaiError(int gaiError, int savedErrno) {
    switch (gaiError) {
        case 0:
            return 0;
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_FAIL:
            return WSANO_RECOVERY;
#ifdef EAI_NODATA
        // Not every C library defines this code, hence the condition around it.
        case EAI_NODATA:
            return WSANO_DATA;
#endif
        case EAI_SERVICE:
            return WSATYPE_NOT_FOUND;
        case EAI_FAMILY:
            return WSAEAFNOSUPPORT;
        case EAI_SOCKTYPE:
            return WSAESOCKTNOSUPPORT;
        case EAI_MEMORY:
            return WSA_NOT_ENOUGH_MEMORY;
        case EAI_SYSTEM:
            return wsaErrorFromErrno(savedErrno);
        // Unlisted results are reported like EAI_FAIL, so a failure never comes out as 0.
        default:
            return WSANO_RECOVERY;
    }
}

int lastWsaError() {
    // Call it directly after the failed operation, before anything else can change errno.
    return wsaErrorFromErrno(errno);
}
