#include <cstddef>

#include "c_boundary.h"
#include "entry_points.h"

namespace hsmproxy {
namespace {

constexpr CK_FUNCTION_LIST makeFunctionList() {
    CK_FUNCTION_LIST list{};
    list.version = {2, 20};
    list.C_GetFunctionList = &CBoundary<&rpc_C_GetFunctionList>::call;
#define HSMPROXY_LIST_ENTRY(id, name, request, response, shape) \
    list.name = &CBoundary<&rpc_##name>::call;
    HSMPROXY_RPC_CALLS(HSMPROXY_LIST_ENTRY)
#undef HSMPROXY_LIST_ENTRY
    return list;
}

// The call list names 67 distinct members and C_GetFunctionList is the 68th: with no member
// beyond those, none is left null.
constexpr size_t kListedFunctions = 1
#define HSMPROXY_COUNT_ENTRY(id, name, request, response, shape) +1
    HSMPROXY_RPC_CALLS(HSMPROXY_COUNT_ENTRY)
#undef HSMPROXY_COUNT_ENTRY
    ;
static_assert(offsetof(CK_FUNCTION_LIST, C_Initialize) +
                  kListedFunctions * sizeof(CK_C_Initialize) ==
              sizeof(CK_FUNCTION_LIST));

}  // namespace

constexpr CK_FUNCTION_LIST kFunctionList = makeFunctionList();

}  // namespace hsmproxy
