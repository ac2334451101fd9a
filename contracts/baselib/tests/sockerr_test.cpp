/*
 * Checks the translation between errno values and Winsock error numbers in both directions, and
 * from getaddrinfo failures to Winsock numbers. The table holds pairs that must survive the round
 * trip; the other tests cover values that map one way or not at all.
 */
#include "baselib/sockerr.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

namespace {

struct ErrnoCase {
    int errnoValue;
    int wsaError;
};

// The numbers the socket layers and the error texts rely on.
constexpr ErrnoCase kKnownPairs[] = {
    {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},  {ECONNRESET, 10054},   {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},  {EADDRINUSE, 10048}, {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051},
    {ECONNABORTED, 10053}, {ENOTCONN, 10057},   {ENOTSOCK, 10038},     {EADDRNOTAVAIL, 10049},
    {EINTR, 10004},        {EINVAL, 10022},     {EMSGSIZE, 10040},     {EACCES, 10013},
    {ENETDOWN, 10050},     {ENETRESET, 10052},  {ENOBUFS, 10055},      {EISCONN, 10056},
    {ESHUTDOWN, 10058},    {EHOSTDOWN, 10064},  {EAFNOSUPPORT, 10047}, {EOPNOTSUPP, 10045},
};

TEST(SockErr, KnownPairsMapBothWays) {
    for (const auto& entry : kKnownPairs) {
        SCOPED_TRACE(entry.wsaError);
        EXPECT_EQ(wsaErrorFromErrno(entry.errnoValue), entry.wsaError);
        EXPECT_EQ(errnoFromWsaError(entry.wsaError), entry.errnoValue);
    }
    EXPECT_EQ(EAGAIN, EWOULDBLOCK) << "both read as 10035 only where they are one value";
}

TEST(SockErr, SpecialAndUnknownValues) {
    EXPECT_EQ(wsaErrorFromErrno(0), 0);
    EXPECT_EQ(errnoFromWsaError(0), 0);
    // This mapping runs one way: WSAECONNRESET turns back into ECONNRESET, not EPIPE.
    EXPECT_EQ(wsaErrorFromErrno(EPIPE), WSAECONNRESET);
    // ENODATA (61 on Linux) must not read as 10061, connection refused.
    EXPECT_EQ(wsaErrorFromErrno(ENODATA), WSASYSCALLFAILURE);
    EXPECT_EQ(errnoFromWsaError(WSAHOST_NOT_FOUND), EIO);
    EXPECT_EQ(errnoFromWsaError(12345), EIO);
}

TEST(SockErr, NameResolutionFailures) {
    EXPECT_EQ(wsaErrorFromGaiError(0, 0), 0);
    EXPECT_EQ(wsaErrorFromGaiError(EAI_NONAME, 0), WSAHOST_NOT_FOUND);
    EXPECT_EQ(wsaErrorFromGaiError(EAI_AGAIN, 0), WSATRY_AGAIN);
    EXPECT_EQ(wsaErrorFromGaiError(EAI_SERVICE, 0), WSATYPE_NOT_FOUND);
    // EAI_SYSTEM means that the cause is in errno, so only here does the second argument decide
    // the result.
    EXPECT_EQ(wsaErrorFromGaiError(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
}

TEST(SockErr, LastErrorReadsErrno) {
    // Set directly before the call, since a library call in between could overwrite errno.
    errno = ETIMEDOUT;
    EXPECT_EQ(lastWsaError(), WSAETIMEDOUT);
}

}  // namespace
