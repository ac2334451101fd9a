/*
 * Keeps printable forms in one process-wide table, keyed by profile number and object class, and
 * fills form text with field values. Forms are loaded from XML nodes and handed out as copies, so
 * a caller's form is unaffected by a later reload or clear. Filling works on whatever markup it is
 * given and does not touch the table. A mutex guards the table, so loading, lookup and clearing
 * may run on different threads.
 */
#include "pkicore/profileprints.h"

#include "markedtext.h"
#include "pkicore/htmlview.h"

#include <mutex>
#include <utility>

namespace {

class PrintRegistry {
  public:
    void put(const TLyXProfilePrint& print) {
        std::lock_guard lock(mutex_);
        // A later form for the same pair replaces the earlier one.
        forms_[{print.profileId, print.objectClass}] = print;
    }
    std::optional<TLyXProfilePrint> get(int profileId, int objectClass) const {
        std::lock_guard lock(mutex_);
        auto found = forms_.find({profileId, objectClass});
        if (found == forms_.end()) {
            // Profile 0 holds the fallback forms: if (7, 2) has no entry, the form stored under
            // (0, 2) is returned.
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

}  // namespace

int initXMLProfilePrints(const TCXMLNode& root) {
    int taken = 0;
    for (std::size_t i = 0; i < root.nodesCount(); ++i) {
        const TCXMLNode& form = *root.at(i);
        const long long profile = form.getInt(".profile", -1);
        const long long objectClass = form.getInt(".class", -1);
        // Profile 0 passes because get() falls back to it; a node without a profile number reads
        // as -1 and is skipped.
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
    pkicore::substituteMarked(html, '%', out,
                              [&](const TCString& name, std::string_view, TCString& to) {
                                  if (const auto found = fields.find(name); found != fields.end()) {
                                      // Values are escaped so that they cannot alter the form's
                                      // markup; a name missing from fields adds nothing here.
                                      to += htmlEscape(found->second);
                                  }
                              });
    return out;
}

void clearXMLProfilePrints() {
    registry().clear();
}
