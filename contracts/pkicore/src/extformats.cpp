#include "pkicore/extformats.h"

#include "pkicore/valuetypes.h"

#include <map>
#include <mutex>

namespace {

class FormatRegistry {
  public:
    void put(const TLyXExtensionFormat& format) {
        std::lock_guard lock(mutex_);
        formats_[tcs::foldCase(format.shortName)] = format;
    }
    std::optional<TLyXExtensionFormat> get(const TCString& shortName) const {
        std::lock_guard lock(mutex_);
        const auto found = formats_.find(tcs::foldCase(shortName));
        return found == formats_.end() ? std::nullopt : std::optional(found->second);
    }

  private:
    mutable std::mutex mutex_;
    std::map<TCString, TLyXExtensionFormat> formats_;
};

FormatRegistry& registry() {
    static FormatRegistry instance;
    return instance;
}

std::optional<TLyXExtensionFormat> parseEntry(std::string_view entry) {
    TLyXExtensionFormat format;
    if (!entry.empty() && entry.front() == '!') {
        format.critical = true;
        entry.remove_prefix(1);
    }
    const std::size_t question = entry.find('?');
    const std::size_t bar = entry.find('|', question == std::string_view::npos ? 0 : question);
    if (question == std::string_view::npos || bar == std::string_view::npos || question == 0) {
        return std::nullopt;
    }
    format.shortName = tcs::trim(entry.substr(0, question));
    format.valueType = xvtByName(tcs::trim(entry.substr(question + 1, bar - question - 1)));
    format.longName = tcs::trim(entry.substr(bar + 1));
    if (format.shortName.empty()) {
        return std::nullopt;
    }
    return format;
}

}  // namespace

int registerExtensionFormat(const TCString& text) {
    int taken = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(':', start);
        if (end == TCString::npos) {
            end = text.size();
        }
        const TCString entry = tcs::trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (entry.empty()) {
            continue;
        }
        if (const auto format = parseEntry(entry)) {
            registry().put(*format);
            ++taken;
        }
    }
    return taken;
}

std::optional<TLyXExtensionFormat> getExtensionFormat(const TCString& shortName) {
    return registry().get(shortName);
}

TCString extensionFormatText(const TLyXExtensionFormat& format) {
    return tcs::format("%s%s?%s|%s:", format.critical ? "!" : "", format.shortName.c_str(),
                       xvtByType(format.valueType).c_str(), format.longName.c_str());
}
