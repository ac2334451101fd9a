// TLyXExtServerClient: a connection of the extended server, with its session key and ciphers.
#include <cstring>

#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "session_cipher.h"

TLyXExtServerClient::TLyXExtServerClient(TCSIOSocketsServer* server) : TCSIOServerClient(server) {}

TLyXExtServerClient::~TLyXExtServerClient() {
    stop(kInfinite);
}

TResult TLyXExtServerClient::codeQuery(TCVerdanSocketQuery* query) {
    return transformQueryPayload(workKey_.empty() ? nullptr : outgoing_.get(), query);
}

TResult TLyXExtServerClient::decodeQuery(TCVerdanSocketQuery* query) {
    return transformQueryPayload(workKey_.empty() ? nullptr : incoming_.get(), query);
}

void TLyXExtServerClient::clear() {
    TCSIOServerClient::clear();
    setUserId(0);
    std::memset(gamma_, 0, sizeof gamma_);
    workKey_.clear();
    outgoing_.reset();
    incoming_.reset();
}

void TLyXExtServerClient::setGamma(const std::uint8_t* gamma) {
    std::memcpy(gamma_, gamma, sizeof gamma_);
}

TResult TLyXExtServerClient::initVerdans() {
    return initSessionCiphers(workKey_, gamma_, TLyXChannel::serverToClient, outgoing_, incoming_);
}

bool TLyXExtServerClient::handleNotificationQuery(TCVerdanSocketQuery* request) {
    if (hasState(kSocketAuthenticated)) {
        return TCSIOServerClient::handleNotificationQuery(request);
    }
    auto answer = std::make_unique<TCVerdanSocketQuery>(this);
    answer->data()->control.init(&request->data()->control, kSrvErrNotAuthenticated);
    answerHere(std::move(answer));
    return true;
}
