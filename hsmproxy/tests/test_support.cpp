#include "test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy::test {
namespace {

std::mutex g_capturedMutex;
std::vector<std::string> g_captured;

void captureLine(const char* line) {
    std::lock_guard lock(g_capturedMutex);
    g_captured.emplace_back(line);
}

}  // namespace

LogCapture::LogCapture() {
    clear();
    rpcSetLogHook(captureLine);
}

LogCapture::~LogCapture() {
    rpcSetLogHook(nullptr);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(g_capturedMutex);
    return g_captured;
}

bool LogCapture::has(const std::string& message) const {
    std::string line = "WARNING: " + message + "\n";
    std::lock_guard lock(g_capturedMutex);
    return std::find(g_captured.begin(), g_captured.end(), line) != g_captured.end();
}

void LogCapture::clear() {
    std::lock_guard lock(g_capturedMutex);
    g_captured.clear();
}

std::vector<unsigned char> hexBytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    std::string digits;
    for (char c : hex) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(const unsigned char* data, size_t length) {
    std::string out;
    char digits[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", data[i]);
        out += digits;
    }
    return out;
}

}  // namespace hsmproxy::test
