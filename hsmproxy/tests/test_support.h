// Helpers shared by the hsmproxy unit tests.
#pragma once

#include <string>
#include <vector>

namespace hsmproxy::test {

// Collects the module log while it exists.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some line is exactly "WARNING: <message>\n".
    bool has(const std::string& message) const;
    void clear();
};

std::vector<unsigned char> hexBytes(const std::string& hex);
std::string toHex(const unsigned char* data, size_t length);

}  // namespace hsmproxy::test
