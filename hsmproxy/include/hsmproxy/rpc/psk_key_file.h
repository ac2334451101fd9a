// The TLS pre-shared key file, shared by the module and the daemon so that both ends read one
// file alike: lines "identity:hexkey"; the first line holding a colon is the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hsmproxy {

struct PskKey {
    std::string identity;
    std::vector<std::uint8_t> key;
};

enum class PskKeyFault {
    none,
    unreadableFile,  // message: the system's error text
    lineTooLong,     // a line of 1022 characters or more ends the reading
    noKeyLine,
    badHex,  // odd length, too long or not a digit; message: what to log
    emptyKey,
};

struct PskKeyResult {
    PskKeyFault fault = PskKeyFault::none;
    PskKey value;  // the identity is set once the key line is found, the key only on success
    std::string message;
};

// The key of the file's text, at most `maxKeyBytes` bytes.
PskKeyResult parsePskKeyText(std::string_view text, size_t maxKeyBytes);

// Reads and parses the file at `path`; its text is wiped from memory afterwards.
PskKeyResult loadPskKeyFile(const char* path, size_t maxKeyBytes);

}  // namespace hsmproxy
