/*
 * Checks the search for a version mark inside files, on files written into a temporary folder and
 * on the test program itself. The fixture makes the folder for each test and deletes it
 * afterwards. The helpers build the mark, a fixed opening followed by the number, and put it on
 * disk for getFileVerInfo() to read.
 */
#include "baselib/verinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/files.h"

namespace {

namespace fs = std::filesystem;

// Built at run time: a whole mark written here would sit in this test's own binary.
std::string mark(const char* version) {
    // Two pieces joined at run time; as adjacent literals they would be merged by the compiler
    // into the whole text.
    std::string text = "@(#)pkisuite";
    text += "-version ";
    return text + version;
}

class VersionFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() overwrites the six X in place, so the string then holds the name of the new
        // folder.
        std::string pattern = (fs::temp_directory_path() / "baselib-ver-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string fileWith(const std::string& name, const std::string& content) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path folder_;
};

TEST_F(VersionFiles, OurBinaryCarriesTheSuiteVersion) {
    TCFileVerInfo info;
    ASSERT_TRUE(getFileVerInfo(getModuleFileName(), info));
    EXPECT_EQ(info, ownVersionInfo());
}

TEST_F(VersionFiles, MarksAnywhereInAFile) {
    // A mark past the first chunk, straddling the chunk border, after a false start.
    std::string content(64 * 1024 - 10, 'x');
    // The opening has 21 bytes and starts at 65526, so the false mark crosses 65536; the mark with
    // the real number begins at 65553.
    content += mark("junk ") + '\0' + mark("2.7.13.512");
    TCFileVerInfo info;
    ASSERT_TRUE(getFileVerInfo(fileWith("big.bin", content), info));
    EXPECT_EQ(info, (TCFileVerInfo{2, 7, 13, 512}));
    EXPECT_EQ(info.text(), "2.7.13.512");

    ASSERT_TRUE(getFileVerInfo(fileWith("short.bin", mark("1.0.3")), info));
    // A missing fourth number counts as 0.
    EXPECT_EQ(info, (TCFileVerInfo{1, 0, 3, 0}));
}

TEST_F(VersionFiles, NoVersionGivesFalse) {
    // The nines are a marker: after all the refusals the last check expects them untouched.
    TCFileVerInfo info{9, 9, 9, 9};
    EXPECT_FALSE(getFileVerInfo((folder_ / "missing").string(), info));
    EXPECT_FALSE(getFileVerInfo(fileWith("empty", ""), info));
    EXPECT_FALSE(getFileVerInfo(fileWith("plain", "no mark here"), info));
    EXPECT_FALSE(getFileVerInfo(fileWith("two", mark("1.2")), info));
    EXPECT_FALSE(getFileVerInfo(fileWith("huge", mark("1.70000.0")), info));
    EXPECT_FALSE(getFileVerInfo(folder_.string(), info)) << "a folder";
    EXPECT_FALSE(getFileVerInfo("/dev/zero", info)) << "an endless device";
    // Opening a FIFO for reading normally waits for a writer, so the call must return false
    // instead of hanging.
    const std::string fifo = (folder_ / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(getFileVerInfo(fifo, info)) << "a FIFO without a writer";
    EXPECT_EQ(info, (TCFileVerInfo{9, 9, 9, 9}));
}

}  // namespace
