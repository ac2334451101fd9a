// Helpers of the configuration and crypto tests: a temporary folder removed at the end, file
// reading and writing, and running the openssl command line.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testpki.h"

namespace pkitest {

// One temporary-folder class serves every pkicore test.
using ScratchDir = testpki::TempDir;

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const void* data, std::size_t length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
}

inline void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, text.data(), text.size());
}

inline std::string hex(const std::uint8_t* data, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

inline std::vector<std::uint8_t> unhex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

using testpki::opensslCommand;

// Runs a shell command line; true when it exits 0.
inline bool run(const std::string& commandLine) {
    return std::system(commandLine.c_str()) == 0;
}

}  // namespace pkitest
