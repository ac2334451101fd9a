/*
 * Loads XML configuration text into a tree of nodes that no longer depends on pugixml. The base
 * parser keeps the raw bytes, which the integrity check reads later, tests the shape of the
 * document and hands its single top element to accept; the node parser then copies that element
 * recursively. A failed load leaves loaded_ false and the tree reset.
 */
#include "pkicore/xmlconfig.h"

#include "pkicore/corecodes.h"

#include <baselib/files.h>

#include <pugixml.hpp>

namespace {

int topLevelElements(const pugi::xml_document& document) {
    int count = 0;
    for (const pugi::xml_node& node : document.children()) {
        count += node.type() == pugi::node_element ? 1 : 0;
    }
    return count;
}

// Deeper than any configuration; the tree is built and freed recursively, so a file must not
// choose how deep the stack goes.
constexpr int kMaxDepth = 256;

// Walks the tree with a loop, since recursion is what the limit guards. Text nodes count as a
// level too: in <a><b>x</b></a>, going from b to its text raises depth to 1.
bool withinDepth(const pugi::xml_node& root) {
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.first_child()) {
            if (++depth > kMaxDepth) {
                return false;
            }
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling; arriving at root means that the
        // whole tree was seen.
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node != root) {
            node = node.next_sibling();
        }
    }
    return true;
}

}  // namespace

TResult TCXMLBaseParser::load(const TCString& path) {
    TCString bytes;
    if (!readWholeFile(path, bytes)) {
        loaded_ = false;
        reset();
        return kLyXXmlFileMissing;
    }
    const TResult rc = loadFromText(bytes);
    // Must follow loadFromText, which clears the name. It is set even if the text was refused.
    fileName_ = path;
    return rc;
}

TResult TCXMLBaseParser::loadFromText(std::string_view text) {
    loaded_ = false;
    fileName_.clear();
    bytes_.assign(text);
    reset();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes_.data(), bytes_.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node element = document.document_element();
    // pugixml takes several top-level elements; XML allows exactly one.
    if (!parsed || element.empty() || topLevelElements(document) != 1 || !withinDepth(element)) {
        return kLyXXmlNotWellFormed;
    }
    const TResult rc = accept(&element);
    if (rc != kResultOk) {
        reset();
        return rc;
    }
    loaded_ = true;
    return kResultOk;
}

TCXMLNodeParser::TCXMLNodeParser() = default;
TCXMLNodeParser::~TCXMLNodeParser() = default;

void TCXMLNodeParser::setRoot(const TCString& name) {
    rootName_ = name;
    root_ = createNode(name, 0);
}

std::unique_ptr<TCXMLNode> TCXMLNodeParser::createNode(const TCString& name, int /*depth*/) {
    return std::make_unique<TCXMLNode>(name);
}

// With an expected root name the tree falls back to an empty root node; without one there is no
// root at all.
void TCXMLNodeParser::reset() {
    if (rootName_.empty()) {
        root_.reset();
    } else {
        root_ = createNode(rootName_, 0);
    }
}

TResult TCXMLNodeParser::accept(const void* documentElement) {
    // The pointer must be to a pugi::xml_node, as loadFromText passes it.
    const auto& element = *static_cast<const pugi::xml_node*>(documentElement);
    // Without an expected name any root is accepted.
    if (!rootName_.empty() && !tcs::iequals(element.name(), rootName_)) {
        return kLyXXmlWrongRoot;
    }
    root_ = createNode(element.name(), 0);
    build(*root_, &element, 0);
    return kResultOk;
}

void TCXMLNodeParser::build(TCXMLNode& target, const void* source, int depth) {
    const auto& element = *static_cast<const pugi::xml_node*>(source);
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        target.setAttribute(attribute.name(), attribute.value());
    }
    TCString text;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            // Text around child elements is joined: a<b/>c gives the target the text "ac".
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            TCXMLNode* node = target.addNode(createNode(child.name(), depth + 1));
            build(*node, &child, depth + 1);
        }
    }
    target.setText(std::move(text));
}
