// Frames leave and arrive as scattered parts (the 4-byte length and the message) so that one
// system call moves both; these step over what one call moved.
#pragma once

#include <sys/uio.h>

#include <cstddef>

namespace hsmproxy {

// Drops the first `done` bytes from the parts, moving `parts` and `count` past the parts that are
// complete.
void rpcAdvanceParts(iovec*& parts, size_t& count, size_t done);

}  // namespace hsmproxy
