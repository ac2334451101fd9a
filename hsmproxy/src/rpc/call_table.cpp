// Compile-time checks of the call list; the table itself is in the header.
#include "hsmproxy/rpc/call_table.h"

#include <string_view>

namespace hsmproxy {
namespace {

// The signature letters that each common form of call stands for.
constexpr bool fitsShape(RpcCallShape shape, std::string_view request, std::string_view response) {
    switch (shape) {
        // Calls of this shape go unchecked, as their signatures follow no common form.
        case RpcCallShape::custom:
            return true;
        case RpcCallShape::handle:
            return request == "u" && response.empty();
        case RpcCallShape::sessionHandle:
            return request == "uu" && response.empty();
        case RpcCallShape::input:
            return request == "uay" && response.empty();
        case RpcCallShape::transform:
            return request == "uayfy" && response == "ay";
        case RpcCallShape::output:
            return request == "ufy" && response == "ay";
        case RpcCallShape::keyedInit:
            return request == "uMu" && response.empty();
    }
    // Reached only by a value outside the cases above; false then stops the build.
    return false;
}

// Makes one static_assert per row of the list, so a row whose signatures and shape disagree fails
// the build with the call's name in the message.
#define HSMPROXY_RPC_CALL_FITS(id, name, request, response, shape)   \
    static_assert(fitsShape(RpcCallShape::shape, request, response), \
                  #name " does not have the signature of its shape");
HSMPROXY_RPC_CALLS(HSMPROXY_RPC_CALL_FITS)
#undef HSMPROXY_RPC_CALL_FITS

constexpr bool idsFollowRows(const RpcCall (&table)[kRpcCallCount]) {
    for (uint32_t id = 0; id < kRpcCallCount; ++id) {
        // Each id must equal its index, which rules out gaps, duplicates and swapped rows at once.
        if (table[id].id != id || table[id].name == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Message code indexes the table directly by call id, so a shifted row would give a call another
// one's signature.
static_assert(idsFollowRows(kRpcCallTable), "the call list must hold every id once, in order");

}  // namespace hsmproxy
