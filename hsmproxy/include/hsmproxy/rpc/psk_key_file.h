// The TLS pre-shared key file, shared by the module and the daemon so that both ends read one
// file alike: lines "identity:hexkey"; the first line holding a colon is the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hsmproxy {

struct psk_key {
    std::string identity;
    std::vector<std::uint8_t> key;
};

enum class psk_key_fault {
    none,
    unreadable_file,  // message: the system's error text
    line_too_long,    // a line of 1022 characters or more ends the reading
    no_key_line,
    bad_hex,  // odd length, too long or not a digit; message: what to log
    empty_key,
};

struct psk_key_result {
    psk_key_fault fault = psk_key_fault::none;
    psk_key value;  // the identity is set once the key line is found, the key only on success
    std::string message;
};

// The key of the file's text, at most `max_key_bytes` bytes.
psk_key_result parse_psk_key_text(std::string_view text, size_t max_key_bytes);

// Reads and parses the file at `path`; its text is wiped from memory afterwards.
psk_key_result load_psk_key_file(const char* path, size_t max_key_bytes);

}  // namespace hsmproxy
