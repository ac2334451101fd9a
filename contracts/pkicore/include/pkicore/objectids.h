// Object identifiers of the product registered with OpenSSL (so that their names print), and
// the identifier files ("LyX509_objects.xcfg", "LyX509_objects.oids").
//
// Identifier file: root element "objects", one child element per identifier, the element's name
// being the short name:
//   <objects>
//     <lyxRoleKMAdmin ln="Администратор средств управления ключами"
//                     oid="2.25....2.25" valtype="boolean" critical="false"/>
//   </objects>
// "valtype" is a value-type name (valuetypes.h); without it "ekuValue" gives the type number in
// hexadecimal (0 when absent). "critical" is a boolean (default false).
#pragma once

#include "pkicore/xmlconfig.h"

#include <baselib/types.h>

#include <cstdint>
#include <memory>
#include <optional>

struct TLyXObjectInfo {
    std::uint32_t nid = 0;
    TCString shortName;
    TCString longName;
    TCString oid;
    int valueType = 0;
    bool critical = false;
};

// Registers the identifier with OpenSSL and remembers its value type and criticality. Returns its
// number (an OpenSSL NID, never 0 on success): the existing number when the OID is known already
// (under any names), 0 when the OID is not a dotted identifier or a name is taken by another OID.
// Thread-safe.
std::uint32_t LyXRegisterObject(const TCString& shortName, const TCString& longName,
                                const TCString& oid, int valueType, bool critical);
// What LyXRegisterObject remembered of a number.
std::optional<TLyXObjectInfo> LyXObjectInfo(std::uint32_t nid);

// One identifier of a file.
class TLyXOIDNode : public TCXMLNode {
  public:
    using TCXMLNode::TCXMLNode;

    const TCString& shortName() const { return name(); }
    TCString longName() const { return getValue(".ln"); }
    TCString oid() const { return getValue(".oid"); }
    int valueType() const;
    bool critical() const;
    // Short name, long name and OID are all present.
    bool valid() const;
    // "%s%s?%s|%s:" of ("!" when critical, short name, value-type name, long name).
    TCString extensionFormat() const;

    std::uint32_t identifier() const { return identifier_; }
    // Registers the identifier unless it is registered already (then true at once); with
    // withFormat its extension format as well. False for an invalid node or a refused OID.
    bool registerObject(bool withFormat);

  private:
    std::uint32_t identifier_ = 0;
};

// An identifier file: a node parser whose root is "objects" and whose children are TLyXOIDNode.
class TLyXOIDsList : public TCXMLNodeParser {
  public:
    TLyXOIDsList();

    std::size_t count() const { return nodes()->nodesCount(); }
    TLyXOIDNode* oidAt(std::size_t index) const;
    // Registers every valid identifier (see TLyXOIDNode::registerObject); returns how many
    // nodes are registered, those registered earlier included. Invalid nodes are skipped.
    int registerAll(bool withFormats);

  protected:
    std::unique_ptr<TCXMLNode> createNode(const TCString& name, int depth) override;
};
