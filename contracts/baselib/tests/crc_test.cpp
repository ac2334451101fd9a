#include "baselib/crc.h"

#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
