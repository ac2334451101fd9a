#include "baselib/files.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

TCString temporarySibling(std::string_view path) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%08x.tmp", static_cast<int>(getpid()),
                  counter.fetch_add(1), static_cast<unsigned>(random()));
    return TCString(path) + suffix;
}

bool writeAll(int fd, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The process's umask, read without changing it (umask() would change it for every thread).
mode_t currentUmask() {
    constexpr mode_t kUsual = 022;
    std::string status;
    if (isErrorCode(readRegularFile("/proc/self/status", status, 64 * 1024))) {
        return kUsual;
    }
    const std::size_t at = status.find("\nUmask:");
    unsigned mask = kUsual;
    return at != std::string::npos && std::sscanf(status.c_str() + at, "\nUmask: %o", &mask) == 1
               ? static_cast<mode_t>(mask & 0777)
               : kUsual;
}

// A new file beside path, readable by its owner only while it is being written: it may hold a
// container's keys, and a writer killed before the rename leaves it behind.
int createTemporarySibling(std::string_view path, TCString& tempPath) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tempPath = temporarySibling(path);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The permissions the written file takes: those of the file it replaces, else owner-only for a
// secret or those a new file gets from the umask.
mode_t finalModeOf(std::string_view path, bool secret) {
    struct stat existing {};
    if (::stat(TCString(path).c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    return secret ? 0600 : 0666 & ~currentUmask();
}

// True when name is one of our temporary siblings of fileName (see temporarySibling); its
// writer's process id goes to pid.
bool isTemporaryOf(std::string_view name, std::string_view fileName, pid_t& pid) {
    if (name.size() <= fileName.size() + 1 || name.substr(0, fileName.size()) != fileName ||
        name[fileName.size()] != '.') {
        return false;
    }
    const TCString rest(name.substr(fileName.size()));
    int id = 0;
    unsigned counter = 0, random = 0;
    int consumed = -1;
    if (std::sscanf(rest.c_str(), ".%d.%u.%8x.tmp%n", &id, &counter, &random, &consumed) != 3 ||
        consumed != static_cast<int>(rest.size()) || id <= 0) {
        return false;
    }
    pid = static_cast<pid_t>(id);
    return true;
}

void syncFolderOf(std::string_view path) {
    const TCString folder = extractDirectory(path);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int fdReadCbk(void* stream, void* buffer, int length) {
    const int fd = *static_cast<const int*>(stream);
    auto* bytes = static_cast<char*>(buffer);
    int total = 0;
    while (total < length) {
        const ssize_t got = ::read(fd, bytes + total, static_cast<std::size_t>(length - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 && total == 0 ? -1 : total;
        }
        total += static_cast<int>(got);
    }
    return total;
}

int fdWriteCbk(void* stream, const void* data, int length) {
    const int fd = *static_cast<const int*>(stream);
    return length >= 0 && writeAll(fd, data, static_cast<std::size_t>(length)) ? length : -1;
}

}  // namespace

TCString getModuleFileName() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return TCString(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

TCString getMainPathName() {
    return extractDirectory(getModuleFileName());
}

TCString makePathName(std::string_view folder, std::string_view name) {
    if (folder.empty()) {
        return TCString(name);
    }
    if (name.empty()) {
        return TCString(folder);
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    while (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    TCString path(folder);
    if (path.back() != '/') {
        path += '/';
    }
    return path + TCString(name);
}

TCString changeFileExt(std::string_view path, std::string_view ext) {
    const std::size_t nameStart = fileNameStart(path);
    const std::size_t dot = path.rfind('.');
    // A leading dot names a hidden file, not an extension.
    const bool hasExt = dot != std::string_view::npos && dot > nameStart;
    TCString result(path.substr(0, hasExt ? dot : path.size()));
    if (!ext.empty()) {
        if (ext.front() != '.') {
            result += '.';
        }
        result += ext;
    }
    return result;
}

TCString changeFileName(std::string_view path, std::string_view name) {
    return TCString(path.substr(0, fileNameStart(path))) + TCString(name);
}

TCString extractDirectory(std::string_view path) {
    const std::size_t nameStart = fileNameStart(path);
    if (nameStart == 0) {
        return {};
    }
    return nameStart == 1 ? TCString("/") : TCString(path.substr(0, nameStart - 1));
}

TResult readRegularFile(std::string_view path, std::string& content, std::size_t maxSize) {
    if (path.empty()) {
        return kErrFileNotFound;
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(TCString(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? kErrFileNotFound : kErrFileRead;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        ::close(fd);
        return kErrFileRead;
    }
    // Read until the end, one byte beyond the limit at most: a file that grew past it while being
    // read is refused too.
    std::string text(std::min(static_cast<std::size_t>(info.st_size), maxSize) + 1, '\0');
    std::size_t total = 0;
    bool failed = false;
    while (!failed && total <= maxSize) {
        if (total == text.size()) {
            text.resize(std::min(text.size() * 2, maxSize + 1));
        }
        const ssize_t got = ::read(fd, text.data() + total, text.size() - total);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            failed = errno != EINTR;
            continue;
        }
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (failed || total > maxSize) {
        return kErrFileRead;
    }
    text.resize(total);
    content = std::move(text);
    return kResultOk;
}

bool readWholeFile(const std::string& path, std::string& content) {
    return readRegularFile(path, content) == kResultOk;
}

TResult readPasswordFile(std::string_view path, TCString& secret) {
    std::string content;
    if (TResult code = readRegularFile(path, content, kMaxPasswordFileSize); isErrorCode(code)) {
        return code;
    }
    secret.assign(content, 0, content.find_first_of("\r\n"));
    ::explicit_bzero(content.data(), content.size());
    return kResultOk;
}

bool fileExists(std::string_view path) {
    struct stat info {};
    return !path.empty() && ::stat(TCString(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int openFile(std::string_view path, int mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case kOpenRead:
            flags |= O_RDONLY;
            break;
        case kOpenWrite:
            flags |= O_WRONLY;
            break;
        case kOpenReadWrite:
            flags |= O_RDWR;
            break;
        case kOpenAppend:
            flags |= O_WRONLY | O_APPEND | O_CREAT;
            break;
        case kOpenCreate:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        default:
            return -EINVAL;
    }
    if (path.empty()) {
        return -ENOENT;
    }
    const int fd = ::open(TCString(path).c_str(), flags, 0666);
    return fd >= 0 ? fd : -errno;
}

bool closeFile(int handle) {
    return handle >= 0 && ::close(handle) == 0;
}

TCString realFilePath(std::string_view path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? TCString(path) : resolved.string();
}

namespace {

TResult writeAtomically(std::string_view path, const void* data, std::size_t length, bool secret) {
    if (path.empty() || (data == nullptr && length > 0)) {
        return kErrInvalidArgument;
    }
    const TCString target = realFilePath(path);
    // The rename below would replace a read-only file that a plain write may not touch.
    if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return kErrFileWrite;
    }
    TCString tempPath;
    const int fd = createTemporarySibling(target, tempPath);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrFileWrite;
    }
    bool written = writeAll(fd, data, length) && ::fsync(fd) == 0 &&
                   ::fchmod(fd, finalModeOf(target, secret)) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return kErrFileWrite;
    }
    syncFolderOf(target);
    return kResultOk;
}

}  // namespace

TResult writeBuff(std::string_view path, const void* data, std::size_t length) {
    return writeAtomically(path, data, length, false);
}

TResult writeSecretBuff(std::string_view path, const void* data, std::size_t length) {
    return writeAtomically(path, data, length, true);
}

int removeStaleTemporaries(std::string_view path) {
    const TCString target = realFilePath(path);
    const TCString folder = extractDirectory(target);
    const std::string_view fileName = std::string_view(target).substr(fileNameStart(target));
    std::error_code error;
    int removed = 0;
    // Incremented with an error code: a folder that changes or fails while being read ends the
    // scan, never with an exception.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        pid_t writer = 0;
        const TCString name = entry.path().filename().string();
        // A writer that is still running (or a process we may not signal) keeps its file.
        if (isTemporaryOf(name, fileName, writer) && entry.is_regular_file(error) &&
            !entry.is_symlink(error) && ::kill(writer, 0) != 0 && errno == ESRCH &&
            ::unlink(entry.path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

int readMemStrmCbk(void* stream, void* buffer, int length) {
    if (stream == nullptr || length < 0 || (buffer == nullptr && length > 0)) {
        return -1;
    }
    auto* memory = static_cast<TCMemoryIOStream*>(stream);
    return static_cast<int>(memory->read(buffer, static_cast<std::size_t>(length)));
}

int writeMemStrmCbk(void* stream, const void* data, int length) {
    if (stream == nullptr || length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    auto* memory = static_cast<TCMemoryIOStream*>(stream);
    return static_cast<int>(memory->write(data, static_cast<std::size_t>(length)));
}

TResult writeString(TCStreamWriteCbk write, void* stream, std::string_view text) {
    if (write == nullptr || text.size() > kMaxStringRecord) {
        return kErrInvalidArgument;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    const unsigned char prefix[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    if (write(stream, prefix, 4) != 4) {
        return kErrFileWrite;
    }
    const int size = static_cast<int>(text.size());
    return size == 0 || write(stream, text.data(), size) == size ? kResultOk : kErrFileWrite;
}

TResult readString(TCStreamReadCbk read, void* stream, TCString& out, std::size_t maxLength) {
    if (read == nullptr) {
        return kErrInvalidArgument;
    }
    unsigned char prefix[4];
    if (read(stream, prefix, 4) != 4) {
        return kErrFileRead;
    }
    const std::uint32_t length = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) |
                                 (static_cast<std::uint32_t>(prefix[3]) << 24);
    if (length > maxLength || length > kMaxStringRecord) {
        return kErrBadFormat;
    }
    TCString text(length, '\0');
    const int size = static_cast<int>(length);
    if (size > 0 && read(stream, text.data(), size) != size) {
        return kErrFileRead;
    }
    out = std::move(text);
    return kResultOk;
}

TResult writeString(int handle, std::string_view text) {
    return writeString(fdWriteCbk, &handle, text);
}

TResult readString(int handle, TCString& out, std::size_t maxLength) {
    return readString(fdReadCbk, &handle, out, maxLength);
}
