/*
 * Registers object identifiers with OpenSSL and keeps the names, value type and critical flag for
 * each resulting numeric identifier. An XML list rooted at "objects" supplies TLyXOIDNode entries;
 * registerAll walks them, and each one goes through LyXRegisterObject into a single registry
 * shared by the process. LyXObjectInfo reads that registry back under the same mutex. An
 * identifier of 0 means that registration failed or has not happened.
 */
#include "pkicore/objectids.h"

#include "pkicore/extformats.h"
#include "pkicore/valuetypes.h"

#include <openssl/objects.h>

#include <map>
#include <mutex>

namespace {

class ObjectRegistry {
  public:
    // An identifier already known to OpenSSL keeps its number and its names there, and the names
    // given here go only into infos_. Adding the same identifier again replaces the stored entry.
    std::uint32_t add(const TLyXObjectInfo& info) {
        std::lock_guard lock(mutex_);
        // OBJ_create has its own lock, but the look-up and the creation must be one step.
        int nid = OBJ_txt2nid(info.oid.c_str());
        if (nid == NID_undef) {
            // The last argument restricts parsing to the dotted numeric form, so a malformed text
            // is turned away before OBJ_create sees it.
            Asn1ObjectHolder parsed(OBJ_txt2obj(info.oid.c_str(), 1));
            if (!parsed.object) {
                return 0;
            }
            nid = OBJ_create(info.oid.c_str(), info.shortName.c_str(), info.longName.c_str());
            if (nid == NID_undef) {
                return 0;
            }
        }
        TLyXObjectInfo stored = info;
        stored.nid = static_cast<std::uint32_t>(nid);
        infos_[stored.nid] = stored;
        return stored.nid;
    }
    // Returns a copy, so the caller can go on using it after the lock is released.
    std::optional<TLyXObjectInfo> get(std::uint32_t nid) const {
        std::lock_guard lock(mutex_);
        const auto found = infos_.find(nid);
        return found == infos_.end() ? std::nullopt : std::optional(found->second);
    }

  private:
    struct Asn1ObjectHolder {
        explicit Asn1ObjectHolder(ASN1_OBJECT* o) : object(o) {}
        ~Asn1ObjectHolder() { ASN1_OBJECT_free(object); }
        ASN1_OBJECT* object;
    };

    mutable std::mutex mutex_;
    std::map<std::uint32_t, TLyXObjectInfo> infos_;
};

// A local static is built on first use, and C++ makes that thread-safe, so registration also works
// during the start-up of other static objects.
ObjectRegistry& registry() {
    static ObjectRegistry instance;
    return instance;
}

}  // namespace

std::uint32_t LyXRegisterObject(const TCString& shortName, const TCString& longName,
                                const TCString& oid, int valueType, bool critical) {
    if (shortName.empty() || longName.empty() || oid.empty()) {
        return 0;
    }
    return registry().add({0, shortName, longName, oid, valueType, critical});
}

std::optional<TLyXObjectInfo> LyXObjectInfo(std::uint32_t nid) {
    return registry().get(nid);
}

// The "valtype" name wins when both attributes are present; with neither the type is 0.
int TLyXOIDNode::valueType() const {
    if (const TCXMLAttribute* named = getAttribute("valtype")) {
        return xvtByName(named->value());
    }
    const TCXMLAttribute* number = getAttribute("ekuValue");
    return number != nullptr ? static_cast<int>(number->asInt(0, 16)) : 0;
}

bool TLyXOIDNode::critical() const {
    const TCXMLAttribute* attribute = getAttribute("critical");
    return attribute != nullptr && attribute->asBool(false);
}

bool TLyXOIDNode::valid() const {
    return !name().empty() && !longName().empty() && !oid().empty();
}

TCString TLyXOIDNode::extensionFormat() const {
    return extensionFormatText({shortName(), longName(), valueType(), critical()});
}

// Once the identifier is set, later calls return true at once. The format is therefore registered
// only by the call that obtains the identifier, and only if that call asks for it.
bool TLyXOIDNode::registerObject(bool withFormat) {
    if (identifier_ != 0) {
        return true;
    }
    if (!valid()) {
        return false;
    }
    identifier_ = LyXRegisterObject(shortName(), longName(), oid(), valueType(), critical());
    if (identifier_ == 0) {
        return false;
    }
    if (withFormat) {
        registerExtensionFormat(extensionFormat());
    }
    return true;
}

TLyXOIDsList::TLyXOIDsList() {
    setRoot("objects");
}

TLyXOIDNode* TLyXOIDsList::oidAt(std::size_t index) const {
    return dynamic_cast<TLyXOIDNode*>(nodes()->at(index));
}

// A node that fails is skipped without stopping the rest. Nodes registered earlier count too, so a
// repeated call returns the same total for an unchanged list.
int TLyXOIDsList::registerAll(bool withFormats) {
    int registered = 0;
    for (std::size_t i = 0; i < count(); ++i) {
        TLyXOIDNode* node = oidAt(i);
        if (node != nullptr && node->registerObject(withFormats)) {
            ++registered;
        }
    }
    return registered;
}

// Nodes at depth 1 must be TLyXOIDNode, since oidAt casts to that type and gives null for anything
// else.
std::unique_ptr<TCXMLNode> TLyXOIDsList::createNode(const TCString& name, int depth) {
    if (depth == 1) {
        return std::make_unique<TLyXOIDNode>(name);
    }
    return TCXMLNodeParser::createNode(name, depth);
}
