/*
 * Checks how TCSIniFile parses INI text and answers lookups from it. Most cases parse a string
 * through fromText, and one goes through a real file to cover loading from disk. Lookups then run
 * by section and key through getString, getInt, readString into a caller's buffer, or loadSection
 * into a list. The cases share no state beyond the constant sample text.
 */
#include "baselib/inifile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "scoped_temp_dir.h"

namespace {

// Each odd line here backs an expectation in the first test, so adding or moving a line can change
// the counts checked there.
const char* const kSettings =
    "; program settings\n"
    "httpRA=http://outside.example/\n"  // before any section: belongs to none
    "[main]\n"
    "httpRA=http://main.example/\n"
    "[]\n"
    "  HttpRA  =  http://ra.example/api  \r\n"
    "httpRA=http://second.example/\n"  // the first key of a name wins
    "quoted=\"  padded  \"\n"
    "junk line without equals\n"
    "=no key\n"
    "[broken section\n"
    "afterBroken=still in []\n"
    ";commented=1\n"
    "[Main]\n"  // the same section again: the first one wins
    "other=ignored\n"
    "[Числа]\n"
    "Число = 42\n"
    "bad = 4x2\n";

TEST(IniFile, SectionsKeysAndMalformedLines) {
    const TCSIniFile ini = TCSIniFile::fromText(kSettings);
    // Section [] has the empty name. Its HttpRA is trimmed of blanks and the carriage return, and
    // wins over the later httpRA; the key above the first section is not found here.
    EXPECT_EQ(ini.getString("", "httpRA"), "http://ra.example/api");
    EXPECT_EQ(ini.getString("MAIN", "HTTPRA"), "http://main.example/");
    EXPECT_EQ(ini.getString("", "quoted"), "  padded  ");
    EXPECT_EQ(ini.getString("", "afterBroken"), "still in []");
    EXPECT_EQ(ini.getString("", "commented", "none"), "none");
    EXPECT_EQ(ini.getString("main", "other", "none"), "none");
    EXPECT_EQ(ini.getString("", "", "none"), "none");
    // Names match without regard to case for Cyrillic letters too, so the comparison cannot be
    // limited to ASCII.
    EXPECT_EQ(ini.getInt("числа", "ЧИСЛО", -1), 42);
    // 4x2 is not read as 4: a value that is not wholly a number gives the default.
    EXPECT_EQ(ini.getInt("Числа", "bad", -1), -1);

    TCRefStringList empty;
    ASSERT_TRUE(ini.loadSection("", empty));
    EXPECT_EQ(empty.count(), 3u);  // HttpRA, quoted, afterBroken
    EXPECT_EQ(empty.getString("httpra"), "http://ra.example/api");
    EXPECT_EQ(ini.sectionNames().count(), 3u);
}

TEST(IniFile, KeyOnlyInNamedSectionIsNotInEmptySection) {
    const TCSIniFile ini = TCSIniFile::fromText("[main]\nhttpRA=http://x/\n");
    char buffer[260] = "untouched";
    EXPECT_EQ(ini.readString("", "httpRA", "", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    TCRefStringList values;
    // The stale entry shows that a failed loadSection empties the list instead of leaving old
    // values.
    values.set("stale", "1");
    EXPECT_FALSE(ini.loadSection("", values));
    EXPECT_TRUE(values.empty());
}

TEST(IniFile, ValueIsCutToTheCallersBuffer) {
    struct Case {
        std::size_t valueLength;
        std::size_t expected;
    };
    // One byte of the 260 goes to the terminator, so 259 is the longest value that fits; 260 and
    // 5000 are both cut to 259.
    for (const Case& c : {Case{258, 258}, Case{259, 259}, Case{260, 259}, Case{5000, 259}}) {
        SCOPED_TRACE(c.valueLength);
        const std::string value(c.valueLength, 'u');
        const TCSIniFile ini = TCSIniFile::fromText("[]\nhttpRA=" + value + "\n");
        char buffer[260];
        // Filling with x makes a terminator that was not written show up in the comparison below.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ini.readString("", "httpRA", "", buffer, sizeof buffer), c.expected);
        EXPECT_EQ(std::string(buffer), value.substr(0, c.expected));
    }
}

TEST(IniFile, CutNeverSplitsACharacter) {
    // 'я' is two bytes: a 4-byte buffer holds one 'a' and one 'я', not half of the second 'я'.
    const TCSIniFile ini = TCSIniFile::fromText("[]\nk=aяя\n");
    char buffer[5];
    // The value has five bytes and four fit before the terminator. The fourth would be half a
    // letter, so three are copied and returned.
    EXPECT_EQ(ini.readString("", "k", "", buffer, 5), 3u);
    EXPECT_STREQ(buffer, "aя");
    EXPECT_EQ(ini.readString("", "k", "", buffer, 0), 0u);
    EXPECT_EQ(ini.readString("", "k", "", nullptr, 5), 0u);
}

TEST(IniFile, FileOnDiskAndMissingFile) {
    ScopedTempDir dir;
    const std::string path = dir.file("keywizard.ini");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read. The three leading bytes are the UTF-8 byte order mark, which must not hide the
    // first section.
    std::ofstream(path) << "\xEF\xBB\xBF[]\nhttpRA=http://ra/\n";
    const TCSIniFile ini(path);
    EXPECT_TRUE(ini.isLoaded());
    EXPECT_EQ(ini.getString("", "httpRA"), "http://ra/");

    const TCSIniFile missing(dir.file("absent.ini"));
    EXPECT_FALSE(missing.isLoaded());
    TCRefStringList values;
    EXPECT_FALSE(missing.loadSection("", values));
    char buffer[16];
    EXPECT_EQ(missing.readString("", "httpRA", "fallback", buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "fallback");
}

}  // namespace
