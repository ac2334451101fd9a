// TCVerdanBaseIOClient: the client object that owns a session socket.
#include <cstring>

#include "securelink/clientsession.h"
#include "securelink/errors.h"
#include "securelink/querycodes.h"

namespace {

constexpr std::size_t kMaxClientAddressLength = 2047;

}  // namespace

TCVerdanBaseIOClient::TCVerdanBaseIOClient() = default;

TCVerdanBaseIOClient::TCVerdanBaseIOClient(std::unique_ptr<TCIOClientSocket> socket)
    : socket_(std::move(socket)) {
    if (socket_) {
        socket_->setOwner(this);
    }
}

TCVerdanBaseIOClient::TCVerdanBaseIOClient(const char* service, const char* clientName)
    : socket_(std::make_unique<TCIOClientSocket>(this, service)) {
    if (clientName != nullptr) {
        socket_->setClientName(clientName);
    }
}

TCVerdanBaseIOClient::~TCVerdanBaseIOClient() {
    TCVerdanBaseIOClient::done();
}

TResult TCVerdanBaseIOClient::dataQuery(std::uint32_t code, const void* data, unsigned n, void* out,
                                        unsigned outSize) {
    if (!socket_) {
        return kSrvErrClientInit;
    }
    return socket_->query(code, data, n, out, outSize);
}

TResult TCVerdanBaseIOClient::processResponce(TCVerdanSocketQuery* /*answer*/) {
    return kResultOk;
}

void TCVerdanBaseIOClient::done() {
    if (!socket_) {
        return;
    }
    socket_->logout();
    socket_->breakConnection();
}

void TCVerdanBaseIOClient::setSocket(std::unique_ptr<TCIOClientSocket> socket) {
    done();
    socket_ = std::move(socket);
    if (socket_) {
        socket_->setOwner(this);
    }
}

TResult TCVerdanBaseIOClient::connect(std::uint32_t user, const char* address) {
    if (!socket_) {
        return kSrvErrClientInit;
    }
    socket_->setUserWord(user);
    TCString host;
    if (address != nullptr) {
        const std::size_t length = ::strnlen(address, kMaxClientAddressLength + 1);
        if (length > kMaxClientAddressLength) {
            return kSrvErrBadAddress;
        }
        const std::string_view text(address, length);
        const std::size_t colon = text.rfind(':');
        host = TCString(text.substr(0, colon));
        if (colon != std::string_view::npos && colon + 1 < text.size()) {
            socket_->setService(TCString(text.substr(colon + 1)).c_str());
        }
    }
    const TResult result = socket_->establishConnection(host.empty() ? nullptr : host.c_str());
    if (isErrorCode(result)) {
        socket_->breakConnection();
    }
    return result;
}

TCVerdanSocketQuery* TCVerdanBaseIOClient::inBuf() {
    return socket_ ? &socket_->request() : nullptr;
}

TCVerdanSocketQuery* TCVerdanBaseIOClient::outBuf() {
    return socket_ ? &socket_->answer() : nullptr;
}

TResult TCVerdanBaseIOClient::keySQuery(std::uint32_t code, const TCVerdanSocketQuery* request) {
    if (!socket_) {
        return kSrvErrClientInit;
    }
    TCVerdanSocketQuery& frame = socket_->request();
    if (request != nullptr) {
        frame.clear();
        frame = *request;
    }
    frame.data()->control.code = code;
    const TResult result = socket_->doExchange(code & kQueryKindMask, code);
    return isErrorCode(result) ? result : socket_->answer().data()->control.result;
}

TResult TCVerdanBaseIOClient::keyRQuery(std::uint32_t code, TCVerdanSocketQuery* answer) {
    if (!socket_) {
        return kSrvErrClientInit;
    }
    TCVerdanSocketQuery& frame = socket_->request();
    frame.clear();
    frame.allocate(0);
    frame.data()->control.code = code;
    const TResult result = socket_->doExchange(code & kQueryKindMask, code);
    if (isErrorCode(result) && isCSError(result)) {
        return result;
    }
    if (answer != nullptr) {
        *answer = socket_->answer();
    }
    return isErrorCode(result) ? result : socket_->answer().data()->control.result;
}

TResult TCVerdanBaseIOClient::keyTQuery(std::uint32_t code, const TCVerdanSocketQuery* request,
                                        TCVerdanSocketQuery* answer) {
    const TResult result = keySQuery(code, request);
    if (isErrorCode(result) && isCSError(result)) {
        return result;
    }
    if (answer != nullptr && socket_) {
        *answer = socket_->answer();
    }
    return result;
}
