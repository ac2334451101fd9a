// HKDF-SHA256 with an empty salt: the one derivation of session keys.
#pragma once

#include <baselib/result.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pkicore {

// kLyXKeyDerivation when OpenSSL refuses.
TResult hkdfSha256(const std::uint8_t* secret, std::size_t secretLength, std::string_view info,
                   std::uint8_t* out, std::size_t outLength);

}  // namespace pkicore
