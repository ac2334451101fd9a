#include "baselib/crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kCheckInput = "123456789";

TEST(Crc, CheckValues) {
    EXPECT_EQ(zCrc32(kCheckInput.data(), kCheckInput.size()), 0xCBF43926u);
    EXPECT_EQ(zCrc32c(kCheckInput.data(), kCheckInput.size(), 0), 0xE3069283u);
    // Empty input leaves the starting value as it was.
    EXPECT_EQ(zCrc32(nullptr, 0), 0u);
    EXPECT_EQ(zCrc32c(nullptr, 0, 0x12345678u), 0x12345678u);
}

TEST(Crc, ContinuesOverPiecesLikeOneBuffer) {
    const std::string_view head = kCheckInput.substr(0, 4);
    const std::string_view tail = kCheckInput.substr(4);
    EXPECT_EQ(zCrc32(tail.data(), tail.size(), zCrc32(head.data(), head.size())), 0xCBF43926u);
    EXPECT_EQ(zCrc32c(tail.data(), tail.size(), zCrc32c(head.data(), head.size(), 0)), 0xE3069283u);
    // A seed other than 0 is a different checksum, continued the same way.
    const std::uint32_t seeded = zCrc32c(kCheckInput.data(), kCheckInput.size(), 1);
    EXPECT_NE(seeded, 0xE3069283u);
    EXPECT_EQ(zCrc32c(tail.data(), tail.size(), zCrc32c(head.data(), head.size(), 1)), seeded);
}

// zlib itself: pieces shorter than 64 bytes never take the folding path.
std::uint32_t zlibInPieces(const unsigned char* data, std::size_t length) {
    std::uint32_t crc = 0;
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min<std::size_t>(63, length - done);
        crc = zCrc32(data + done, piece, crc);
        done += piece;
    }
    return crc;
}

// The CRC-32 bit by bit, as the definition has it.
std::uint32_t bitwiseCrc32(const unsigned char* data, std::size_t length, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

TEST(Crc, FastPathGivesZlibsValuesForEveryLengthAndAlignment) {
    std::mt19937 random(20240607);
    std::vector<unsigned char> buffer(70000 + 16);
    for (auto& byte : buffer) {
        byte = static_cast<unsigned char>(random());
    }
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) {
        lengths.push_back(n);
    }
    // Past 128 bytes the 256-bit fold runs first, handing 0-127 bytes to the 64-byte fold and
    // 0-15 bytes to zlib: cover every mix of the three.
    for (const std::size_t n :
         {383, 384, 511, 512, 513, 1023, 4096, 4111, 4183, 65535, 65536, 65537, 70000}) {
        lengths.push_back(n);
    }
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (const std::size_t n : lengths) {
            const unsigned char* data = buffer.data() + offset;
            ASSERT_EQ(zlibInPieces(data, n), zCrc32(data, n))
                << "offset " << offset << " length " << n;
        }
    }
    // Continued from a running value, and against the definition.
    const std::uint32_t seed = zCrc32(buffer.data(), 100);
    for (const std::size_t n : {64, 80, 128, 207, 1000, 1001, 65536, 65613}) {
        EXPECT_EQ(bitwiseCrc32(buffer.data() + 3, n, seed), zCrc32(buffer.data() + 3, n, seed))
            << n;
    }
    // All-zero and all-one blocks, where a wrong fold constant hides least well.
    const std::vector<unsigned char> zeros(4096, 0), ones(4096, 0xFF);
    EXPECT_EQ(bitwiseCrc32(zeros.data(), zeros.size(), 0), zCrc32(zeros.data(), zeros.size()));
    EXPECT_EQ(bitwiseCrc32(ones.data(), ones.size(), 0), zCrc32(ones.data(), ones.size()));
}

}  // namespace
