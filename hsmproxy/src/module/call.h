// One forwarded call: take a connection, build the request, exchange frames, read the response.
#pragma once

#include <cstdint>

#include "connection.h"
#include "module_state.h"
#include "pool.h"

namespace hsmproxy {

// Makes the request message if needed and writes the header of `callId`.
CK_RV callPrepare(RpcConnection& connection, uint32_t callId);

// Sends the request frame, receives and checks the response frame. CKR_OK leaves the response at
// its first field; an error response gives the daemon's value.
CK_RV callRun(RpcConnection& connection);

// The pattern shared by the entry points, on the published state. `write(request)` gives CKR_OK
// or the reason the request is not sent; `read(response)` gives the call's result from the
// response fields.
template <typename Write, typename Read>
CK_RV forwardCallOn(ProcessState& state, uint32_t callId, Write&& write, Read&& read) {
    ConnectionPtr connection;
    CK_RV rv = connectionLookup(state, connection);
    if (rv != CKR_OK) {
        return rv;
    }
    rv = callPrepare(*connection, callId);
    if (rv == CKR_OK) {
        rv = write(*connection->request);
    }
    if (rv == CKR_OK) {
        rv = callRun(*connection);
    }
    if (rv == CKR_OK) {
        rv = read(*connection->response);
    }
    return callDone(state, std::move(connection), rv);
}

template <typename Write, typename Read>
CK_RV forwardCall(uint32_t callId, Write&& write, Read&& read) {
    // Held to the end of the call: a C_Finalize meanwhile does not pull it away.
    const StatePtr state = currentState();
    if (!state) {
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    }
    return forwardCallOn(*state, callId, std::forward<Write>(write), std::forward<Read>(read));
}

}  // namespace hsmproxy
