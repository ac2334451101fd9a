/*
 * Carries one request to the daemon and brings its response back over a connection that the caller
 * holds meanwhile. callPrepare() starts the request message, the caller adds its fields, and
 * callRun() sends it as a length-prefixed frame, then receives and checks the response. Both
 * messages stay with the connection for later calls. A response that breaks the framing closes the
 * socket, because the next call could not tell where its own response begins.
 */
#include "call.h"

#include <optional>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/protocol.h"

namespace hsmproxy {
namespace {

CK_RV sendFrame(RpcConnection& connection, const RpcBuffer& body) {
    // Checked before the first byte leaves, so a refused request does not disturb the stream; it
    // also keeps the casts to 32 bits lossless.
    if (body.used() > kRpcMaxFrameSize) {
        rpcLog("couldn't send data: a %llu byte request is above the frame limit",
               static_cast<unsigned long long>(body.used()));
        return CKR_DEVICE_MEMORY;
    }
    unsigned char header[kRpcFrameHeaderSize];
    rpcFrameHeader(static_cast<uint32_t>(body.used()), header);
    iovec parts[2] = {{header, sizeof header}, {body.data(), static_cast<size_t>(body.used())}};
    return connectionSend(connection, parts, 2);
}

// One receive usually takes the length and the whole body: the body goes straight into the
// response buffer as far as its allocation reaches, the rest once the length is known.
CK_RV receiveFrame(RpcConnection& connection, RpcBuffer& body, ResponseWait* wait) {
    unsigned char header[kRpcFrameHeaderSize];
    iovec parts[2] = {
        {header, sizeof header},
        {body.data() + body.used(), static_cast<size_t>(body.allocated() - body.used())}};
    size_t received = 0;
    // Only the header is required here. Over TLS a read fills a single part, so this stops after
    // the header with no early body.
    CK_RV rv = connectionReceive(connection, parts, 2, sizeof header, received, wait);
    if (rv != CKR_OK) {
        return rv;
    }
    const uint32_t length = rpcFrameLength(header);
    if (length > kRpcMaxFrameSize) {
        rpcLog("couldn't receive data: a %u byte response is above the frame limit", length);
        connection.closeSocket();
        return CKR_DEVICE_ERROR;
    }
    // With a length of 100 and 64 bytes received, 60 body bytes are early and 40 remain. This is
    // worked out now because the second receive overwrites `received`.
    const size_t early = received - sizeof header;
    if (early > length) {
        // Only one response follows a request: more is not this protocol.
        rpcLog("couldn't receive data: %s", "more data than the response frame");
        connection.closeSocket();
        return CKR_DEVICE_ERROR;
    }
    if (!body.reserve(body.used() + length)) {
        rpcLog("couldn't allocate %u byte response area: out of memory", length);
        // The unread body would be taken for the next response.
        connection.closeSocket();
        return CKR_HOST_MEMORY;
    }
    // data() is read again after reserve(), since growing may move the area. If the whole body
    // came early, the minimum is 0 and the receive returns without touching the socket.
    iovec rest{body.data() + body.used() + early, length - early};
    rv = connectionReceive(connection, &rest, 1, rest.iov_len, received, nullptr);
    // The body counts as used only once it is complete, so a failed receive adds no partial
    // message.
    if (rv == CKR_OK) {
        body.extend(length);
    }
    return rv;
}

CK_RV exchange(RpcConnection& connection) {
    CK_RV rv = sendFrame(connection, connection.request->buffer);
    if (rv == CKR_OK) {
        // TLS reads are not polled: the TLS layer may hold data the socket no longer shows.
        std::optional<ResponseWait> wait;
        if (connection.tls == nullptr) {
            // The call id is the index, so slow and fast calls learn separate waiting times; it
            // must be below kRpcCallCount.
            wait.emplace(*connection.wait, connection.responseWaits[connection.request->callId]);
        }
        rv = receiveFrame(connection, connection.response->buffer, wait ? &*wait : nullptr);
    }
    if (rv == CKR_OK && !rpcMessageParse(*connection.response, kRpcResponse)) {
        rv = CKR_DEVICE_ERROR;
    }
    return rv;
}

}  // namespace

CK_RV callPrepare(RpcConnection& connection, uint32_t callId) {
    if (!connection.request) {
        connection.request.reset(rpcMessageCreate(rpcDefaultAllocator));
        if (!connection.request) {
            rpcLog("cannot allocate request buffer: out of memory");
            return CKR_HOST_MEMORY;
        }
    }
    if (!rpcMessagePrepare(*connection.request, callId, kRpcRequest)) {
        return CKR_HOST_MEMORY;
    }
    connection.status = ConnectionStatus::preparing;
    return CKR_OK;
}

CK_RV callRun(RpcConnection& connection) {
    // The buffer remembers a failed append, so this one check keeps an incomplete request from
    // being sent.
    if (connection.request->buffer.inError()) {
        rpcLog("couldn't allocate request area: out of memory");
        return CKR_HOST_MEMORY;
    }
    connection.status = ConnectionStatus::inTransit;
    if (!connection.response) {
        connection.response.reset(rpcMessageCreate(rpcDefaultAllocator));
        if (!connection.response) {
            rpcLog("couldn't allocate response buffer: out of memory");
            return CKR_HOST_MEMORY;
        }
    }
    connection.response->reset();

    CK_RV rv = exchange(connection);
    connection.status = ConnectionStatus::parsing;
    if (rv != CKR_OK) {
        return rv;
    }
    RpcMessage& response = *connection.response;
    // An error response carries its own call id instead of the request's, so it has to be
    // recognised before the mismatch check below.
    if (response.callId == kRpcCallError) {
        CK_ULONG error = 0;
        if (!response.readUlong(error)) {
            rpcLog("invalid error response from daemon: too short");
            return CKR_DEVICE_ERROR;
        }
        // Passing CKR_OK on would make the caller read result fields that an error response does
        // not have.
        if (error == CKR_OK) {
            rpcLog("invalid error response from daemon: bad error code");
            return CKR_DEVICE_ERROR;
        }
        return error;
    }
    if (response.callId != connection.request->callId) {
        rpcLog("invalid response from daemon: call mismatch");
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

}  // namespace hsmproxy
