// Checksums shared by both ends of a connection and by the stream files.
#pragma once

#include <cstddef>
#include <cstdint>

// zlib's CRC-32 (IEEE 802.3, reflected, as in zip and PNG). `previous` continues an earlier
// result over more data; 0 starts a new one. "123456789" gives 0xCBF43926.
std::uint32_t zCrc32(const void* data, std::size_t length, std::uint32_t previous = 0);

// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78). `seed` is the previous result when the
// checksum continues over more data, or any starting value; seed 0 over "123456789" gives
// 0xE3069283, and zCrc32c(b, zCrc32c(a, s)) equals the checksum of a followed by b from seed s.
std::uint32_t zCrc32c(const void* data, std::size_t length, std::uint32_t seed);
