/*
 * Takes a TLS-PSK identity and key from the first line that holds a colon, written as identity,
 * colon, hex digits. The loader reads the whole file and passes it to the parser, which passes the
 * chosen line to the hex decoder. Failures at each stage go through one helper that wipes the key
 * bytes decoded so far, so a failed result carries a fault and a message, at times the identity,
 * but no key.
 */
#include "hsmproxy/rpc/psk_key_file.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace hsmproxy {
namespace {

// The longest line, line feed included; a longer one ends the reading.
constexpr size_t kMaxLineLength = 1022;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

template <typename... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
    char text[256];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

// The bytes are wiped before clear(), which only sets the size to zero and would leave them in the
// buffer.
PskKeyResult failure(PskKeyFault fault, std::string message, PskKey value = {}) {
    OPENSSL_cleanse(value.key.data(), value.key.size());
    value.key.clear();
    return {fault, std::move(value), std::move(message)};
}

PskKeyResult decodeHex(std::string identity, std::string_view hex, size_t maxKeyBytes) {
    PskKey value{std::move(identity), {}};
    if (hex.size() % 2 != 0) {
        return failure(PskKeyFault::badHex, "un-even length TLS-PSK key", std::move(value));
    }
    // Reserving the full size keeps push_back from moving the key to a larger buffer and leaving a
    // copy in freed memory that failure() can't reach.
    value.key.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Tested before the pair is decoded, so a key that is too long is reported as such even if
        // its next digit is bad.
        if (value.key.size() >= maxKeyBytes) {
            std::string message = formatted("too long TLS-PSK '%.100s' key (max %i)",
                                            value.identity.c_str(), static_cast<int>(maxKeyBytes));
            return failure(PskKeyFault::badHex, std::move(message), std::move(value));
        }
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            // The position counts key bytes from 1, not characters: in "00g1" the bad digit is
            // found at i = 2 and reported as position 2.
            std::string message = formatted("bad TLS-PSK '%.100s' hex char at position %i (%c)",
                                            value.identity.c_str(), static_cast<int>(i / 2 + 1),
                                            high < 0 ? hex[i] : hex[i + 1]);
            return failure(PskKeyFault::badHex, std::move(message), std::move(value));
        }
        value.key.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (value.key.empty()) {
        return failure(PskKeyFault::emptyKey, "empty TLS-PSK key", std::move(value));
    }
    return {PskKeyFault::none, std::move(value), {}};
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

PskKeyResult parsePskKeyText(std::string_view text, size_t maxKeyBytes) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const bool hasLineFeed = end != std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text = hasLineFeed ? text.substr(end + 1) : std::string_view{};
        // The line feed counts towards the limit, so 1021 characters and a line feed pass, as do
        // 1022 at the end of the text. Lines without a colon are measured too.
        if (line.size() + (hasLineFeed ? 1 : 0) > kMaxLineLength) {
            return failure(PskKeyFault::lineTooLong, "too long line in the TLS-PSK keyfile");
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        // The first colon splits the line, so a second one lands in the hex part and is refused as
        // a bad digit or by the length checks.
        std::string_view hex = line.substr(colon + 1);
        while (!hex.empty() && hex.back() == '\r') {
            hex.remove_suffix(1);
        }
        return decodeHex(std::string(line.substr(0, colon)), hex, maxKeyBytes);
    }
    return failure(PskKeyFault::noKeyLine, "no line with an identity and a key");
}

PskKeyResult loadPskKeyFile(const char* path, size_t maxKeyBytes) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "re"));
    if (!file) {
        return failure(PskKeyFault::unreadableFile, std::strerror(errno));
    }
    std::string text;
    char chunk[512];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, got);
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
    PskKeyResult result = parsePskKeyText(text, maxKeyBytes);
    OPENSSL_cleanse(text.data(), text.size());
    return result;
}

}  // namespace hsmproxy
