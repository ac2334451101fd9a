#include "pkicore/cfgmacros.h"

#include "pkicore/corecodes.h"

#include <baselib/datadir.h>

#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr int kMaxNesting = 16;
constexpr char kAllUsers[] = "ALLUSERS";

class MacroRegistry {
  public:
    void set(const TCString& name, const TCString& value) {
        std::lock_guard lock(mutex_);
        values_[tcs::foldCase(name)] = value;
    }
    void erase(const TCString& name) {
        std::lock_guard lock(mutex_);
        values_.erase(tcs::foldCase(name));
    }
    std::optional<TCString> get(const TCString& name) const {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(tcs::foldCase(name));
        if (found != values_.end()) {
            return found->second;
        }
        if (tcs::iequals(name, kAllUsers)) {
            return getSharedDataDir();
        }
        return std::nullopt;
    }

  private:
    mutable std::mutex mutex_;
    std::map<TCString, TCString> values_;
};

MacroRegistry& registry() {
    static MacroRegistry instance;  // initialised once, thread-safe since C++11
    return instance;
}

TResult expand(const TCString& text, bool nested, int depth, TCString& out) {
    TResult status = kResultOk;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('$', at);
        if (open == TCString::npos) {
            out.append(text, at, TCString::npos);
            break;
        }
        out.append(text, at, open - at);
        const std::size_t close = text.find('$', open + 1);
        if (close == TCString::npos) {
            out.append(text, open, TCString::npos);
            break;
        }
        at = close + 1;
        if (close == open + 1) {
            out.push_back('$');
            continue;
        }
        const TCString name = text.substr(open + 1, close - open - 1);
        const std::optional<TCString> value = registry().get(name);
        if (!value) {
            out.append(text, open, close - open + 1);
            status = status == kResultOk ? kLyXUnknownMacro : status;
            continue;
        }
        if (!nested) {
            out += *value;
            continue;
        }
        if (depth >= kMaxNesting) {
            out.append(text, open, close - open + 1);
            status = kLyXMacroLoop;
            continue;
        }
        TCString inner;
        const TResult innerStatus = expand(*value, nested, depth + 1, inner);
        if (innerStatus == kLyXMacroLoop) {
            out.append(text, open, close - open + 1);
            status = kLyXMacroLoop;
            continue;
        }
        out += inner;
        if (status == kResultOk) {
            status = innerStatus;
        }
    }
    return status;
}

}  // namespace

TResult registerCFGMacro(const TCString& name, const TCString& value) {
    if (name.empty() || name.find('$') != TCString::npos) {
        return kLyXBadMacroName;
    }
    registry().set(name, value);
    return kResultOk;
}

TCString getCFGMacroValue(const TCString& name) {
    return registry().get(name).value_or(TCString());
}

bool isCFGMacroSet(const TCString& name) {
    return registry().get(name).has_value();
}

void unregisterCFGMacro(const TCString& name) {
    registry().erase(name);
}

TCString substCFGMacroValues(const TCString& text, bool expandNested, TResult* status) {
    TCString out;
    const TResult rc = expand(text, expandNested, 0, out);
    if (status != nullptr) {
        *status = rc;
    }
    return out;
}
