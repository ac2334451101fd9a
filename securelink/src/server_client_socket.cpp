// TCServerClientSocket: one accepted connection and its thread's pass.
#include <poll.h>

#include <baselib/logging.h>

#include "securelink/errors.h"
#include "securelink/serversocket.h"
#include "trace.h"

namespace {

constexpr unsigned kConnectionLockTimeoutMs = 15015;
constexpr unsigned kDataPollMs = 20;

}  // namespace

TCServerClientSocket::TCServerClientSocket(TCSServerSocket* server) : server_(server) {}

TCServerClientSocket::~TCServerClientSocket() {
    stop(kInfinite);
    TCServerClientSocket::close();
}

TResult TCServerClientSocket::processData() {
    return kResultOk;
}

bool TCServerClientSocket::isHanging() {
    return false;
}

void TCServerClientSocket::doClose() {
    SL_TRACE("Разрываем соединение %d, %s(%s).", getSocket(), address().c_str(),
             hostName().c_str());
}

TResult TCServerClientSocket::checkConnection() {
    const TResult waiting = getRecvDataLength();
    if (isErrorCode(waiting)) {
        breakConnection();
    }
    return waiting;
}

bool TCServerClientSocket::Lock() {
    return mutex_.lock(kConnectionLockTimeoutMs);
}

void TCServerClientSocket::Unlock() {
    mutex_.unlock();
}

TResult TCServerClientSocket::doExecute() {
    if (!isActive()) {
        Sleep(1);
        return kResultOk;
    }
    // An idle connection times out here fifty times a second: not an event worth a log line.
    const std::optional<TResult> ready = waitReady(POLLIN, kDataPollMs);
    if (!ready) {
        return kResultOk;
    }
    const TResult waited = *ready;
    if (isErrorCode(waited)) {
        SL_TRACE("Ошибка %d соединения %d %s( %s ) : %s!", static_cast<int>(waited), getSocket(),
                 address().c_str(), hostName().c_str(), getCSocErrorText(waited).c_str());
        return waited;
    }
    if (isErrorCode(checkConnection())) {
        return kResultOk;
    }
    const TResult read = doRead();
    if (isErrorCode(read)) {
        breakConnection();
        return read;
    }
    return processData();
}
