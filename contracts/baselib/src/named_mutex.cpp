// The named mutex: an open file description lock (F_OFD_*) on a file in the user's runtime
// folder. Byte 0 is held shared by every TCAMutex of the name for as long as it exists (so that
// exists() can tell), byte 1 exclusively by the owner of the lock. OFD locks belong to the open
// file, not to the process, so two objects of one process exclude each other as well.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "baselib/crc.h"
#include "baselib/files.h"
#include "baselib/threads.h"

namespace {

constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;
constexpr std::size_t kMaxNameInFile = 96;

bool isPrivateFolder(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is a private folder of ours, else /tmp/baselib-<uid>, made private.
TCString runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) {
        return runtime;
    }
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "/tmp/baselib-%u", static_cast<unsigned>(::geteuid()));
    ::mkdir(fallback, 0700);
    return isPrivateFolder(fallback) ? TCString(fallback) : TCString();
}

flock rangeLock(short type, off_t start) {
    flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = 1;
    return range;
}

bool setLock(int fd, short type, off_t start, bool wait) {
    flock range = rangeLock(type, start);
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The owner byte within the time limit; OFD locks have no timed wait, so poll.
bool lockOwnerByte(int fd, unsigned timeoutMs) {
    if (timeoutMs == kInfinite) {
        return setLock(fd, F_WRLCK, kOwnerByte, true);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (setLock(fd, F_WRLCK, kOwnerByte, false)) {
            return true;
        }
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

TCString TCAMutex::lockFilePath(std::string_view name) {
    const TCString folder = runtimeFolder();
    if (folder.empty()) {
        return {};
    }
    TCString safe;
    for (const char c : name.substr(0, kMaxNameInFile)) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 0x80 && (std::isalnum(byte) != 0 || c == '-' || c == '_') ? c : '_';
    }
    // The checksum keeps names apart that reduce to the same safe text.
    char file[kMaxNameInFile + 32];
    std::snprintf(file, sizeof file, "mutex-%s-%08x.lock", safe.c_str(),
                  zCrc32(name.data(), name.size()));
    return makePathName(folder, file);
}

TCAMutex::TCAMutex(std::string_view name, bool initiallyOwned) : name_(name) {
    if (!name_.empty()) {
        const TCString path = lockFilePath(name_);
        if (!path.empty()) {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (fd_ >= 0 && !setLock(fd_, F_RDLCK, kPresenceByte, true)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (initiallyOwned) {
        lock(0);
    }
}

TCAMutex::~TCAMutex() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases both bytes
    }
}

bool TCAMutex::lock(unsigned timeoutMs) {
    if (!isValid()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!local_.lock(timeoutMs)) {
        return false;
    }
    if (depth_ > 0 || fd_ < 0) {
        ++depth_;
        return true;
    }
    unsigned left = timeoutMs;
    if (timeoutMs != kInfinite) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        left = remaining.count() > 0 ? static_cast<unsigned>(remaining.count()) : 0;
    }
    if (!lockOwnerByte(fd_, left)) {
        local_.unlock();
        return false;
    }
    depth_ = 1;
    return true;
}

void TCAMutex::unlock() {
    if (--depth_ == 0 && fd_ >= 0) {
        setLock(fd_, F_UNLCK, kOwnerByte, false);
    }
    local_.unlock();
}

bool TCAMutex::exists(std::string_view name) {
    const TCString path = lockFilePath(name);
    if (name.empty() || path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    flock probe = rangeLock(F_WRLCK, kPresenceByte);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
