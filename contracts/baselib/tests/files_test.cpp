/*
 * Tests the file helpers on real files: path pieces, open modes, replacing a whole file, bounded
 * reading, removal of leftovers and length-prefixed string records. The fixture gives each of its
 * tests a fresh folder, so counting the entries shows whether a write left a temporary file
 * behind. Two tests fork a child, because giving up root rights or being killed by a size limit
 * would end or spoil the test process. A few checks depend on whether the tests run as root, who
 * is not bound by permission bits. The last test runs the string records over a memory stream
 * instead of a file.
 */
#include "baselib/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string that
        // is kept until folder_ is set.
        std::string pattern = (fs::temp_directory_path() / "baselib-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Deleting needs write permission on the folder, so a test that takes it away must give it
    // back before it ends.
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }
    // A file that cannot be opened also gives an empty string, so an empty result alone does not
    // prove that the file exists.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts direct entries of whatever kind, links and subfolders included.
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
    // The rows cover the edges: a file in the root keeps "/" as its folder, just the last
    // extension is replaced, a dot in a folder name is ignored, and a dot that starts the name
    // begins no extension.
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
        // The extension may be given with or without its dot.
        EXPECT_EQ(changeFileExt(c.path, "pfx"), c.withPfx);
        EXPECT_EQ(changeFileName(c.path, "other.txt"), c.renamed);
    }
    // An empty extension removes the old one together with its dot.
    EXPECT_EQ(changeFileExt("a/b.xcfg", ""), "a/b");
    EXPECT_EQ(makePathName("/opt/app", "xcfg"), "/opt/app/xcfg");
    // Separators on both sides are joined into one.
    EXPECT_EQ(makePathName("/opt/app/", "/xcfg"), "/opt/app/xcfg");
    EXPECT_EQ(makePathName("/", "etc"), "/etc");
    // An empty piece on either side adds no separator.
    EXPECT_EQ(makePathName("", "name"), "name");
    EXPECT_EQ(makePathName("folder", ""), "folder");
}

TEST(Paths, ProgramFileAndFolder) {
    const TCString program = getModuleFileName();
    EXPECT_TRUE(fileExists(program));
    // Tied to the name of the test program: renaming the build target breaks this line.
    EXPECT_EQ(fs::path(program).filename(), "baselib_files_test");
    EXPECT_EQ(getMainPathName(), fs::path(program).parent_path().string());
}

TEST_F(TempFolder, OpenModesAndMissingFiles) {
    const std::string probe = path("container.pfx.tmp");
    // A failure is a negative errno value and a success is a descriptor of 0 or more, so one int
    // carries both.
    EXPECT_EQ(openFile(probe, kOpenRead), -ENOENT);
    // Opening for writing does not create the file; that takes kOpenCreate.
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
    // Nothing is opened between the two calls, so the number cannot have been reused and the
    // second close must fail.
    EXPECT_FALSE(closeFile(handle));
    EXPECT_TRUE(fileExists(probe));
    const int again = openFile(probe, kOpenCreate);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(closeFile(again));
    // The earlier "abc" is gone, which shows that kOpenCreate empties an existing file.
    EXPECT_EQ(contents(probe), "");

    EXPECT_FALSE(fileExists(folder_.string())) << "a folder is no file";
    // Creating a file needs write permission on its folder, which 0500 takes away even from the
    // owner.
    chmod(folder_.c_str(), 0500);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(openFile(path("denied"), kOpenCreate), -EACCES);
    }
    // Restores the owner's rights so that TearDown can delete the folder.
    chmod(folder_.c_str(), 0700);
}

TEST_F(TempFolder, WriteBuffReplacesAtomically) {
    const std::string target = path("request.rq7");
    ASSERT_EQ(writeBuff(target, "first", 5), kResultOk);
    // 0640 differs from the 0644 that a new file gets under a umask of 022, so kept permissions
    // can be told from fresh ones.
    chmod(target.c_str(), 0640);
    ASSERT_EQ(writeBuff(target, "second version", 14), kResultOk);
    EXPECT_EQ(contents(target), "second version");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's permissions stay";
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    // A null pointer is valid together with length 0 and empties the file; with another length it
    // is an invalid argument.
    ASSERT_EQ(writeBuff(target, nullptr, 0), kResultOk);
    EXPECT_EQ(contents(target), "");
}

// New files get their permissions from the kind of write (a secret: owner-only, whatever the
// umask); a replaced file keeps its own.
TEST_F(TempFolder, NewFilesTakeTheirWritersPermissionsAndReplacedOnesKeepTheirs) {
    // Created before the loop with a mode that neither kind of write gives to a new file, so 0640
    // afterwards must come from the old file.
    ASSERT_EQ(writeBuff(path("replaced.pass"), "old", 3), kResultOk);
    ASSERT_EQ(chmod(path("replaced.pass").c_str(), 0640), 0);
    struct Case {
        const char* file;
        TResult (*write)(std::string_view, const void*, std::size_t);
        mode_t mode;
    };
    const Case cases[] = {
        {"plain.txt", writeBuff, 0644},
        {"secret.pass", writeSecretBuff, 0600},
        {"replaced.pass", writeSecretBuff, 0640},
    };
    // The expected 0644 depends on the umask, so it is fixed here instead of taken from the
    // environment. It belongs to the whole process and is put back after the loop.
    const mode_t previous = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.write(path(c.file), "new", 3), kResultOk);
        EXPECT_EQ(contents(path(c.file)), "new");
        struct stat info {};
        ASSERT_EQ(stat(path(c.file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
    umask(previous);
    EXPECT_EQ(entries(), 3u) << "no temporary file is left";
}

TEST_F(TempFolder, WriteBuffFailureLeavesNothingBehind) {
    // The target is a folder: the data are written but cannot take its place.
    const std::string occupied = path("occupied");
    fs::create_directory(occupied);
    // A rename cannot put a file in the place of a folder, so this fails at the last step, when
    // the temporary file already exists and has to be removed.
    EXPECT_EQ(writeBuff(occupied, "data", 4), kErrFileWrite);
    EXPECT_TRUE(fs::is_directory(occupied));
    EXPECT_EQ(entries(), 1u);

    // A missing parent folder has its own code, distinct from a failed write.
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
    // A rename onto the link's own name would turn the link into a regular file; this holds only
    // if the link is resolved first.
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
    // In a writable folder a rename succeeds even over a read-only file, so the refusal has to
    // come from writeBuff looking at the file itself.
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);  // the folder itself stays writable
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        const bool ordinary = geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
        // _exit skips the exit handlers and buffered output copied from the parent. The child
        // reports through its status alone: 0 if the write was refused as expected.
        _exit(ordinary && writeBuff(target, "new", 3) == kErrFileWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(folder_.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), 1u);
}

// Every path a user may give instead of a file ends in a code, at once and without exceptions.
TEST_F(TempFolder, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::string regular = path("request.rq7");
    ASSERT_EQ(writeBuff(regular, "0123456789", 10), kResultOk);
    fs::create_directory(path("folder.rq7"));
    // A plain open of a FIFO for reading waits for a writer, so a reader without a guard would
    // show up here as a test that hangs.
    ASSERT_EQ(mkfifo(path("fifo.rq7").c_str(), 0600), 0);
    // A link may name something that does not exist yet, which lets the two links point at each
    // other.
    fs::create_symlink(path("loop-b"), path("loop-a"));
    fs::create_symlink(path("loop-a"), path("loop-b"));
    fs::create_symlink(regular, path("link.rq7"));
    ASSERT_EQ(writeBuff(path("unreadable.rq7"), "x", 1), kResultOk);
    chmod(path("unreadable.rq7").c_str(), 0000);
    // Sparse: one byte over the default limit costs no disk space.
    { std::ofstream(path("huge.pfx")); }
    fs::resize_file(path("huge.pfx"), kMaxReadFileSize + 1);

    struct Case {
        std::string name;
        std::string path;
        std::size_t limit;
        TResult expected;
    };
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. A missing file
    // and an empty path give kErrFileNotFound, while a path that exists but cannot be read as a
    // regular file gives kErrFileRead.
    std::vector<Case> cases = {
        {"regular", regular, kMaxReadFileSize, kResultOk},
        {"link to a regular file", path("link.rq7"), kMaxReadFileSize, kResultOk},
        {"exactly the limit", regular, 10, kResultOk},
        {"over a small limit", regular, 9, kErrFileRead},
        {"over the default limit", path("huge.pfx"), kMaxReadFileSize, kErrFileRead},
        {"folder", path("folder.rq7"), kMaxReadFileSize, kErrFileRead},
        {"FIFO without a writer", path("fifo.rq7"), kMaxReadFileSize, kErrFileRead},
        {"endless device", "/dev/zero", kMaxReadFileSize, kErrFileRead},
        {"symbolic link loop", path("loop-a"), kMaxReadFileSize, kErrFileRead},
        {"missing", path("missing.rq7"), kMaxReadFileSize, kErrFileNotFound},
        {"empty path", "", kMaxReadFileSize, kErrFileNotFound},
    };
    if (geteuid() != 0) {  // root reads anything
        cases.push_back({"unreadable", path("unreadable.rq7"), kMaxReadFileSize, kErrFileRead});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker text shows that a failed read leaves the caller's string untouched.
        std::string content = "unchanged";
        EXPECT_EQ(readRegularFile(c.path, content, c.limit), c.expected);
        EXPECT_EQ(content, c.expected == kResultOk ? "0123456789" : "unchanged");
    }
}

TEST_F(TempFolder, PasswordFileGivesItsFirstLine) {
    struct Case {
        const char* content;
        const char* password;
    };
    // The line end is cut off, be it "\n" or "\r\n", but a space before it belongs to the
    // password. An empty file and an empty first line both succeed with an empty password.
    for (const Case& c :
         {Case{"пароль\n", "пароль"}, Case{"с пробелом \r\nвторая\n", "с пробелом "},
          Case{"без конца строки", "без конца строки"}, Case{"\n", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.content);
        const std::string file = path("pass.txt");
        ASSERT_EQ(writeBuff(file, c.content, std::strlen(c.content)), kResultOk);
        TCString password;
        EXPECT_EQ(readPasswordFile(file, password), kResultOk);
        EXPECT_EQ(password, c.password);
    }
    // One byte over the limit is refused with an error, not cut down to a shorter password.
    const std::string big(kMaxPasswordFileSize + 1, 'x');
    ASSERT_EQ(writeBuff(path("big.txt"), big.data(), big.size()), kResultOk);
    TCString password;
    EXPECT_EQ(readPasswordFile(path("big.txt"), password), kErrFileRead);
}

// A writer killed before the rename leaves its temporary file: owner-only whatever the target's
// permissions, and removed once its process is gone.
TEST_F(TempFolder, KilledWriterLeavesAnOwnerOnlyTemporaryThatIsRemovedLater) {
    const std::string target = path("public.crt");
    ASSERT_EQ(writeBuff(target, "old", 3), kResultOk);
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    // 64 KiB is well over the 4096-byte limit set in the child, so the write is cut off partway.
    const std::string data(64 * 1024, 'n');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The write past the limit kills the writer (SIGXFSZ) in the middle of the file.
        rlimit noCore{0, 0};
        // SIGXFSZ would otherwise leave a core dump by default.
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit{4096, 4096};
        // Limits belong to the process, so the parent can go on writing files of full size.
        setrlimit(RLIMIT_FSIZE, &limit);
        writeBuff(target, data.data(), data.size());
        // Reached only if the writer survives; the parent then sees a normal exit and the
        // WIFSIGNALED check fails.
        _exit(0);
    }
    int status = 0;
    // Waiting also reaps the child, so its process id no longer names a process when the leftovers
    // are removed below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    // The target is intact because the partial data went to a separate file.
    EXPECT_EQ(contents(target), "old");

    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path() != target) {
            left.push_back(entry.path());
        }
    }
    ASSERT_EQ(left.size(), 1u);
    struct stat info {};
    ASSERT_EQ(stat(left[0].c_str(), &info), 0);
    // 077 picks out the bits of group and others. The target has 0644, so the temporary file must
    // not take over those permissions before it is complete.
    EXPECT_EQ(info.st_mode & 077, 0u) << "a partial file is never readable by others";

    // A temporary file of a running writer (this process) and other names stay.
    const std::string running = target + "." + std::to_string(getpid()) + ".7.0000abcd.tmp";
    const std::string other = path("public.crt.backup");
    ASSERT_EQ(writeBuff(running, "r", 1), kResultOk);
    ASSERT_EQ(writeBuff(other, "b", 1), kResultOk);
    // Exactly one file counts as stale: the one left by the killed child.
    EXPECT_EQ(removeStaleTemporaries(target), 1);
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    // A missing folder means nothing to remove, not an error.
    EXPECT_EQ(removeStaleTemporaries(path("missing/file")), 0);

    ASSERT_EQ(writeBuff(target, "new", 3), kResultOk);
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "the finished file takes the target's permissions";
}

TEST_F(TempFolder, StringRecordsReadBackAsWritten) {
    const std::string file = path("strings.bin");
    // The explicit length keeps the bytes after the NUL; without it the string would stop at
    // "with".
    const std::string binary("with\0nul", 8);
    int handle = openFile(file, kOpenCreate);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeString(handle, "Привіт"), kResultOk);
    EXPECT_EQ(writeString(handle, ""), kResultOk);
    EXPECT_EQ(writeString(handle, binary), kResultOk);
    closeFile(handle);
    // Six Cyrillic letters of two bytes each make 12, 0x0c: the length counts bytes, not
    // characters, and takes four bytes in front of the text.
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
    // All three records are used up, so the read fails at the length field and must leave text as
    // it was.
    EXPECT_EQ(readString(handle, text), kErrFileRead) << "end of file";
    EXPECT_EQ(text, "unchanged");
    closeFile(handle);
}

TEST(MemoryStreamCallbacks, StringRecordsAndBadInput) {
    TCMemoryIOStream stream;
    EXPECT_EQ(writeString(writeMemStrmCbk, &stream, "ключ"), kResultOk);
    EXPECT_EQ(writeString(writeMemStrmCbk, &stream, std::string(300, 'x')), kResultOk);
    // Two records, each with a four-byte length: 4 + 8 for four Cyrillic letters and 4 + 300,
    // together 316.
    EXPECT_EQ(stream.size(), 4u + 8u + 4u + 300u);

    // Reading starts at the stream's current position, so it is moved back to the first record.
    stream.seek(0);
    TCString text;
    EXPECT_EQ(readString(readMemStrmCbk, &stream, text), kResultOk);
    EXPECT_EQ(text, "ключ");
    // The last argument is the longest text accepted: 300 bytes against 299 is a format error, and
    // text keeps its earlier value.
    EXPECT_EQ(readString(readMemStrmCbk, &stream, text, 299), kErrBadFormat) << "overlong";
    EXPECT_EQ(text, "ключ");

    // A record cut short, and a length no sender could mean.
    TCMemoryIOStream cut("\x05\0\0\0abc", 7);
    // The length promises five bytes but three follow, which counts as a read error, not a format
    // error.
    EXPECT_EQ(readString(readMemStrmCbk, &cut, text), kErrFileRead);
    TCMemoryIOStream huge("\xff\xff\xff\xff", 4);
    // Nothing follows this length either, yet the code is kErrBadFormat, so the number must be
    // judged before the contents are read.
    EXPECT_EQ(readString(readMemStrmCbk, &huge, text), kErrBadFormat);

    char byte = 0;
    // A null stream, a null buffer and a negative count each give -1 from the callbacks.
    EXPECT_EQ(readMemStrmCbk(nullptr, &byte, 1), -1);
    EXPECT_EQ(writeMemStrmCbk(&stream, nullptr, 1), -1);
    EXPECT_EQ(writeMemStrmCbk(&stream, &byte, -1), -1);
}

}  // namespace
