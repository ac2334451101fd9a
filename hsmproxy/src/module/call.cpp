#include "call.h"

#include <optional>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/protocol.h"

namespace hsmproxy {
namespace {

CK_RV send_frame(rpc_connection& connection, const rpc_buffer& body) {
    if (body.used() > kRpcMaxFrameSize) {
        rpc_log("couldn't send data: a %llu byte request is above the frame limit",
                static_cast<unsigned long long>(body.used()));
        return CKR_DEVICE_MEMORY;
    }
    unsigned char header[kRpcFrameHeaderSize];
    rpc_frame_header(static_cast<uint32_t>(body.used()), header);
    iovec parts[2] = {{header, sizeof header}, {body.data(), static_cast<size_t>(body.used())}};
    return connection_send(connection, parts, 2);
}

// One receive usually takes the length and the whole body: the body goes straight into the
// response buffer as far as its allocation reaches, the rest once the length is known.
CK_RV receive_frame(rpc_connection& connection, rpc_buffer& body, response_wait* wait) {
    unsigned char header[kRpcFrameHeaderSize];
    iovec parts[2] = {
        {header, sizeof header},
        {body.data() + body.used(), static_cast<size_t>(body.allocated() - body.used())}};
    size_t received = 0;
    CK_RV rv = connection_receive(connection, parts, 2, sizeof header, received, wait);
    if (rv != CKR_OK) {
        return rv;
    }
    const uint32_t length = rpc_frame_length(header);
    if (length > kRpcMaxFrameSize) {
        rpc_log("couldn't receive data: a %u byte response is above the frame limit", length);
        connection.close_socket();
        return CKR_DEVICE_ERROR;
    }
    const size_t early = received - sizeof header;
    if (early > length) {
        // Only one response follows a request: more is not this protocol.
        rpc_log("couldn't receive data: %s", "more data than the response frame");
        connection.close_socket();
        return CKR_DEVICE_ERROR;
    }
    if (!body.reserve(body.used() + length)) {
        rpc_log("couldn't allocate %u byte response area: out of memory", length);
        // The unread body would be taken for the next response.
        connection.close_socket();
        return CKR_HOST_MEMORY;
    }
    iovec rest{body.data() + body.used() + early, length - early};
    rv = connection_receive(connection, &rest, 1, rest.iov_len, received, nullptr);
    if (rv == CKR_OK) {
        body.extend(length);
    }
    return rv;
}

CK_RV exchange(rpc_connection& connection) {
    CK_RV rv = send_frame(connection, connection.request->buffer);
    if (rv == CKR_OK) {
        // TLS reads are not polled: the TLS layer may hold data the socket no longer shows.
        std::optional<response_wait> wait;
        if (connection.tls == nullptr) {
            wait.emplace(*connection.wait,
                         connection.response_wait_us[connection.request->call_id]);
        }
        rv = receive_frame(connection, connection.response->buffer, wait ? &*wait : nullptr);
    }
    if (rv == CKR_OK && !rpc_message_parse(*connection.response, RPC_RESPONSE)) {
        rv = CKR_DEVICE_ERROR;
    }
    return rv;
}

}  // namespace

CK_RV call_prepare(rpc_connection& connection, uint32_t call_id) {
    if (!connection.request) {
        connection.request.reset(rpc_message_create(rpc_default_allocator));
        if (!connection.request) {
            rpc_log("cannot allocate request buffer: out of memory");
            return CKR_HOST_MEMORY;
        }
    }
    if (!rpc_message_prepare(*connection.request, call_id, RPC_REQUEST)) {
        return CKR_HOST_MEMORY;
    }
    connection.status = connection_status::preparing;
    return CKR_OK;
}

CK_RV call_run(rpc_connection& connection) {
    if (connection.request->buffer.in_error()) {
        rpc_log("couldn't allocate request area: out of memory");
        return CKR_HOST_MEMORY;
    }
    connection.status = connection_status::in_transit;
    if (!connection.response) {
        connection.response.reset(rpc_message_create(rpc_default_allocator));
        if (!connection.response) {
            rpc_log("couldn't allocate response buffer: out of memory");
            return CKR_HOST_MEMORY;
        }
    }
    connection.response->reset();

    CK_RV rv = exchange(connection);
    connection.status = connection_status::parsing;
    if (rv != CKR_OK) {
        return rv;
    }
    rpc_message& response = *connection.response;
    if (response.call_id == RPC_CALL_ERROR) {
        CK_ULONG error = 0;
        if (!response.read_ulong(error)) {
            rpc_log("invalid error response from daemon: too short");
            return CKR_DEVICE_ERROR;
        }
        if (error == CKR_OK) {
            rpc_log("invalid error response from daemon: bad error code");
            return CKR_DEVICE_ERROR;
        }
        return error;
    }
    if (response.call_id != connection.request->call_id) {
        rpc_log("invalid response from daemon: call mismatch");
        return CKR_DEVICE_ERROR;
    }
    return CKR_OK;
}

}  // namespace hsmproxy
