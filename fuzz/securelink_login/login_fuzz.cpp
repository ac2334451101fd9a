// The first input byte chooses what the rest is, as a server receives it:
//   0  the login frame of a new connection (its check, then the login record's authentication);
//   1  the payload of cmAuthResponce (the handshake block reader, the gamma and signature checks
//      of the message server);
//   2  a frame of an authenticated connection (decryption with the session's running cipher,
//      the frame check, then the message server's dispatch).
// Frames whose CRC does not match stop at the check; on odd sender revisions the CRC is
// recomputed first, so that what lies behind the check is reached too. No socket is involved:
// the connection objects are fed directly, and the server's log goes nowhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <baselib/crc.h>
#include <baselib/logging.h>

#include "securelink/extserver.h"
#include "securelink/querycodes.h"
#include "session_cipher.h"

namespace {

constexpr std::size_t kMaxMissingBytes = 64 * 1024;

void discardLog(TResult /*code*/, const char* /*text*/) {}

TLyExtServer& server() {
    static TLyExtServer* instance = [] {
        csSetZQ_HLogOutFunc(discardLog);
        return new TLyExtServer();
    }();
    return *instance;
}

// The bytes as a received frame; null when they announce no acceptable frame.
std::unique_ptr<TCVerdanSocketQuery> frameOf(const std::uint8_t* data, std::size_t size,
                                             TCClientSocket* connection) {
    TCSSocketsDataHeader header;
    if (size < sizeof header) {
        return nullptr;
    }
    std::memcpy(&header, data, sizeof header);
    if (isErrorCode(header.checkFrame()) || header.size > size + kMaxMissingBytes) {
        return nullptr;
    }
    auto query = std::make_unique<TCVerdanSocketQuery>(connection);
    if (isErrorCode(query->allocate(header.size - kQueryFrameHeadSize))) {
        return nullptr;
    }
    std::memcpy(query->queryPtr(), data, std::min<std::size_t>(size, query->bufferSize()));
    return query;
}

void fixUpCrc(TCVerdanSocketQuery& query) {
    if ((query.data()->header.senderRevision & 1u) != 0) {
        const std::size_t covered = std::min<std::size_t>(query.size(), query.bufferSize());
        query.data()->header.crc = zCrc32(query.queryPtr() + 4, covered - 4);
    }
}

void serve(std::unique_ptr<TCVerdanSocketQuery> request) {
    server().postQuery(std::move(request));
    server().processMessages();
}

void fuzzLogin(const std::uint8_t* data, std::size_t size) {
    TLyXExtServerClient client;
    std::unique_ptr<TCVerdanSocketQuery> login = frameOf(data, size, &client);
    if (!login) {
        return;
    }
    fixUpCrc(*login);
    if (client.afterReceiveData(login.get()) == kResultOk) {
        server().socketServer()->autentificateClient(&client, *login);
    }
}

void fuzzAuthResponce(const std::uint8_t* data, std::size_t size) {
    TLyXExtServerClient client;
    auto request = std::make_unique<TCVerdanSocketQuery>(&client);
    request->setData(data, static_cast<unsigned>(std::min<std::size_t>(size, kMaxMissingBytes)));
    request->data()->control.code = cmAuthResponce | kQueryFlagLogged;
    serve(std::move(request));
}

// A connection that completed the handshake on a fixed work key and gamma.
void startSession(TLyXExtServerClient& client) {
    const TCSBaseKey workKey("0123456789abcdef0123456789abcdef", 32);
    const auto* gamma = reinterpret_cast<const std::uint8_t*>("gamma-01");
    client.workKey() = workKey;
    client.setGamma(gamma);
    client.initVerdans();
    client.setState(kSocketAuthenticated);
}

void fuzzAuthenticatedFrame(const std::uint8_t* data, std::size_t size) {
    TLyXExtServerClient client;
    startSession(client);
    std::unique_ptr<TCVerdanSocketQuery> frame = frameOf(data, size, &client);
    if (!frame) {
        return;
    }
    if ((frame->data()->header.senderRevision & 1u) != 0) {
        // A plaintext frame: checked as sent, then encrypted as a client does.
        fixUpCrc(*frame);
        std::unique_ptr<TLyXVerdan> out;
        std::unique_ptr<TLyXVerdan> in;
        initSessionCiphers(client.workKey(), client.gamma(), TLyXChannel::clientToServer, out, in);
        // A payload beyond the buffer stays as it is, for the server's own check to meet.
        transformQueryPayload(out.get(), frame.get());
    }
    if (client.afterReceiveData(frame.get()) == kResultOk) {
        serve(std::move(frame));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 3) {
        case 0:
            fuzzLogin(data + 1, size - 1);
            break;
        case 1:
            fuzzAuthResponce(data + 1, size - 1);
            break;
        default:
            fuzzAuthenticatedFrame(data + 1, size - 1);
            break;
    }
    return 0;
}
