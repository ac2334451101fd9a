// Paths that name no readable file of the right size, given for every kind of file the libraries
// read: each ends in the reader's code at once, and nothing is written.
#include "containerfixture.h"

#include <pkicore/corecodes.h>
#include <pkicore/crl.h>
#include <pkicore/xmlconfig.h>

#include <baselib/files.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

// Names and sizes of everything in a folder, to see that nothing was written.
std::map<std::string, std::uintmax_t> listing(const std::string& folder) {
    std::map<std::string, std::uintmax_t> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code error;
        const std::uintmax_t size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
        entries[entry.path().filename().string()] = size;
    }
    return entries;
}

// Runs the reader as an ordinary user when the test runs as root (who reads anything); the
// reader's code.
TResult readAsOrdinaryUser(const std::function<TResult()>& reader) {
    if (geteuid() != 0) {
        return reader();
    }
    int channel[2];
    if (pipe(channel) != 0) {
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        TResult code = 0;
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            code = reader();
        }
        _exit(write(channel[1], &code, sizeof code) == sizeof code ? 0 : 1);
    }
    close(channel[1]);
    TResult code = 0;
    if (read(channel[0], &code, sizeof code) != sizeof code) {
        code = 0;
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return code;
}

class BadPathsTest : public ContainerFixture {};

TEST_F(BadPathsTest, EveryReaderRefusesWhatIsNoReadableFileOfItsSize) {
    const std::string bad = dir_.file("bad");
    fs::create_directory(bad);
    fs::create_directory(bad + "/folder");
    ASSERT_EQ(mkfifo((bad + "/fifo").c_str(), 0600), 0);
    fs::create_symlink(bad + "/loop-b", bad + "/loop-a");
    fs::create_symlink(bad + "/loop-a", bad + "/loop-b");
    testpki::writeFile(bad + "/unreadable", "secret");
    ASSERT_EQ(chmod((bad + "/unreadable").c_str(), 0000), 0);
    // The ordinary user must reach the file to be refused by its permissions, not the folder's.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(bad.c_str(), 0755), 0);
    { std::ofstream(bad + "/oversized"); }  // sparse: costs no disk space
    fs::resize_file(bad + "/oversized", kMaxReadFileSize + 1);

    struct Reader {
        const char* kind;
        std::function<TResult(const std::string&)> read;
        TResult code;
    };
    const std::vector<Reader> readers = {
        {"container", [](const std::string& path) { return TLyX509Csp().load(path, kPassword); },
         kLyXFileRead},
        {"certificate", [](const std::string& path) { return TLyX509().loadFromFile(path); },
         kLyXFileRead},
        {"chain", [](const std::string& path) { return TLyX509List().readP7(path); }, kLyXFileRead},
        {"revocation list", [](const std::string& path) { return TLyXCrl().loadFromFile(path); },
         kLyXFileRead},
        {"configuration", [](const std::string& path) { return TCXMLNodeParser().load(path); },
         kLyXXmlFileMissing},
    };
    const std::vector<std::string> paths = {
        bad + "/folder",  bad + "/fifo",       "/dev/zero",       bad + "/loop-a",
        bad + "/missing", bad + "/unreadable", bad + "/oversized"};
    ASSERT_FALSE(readers.empty());
    const auto before = listing(bad);
    for (const Reader& reader : readers) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(reader.kind) + " " + path);
            const TResult code = path == bad + "/unreadable"
                                     ? readAsOrdinaryUser([&] { return reader.read(path); })
                                     : reader.read(path);
            EXPECT_EQ(code, reader.code) << std::hex << code;
        }
    }
    EXPECT_EQ(listing(bad), before);
}

}  // namespace
