// XML configuration files: the tree, paths, load codes and the integrity value.
#include "pkicore/xmlconfig.h"
#include "pkicore/corecodes.h"
#include "pkicore/objectids.h"
#include "scratchdir.h"
#include "shippedconfig.h"

#include <gtest/gtest.h>

namespace {

// Drives the XML configuration parser with text in memory, files written to a scratch directory
// and the shipped configuration files. The first test walks a parsed tree by path, the next pins
// the result code of each kind of bad input, and the integrity tests recompute the keyed value
// with the tag it was made with. A parser is loaded first and queried afterwards, since both the
// tree and the integrity check depend on the loaded document. The constant below is the input of
// the tree test alone.
const char kConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <core>
    <defs><defCertLifeDays val="730"/><flagged on="Yes" off="0" odd="maybe"/></defs>
    <Profiles><profile id="1"/><profile id="2"/><profile id="3"/></Profiles>
  </core>
  <app><newKeys>sign, exchange</newKeys><html><![CDATA[<b>жирный</b> & more]]></html></app>
</configuration>
)";

TEST(XmlTree, PathsAttributesAndText) {
    TCXMLNodeParser parser;
    ASSERT_EQ(parser.loadFromText(kConfig), kResultOk);
    const TCXMLNode* root = parser.nodes();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "configuration");

    const TCXMLNode* profiles = root->findNode("core\\profiles");  // names ignore case
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->nodesCount(), 3u);
    EXPECT_EQ(profiles->at(2)->getAttribute("id")->value(), "3");
    // Index 3 is one past the last of three profiles; the lookup answers null instead of throwing.
    EXPECT_EQ(profiles->at(3), nullptr);
    EXPECT_EQ(profiles->parent(), root->findNode("core"));
    EXPECT_EQ(root->findNode("core\\missing\\profiles"), nullptr);
    EXPECT_EQ(root->findNode(""), root);

    // The part after the dot names an attribute. The stored 730 differs from the default 365, so a
    // lookup that silently fell back would fail here; the next line takes the default because its
    // element is absent.
    EXPECT_EQ(root->getInt("core\\defs\\defCertLifeDays.val", 365), 730);
    EXPECT_EQ(root->getInt("core\\defs\\defExtFormat.val", 365), 365);
    EXPECT_EQ(root->getValue("app\\newKeys"), "sign, exchange");
    EXPECT_EQ(root->getValue("app\\html"), "<b>жирный</b> & more");

    const TCXMLNode* flagged = root->findNode("core\\defs\\flagged");
    ASSERT_NE(flagged, nullptr);
    EXPECT_TRUE(flagged->getAttribute("on")->asBool());
    EXPECT_FALSE(flagged->getAttribute("off")->asBool(true));
    // "maybe" is neither true nor false, so the caller's default decides. Both defaults are tried,
    // as one alone could match a fixed answer.
    EXPECT_TRUE(flagged->getAttribute("odd")->asBool(true));
    EXPECT_FALSE(flagged->getAttribute("odd")->asBool(false));
    EXPECT_EQ(flagged->getAttribute("absent"), nullptr);
}

TEST(XmlLoad, DocumentedCodes) {
    pkitest::ScratchDir dir;
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* root;
        TResult expected;
    };
    // An empty root means that no root name is demanded. The last two rows show that a demanded
    // root is compared without regard to case: "OBJECTS" satisfies "objects".
    const Case cases[] = {
        {"missing file", nullptr, "", kLyXXmlFileMissing},
        {"unclosed element", "<configuration><core></configuration>", "", kLyXXmlNotWellFormed},
        {"two roots", "<a/><b/>", "", kLyXXmlNotWellFormed},
        {"empty file", "", "", kLyXXmlNotWellFormed},
        {"garbage", "\x01\x02 not xml", "", kLyXXmlNotWellFormed},
        {"bad attribute", "<a b=1/>", "", kLyXXmlNotWellFormed},
        {"wrong root", "<config/>", "objects", kLyXXmlWrongRoot},
        {"right root", "<OBJECTS/>", "objects", kResultOk},
    };
    ASSERT_GT(std::size(cases), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.xml");
        // All cases share one path, so the previous case's file has to go first; otherwise a null
        // text would load that leftover.
        std::filesystem::remove(path);
        if (c.text != nullptr) {
            pkitest::writeText(path, c.text);
        }
        TCXMLNodeParser parser;
        if (*c.root != '\0') {
            parser.setRoot(c.root);
        }
        EXPECT_EQ(parser.load(path), c.expected);
        EXPECT_EQ(parser.loaded(), c.expected == kResultOk);
        // The tree must be null after a failed load only where no root was demanded; for a wrong
        // root the test leaves this open.
        if (c.expected != kResultOk && *c.root == '\0') {
            EXPECT_EQ(parser.nodes(), nullptr);
        }
    }
}

TEST(XmlIntegrity, ShippedFilesPassAndFailAfterAnyChange) {
    const char* files[] = {"keywizard.xcfg", "LyX509_objects.xcfg", "LyX509_objects.oids",
                           "printKeys.xcfg", "printKeys_uk.xcfg",   "printKeys_en.xcfg"};
    const TCString tag = LyX_ConfigIntegrityTag();
    pkitest::ScratchDir dir;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        TCXMLNodeParser parser;
        ASSERT_EQ(parser.load(pkitest::shippedConfig(name)), kResultOk);
        EXPECT_TRUE(parser.verifyHesh(tag, false)) << "restamp with keywizard/data/stamp-xcfg.py";
        EXPECT_FALSE(parser.verifyHesh("another tag", false));

        // One changed byte, at the start, in the middle and at the end, fails the check.
        std::vector<std::uint8_t> bytes = pkitest::readBytes(pkitest::shippedConfig(name));
        // Offset 5 needs a file of at least six bytes. A file of 100 bytes is changed at 5, 50 and
        // 98.
        for (std::size_t at : {std::size_t{5}, bytes.size() / 2, bytes.size() - 2}) {
            std::vector<std::uint8_t> changed = bytes;
            // A space turns into a tab, so the byte differs from the original whatever it was.
            changed[at] = changed[at] == ' ' ? '\t' : ' ';
            const std::string copy = dir.file("changed.xcfg");
            pkitest::writeBytes(copy, changed.data(), changed.size());
            TCXMLNodeParser reloaded;
            // The change may also break the XML itself; a refused load is then an accepted
            // outcome, and only a copy that still parses must fail the check.
            if (reloaded.load(copy) == kResultOk) {
                EXPECT_FALSE(reloaded.verifyHesh(tag, false)) << "byte " << at;
            }
        }
    }
}

TEST(XmlIntegrity, MissingOrDoubledValue) {
    TCXMLNodeParser parser;
    ASSERT_EQ(parser.loadFromText("<a/>"), kResultOk);
    // The second argument decides the answer for a document without an integrity value: false
    // refuses it, true lets it pass.
    EXPECT_FALSE(parser.verifyHesh("tag", false));
    EXPECT_TRUE(parser.verifyHesh("tag", true));

    // The value is computed over the text without its instruction, so the leading line break
    // belongs to the body and must be the same in both uses.
    const std::string body = "\n<a x=\"1\"/>\n";
    const std::string value = TCXMLBaseParser::computeHesh(body, "tag");
    const std::string stamped = "<?lyx-integrity hmac-sha256=\"" + value + "\"?>" + body;
    ASSERT_EQ(parser.loadFromText(stamped), kResultOk);
    EXPECT_TRUE(parser.verifyHesh("tag", false));
    // The first instruction still holds the right value for the body, yet a second one makes the
    // check fail.
    ASSERT_EQ(parser.loadFromText(stamped + "<?lyx-integrity hmac-sha256=\"00\"?>"), kResultOk);
    EXPECT_FALSE(parser.verifyHesh("tag", false));

    TCXMLNodeParser empty;
    EXPECT_FALSE(empty.verifyHesh("tag", true));  // nothing loaded
}

}  // namespace

namespace {

// Depth 2 gives "<a><a></a></a>". The result is well formed for a depth of one or more, so a
// refusal can come only from the depth.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// A file nested deeper than any configuration is refused instead of exhausting the stack.
TEST(XmlLoad, DeepNestingIsRefused) {
    TCXMLNodeParser parser;
    EXPECT_EQ(parser.loadFromText(nested(1000000)), kLyXXmlNotWellFormed);
    EXPECT_FALSE(parser.loaded());
    // The same parser accepts a modest depth after the refusal, so a failed load does not spoil
    // the next one.
    EXPECT_EQ(parser.loadFromText(nested(64)), kResultOk);
}

}  // namespace
