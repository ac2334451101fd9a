// TCCAStream's file: checksum, "MRTS", length, content.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <baselib/crc.h>
#include <baselib/files.h>
#include <pkicore/lyxcodes.h>

#include "securelink/castream.h"

namespace {

// Stores a stream's content in a file and loads it back behind a 12-byte head. The writer fills in
// magic and length first, computes the checksum over those eight bytes and the content, and then
// puts the checksum in front. The reader tests magic, length and checksum in that order and
// replaces the stream's own content only afterwards, so a rejected file leaves the stream as it
// was. Head fields are copied in the host's byte order.
constexpr std::size_t kFileHeadSize = 12;

// Owns the descriptor so that each early return closes it; a negative value, which stands for a
// failed open, is left alone.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) {
            closeFile(fd_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// A failed open arrives as a negative number whose magnitude goes into the low 20 bits: -2 gives
// 0xC0400002.
TResult openFailure(int handle) {
    return 0xC0400000u | (static_cast<std::uint32_t>(-handle) & 0xFFFFFu);
}

// Repeats transfer (a read or a write of the rest) until all n bytes are through.
template <class Byte, class Transfer>
bool transferAll(Byte* bytes, std::size_t n, Transfer transfer) {
    while (n > 0) {
        const ssize_t count = transfer(bytes, n);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too: for a read it means the file ended before n bytes arrived.
        if (count <= 0) {
            return false;
        }
        bytes += count;
        n -= static_cast<std::size_t>(count);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t n) {
    return transferAll(
        static_cast<const std::uint8_t*>(data), n,
        [fd](const std::uint8_t* bytes, std::size_t k) { return ::write(fd, bytes, k); });
}

bool readAll(int fd, void* data, std::size_t n) {
    return transferAll(static_cast<std::uint8_t*>(data), n,
                       [fd](std::uint8_t* bytes, std::size_t k) { return ::read(fd, bytes, k); });
}

// Starts at head + 4 because the checksum cannot cover its own four bytes. The result for magic
// and length is the starting value for the content, which chains both parts into one checksum.
std::uint32_t fileChecksum(const std::uint8_t* head, const void* data, std::size_t n) {
    return zCrc32c(data, n, zCrc32c(head + 4, 8, 1));
}

}  // namespace

TResult TCCAStream::writeToFile(const char* path) const {
    // The head keeps the length in 32 bits, so a longer stream would be recorded with a truncated
    // length.
    if (size() > 0xFFFFFFFFu) {
        return kLyXFileWrite;
    }
    std::uint8_t head[kFileHeadSize];
    const std::uint32_t magic = kStreamFileMagic;
    const auto length = static_cast<std::uint32_t>(size());
    std::memcpy(head + 4, &magic, 4);
    std::memcpy(head + 8, &length, 4);
    const std::uint32_t checksum = fileChecksum(head, data(), size());
    std::memcpy(head, &checksum, 4);

    const FileHandle file(openFile(path != nullptr ? path : "", kOpenCreate));
    if (file.fd() < 0) {
        return openFailure(file.fd());
    }
    if (!writeAll(file.fd(), head, sizeof head) || !writeAll(file.fd(), data(), size())) {
        return kLyXFileWrite;
    }
    return kResultOk;
}

TResult TCCAStream::readFromFile(const char* path) {
    const FileHandle file(openFile(path != nullptr ? path : "", kOpenRead));
    if (file.fd() < 0) {
        return openFailure(file.fd());
    }
    std::uint8_t head[kFileHeadSize];
    if (!readAll(file.fd(), head, sizeof head)) {
        return kLyXFileRead;
    }
    std::uint32_t checksum = 0;
    std::uint32_t magic = 0;
    std::uint32_t length = 0;
    std::memcpy(&checksum, head, 4);
    std::memcpy(&magic, head + 4, 4);
    std::memcpy(&length, head + 8, 4);
    if (magic != kStreamFileMagic) {
        return kLyXWrongClass;
    }
    // The length comes from the file: nothing beyond what the file holds is allocated.
    struct stat info {};
    // A file of 100 bytes may declare at most 88 bytes of content. Declaring fewer is accepted,
    // and the bytes after them are ignored.
    if (::fstat(file.fd(), &info) != 0 || info.st_size < 0 ||
        length > static_cast<std::uint64_t>(info.st_size) - kFileHeadSize) {
        return kLyXFileRead;
    }
    std::vector<std::uint8_t> content(length);
    if (!readAll(file.fd(), content.data(), length)) {
        return kLyXFileRead;
    }
    if (fileChecksum(head, content.data(), length) != checksum) {
        return kLyXBadChecksum;
    }
    clear();
    writeRaw(content.data(), content.size());
    seek(0);
    return kResultOk;
}
