// TCClientSocket: connecting, waiting, sliced transfers and length-prefixed records.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <baselib/crc.h>
#include <baselib/logging.h>
#include <baselib/sockerr.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/query.h"
#include "securelink/settings.h"
#include "securelink/socket.h"
#include "socket_util.h"
#include "trace.h"

namespace {

// Every pass of a transfer blocks for at most the pause (the socket's send and receive
// time-outs), so a stalled peer uses up the data time-out over the passes while data that arrive
// are taken at once. The system rounds those time-outs up to its timer tick, so the transfer also
// ends when the passes' total (the data time-out) has gone by. A peek that sees only part of what
// it needs returns at once; after this many such passes it sleeps the pause between them.
constexpr int kReadPassesBeforePause = 500;

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
timeval timeoutOf(int ms) {
    return timeval{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000};
}

using TransferClock = std::chrono::steady_clock;

// The product is formed in long long, so a large slice count cannot overflow int. With 100 slices
// of 50 ms the deadline lies 5 s ahead.
TransferClock::time_point transferDeadline(int slices, int pauseMs) {
    return TransferClock::now() +
           std::chrono::milliseconds(static_cast<long long>(slices) * pauseMs);
}

// Spreads the data time-out over the slices: 30000 ms over 100 slices gives 300 ms. The inner max
// avoids a division by zero. The outer one turns a result of 0, as from 50 ms over 100 slices,
// into 1, because a zero SO_RCVTIMEO or SO_SNDTIMEO means blocking without limit.
int slicePauseMs(int slices) {
    return std::max(1, KSGetDataTimeOut() / std::max(1, slices));
}

// A blocking socket reports an expired send or receive time-out as EAGAIN or EWOULDBLOCK, and a
// signal as EINTR. Both merely use up one pass of a transfer.
bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

TCClientSocket::TCClientSocket() = default;

TCClientSocket::~TCClientSocket() {
    TCClientSocket::close();
}

void TCClientSocket::doClose() {
    SL_TRACE("Отключились от %s, %s.", address().c_str(), hostName().c_str());
}

bool TCClientSocket::isEqual(TCClientSocket* /*other*/) {
    return false;
}

TResult TCClientSocket::codeQuery(TCVerdanSocketQuery* /*query*/) {
    return kResultOk;
}

TResult TCClientSocket::decodeQuery(TCVerdanSocketQuery* /*query*/) {
    return kResultOk;
}

TResult TCClientSocket::connect(const char* host, const char* service) {
    if (!KSSocketsStarted()) {
        return kSrvErrSocketsInit;
    }
    // Runs before the arguments are checked, so a call with a null host or an unknown service
    // drops the earlier connection too.
    close();
    if (host == nullptr || service == nullptr) {
        return kSrvErrBadAddress;
    }
    SL_TRACE("Открываем соединение с %s, %s.", host, service);
    std::uint16_t port = 0;
    if (!servicePort(service, port)) {
        return kSrvErrBadAddress;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return wsaError();
    }
    // The descriptor is stored before the connection is attempted, so the error returns of
    // resolveAndConnect leave it with the object and need no cleanup of their own.
    setSocket(fd);
    setPort(port);
    return resolveAndConnect(fd, host, port);
}

// Fills the IPv4 peer address from a dotted quad or a name lookup, connects, and records the
// peer's names. The connected state is set last, so an error return leaves it unset.
TResult TCClientSocket::resolveAndConnect(int fd, const char* host, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    TCString foundName;
    const bool dottedQuad = ::inet_pton(AF_INET, host, &peer.sin_addr) == 1;
    if (!dottedQuad) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host, nullptr, &hints, &found);
        if (rc != 0 || found == nullptr) {
            // getaddrinfo reports through its own codes and uses errno only for EAI_SYSTEM, so
            // both values are needed for the translation.
            return wsaError(wsaErrorFromGaiError(rc, errno));
        }
        // Only the first address found is tried. The AF_INET hint is what makes the cast to
        // sockaddr_in valid, and the canonical name is copied because freeaddrinfo releases it.
        peer.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        if (found->ai_canonname != nullptr) {
            foundName = found->ai_canonname;
        }
        ::freeaddrinfo(found);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        return wsaError();
    }
    sendWithoutDelay(fd);
    // A reverse lookup is made only for a numeric address. NI_NAMEREQD makes it fail when there is
    // no name, instead of returning the digits as text; foundName then stays empty and the present
    // hostName() is kept.
    if (dottedQuad && hostDetection()) {
        char name[NI_MAXHOST];
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, name, sizeof name,
                          nullptr, 0, NI_NAMEREQD) == 0) {
            foundName = name;
        }
    }
    setPeer(host, foundName.empty() ? hostName() : foundName);
    SL_TRACE("Открыто соединение %d с %s(%s)", fd, address().c_str(), hostName().c_str());
    setState(kSocketConnected);
    return kResultOk;
}

// The time-out of -1 waits without limit; waitForDataTime is the bounded form.
TResult TCClientSocket::waitForData() {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    return waitSocket(getSocket(), POLLIN, -1) == SocketReadiness::ready ? kResultOk : wsaError();
}

// Yields kResultOk when ready, an error code on failure and nullopt on a time-out, so that each
// caller can choose its own time-out code: kSrvErrWaitTimeout for reading, WSAETIMEDOUT for
// writing.
std::optional<TResult> TCClientSocket::waitReady(short events, unsigned ms) {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    // The limit is clamped before the cast to int: 0xFFFFFFFF would otherwise turn into -1, the
    // value waitForData passes to wait forever.
    switch (waitSocket(getSocket(), events, static_cast<int>(std::min(ms, 0x7FFFFFFFu)))) {
        case SocketReadiness::ready:
            return kResultOk;
        case SocketReadiness::failed:
            return wsaError();
        case SocketReadiness::timedOut:
            break;
    }
    return std::nullopt;
}

TResult TCClientSocket::waitForDataTime(unsigned ms) {
    if (const std::optional<TResult> result = waitReady(POLLIN, ms)) {
        return *result;
    }
    ZQ_HLogFmtText(kSrvErrWaitTimeout,
                   vdnTranslateString("%s.Tайм-аут ожидания чтения данных, соединение- %d, "
                                      "timeout = %d"),
                   getDebugName().c_str(), getSocket(), static_cast<int>(ms));
    return kSrvErrWaitTimeout;
}

TResult TCClientSocket::waitForDataWrite(unsigned ms) {
    if (const std::optional<TResult> result = waitReady(POLLOUT, ms)) {
        return *result;
    }
    SL_TRACE("%s.Tайм-аут ожидания записи данных, соединение- %d, timeout = %d",
             getDebugName().c_str(), getSocket(), static_cast<int>(ms));
    return srvSocketCode(WSAETIMEDOUT);
}

// The result carries two meanings: a positive number is the count of bytes that can be read now,
// while no waiting data gives kSrvErrWaitTimeout, not 0.
TResult TCClientSocket::getRecvDataLength() {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    int waiting = 0;
    if (::ioctl(getSocket(), FIONREAD, &waiting) != 0) {
        wsaError();
        return kSrvErrWaitTimeout;
    }
    return waiting > 0 ? static_cast<TResult>(waiting) : kSrvErrWaitTimeout;
}

void TCClientSocket::useTransferTimeout(int ms) {
    if (timedSocket_ == getSocket() && transferTimeoutMs_ == ms) {
        return;
    }
    const timeval timeout = timeoutOf(ms);
    ::setsockopt(getSocket(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(getSocket(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    timedSocket_ = getSocket();
    transferTimeoutMs_ = ms;
}

// iovec has no const form, hence the cast; sendmsg only reads through the pointer.
TResult TCClientSocket::streamableWrite(const void* data, unsigned n, int slices) {
    iovec part{const_cast<void*>(data), n};
    return streamableWriteParts(std::span<iovec>(&part, 1), slices);
}

// Sends the parts in order as one stream of bytes. After an incomplete send the caller's iovec
// entries are themselves advanced, so the array must not be reused for a second write.
TResult TCClientSocket::streamableWriteParts(std::span<iovec> parts, int slices) {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    const int pauseMs = slicePauseMs(slices);
    useTransferTimeout(pauseMs);
    const auto deadline = transferDeadline(slices, pauseMs);
    unsigned n = 0;
    for (const iovec& part : parts) {
        n += static_cast<unsigned>(part.iov_len);
    }
    unsigned sent = 0;
    for (int pass = 0; pass < slices; ++pass) {
        if (stopRequested()) {
            // Data cut short break the stream for the peer: not a success, as with a cut read.
            return sent > 0 ? srvSocketCode(WSAECONNRESET) : kResultOk;
        }
        while (!parts.empty() && parts.front().iov_len == 0) {
            parts = parts.subspan(1);
        }
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = parts.size();
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process, instead of returning EPIPE.
        const ssize_t count = ::sendmsg(getSocket(), &message, MSG_NOSIGNAL);
        if (count < 0 && !wouldBlock(errno)) {
            return wsaError();
        }
        sent += count > 0 ? static_cast<unsigned>(count) : 0;
        if (sent == n) {
            SL_TRACE("%s: записано %u байт", getDebugName().c_str(), n);
            return kResultOk;
        }
        for (auto left = static_cast<std::size_t>(std::max<ssize_t>(count, 0)); left > 0;) {
            const std::size_t taken = std::min(left, parts.front().iov_len);
            parts.front().iov_base = static_cast<std::uint8_t*>(parts.front().iov_base) + taken;
            parts.front().iov_len -= taken;
            left -= taken;
        }
        SL_TRACE("%s: записано %u из %u байт", getDebugName().c_str(), sent, n);
        // Tested after the attempt, so a transfer with at least one slice tries the socket once
        // even when the deadline is very short.
        if (TransferClock::now() >= deadline) {
            break;
        }
    }
    return transferTimedOut(TR_NOOP("%s. Не удалось записать данные !"));
}

TResult TCClientSocket::streamableRead(void* data, unsigned n, int slices, bool peek) {
    return streamableReadCrc(data, n, slices, peek, nullptr);
}

// Collects n bytes over several passes, hashing them on the way when crc is given. A peek leaves
// the data in the socket and is never hashed, so a frame that is peeked first and then read enters
// the sum once. The caller supplies the starting value in *crc.
TResult TCClientSocket::streamableReadCrc(void* data, unsigned n, int slices, bool peek,
                                          std::uint32_t* crc) {
    const TResult usable = checkUsable();
    if (isErrorCode(usable)) {
        return usable;
    }
    const int pauseMs = slicePauseMs(slices);
    useTransferTimeout(pauseMs);
    const auto deadline = transferDeadline(slices, pauseMs);
    auto* bytes = static_cast<std::uint8_t*>(data);
    const int flags = peek ? MSG_PEEK : 0;
    unsigned received = 0;
    int partialPeeks = 0;
    for (int pass = 0; pass < slices; ++pass) {
        if (stopRequested()) {
            return received > 0 ? srvSocketCode(WSAECONNRESET) : kResultOk;
        }
        // A peek sees the waiting bytes from the start each time.
        const unsigned offset = peek ? 0 : received;
        const ssize_t count = ::recv(getSocket(), bytes + offset, n - offset, flags);
        // recv returns 0 when the peer has closed its side, but a request for zero bytes can
        // return 0 as well. The n > 0 test lets an empty record, as doRead may ask for, reach the
        // success return below.
        if (count == 0 && n > 0) {
            return hasState(kSocketLoggedIn) ? kResultOk : wsaError(WSAECONNRESET);
        }
        if (count < 0 && !wouldBlock(errno)) {
            return wsaError();
        }
        const unsigned got = count > 0 ? static_cast<unsigned>(count) : 0;
        const unsigned hashedFrom = std::max(offset, 4u);  // the CRC field itself is not hashed
        // Skips pieces that end inside the CRC field. If 3 bytes arrive and then 5, the first pass
        // hashes nothing and the second hashes bytes 4 to 7; a following piece starts at offset 8
        // and continues the same sum.
        if (crc != nullptr && !peek && offset + got > hashedFrom) {
            // While this piece is hashed, the rest of the frame keeps arriving.
            *crc = zCrc32(bytes + hashedFrom, offset + got - hashedFrom, *crc);
        }
        // A peek starts over each time, so its count replaces the total instead of adding to it.
        received = peek ? got : received + got;
        if (received == n) {
            SL_TRACE("%s: прочитано %u байт", getDebugName().c_str(), n);
            return kResultOk;
        }
        SL_TRACE("%s: прочитано %u из %u байт", getDebugName().c_str(), received, n);
        // got > 0 leaves out passes that found nothing, since those have already waited inside
        // recv.
        if (peek && got > 0 && ++partialPeeks > kReadPassesBeforePause) {
            Sleep(static_cast<unsigned>(pauseMs));
        }
        if (TransferClock::now() >= deadline) {
            break;
        }
    }
    return transferTimedOut(TR_NOOP("%s. Не удалось прочитать данные !"));
}

// The format arrives untranslated, only marked with TR_NOOP, and is translated here; its one %s
// takes the debug name. The error is stored explicitly because running out of passes is not itself
// a failed system call.
TResult TCClientSocket::transferTimedOut(const char* format) {
    const TResult code = srvSocketCode(WSAETIMEDOUT);
    setLastError(code);
    ZQ_HLogFmtText(code, vdnTranslateString(format), getDebugName().c_str());
    return code;
}

TResult TCClientSocket::doWrite(const void* data, unsigned n) {
    // The length and the data leave in one send, without copying them together first.
    std::uint32_t length = n;
    // The length goes out in the host's byte order, and doRead takes it the same way.
    std::array<iovec, 2> parts{iovec{&length, 4}, iovec{const_cast<void*>(data), n}};
    const TResult result = streamableWriteParts(parts, kTransferSlices);
    if (isErrorCode(result)) {
        // After a failed write the peer may hold part of a record and could not find the start of
        // the next one, so the connection is given up.
        breakConnection();
    }
    return result;
}

TResult TCClientSocket::doWriteTime(const void* data, unsigned n, int timeoutMs) {
    // A negative time-out counts as 0; cast directly to unsigned it would become a very long wait.
    const TResult ready = waitForDataWrite(static_cast<unsigned>(std::max(0, timeoutMs)));
    if (isErrorCode(ready)) {
        breakConnection();
        return ready;
    }
    return doWrite(data, n);
}

// Returns a buffer of at least size bytes, or null when memory runs out. A buffer of 100 serves a
// request for 60, but a request for 200 replaces it and loses its contents. The old block is freed
// first, so both never exist together, and the size is zeroed so that a failed allocation leaves a
// consistent empty state. Size 0 still allocates one byte, keeping null for failure alone. The
// socket keeps ownership.
void* TCClientSocket::getReadBuffer(unsigned size) {
    if (!readBuffer_ || readBufferSize_ < size) {
        readBuffer_.reset();
        readBufferSize_ = 0;
        readBuffer_.reset(new (std::nothrow) std::uint8_t[std::max(1u, size)]);
        if (readBuffer_) {
            readBufferSize_ = size;
        }
    }
    return readBuffer_.get();
}

TResult TCClientSocket::doRead() {
    std::uint32_t length = 0;
    TResult result = streamableRead(&length, 4, kTransferSlices, false);
    if (isErrorCode(result)) {
        return result;
    }
    // The length comes from the peer and is checked before it decides how much memory to allocate.
    if (length > kMaxQueryFrameSize) {
        SL_TRACE("%s: длина записи %u больше допустимой", getDebugName().c_str(), length);
        return kSrvErrRead;
    }
    void* buffer = getReadBuffer(length);
    if (buffer == nullptr) {
        return kSrvErrNoReadBuffer;
    }
    result = streamableRead(buffer, length, kTransferSlices, false);
    if (isErrorCode(result)) {
        return result;
    }
    // Set only after the data read has succeeded, so an error return leaves the previous length in
    // place.
    readLength_ = length;
    SL_TRACE("Получены данные через соединение %d размером %ld байт", getSocket(),
             static_cast<long>(length));
    return kResultOk;
}

TResult TCClientSocket::readHeader(TCSSocketsDataHeader* header) {
    // Peeks, so the header stays in the socket and readQueryCrc can later read the whole frame,
    // header included, into the query.
    TResult result = streamableRead(header, sizeof *header, kTransferSlices, true);
    if (isErrorCode(result)) {
        if (isCSError(result) && result != srvSocketCode(WSAECONNRESET)) {
            SL_TRACE("Ошибка %d (%s) cоединения с %s.Данное соединение будет закрыто",
                     static_cast<int>(result), getCSocErrorText(result).c_str(), getName().c_str());
        }
        return result;
    }
    result = header->checkFrame();
    SL_TRACE("Размер принятого заголовка %u", header->size);
    return result;
}

// The size field covers the header as well, so the body must follow the header directly in memory.
TResult TCClientSocket::write(const TCSSocketsDataHeader* header) {
    return streamableWrite(header, header->size, kTransferSlices);
}

TResult TCClientSocket::readQuery(TCVerdanSocketQuery* query) {
    return readQueryCrc(query, nullptr);
}

// Has the sum built while the frame is read, so query->check receives a finished value and no
// second pass over the data is needed here.
TResult TCClientSocket::readCheckedQuery(TCVerdanSocketQuery* query) {
    std::uint32_t crc = 0;
    const TResult result = readQueryCrc(query, &crc);
    return isErrorCode(result) ? result : query->check(crc);
}

TResult TCClientSocket::readQueryCrc(TCVerdanSocketQuery* query, std::uint32_t* crc) {
    TCSSocketsDataHeader header;
    TResult result = readHeader(&header);
    if (isErrorCode(result)) {
        return result;
    }
    // checkFrame has already refused sizes below kQueryFrameHeadSize, so this subtraction cannot
    // go below zero. Allocation must come before queryPtr() is used as the read target.
    result = query->allocate(header.size - kQueryFrameHeadSize);
    if (isErrorCode(result)) {
        return result;
    }
    query->setConnection(this);
    return streamableReadCrc(query->queryPtr(), header.size, kTransferSlices, false, crc);
}
