#include "baselib/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "baselib-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

TEST(Paths, Pieces) {
    struct Case {
        const char* path;
        const char* directory;
        const char* withPfx;
        const char* renamed;
    };
    const Case cases[] = {
        {"/home/user/keys.nctx", "/home/user", "/home/user/keys.pfx", "/home/user/other.txt"},
        {"keys", "", "keys.pfx", "other.txt"},
        {"/keys.old.pfx", "/", "/keys.old.pfx", "/other.txt"},
        {"dir.d/keys", "dir.d", "dir.d/keys.pfx", "dir.d/other.txt"},
        {"dir/.hidden", "dir", "dir/.hidden.pfx", "dir/other.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(extractDirectory(c.path), c.directory);
        EXPECT_EQ(changeFileExt(c.path, ".pfx"), c.withPfx);
        EXPECT_EQ(changeFileExt(c.path, "pfx"), c.withPfx);
        EXPECT_EQ(changeFileName(c.path, "other.txt"), c.renamed);
    }
    EXPECT_EQ(changeFileExt("a/b.xcfg", ""), "a/b");
    EXPECT_EQ(makePathName("/opt/app", "xcfg"), "/opt/app/xcfg");
    EXPECT_EQ(makePathName("/opt/app/", "/xcfg"), "/opt/app/xcfg");
    EXPECT_EQ(makePathName("/", "etc"), "/etc");
    EXPECT_EQ(makePathName("", "name"), "name");
    EXPECT_EQ(makePathName("folder", ""), "folder");
}

TEST(Paths, ProgramFileAndFolder) {
    const TCString program = getModuleFileName();
    EXPECT_TRUE(fileExists(program));
    EXPECT_EQ(fs::path(program).filename(), "baselib_files_test");
    EXPECT_EQ(getMainPathName(), fs::path(program).parent_path().string());
}

TEST_F(TempFolder, OpenModesAndMissingFiles) {
    const std::string probe = path("container.pfx.tmp");
    EXPECT_EQ(openFile(probe, kOpenRead), -ENOENT);
    EXPECT_EQ(openFile(probe, kOpenWrite), -ENOENT);
    EXPECT_EQ(openFile(probe, 42), -EINVAL);
    EXPECT_EQ(openFile("", kOpenCreate), -ENOENT);
    EXPECT_EQ(openFile(path("missing/x"), kOpenCreate), -ENOENT);
    EXPECT_FALSE(fileExists(probe));

    // The write-access probe: mode 99 creates (or empties) the file.
    const int handle = openFile(probe, kOpenCreate);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(write(handle, "abc", 3), 3);
    EXPECT_TRUE(closeFile(handle));
    EXPECT_FALSE(closeFile(handle));
    EXPECT_TRUE(fileExists(probe));
    const int again = openFile(probe, kOpenCreate);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(closeFile(again));
    EXPECT_EQ(contents(probe), "");

    EXPECT_FALSE(fileExists(folder_.string())) << "a folder is no file";
    chmod(folder_.c_str(), 0500);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(openFile(path("denied"), kOpenCreate), -EACCES);
    }
    chmod(folder_.c_str(), 0700);
}

TEST_F(TempFolder, WriteBuffReplacesAtomically) {
    const std::string target = path("request.rq7");
    ASSERT_EQ(writeBuff(target, "first", 5), kResultOk);
    chmod(target.c_str(), 0640);
    ASSERT_EQ(writeBuff(target, "second version", 14), kResultOk);
    EXPECT_EQ(contents(target), "second version");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's permissions stay";
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    ASSERT_EQ(writeBuff(target, nullptr, 0), kResultOk);
    EXPECT_EQ(contents(target), "");
}

TEST_F(TempFolder, WriteBuffFailureLeavesNothingBehind) {
    // The target is a folder: the data are written but cannot take its place.
    const std::string occupied = path("occupied");
    fs::create_directory(occupied);
    EXPECT_EQ(writeBuff(occupied, "data", 4), kErrFileWrite);
    EXPECT_TRUE(fs::is_directory(occupied));
    EXPECT_EQ(entries(), 1u);

    EXPECT_EQ(writeBuff(path("no/such/folder/file"), "data", 4), kErrFileNotFound);
    EXPECT_EQ(writeBuff("", "data", 4), kErrInvalidArgument);
    EXPECT_EQ(writeBuff(path("x"), nullptr, 4), kErrInvalidArgument);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(TempFolder, WriteBuffThroughALinkReplacesTheFileItNames) {
    const std::string target = path("container.pfx");
    const std::string link = path("link.pfx");
    ASSERT_EQ(writeBuff(target, "old", 3), kResultOk);
    fs::create_symlink(target, link);
    ASSERT_EQ(writeBuff(link, "new keys", 8), kResultOk);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new keys");
    EXPECT_EQ(entries(), 2u);
}

// A file its owner made read-only stays as it is, as with a plain write. Root may write
// anything, so the writer is an ordinary user in a child process.
TEST_F(TempFolder, WriteBuffLeavesAReadOnlyFile) {
    const std::string target = path("container.pfx");
    ASSERT_EQ(writeBuff(target, "old", 3), kResultOk);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);  // the folder itself stays writable
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ordinary = geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
        _exit(ordinary && writeBuff(target, "new", 3) == kErrFileWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(folder_.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(TempFolder, StringRecordsReadBackAsWritten) {
    const std::string file = path("strings.bin");
    const std::string binary("with\0nul", 8);
    int handle = openFile(file, kOpenCreate);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeString(handle, "Привіт"), kResultOk);
    EXPECT_EQ(writeString(handle, ""), kResultOk);
    EXPECT_EQ(writeString(handle, binary), kResultOk);
    closeFile(handle);
    EXPECT_EQ(contents(file).substr(0, 4), std::string("\x0c\0\0\0", 4)) << "length little-endian";

    handle = openFile(file, kOpenRead);
    ASSERT_GE(handle, 0);
    TCString text = "unchanged";
    EXPECT_EQ(readString(handle, text), kResultOk);
    EXPECT_EQ(text, "Привіт");
    EXPECT_EQ(readString(handle, text), kResultOk);
    EXPECT_EQ(text, "");
    EXPECT_EQ(readString(handle, text), kResultOk);
    EXPECT_EQ(text, binary);
    text = "unchanged";
    EXPECT_EQ(readString(handle, text), kErrFileRead) << "end of file";
    EXPECT_EQ(text, "unchanged");
    closeFile(handle);
}

TEST(MemoryStreamCallbacks, StringRecordsAndBadInput) {
    TCMemoryIOStream stream;
    EXPECT_EQ(writeString(writeMemStrmCbk, &stream, "ключ"), kResultOk);
    EXPECT_EQ(writeString(writeMemStrmCbk, &stream, std::string(300, 'x')), kResultOk);
    EXPECT_EQ(stream.size(), 4u + 8u + 4u + 300u);

    stream.seek(0);
    TCString text;
    EXPECT_EQ(readString(readMemStrmCbk, &stream, text), kResultOk);
    EXPECT_EQ(text, "ключ");
    EXPECT_EQ(readString(readMemStrmCbk, &stream, text, 299), kErrBadFormat) << "overlong";
    EXPECT_EQ(text, "ключ");

    // A record cut short, and a length no sender could mean.
    TCMemoryIOStream cut("\x05\0\0\0abc", 7);
    EXPECT_EQ(readString(readMemStrmCbk, &cut, text), kErrFileRead);
    TCMemoryIOStream huge("\xff\xff\xff\xff", 4);
    EXPECT_EQ(readString(readMemStrmCbk, &huge, text), kErrBadFormat);

    char byte = 0;
    EXPECT_EQ(readMemStrmCbk(nullptr, &byte, 1), -1);
    EXPECT_EQ(writeMemStrmCbk(&stream, nullptr, 1), -1);
    EXPECT_EQ(writeMemStrmCbk(&stream, &byte, -1), -1);
}

}  // namespace
