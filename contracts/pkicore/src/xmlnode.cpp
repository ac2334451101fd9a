/*
 * Implements an in-memory tree of XML nodes in which a parent owns its children and names match
 * regardless of case. Values are reached by a path of steps separated by backslashes, with an
 * optional ".attribute" at the end. A missing node, a missing attribute or text that doesn't
 * convert gives the caller's default instead of an error.
 */
#include "pkicore/xmlnode.h"

#include <array>
#include <cerrno>
#include <cstdlib>

namespace {

// Accepts the text only if all of it is a number: "0x1F" in base 16 gives 31, while "12abc", an
// overflow or a bare "0x" fails. value may be changed on failure, so callers use it only after
// true.
bool parseWhole(const TCString& text, int base, long long& value) {
    TCString digits = tcs::trim(text);
    if (base == 16 && (tcs::startsWith(digits, "0x") || tcs::startsWith(digits, "0X"))) {
        digits.erase(0, 2);
    }
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(digits.c_str(), &end, base);
    return errno == 0 && end != nullptr && *end == '\0';
}

}  // namespace

bool TCXMLAttribute::asBool(bool def) const {
    static constexpr std::array<const char*, 4> kTrue = {"1", "true", "yes", "on"};
    static constexpr std::array<const char*, 4> kFalse = {"0", "false", "no", "off"};
    const TCString value = tcs::trim(value_);
    for (const char* word : kTrue) {
        if (tcs::iequals(value, word)) {
            return true;
        }
    }
    for (const char* word : kFalse) {
        if (tcs::iequals(value, word)) {
            return false;
        }
    }
    return def;
}

long long TCXMLAttribute::asInt(long long def, int base) const {
    long long value = 0;
    return parseWhole(value_, base, value) ? value : def;
}

TCXMLNode* TCXMLNode::at(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Empty steps are skipped, so a leading or doubled backslash does no harm and an empty path gives
// this node. Among siblings of the same name the first one wins.
TCXMLNode* TCXMLNode::findNode(const TCString& path) const {
    const TCXMLNode* node = this;
    std::size_t start = 0;
    while (node != nullptr && start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == TCString::npos) {
            end = path.size();
        }
        const std::string_view step(path.data() + start, end - start);
        start = end + 1;
        if (step.empty()) {
            continue;
        }
        const TCXMLNode* next = nullptr;
        for (const auto& child : node->children_) {
            if (tcs::iequals(child->name_, step)) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return const_cast<TCXMLNode*>(node);
}

const TCXMLAttribute* TCXMLNode::getAttribute(const TCString& name) const {
    for (const auto& attribute : attributes_) {
        if (tcs::iequals(attribute.name(), name)) {
            return &attribute;
        }
    }
    return nullptr;
}

TCString TCXMLNode::getValue(const TCString& path, const TCString& def) const {
    const std::size_t lastStep = path.rfind('\\');
    // The dot is looked for in the last step only, so node names before it may contain dots:
    // a.b\c.d reads attribute d of node a.b\c.
    const std::size_t dot = path.find('.', lastStep == TCString::npos ? 0 : lastStep + 1);
    if (dot == TCString::npos) {
        const TCXMLNode* node = findNode(path);
        return node != nullptr ? node->text() : def;
    }
    const TCXMLNode* node = findNode(path.substr(0, dot));
    const TCXMLAttribute* attribute =
        node != nullptr ? node->getAttribute(path.substr(dot + 1)) : nullptr;
    return attribute != nullptr ? attribute->value() : def;
}

long long TCXMLNode::getInt(const TCString& path, long long def, int base) const {
    long long value = 0;
    const TCString text = getValue(path);
    return parseWhole(text, base, value) ? value : def;
}

TCXMLNode* TCXMLNode::addNode(std::unique_ptr<TCXMLNode> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    // The pointer stays valid while more children are added, because the vector moves the owning
    // pointers and not the nodes.
    return children_.back().get();
}

void TCXMLNode::setAttribute(const TCString& name, const TCString& value) {
    for (auto& attribute : attributes_) {
        if (tcs::iequals(attribute.name(), name)) {
            // The first spelling of the name and its position are kept; only the value changes.
            attribute = TCXMLAttribute(attribute.name(), value);
            return;
        }
    }
    attributes_.emplace_back(name, value);
}

// Keeps the node's name and parent. Pointers to former children are invalid afterwards.
void TCXMLNode::clear() {
    text_.clear();
    attributes_.clear();
    children_.clear();
}
