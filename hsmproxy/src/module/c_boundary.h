// The C boundary of the module: no exception (std::bad_alloc from a string, a vector or a thread,
// say) leaves a PKCS#11 function or a callback that the TLS library runs, since it would end the
// host process.
#pragma once

#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxy {

// Inside a catch handler: CKR_HOST_MEMORY for an allocation failure, CKR_GENERAL_ERROR for any
// other exception; logs which.
CK_RV rvOfCurrentException() noexcept;

template <auto Function>
struct CBoundary;

template <typename... Args, CK_RV (*Function)(Args...)>
struct CBoundary<Function> {
    static CK_RV call(Args... args) noexcept {
        try {
            return Function(args...);
        } catch (...) {
            return rvOfCurrentException();
        }
    }
};

}  // namespace hsmproxy
