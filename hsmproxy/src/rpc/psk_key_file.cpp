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

int hex_value(char c) {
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

psk_key_result failure(psk_key_fault fault, std::string message, psk_key value = {}) {
    OPENSSL_cleanse(value.key.data(), value.key.size());
    value.key.clear();
    return {fault, std::move(value), std::move(message)};
}

psk_key_result decode_hex(std::string identity, std::string_view hex, size_t max_key_bytes) {
    psk_key value{std::move(identity), {}};
    if (hex.size() % 2 != 0) {
        return failure(psk_key_fault::bad_hex, "un-even length TLS-PSK key", std::move(value));
    }
    value.key.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (value.key.size() >= max_key_bytes) {
            std::string message =
                formatted("too long TLS-PSK '%.100s' key (max %i)", value.identity.c_str(),
                          static_cast<int>(max_key_bytes));
            return failure(psk_key_fault::bad_hex, std::move(message), std::move(value));
        }
        const int high = hex_value(hex[i]);
        const int low = hex_value(hex[i + 1]);
        if (high < 0 || low < 0) {
            std::string message = formatted("bad TLS-PSK '%.100s' hex char at position %i (%c)",
                                            value.identity.c_str(), static_cast<int>(i / 2 + 1),
                                            high < 0 ? hex[i] : hex[i + 1]);
            return failure(psk_key_fault::bad_hex, std::move(message), std::move(value));
        }
        value.key.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (value.key.empty()) {
        return failure(psk_key_fault::empty_key, "empty TLS-PSK key", std::move(value));
    }
    return {psk_key_fault::none, std::move(value), {}};
}

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

psk_key_result parse_psk_key_text(std::string_view text, size_t max_key_bytes) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const bool has_line_feed = end != std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text = has_line_feed ? text.substr(end + 1) : std::string_view{};
        if (line.size() + (has_line_feed ? 1 : 0) > kMaxLineLength) {
            return failure(psk_key_fault::line_too_long, "too long line in the TLS-PSK keyfile");
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view hex = line.substr(colon + 1);
        while (!hex.empty() && hex.back() == '\r') {
            hex.remove_suffix(1);
        }
        return decode_hex(std::string(line.substr(0, colon)), hex, max_key_bytes);
    }
    return failure(psk_key_fault::no_key_line, "no line with an identity and a key");
}

psk_key_result load_psk_key_file(const char* path, size_t max_key_bytes) {
    std::unique_ptr<FILE, file_closer> file(std::fopen(path, "re"));
    if (!file) {
        return failure(psk_key_fault::unreadable_file, std::strerror(errno));
    }
    std::string text;
    char chunk[512];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, got);
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
    psk_key_result result = parse_psk_key_text(text, max_key_bytes);
    OPENSSL_cleanse(text.data(), text.size());
    return result;
}

}  // namespace hsmproxy
