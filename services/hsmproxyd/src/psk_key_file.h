// The TLS pre-shared key file: lines of identity ":" hexadecimal key. As on the module's side,
// the first line that holds a ":" is the key; both ends can share one file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hsmproxyd {

inline constexpr size_t kMaxPskLength = 256;

struct PskKey {
    std::string identity;
    std::vector<std::uint8_t> key;
};

// The key of the file's text; empty result with `error` saying why (the module's own wording).
std::optional<PskKey> parsePskKeyText(std::string_view text, std::string& error);

std::optional<PskKey> readPskKeyFile(const std::string& path, std::string& error);

}  // namespace hsmproxyd
