#include "pkicore/profileprints.h"

#include <mutex>
#include <utility>

namespace {

class PrintRegistry {
  public:
    void put(const TLyXProfilePrint& print) {
        std::lock_guard lock(mutex_);
        forms_[{print.profileId, print.objectClass}] = print;
    }
    std::optional<TLyXProfilePrint> get(int profileId, int objectClass) const {
        std::lock_guard lock(mutex_);
        auto found = forms_.find({profileId, objectClass});
        if (found == forms_.end()) {
            found = forms_.find({0, objectClass});
        }
        return found == forms_.end() ? std::nullopt : std::optional(found->second);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        forms_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, TLyXProfilePrint> forms_;
};

PrintRegistry& registry() {
    static PrintRegistry instance;
    return instance;
}

void appendEscaped(TCString& out, const TCString& value) {
    for (char c : value) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
}

}  // namespace

int initXMLProfilePrints(const TCXMLNode& root) {
    int taken = 0;
    for (std::size_t i = 0; i < root.nodesCount(); ++i) {
        const TCXMLNode& form = *root.at(i);
        const long long profile = form.getInt(".profile", -1);
        const long long objectClass = form.getInt(".class", -1);
        if (profile < 0 || objectClass <= 0 || form.text().empty()) {
            continue;
        }
        registry().put({static_cast<int>(profile), static_cast<int>(objectClass),
                        form.getValue(".title"), form.text()});
        ++taken;
    }
    return taken;
}

std::optional<TLyXProfilePrint> getXMLProfilePrint(int profileId, int objectClass) {
    return registry().get(profileId, objectClass);
}

TCString fillProfilePrint(const TCString& html, const std::map<TCString, TCString>& fields) {
    TCString out;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('%', at);
        if (open == TCString::npos) {
            out.append(html, at, TCString::npos);
            break;
        }
        out.append(html, at, open - at);
        const std::size_t close = html.find('%', open + 1);
        if (close == TCString::npos) {
            out.append(html, open, TCString::npos);
            break;
        }
        at = close + 1;
        if (close == open + 1) {
            out.push_back('%');
            continue;
        }
        const auto found = fields.find(html.substr(open + 1, close - open - 1));
        if (found != fields.end()) {
            appendEscaped(out, found->second);
        }
    }
    return out;
}

void clearXMLProfilePrints() {
    registry().clear();
}
