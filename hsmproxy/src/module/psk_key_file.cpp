#include "psk_key_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy {
namespace {

// fgets reads at most 1022 characters: a full buffer without a line feed is a line too long,
// unless the file ends right there.
constexpr int kLineBuffer = 1023;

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

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

size_t decode_psk_hex(const char* identity, const char* hex, unsigned char* key, size_t key_size) {
    size_t digits = std::strlen(hex);
    if (digits % 2 != 0) {
        rpc_log("un-even length TLS-PSK key");
        return 0;
    }
    std::memset(key, 0, key_size);
    size_t bytes = 0;
    for (size_t i = 0; i < digits; i += 2, ++bytes) {
        if (bytes >= key_size) {
            rpc_log("too long TLS-PSK '%.100s' key (max %i)", identity, static_cast<int>(key_size));
            return 0;
        }
        for (size_t j = i; j < i + 2; ++j) {
            if (hex_value(hex[j]) < 0) {
                rpc_log("bad TLS-PSK '%.100s' hex char at position %i (%c)", identity,
                        static_cast<int>(bytes + 1), hex[j]);
                return 0;
            }
        }
        key[bytes] = static_cast<unsigned char>(hex_value(hex[i]) * 16 + hex_value(hex[i + 1]));
    }
    return bytes;
}

size_t read_psk_key_file(const char* path, unsigned char* key, size_t key_size) {
    std::unique_ptr<FILE, file_closer> file(std::fopen(path, "re"));
    if (!file) {
        rpc_log("can't open TLS-PSK keyfile '%.100s' for reading : %s", path, std::strerror(errno));
        return 0;
    }
    char line[kLineBuffer];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        size_t length = std::strlen(line);
        if (length == sizeof line - 1 && line[length - 1] != '\n') {
            int next = std::fgetc(file.get());
            if (next != EOF) {
                break;
            }
        }
        char* colon = std::strchr(line, ':');
        if (colon == nullptr) {
            continue;
        }
        *colon = '\0';
        char* hex = colon + 1;
        size_t hex_length = std::strlen(hex);
        while (hex_length > 0 && (hex[hex_length - 1] == '\n' || hex[hex_length - 1] == '\r')) {
            hex[--hex_length] = '\0';
        }
        size_t bytes = decode_psk_hex(line, hex, key, key_size);
        if (bytes == 0) {
            rpc_log("Failed loading TLS-PSK '%.100s' from keyfile '%.100s'", line, path);
        }
        return bytes;
    }
    rpc_log("Failed loading TLS-PSK '%.100s' from keyfile '%.100s'", "", path);
    return 0;
}

}  // namespace hsmproxy
