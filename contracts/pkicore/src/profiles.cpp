/*
 * Holds the certificate profiles of the process, together with the default profile, the default
 * certificate lifetime and the list of new-key items. LyX_LoadProfiles turns XML nodes into
 * descriptors, registers the valid ones and then picks the default, which the getters report
 * afterwards. The shared state sits in a single registry behind a mutex. Descriptors are handed
 * out as plain pointers owned by that registry, so clearing the profiles ends their life.
 */
#include "pkicore/profiles.h"

#include "pkicore/corecodes.h"
#include "pkicore/oids.h"

#include <baselib/translation.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

constexpr int kDefaultLifeDays = 365;

// current_ maps an id to its latest descriptor, while owned_ keeps each registered descriptor
// alive, including replaced ones. A pointer obtained from get() therefore survives a second
// registration of the same id and dies only with clear() or the registry itself.
class ProfileRegistry {
  public:
    void put(std::unique_ptr<TCXProfileDescriptor> descriptor) {
        std::lock_guard lock(mutex_);
        // The raw pointer and the id are taken before the move below empties descriptor.
        current_[descriptor->id] = descriptor.get();
        owned_.push_back(std::move(descriptor));
    }
    const TCXProfileDescriptor* get(int id) const {
        std::lock_guard lock(mutex_);
        const auto found = current_.find(id);
        return found == current_.end() ? nullptr : found->second;
    }
    std::vector<int> ids() const {
        std::lock_guard lock(mutex_);
        std::vector<int> result;
        for (const auto& [id, descriptor] : current_) {
            result.push_back(id);
        }
        return result;
    }
    // The map is ordered by id, so the lowest flagged id wins, and with no flag the lowest id
    // does. For ids 3, 5 and 9 with 5 and 9 flagged the result is 5; with none flagged it is 3. An
    // empty registry gives 0.
    int pickDefault() {
        std::lock_guard lock(mutex_);
        defaultId_ = 0;
        for (const auto& [id, descriptor] : current_) {
            if (descriptor->isDefault) {
                defaultId_ = id;
                return defaultId_;
            }
        }
        if (!current_.empty()) {
            defaultId_ = current_.begin()->first;
        }
        return defaultId_;
    }
    int defaultId() const {
        std::lock_guard lock(mutex_);
        return defaultId_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        // The map goes first because its pointers refer to objects in owned_. The lifetime setting
        // and the new-key items are left as they are.
        current_.clear();
        owned_.clear();
        defaultId_ = 0;
    }
    void setLifeDays(int days) {
        std::lock_guard lock(mutex_);
        lifeDays_ = days;
    }
    int lifeDays() const {
        std::lock_guard lock(mutex_);
        return lifeDays_;
    }
    void setNewKeys(std::vector<TLyXNewKeysItem> items) {
        std::lock_guard lock(mutex_);
        newKeys_ = std::move(items);
    }
    std::vector<TLyXNewKeysItem> newKeys() const {
        std::lock_guard lock(mutex_);
        return newKeys_;
    }

  private:
    mutable std::mutex mutex_;
    std::map<int, const TCXProfileDescriptor*> current_;
    std::vector<std::unique_ptr<TCXProfileDescriptor>> owned_;
    std::vector<TLyXNewKeysItem> newKeys_;
    int defaultId_ = 0;
    int lifeDays_ = kDefaultLifeDays;
};

ProfileRegistry& registry() {
    static ProfileRegistry instance;
    return instance;
}

bool attributeFlag(const TCXMLNode& node, const char* name) {
    const TCXMLAttribute* attribute = node.getAttribute(name);
    return attribute != nullptr && attribute->asBool(false);
}

// Cuts text at any character of separators, trims the pieces and drops the blank ones: " 1, ,3"
// split at "," gives "1" and "3".
std::vector<TCString> splitList(const TCString& text, const char* separators) {
    std::vector<TCString> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == TCString::npos) {
            end = text.size();
        }
        TCString item = tcs::trim(std::string_view(text).substr(start, end - start));
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
        // When no separator is left, end equals the text size, so start moves one past it and the
        // loop ends.
        start = end + 1;
    }
    return items;
}

}  // namespace

// A stored lifetime of 0 means the common default, which is read at call time, so a later
// pfSetDefCertLifeDays also affects profiles already loaded.
int TCXProfileDescriptor::effectiveLifeDays() const {
    return lifeDays > 0 ? lifeDays : pfGetDefCertLifeDays();
}

// Returns 1 when the node has a usable id and 0 otherwise; on 0 the descriptor has not been
// changed.
int initProfile(const TCXMLNode& node, TCXProfileDescriptor& descriptor) {
    const TCXMLAttribute* id = node.getAttribute("id");
    const long long number = id != nullptr ? id->asInt(0, 10) : 0;
    // The upper bound keeps the cast to int exact. Zero is refused because it stands for "no
    // default" in the registry and "no profile" in captions.
    if (number <= 0 || number > 0x7FFFFFFF) {
        return 0;
    }
    descriptor.id = static_cast<int>(number);
    descriptor.name = node.getValue(".name");
    descriptor.policyOid = tcs::format("%s.%d", LYX_OID_PROFILE_ARC, descriptor.id);
    // A negative lifetime becomes 0, which effectiveLifeDays replaces with the default.
    descriptor.lifeDays = static_cast<int>(std::max(0LL, node.getInt(".lifeDays", 0)));
    descriptor.keyUsage = node.getValue(".keyUsage");
    descriptor.roleFlags = 0;
    for (const TCString& bit : splitList(node.getValue(".roles"), ",")) {
        long long value = -1;
        // The list holds bit numbers, not masks: "0,3" gives 1 | 8 = 9. The range check keeps the
        // shift within 32 bits, and unreadable entries are skipped.
        if (tcs::toInt(bit, value) && value >= 0 && value < 32) {
            descriptor.roleFlags |= 1u << value;
        }
    }
    descriptor.critical = attributeFlag(node, "critical");
    descriptor.admin = attributeFlag(node, "admin");
    descriptor.isDefault = attributeFlag(node, "default");
    return 1;
}

// Takes ownership and ignores null. The default is not chosen anew here, so call
// initDefaultProfile after the last registration.
void registerXProfile(std::unique_ptr<TCXProfileDescriptor> descriptor) {
    if (descriptor) {
        registry().put(std::move(descriptor));
    }
}

int initDefaultProfile() {
    return registry().pickDefault();
}

int getDefaultProfileID() {
    return registry().defaultId();
}

// Returns null for an unknown id; the registry keeps ownership of the result.
const TCXProfileDescriptor* getXProfileInt(int id) {
    return registry().get(id);
}

std::vector<int> getXProfileIDs() {
    return registry().ids();
}

TCString getProfileCaptionInt(int id) {
    if (id <= 0) {
        return vdnTranslateString("Без профиля");
    }
    const TCXProfileDescriptor* profile = getXProfileInt(id);
    // An unknown or nameless profile is still captioned by its number, so id 7 gives the
    // translated form of "Профиль 7".
    if (profile == nullptr || profile->name.empty()) {
        return tcs::format(vdnTranslateString("Профиль %d"), id);
    }
    return vdnTranslateString(profile->name);
}

void clearXProfiles() {
    registry().clear();
}

// Values under 1 are refused and the previous default stays in force.
bool pfSetDefCertLifeDays(int days) {
    if (days < 1) {
        return false;
    }
    registry().setLifeDays(days);
    return true;
}

int pfGetDefCertLifeDays() {
    return registry().lifeDays();
}

int initNewKeysItemList(const TCString& text) {
    std::vector<TLyXNewKeysItem> items;
    for (const TCString& entry : splitList(text, ",;")) {
        TLyXNewKeysItem item;
        item.purpose = tcs::trim(tcs::beforeFirst(entry, ':'));
        long long profile = 0;
        const TCString profileText = tcs::trim(tcs::afterFirst(entry, ':'));
        // An empty number is accepted and leaves profile 0, but a malformed or negative one drops
        // the entry: "a:3;b:x" keeps a with profile 3 and loses b.
        if (!profileText.empty() && (!tcs::toInt(profileText, profile) || profile < 0)) {
            continue;
        }
        item.profileId = static_cast<int>(profile);
        if (!item.purpose.empty()) {
            items.push_back(std::move(item));
        }
    }
    const int count = static_cast<int>(items.size());
    // The new list replaces the old one even when it is empty; count was taken before the move.
    registry().setNewKeys(std::move(items));
    return count;
}

std::vector<TLyXNewKeysItem> getNewKeysItemList() {
    return registry().newKeys();
}

// Adds to what is already registered without clearing it. The count covers accepted nodes, so two
// nodes with the same id count twice while the later one becomes current.
TResult LyX_LoadProfiles(const TCXMLNode* profilesNode, int* registered) {
    if (registered != nullptr) {
        *registered = 0;
    }
    if (profilesNode == nullptr) {
        return kLyXNoProfileSection;
    }
    int count = 0;
    for (std::size_t i = 0; i < profilesNode->nodesCount(); ++i) {
        auto descriptor = std::make_unique<TCXProfileDescriptor>();
        if (initProfile(*profilesNode->at(i), *descriptor) == 1) {
            registerXProfile(std::move(descriptor));
            ++count;
        }
    }
    // The default is picked once the whole section is in, since a later node may carry the flag or
    // a lower id.
    initDefaultProfile();
    if (registered != nullptr) {
        *registered = count;
    }
    return kResultOk;
}
