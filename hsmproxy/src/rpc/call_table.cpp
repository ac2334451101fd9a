// Compile-time checks of the call list; the table itself is in the header.
#include "hsmproxy/rpc/call_table.h"

#include <string_view>

namespace hsmproxy {
namespace {

// The signature letters that each common form of call stands for.
constexpr bool fits_shape(rpc_call_shape shape, std::string_view request,
                          std::string_view response) {
    switch (shape) {
        case rpc_call_shape::custom:
            return true;
        case rpc_call_shape::handle:
            return request == "u" && response.empty();
        case rpc_call_shape::session_handle:
            return request == "uu" && response.empty();
        case rpc_call_shape::input:
            return request == "uay" && response.empty();
        case rpc_call_shape::transform:
            return request == "uayfy" && response == "ay";
        case rpc_call_shape::output:
            return request == "ufy" && response == "ay";
        case rpc_call_shape::keyed_init:
            return request == "uMu" && response.empty();
    }
    return false;
}

#define HSMPROXY_RPC_CALL_FITS(id, name, request, response, shape)      \
    static_assert(fits_shape(rpc_call_shape::shape, request, response), \
                  #name " does not have the signature of its shape");
HSMPROXY_RPC_CALLS(HSMPROXY_RPC_CALL_FITS)
#undef HSMPROXY_RPC_CALL_FITS

constexpr bool ids_follow_rows(const rpc_call (&table)[kRpcCallCount]) {
    for (uint32_t id = 0; id < kRpcCallCount; ++id) {
        if (table[id].id != id || table[id].name == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

static_assert(ids_follow_rows(rpc_call_table), "the call list must hold every id once, in order");

}  // namespace hsmproxy
