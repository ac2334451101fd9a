// One forwarded call: take a connection, build the request, exchange frames, read the response.
#pragma once

#include <cstdint>

#include "connection.h"
#include "module_state.h"
#include "pool.h"

namespace hsmproxy {

// Makes the request message if needed and writes the header of `call_id`.
CK_RV call_prepare(rpc_connection& connection, uint32_t call_id);

// Sends the request frame, receives and checks the response frame. CKR_OK leaves the response at
// its first field; an error response gives the daemon's value.
CK_RV call_run(rpc_connection& connection);

// The pattern shared by the entry points, on the published state. `write(request)` gives CKR_OK
// or the reason the request is not sent; `read(response)` gives the call's result from the
// response fields.
template <typename Write, typename Read>
CK_RV forward_call_on(process_state& state, uint32_t call_id, Write&& write, Read&& read) {
    connection_ptr connection;
    CK_RV rv = connection_lookup(state, connection);
    if (rv != CKR_OK) {
        return rv;
    }
    rv = call_prepare(*connection, call_id);
    if (rv == CKR_OK) {
        rv = write(*connection->request);
    }
    if (rv == CKR_OK) {
        rv = call_run(*connection);
    }
    if (rv == CKR_OK) {
        rv = read(*connection->response);
    }
    return call_done(state, std::move(connection), rv);
}

template <typename Write, typename Read>
CK_RV forward_call(uint32_t call_id, Write&& write, Read&& read) {
    // Held to the end of the call: a C_Finalize meanwhile does not pull it away.
    const state_ptr state = current_state();
    if (!state) {
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    }
    return forward_call_on(*state, call_id, std::forward<Write>(write), std::forward<Read>(read));
}

}  // namespace hsmproxy
