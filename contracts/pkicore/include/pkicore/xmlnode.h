// The configuration tree: elements with attributes, text and child elements.
//
// Paths: element names joined by backslashes, from the node asked ("core\profiles"). Names
// compare case-insensitively. In getValue and getInt the last step may be "name.attribute"
// ("core\defs\defCertLifeDays.val" is the attribute "val" of the element defCertLifeDays); a
// last step without a dot gives the element's text.
#pragma once

#include <baselib/types.h>

#include <cstddef>
#include <memory>
#include <vector>

class TCXMLAttribute {
  public:
    TCXMLAttribute(TCString name, TCString value)
        : name_(std::move(name)), value_(std::move(value)) {}

    const TCString& name() const { return name_; }
    const TCString& value() const { return value_; }
    // "1", "true", "yes", "on" are true; "0", "false", "no", "off" false (any case); else def.
    bool asBool(bool def = false) const;
    // The whole value as a number in base (10 or 16; "0x" allowed in base 16); else def.
    long long asInt(long long def = 0, int base = 10) const;

  private:
    TCString name_;
    TCString value_;
};

class TCXMLNode {
  public:
    explicit TCXMLNode(TCString name = {}) : name_(std::move(name)) {}
    virtual ~TCXMLNode() = default;
    TCXMLNode(const TCXMLNode&) = delete;
    TCXMLNode& operator=(const TCXMLNode&) = delete;

    const TCString& name() const { return name_; }
    // The element's character data (text and CDATA, concatenated as they stand).
    const TCString& text() const { return text_; }
    TCXMLNode* parent() const { return parent_; }

    std::size_t nodesCount() const { return children_.size(); }
    // The child at index, null past the end.
    TCXMLNode* at(std::size_t index) const;
    // The first element along the backslash path, null when a step is missing. An empty path
    // is this node.
    TCXMLNode* findNode(const TCString& path) const;
    // The attribute of this element, null when absent.
    const TCXMLAttribute* getAttribute(const TCString& name) const;
    const std::vector<TCXMLAttribute>& attributes() const { return attributes_; }

    // A text by path (see above), def when the element or attribute is missing.
    TCString getValue(const TCString& path, const TCString& def = {}) const;
    // A number by path in base 10 or 16, def when missing or not a number.
    long long getInt(const TCString& path, long long def, int base = 10) const;

    // Building the tree.
    TCXMLNode* addNode(std::unique_ptr<TCXMLNode> child);
    void setAttribute(const TCString& name, const TCString& value);
    void setText(TCString text) { text_ = std::move(text); }
    void clearNodes() { children_.clear(); }
    void clear();

  private:
    TCString name_;
    TCString text_;
    TCXMLNode* parent_ = nullptr;
    std::vector<TCXMLAttribute> attributes_;
    std::vector<std::unique_ptr<TCXMLNode>> children_;
};
