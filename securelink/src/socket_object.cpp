// TCSocketObject: the socket handle, the peer's texts and the error scheme of every socket.
#include <sys/socket.h>
#include <unistd.h>

#include <baselib/sockerr.h>

#include "securelink/errors.h"
#include "securelink/settings.h"
#include "securelink/socket.h"
#include "trace.h"

namespace {

constexpr std::uint32_t kAliveMarker1 = 0x4C495645u;  // "LIVE"
constexpr std::uint32_t kAliveMarker2 = 0x534F434Bu;  // "SOCK"

TCString cutPeerText(const TCString& text) {
    return text.substr(0, tcs::utf8PrefixLength(text, kMaxPeerTextLength));
}

}  // namespace

TCSocketObject::TCSocketObject()
    : aliveMarker1_(kAliveMarker1),
      hostName_("Host detection disabled"),
      aliveMarker2_(kAliveMarker2) {}

TCSocketObject::~TCSocketObject() {
    TCSocketObject::close();
    setIsDeleted();
}

void TCSocketObject::close() {
    // Taken before it is closed: a second closer, or a reader, must never get the number once
    // the system may have given it to another connection.
    const int socket = socket_.exchange(kNoSocket);
    if (socket == kNoSocket) {
        return;
    }
    SL_TRACE("Закрываем соединение %d ", socket);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    clearState(kSocketConnected);
    doClose();
}

TCString TCSocketObject::getDebugName() const {
    return tcs::format("VerdanSocket_%d", getID());
}

TCString TCSocketObject::getName() const {
    return tcs::format("%s(%s)", address_.c_str(), hostName_.c_str());
}

void TCSocketObject::breakConnection() {
    close();
    TCThreadObject::setActive(false);
}

void TCSocketObject::setPeer(const TCString& address, const TCString& hostName) {
    address_ = cutPeerText(address);
    hostName_ = cutPeerText(hostName);
}

bool TCSocketObject::isDelteted() const {
    return aliveMarker1_ != kAliveMarker1 || aliveMarker2_ != kAliveMarker2;
}

void TCSocketObject::setIsDeleted() {
    aliveMarker1_ = 0;
    aliveMarker2_ = 0;
}

TResult TCSocketObject::wsaError(int wsaErrorNumber) {
    const TResult code = srvSocketCode(wsaErrorNumber);
    setLastError(code);
    SL_TRACE("Ошибка %d соединения %d. %s !", static_cast<int>(code), socket_.load(),
             getCSocErrorText(code).c_str());
    return code;
}

TResult TCSocketObject::wsaError() {
    return wsaError(lastWsaError());
}

TResult TCSocketObject::checkUsable() const {
    if (!KSSocketsStarted()) {
        return kSrvErrSocketsInit;
    }
    if (socket_.load() == kNoSocket) {
        return kSrvErrBadHandle;
    }
    return kResultOk;
}
