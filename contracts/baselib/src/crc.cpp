#include "baselib/crc.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::uint32_t kCastagnoliReflected = 0x82F63B78u;

constexpr std::array<std::uint32_t, 256> makeCrc32cTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ kCastagnoliReflected : crc >> 1;
        }
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc32cTable = makeCrc32cTable();

}  // namespace

std::uint32_t zCrc32(const void* data, std::size_t length, std::uint32_t previous) {
    auto crc = static_cast<uLong>(previous);
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes the length as uInt; feed larger buffers in pieces.
    while (length > 0) {
        const auto piece =
            static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t zCrc32c(const void* data, std::size_t length, std::uint32_t seed) {
    std::uint32_t crc = ~seed;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        crc = kCrc32cTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}
