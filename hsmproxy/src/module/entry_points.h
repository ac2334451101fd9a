// The module's PKCS#11 functions, one per call of the call list, and C_GetFunctionList. Each is
// declared by its PKCS#11 function type, so a definition with other parameters does not link.
#pragma once

#include <type_traits>

#include "hsmproxy/rpc/call_list.h"
#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxy {

#define HSMPROXY_ENTRY_POINT(id, name, request, response, shape) \
    std::remove_pointer_t<CK_##name> rpc_##name;
HSMPROXY_RPC_CALLS(HSMPROXY_ENTRY_POINT)
#undef HSMPROXY_ENTRY_POINT
std::remove_pointer_t<CK_C_GetFunctionList> rpc_C_GetFunctionList;

// The function list, complete, for C_GetFunctionList: every entry runs its function inside a
// CBoundary (c_boundary.h).
extern const CK_FUNCTION_LIST kFunctionList;

}  // namespace hsmproxy
