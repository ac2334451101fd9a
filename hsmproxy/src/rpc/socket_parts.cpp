/*
 * Moves an iovec list past `done` transferred bytes, dropping finished and empty parts: lengths 4
 * and 6 with 5 done leave one of 5.
 */
#include "hsmproxy/rpc/socket_parts.h"

#include <algorithm>

namespace hsmproxy {

void rpcAdvanceParts(iovec*& parts, size_t& count, size_t done) {
    while (count > 0 && (done > 0 || parts->iov_len == 0)) {
        const size_t step = std::min(done, parts->iov_len);
        parts->iov_base = static_cast<unsigned char*>(parts->iov_base) + step;
        parts->iov_len -= step;
        done -= step;
        if (parts->iov_len == 0) {
            ++parts;
            --count;
        }
    }
}

}  // namespace hsmproxy
