#include "test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "hsmproxy/rpc/log.h"

namespace hsmproxy::test {
namespace {

std::mutex captured_mutex;
std::vector<std::string> captured;

void capture_line(const char* line) {
    std::lock_guard lock(captured_mutex);
    captured.emplace_back(line);
}

}  // namespace

log_capture::log_capture() {
    clear();
    rpc_set_log_hook(capture_line);
}

log_capture::~log_capture() {
    rpc_set_log_hook(nullptr);
}

std::vector<std::string> log_capture::lines() const {
    std::lock_guard lock(captured_mutex);
    return captured;
}

bool log_capture::has(const std::string& message) const {
    std::string line = "WARNING: " + message + "\n";
    std::lock_guard lock(captured_mutex);
    return std::find(captured.begin(), captured.end(), line) != captured.end();
}

void log_capture::clear() {
    std::lock_guard lock(captured_mutex);
    captured.clear();
}

std::vector<unsigned char> hex_bytes(const std::string& hex) {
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

std::string to_hex(const unsigned char* data, size_t length) {
    std::string out;
    char digits[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", data[i]);
        out += digits;
    }
    return out;
}

}  // namespace hsmproxy::test
