#include "psk_key_file.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hsmproxyd {

namespace {

int hexDigitValue(char c) {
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

std::string formatted(const char* format, const std::string& first, int number, char character) {
    char text[256];
    snprintf(text, sizeof text, format, first.c_str(), number, character);
    return text;
}

}  // namespace

std::optional<PskKey> parsePskKeyText(std::string_view text, std::string& error) {
    std::string_view line;
    bool found = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.find(':') != std::string_view::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        error = "no line with an identity and a key";
        return std::nullopt;
    }
    const auto colon = line.find(':');
    PskKey result;
    result.identity = std::string(line.substr(0, colon));
    auto hex = line.substr(colon + 1);
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == '\n')) {
        hex.remove_suffix(1);
    }
    if (hex.size() % 2 != 0) {
        error = "un-even length TLS-PSK key";
        return std::nullopt;
    }
    if (hex.size() / 2 > kMaxPskLength) {
        error = formatted("too long TLS-PSK '%.100s' key (max %i)", result.identity,
                          static_cast<int>(kMaxPskLength), 0);
        return std::nullopt;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            const char bad = high < 0 ? hex[i] : hex[i + 1];
            error = formatted("bad TLS-PSK '%.100s' hex char at position %i (%c)", result.identity,
                              static_cast<int>(i / 2 + 1), bad);
            OPENSSL_cleanse(result.key.data(), result.key.size());
            return std::nullopt;
        }
        result.key.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (result.key.empty()) {
        error = "empty TLS-PSK key";
        return std::nullopt;
    }
    return result;
}

std::optional<PskKey> readPskKeyFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "can't open TLS-PSK keyfile '" + path + "' for reading : " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto key = parsePskKeyText(text, error);
    OPENSSL_cleanse(text.data(), text.size());
    return key;
}

}  // namespace hsmproxyd
