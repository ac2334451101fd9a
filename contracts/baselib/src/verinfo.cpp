/*
 * Finds the version of a file by searching its bytes for a fixed mark and parsing the numbers
 * behind it. The file is read in chunks, and the first mark that parses decides the result. The
 * program's own version goes through the same parser, from the mark it carries.
 */
#include "baselib/verinfo.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::string_view kMarkPrefix = "@(#)pkisuite-version ";

// "M.m.p" or "M.m.p.b" at the start of text, each part a number up to 65535.
bool parseVersion(std::string_view text, TCFileVerInfo& info) {
    // The fourth part stays 0 when absent: "2.5.1" gives 2.5.1.0.
    std::uint16_t parts[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (count < 4) {
        std::uint32_t value = 0;
        const std::size_t start = pos;
        // Stopping at six digits keeps value at 999999 or less, so it cannot overflow before the
        // range check.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6) {
            value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            ++pos;
        }
        if (pos == start || value > 0xFFFF) {
            return false;
        }
        parts[count++] = static_cast<std::uint16_t>(value);
        // Another character ends the version, but a dot before the fourth part must be followed by
        // a digit: "1.2.3." is refused.
        if (pos >= text.size() || text[pos] != '.') {
            break;
        }
        ++pos;
    }
    if (count < 3) {
        return false;
    }
    // Written only on success, so a failed attempt leaves the caller's info unchanged.
    info = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace

TCString TCFileVerInfo::text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", major, minor, patch, build);
    return text;
}

bool getFileVerInfo(std::string_view path, TCFileVerInfo& info) {
    // Only a regular file ends: a FIFO or a device would be read forever.
    struct stat file {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(std::string(path).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return false;
    }
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) {
        return false;
    }
    // Chunks overlap by a mark's length so that a mark across two chunks is still seen.
    constexpr std::size_t kChunk = 64 * 1024;
    constexpr std::size_t kOverlap = kMarkPrefix.size() + 32;
    std::string window;
    std::string chunk(kChunk, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read is usually short and ends the loop, but gcount() still gives its bytes,
        // which are searched below.
        window.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        // A prefix without a valid version, such as the bare constant in a binary, is passed over
        // and the search goes on.
        for (std::size_t at = window.find(kMarkPrefix); at != std::string::npos;
             at = window.find(kMarkPrefix, at + 1)) {
            if (parseVersion(std::string_view(window).substr(at + kMarkPrefix.size()), info)) {
                return true;
            }
        }
        if (window.size() > kOverlap) {
            window.erase(0, window.size() - kOverlap);
        }
    }
    return false;
}

TCFileVerInfo ownVersionInfo() {
    TCFileVerInfo info;
    // The prefix is cut off by length without being compared, so kPkiVersionMark must begin with
    // it.
    parseVersion(std::string_view(kPkiVersionMark).substr(kMarkPrefix.size()), info);
    return info;
}
