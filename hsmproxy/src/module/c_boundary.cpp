/*
 * Rethrows the exception being handled to sort it by type, so it must run inside a catch handler:
 * a bare throw elsewhere ends the process.
 */
#include "c_boundary.h"

#include <exception>
#include <new>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {

CK_RV rvOfCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        rpcLog("call failed: out of memory");
        return CKR_HOST_MEMORY;
    } catch (const std::exception& failure) {
        rpcLog("call failed: %s", failure.what());
    } catch (...) {
        rpcLog("call failed: unknown exception");
    }
    return CKR_GENERAL_ERROR;
}

}  // namespace hsmproxy
