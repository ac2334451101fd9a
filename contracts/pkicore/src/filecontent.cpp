#include "filecontent.h"

#include "pkicore/lyxcodes.h"

#include <baselib/files.h>
#include <baselib/types.h>

namespace pkicore {

namespace {

bool looksLikeText(std::string_view content) {
    for (unsigned char c : content)
        if (c < 0x09 || (c > 0x0D && c < 0x20) || c >= 0x7F)
            return false;
    return !content.empty();
}

}  // namespace

TResult derFromFileContent(std::string_view content, std::string& der) {
    constexpr std::string_view begin = "-----BEGIN ";
    std::size_t start = content.find(begin);
    if (start != std::string_view::npos) {
        std::size_t bodyStart = content.find('\n', start);
        std::size_t end = content.find("-----END ", start);
        if (bodyStart == std::string_view::npos || end == std::string_view::npos || end < bodyStart)
            return kLyXBadEncoding;
        if (!tcs::fromBase64(content.substr(bodyStart + 1, end - bodyStart - 1), der) ||
            der.empty())
            return kLyXBadEncoding;
        return kResultOk;
    }
    if (!content.empty() && static_cast<unsigned char>(content[0]) == 0x30) {
        der.assign(content);
        return kResultOk;
    }
    if (looksLikeText(content)) {
        if (!tcs::fromBase64(content, der) || der.empty())
            return kLyXBadEncoding;
        return kResultOk;
    }
    der.assign(content);
    return kResultOk;
}

TResult readFileContent(const std::string& path, std::string& content) {
    return isErrorCode(readRegularFile(path, content)) ? kLyXFileRead : kResultOk;
}

TResult readDerFile(const std::string& path, std::string& der) {
    std::string content;
    if (TResult code = readFileContent(path, content); isErrorCode(code))
        return code;
    return derFromFileContent(content, der);
}

TResult writeWholeFile(const std::string& path, const void* data, std::size_t length) {
    return isErrorCode(writeBuff(path, data, length)) ? kLyXFileWrite : kResultOk;
}

}  // namespace pkicore
