// The module's only export.
#include "c_boundary.h"
#include "entry_points.h"

// Runs the table lookup through CBoundary, which turns an exception into a CK_RV.
extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(
    CK_FUNCTION_LIST_PTR_PTR list) noexcept {
    return hsmproxy::CBoundary<&hsmproxy::rpc_C_GetFunctionList>::call(list);
}
