// Helpers shared by the hsmproxy unit tests.
#pragma once

#include <string>
#include <vector>

namespace hsmproxy::test {

// Collects the module log while it exists.
class log_capture {
  public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    std::vector<std::string> lines() const;
    // True when some line is exactly "WARNING: <message>\n".
    bool has(const std::string& message) const;
    void clear();
};

std::vector<unsigned char> hex_bytes(const std::string& hex);
std::string to_hex(const unsigned char* data, size_t length);

}  // namespace hsmproxy::test
