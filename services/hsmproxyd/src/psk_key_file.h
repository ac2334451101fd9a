// The daemon's side of the TLS pre-shared key file, read as the module reads it so that both
// ends can share one file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hsmproxy/rpc/psk_key_file.h"

namespace hsmproxyd {

inline constexpr size_t kMaxPskLength = 256;

using PskKey = hsmproxy::PskKey;

// The key of the file; empty result with `error` saying why (the module's own wording).
std::optional<PskKey> readPskKeyFile(const std::string& path, std::string& error);

}  // namespace hsmproxyd
