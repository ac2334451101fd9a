// The stream file: layout, round trip and every damaged form.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <baselib/crc.h>
#include <pkicore/lyxcodes.h>

#include "securelink/castream.h"

namespace {

class StreamFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/securelink-stream-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        path = (folder / "list.cache").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<std::uint8_t> fileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void setFileBytes(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void writeSample() const {
        TCCAStream stream;
        stream.write_c_str("cached list");
        ASSERT_EQ(kResultOk, stream.writeToFile(path.c_str()));
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(StreamFile, LayoutAndRoundTrip) {
    writeSample();
    const std::vector<std::uint8_t> bytes = fileBytes();
    ASSERT_EQ(12u + 15u, bytes.size());
    EXPECT_EQ((std::vector<std::uint8_t>{'M', 'R', 'T', 'S', 15, 0, 0, 0}),
              std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 12));
    const std::uint32_t checksum = zCrc32c(bytes.data() + 12, 15, zCrc32c(bytes.data() + 4, 8, 1));
    EXPECT_EQ(checksum, bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                            (static_cast<std::uint32_t>(bytes[3]) << 24));

    TCCAStream back;
    back.write_c_str("old content");
    ASSERT_EQ(kResultOk, back.readFromFile(path.c_str()));
    EXPECT_EQ(0u, back.position());
    char text[32];
    ASSERT_EQ(kResultOk, back.read_c_str(text, sizeof text));
    EXPECT_STREQ("cached list", text);
    EXPECT_EQ(0u, back.remaining());
}

TEST_F(StreamFile, DamagedFilesGiveTheirCodes) {
    writeSample();
    const std::vector<std::uint8_t> good = fileBytes();
    struct Case {
        const char* what;
        std::size_t offset;  // byte changed, or the new length when truncating
        bool truncate;
        TResult expected;
    };
    const Case cases[] = {
        {"magic", 4, false, kLyXWrongClass},     {"checksum", 0, false, kLyXBadChecksum},
        {"content", 20, false, kLyXBadChecksum}, {"length", 8, false, kLyXFileRead},
        {"short head", 7, true, kLyXFileRead},   {"short content", 20, true, kLyXFileRead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        if (c.truncate) {
            bytes.resize(c.offset);
        } else {
            bytes[c.offset] ^= 0x40;
        }
        setFileBytes(bytes);
        TCCAStream stream;
        EXPECT_EQ(c.expected, stream.readFromFile(path.c_str()));
    }
}

TEST_F(StreamFile, MissingFileGivesTheOpenFailure) {
    TCCAStream stream;
    EXPECT_EQ(0xC0400000u | ENOENT, stream.readFromFile((folder / "none").string().c_str()));
    EXPECT_EQ(0xC0400000u | ENOENT, stream.writeToFile((folder / "no" / "such").string().c_str()));
}

}  // namespace
