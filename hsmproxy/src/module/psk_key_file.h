// The module's side of the TLS pre-shared key file: the key for the handshake, faults logged.
#pragma once

#include <cstddef>

namespace hsmproxy {

// Reads the key from the file at `path` into `key` (capacity `keySize`); 0 (no key) on failure,
// which is logged.
size_t readPskKeyFile(const char* path, unsigned char* key, size_t keySize);

}  // namespace hsmproxy
