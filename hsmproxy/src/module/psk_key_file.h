// The TLS pre-shared key file: lines "identity:hexkey"; the first line with a colon is used.
#pragma once

#include <cstddef>

namespace hsmproxy {

// Decodes `hex` into `key` (capacity `key_size`); 0 on failure, logged with `identity`.
size_t decode_psk_hex(const char* identity, const char* hex, unsigned char* key, size_t key_size);

// Reads the key from the file at `path`; 0 (no key) on failure, which is logged.
size_t read_psk_key_file(const char* path, unsigned char* key, size_t key_size);

}  // namespace hsmproxy
