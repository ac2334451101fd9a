#include "pkicore/flagdescriptors.h"

#include <baselib/translation.h>

#include <bit>
#include <map>
#include <mutex>

namespace {

class FlagRegistry {
  public:
    void put(std::uint32_t mask, const TCString& text) {
        std::lock_guard lock(mutex_);
        texts_[mask] = text;
    }
    TCString get(std::uint32_t mask) const {
        std::lock_guard lock(mutex_);
        const auto found = texts_.find(mask);
        return found == texts_.end() ? TCString() : found->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, TCString> texts_;
};

FlagRegistry& registry() {
    static FlagRegistry instance;
    return instance;
}

std::uint32_t maskOf(const TCXMLNode& node) {
    if (const TCXMLAttribute* bit = node.getAttribute("bit")) {
        const long long number = bit->asInt(-1, 10);
        return number >= 0 && number < 32 ? 1u << number : 0;
    }
    if (const TCXMLAttribute* mask = node.getAttribute("mask")) {
        const long long value = mask->asInt(0, 16);
        return value > 0 && value <= 0xFFFFFFFFLL &&
                       std::has_single_bit(static_cast<std::uint32_t>(value))
                   ? static_cast<std::uint32_t>(value)
                   : 0;
    }
    return 0;
}

}  // namespace

int addXMLFBDescriptors(const TCXMLNode& node) {
    int added = 0;
    for (std::size_t i = 0; i < node.nodesCount(); ++i) {
        const TCXMLNode& flag = *node.at(i);
        const std::uint32_t mask = maskOf(flag);
        const TCString text = flag.getValue(".text");
        if (mask != 0 && !text.empty()) {
            registry().put(mask, text);
            ++added;
        }
    }
    return added;
}

TCString getFlagBitDescription(std::uint32_t mask) {
    const TCString text = registry().get(mask);
    return text.empty() ? text : vdnTranslateString(text);
}

TCString describeFlagBits(std::uint32_t flags) {
    TCString joined;
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = 1u << bit;
        if ((flags & mask) == 0) {
            continue;
        }
        const TCString text = getFlagBitDescription(mask);
        if (!text.empty()) {
            joined += joined.empty() ? text : ", " + text;
        }
    }
    return joined;
}
