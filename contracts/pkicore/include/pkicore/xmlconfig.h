// XML configuration files: loading (pugixml) into a TCXMLNode tree, and their integrity value.
//
// Load results: 0; kLyXXmlFileMissing (no such file, or it cannot be read); kLyXXmlNotWellFormed
// (the text is not well-formed XML, or nests elements more than 256 deep); kLyXXmlWrongRoot
// (setRoot named another document element).
//
// Integrity value ("hesh"): a processing instruction anywhere in the file,
//     <?lyx-integrity hmac-sha256="<64 lower-case hex digits>"?>
// holding HMAC-SHA256, keyed with the product's integrity tag, over the file's bytes with that
// processing instruction (from "<?" to "?>") cut out. Any other changed byte fails the check.
// The tag only tells the product's own files from edited ones; it is no secret, since every
// copy of the program holds it. keywizard/data/stamp-xcfg.py stamps a file.
#pragma once

#include "pkicore/xmlnode.h"

#include <baselib/result.h>
#include <baselib/types.h>

#include <memory>
#include <string_view>

// The product's integrity tag: $VERDAN_XCFG_TAG when set, else "LyX509.xcfg".
TCString LyX_ConfigIntegrityTag();

class TCXMLBaseParser {
  public:
    virtual ~TCXMLBaseParser() = default;

    // Reads and parses the file; on failure the parser is empty.
    virtual TResult load(const TCString& path);
    // Parses a text held in memory (its bytes count for verifyHesh).
    virtual TResult loadFromText(std::string_view text);

    // The integrity value of the loaded bytes checked with tag. allowMissing true accepts a file
    // that carries no value; false (how the product checks) fails it.
    bool verifyHesh(const TCString& tag, bool allowMissing = false) const;
    // The value for some bytes (without the processing instruction), as 64 hex digits.
    static TCString computeHesh(std::string_view content, const TCString& tag);

    const TCString& fileName() const { return fileName_; }
    bool loaded() const { return loaded_; }

  protected:
    // Called with the parsed document element (a pugi::xml_node, passed opaquely).
    virtual TResult accept(const void* documentElement) = 0;
    virtual void reset() {}

  private:
    TCString fileName_;
    TCString bytes_;
    bool loaded_ = false;
};

class TCXMLNodeParser : public TCXMLBaseParser {
  public:
    TCXMLNodeParser();
    ~TCXMLNodeParser() override;

    // The document element after a load (or the empty root of setRoot), null before.
    TCXMLNode* nodes() const { return root_.get(); }
    // The document element must be called name (case-insensitively); an empty root of that
    // name stands until a load.
    void setRoot(const TCString& name);

  protected:
    // The node for an element at depth (1 = children of the document element). Lists with
    // nodes of their own kind override it.
    virtual std::unique_ptr<TCXMLNode> createNode(const TCString& name, int depth);
    TResult accept(const void* documentElement) override;
    void reset() override;

  private:
    void build(TCXMLNode& target, const void* element, int depth);

    TCString rootName_;
    std::unique_ptr<TCXMLNode> root_;
};
