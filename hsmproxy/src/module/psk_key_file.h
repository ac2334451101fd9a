// The module's side of the TLS pre-shared key file: the key for the handshake, faults logged.
#pragma once

#include <cstddef>

namespace hsmproxy {

// Reads the key from the file at `path` into `key` (capacity `key_size`); 0 (no key) on failure,
// which is logged.
size_t read_psk_key_file(const char* path, unsigned char* key, size_t key_size);

}  // namespace hsmproxy
