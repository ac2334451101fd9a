#include "c_boundary.h"

#include <exception>
#include <new>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {

CK_RV rv_of_current_exception() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        rpc_log("call failed: out of memory");
        return CKR_HOST_MEMORY;
    } catch (const std::exception& failure) {
        rpc_log("call failed: %s", failure.what());
    } catch (...) {
        rpc_log("call failed: unknown exception");
    }
    return CKR_GENERAL_ERROR;
}

}  // namespace hsmproxy
