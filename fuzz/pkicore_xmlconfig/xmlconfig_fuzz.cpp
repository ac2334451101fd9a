// Parses the input as a configuration text, checks that every element and attribute of the tree
// is found again by path, that the integrity value the text carries is checked, and that the
// text stamped with its own value verifies while a changed byte does not.
#include "fuzzcheck.h"

#include <pkicore/xmlconfig.h>

#include <baselib/result.h>

#include <cstddef>
#include <cstdint>
#include <string>

using pkifuzz::require;

namespace {

constexpr char kTag[] = "LyX509.xcfg";

bool plainName(const TCString& name) {
    return !name.empty() && name.find('.') == TCString::npos && name.find('\\') == TCString::npos;
}

void checkNode(const TCXMLNode& node, int depth) {
    for (const TCXMLAttribute& attribute : node.attributes()) {
        const TCXMLAttribute* found = node.getAttribute(attribute.name());
        require(found != nullptr && tcs::iequals(found->name(), attribute.name()));
        attribute.asBool();
        attribute.asInt(0, 16);
    }
    require(node.at(node.nodesCount()) == nullptr);
    for (std::size_t i = 0; i < node.nodesCount(); ++i) {
        const TCXMLNode* child = node.at(i);
        require(child != nullptr && child->parent() == &node);
        if (!plainName(child->name())) {
            continue;
        }
        // The path finds the first child of that name, at or before this one.
        const TCXMLNode* first = node.findNode(child->name());
        require(first != nullptr && first->parent() == &node &&
                tcs::iequals(first->name(), child->name()));
        require(node.getValue(child->name(), "\x01") == first->text());
        for (const TCXMLAttribute& attribute : first->attributes()) {
            if (plainName(attribute.name())) {
                require(node.getValue(child->name() + "." + attribute.name(), "\x01") ==
                        first->getAttribute(attribute.name())->value());
            }
        }
        node.getInt(child->name(), 0, 16);
        if (depth < 64) {
            checkNode(*child, depth + 1);
        }
    }
}

void checkIntegrity(const TCXMLNodeParser& parser, std::string_view text) {
    constexpr std::string_view kOpen = "<?lyx-integrity";
    if (text.find(kOpen) == std::string_view::npos) {
        require(parser.verifyHesh(kTag, true) && !parser.verifyHesh(kTag, false));
        const TCString stamped = TCString(text) + "<?lyx-integrity hmac-sha256=\"" +
                                 TCXMLBaseParser::computeHesh(text, kTag) + "\"?>";
        TCXMLNodeParser again;
        if (again.loadFromText(stamped) == kResultOk) {
            require(again.verifyHesh(kTag, false));
            require(!again.verifyHesh("another tag", false));
        }
        if (!text.empty()) {
            TCString changed = stamped;
            changed[0] = static_cast<char>(changed[0] ^ 0x20);
            if (again.loadFromText(changed) == kResultOk) {
                require(!again.verifyHesh(kTag, false));
            }
        }
        return;
    }
    parser.verifyHesh(kTag, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = pkifuzz::asText(data, size);
    TCXMLNodeParser parser;
    const TResult status = parser.loadFromText(text);
    if (status != kResultOk) {
        require(!parser.loaded() && parser.nodes() == nullptr && !parser.verifyHesh(kTag, true));
        return 0;
    }
    require(parser.loaded() && parser.nodes() != nullptr);
    checkNode(*parser.nodes(), 0);
    checkIntegrity(parser, text);

    // A parser with a named root takes only that document element.
    TCXMLNodeParser rooted;
    rooted.setRoot(parser.nodes()->name());
    require(rooted.loadFromText(text) == kResultOk);
    return 0;
}
