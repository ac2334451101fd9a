// The HSM token list and its ini-style text: the lines written, what reading accepts and skips,
// and what loading and saving do with and without their bindings.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <vector>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "hsm/hsmtokens.h"

namespace {

struct LogLine {
    TResult code;
    std::string text;
};
// The log hook is a plain function without a context argument, so what it catches has to live at
// namespace scope and is shared by the tests; SetUp empties it.
std::vector<LogLine> logged;

// The text is copied into a std::string, so a line stays readable after the caller's buffer is
// gone.
void captureLog(TResult code, const char* text) {
    logged.push_back({code, text});
}

class HsmTokensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentLanguageID(kLangRussian);
        logged.clear();
        // The hook is process-wide; the earlier one is kept so that TearDown can put it back.
        previous_ = csSetZQ_HLogOutFunc(captureLog);
    }
    void TearDown() override { csSetZQ_HLogOutFunc(previous_); }

    // The nick also goes into the token name, so two descriptors with different nicks differ in
    // both; the serial, owner and date are the same for all.
    static TCHSMTokenDescriptor token(const char* nick, int slot, std::uint32_t flags) {
        TCHSMTokenDescriptor d;
        d.media = 0;
        d.setNick(nick);
        d.setSerial("0a1b2c3d");
        d.setTokenName(std::string("SoftHSM v2 #") + nick);
        d.slot = slot;
        d.flags = flags;
        d.setOwner("Відділ ключів");
        d.modifyDate = 1767225600;
        return d;
    }

    TLogOutFunc previous_ = nullptr;
};

// Reads ini text through a loader bound to the list.
TResult loadText(TCSIniFile& ini, std::intptr_t userData) {
    // The user data carries the address of a std::string, so that string must still exist when
    // load() runs.
    ini = TCSIniFile::fromText(*reinterpret_cast<const std::string*>(userData));
    return 0;
}

TEST_F(HsmTokensTest, TwoTokensAreWrittenAsTwoHeaderLinesAndTwoNineLineSections) {
    TCHSMTokens list;
    list.append(token("primary", 3, kHsmTokenCriticalKeys));
    list.append(token("Резервний", 1234567, 0x80000010));
    TCStringList lines;
    list.toLines(lines);
    // Two lines for [hsm] and its count, then nine per token: the section name and eight keys, 20
    // in all.
    ASSERT_EQ(lines.count(), 2u + 2 * 9);
    EXPECT_EQ(lines[0], "[hsm]");
    EXPECT_EQ(lines[1], "count=2");
    EXPECT_EQ(lines[2], "[token.0]");
    EXPECT_EQ(lines[11], "[token.1]");
    const std::vector<std::string> first = {
        "media=0", "nick=primary", "serial=0a1b2c3d",     "tokenName=SoftHSM v2 #primary",
        "slot=3",  "flags=1",      "owner=Відділ ключів", "modifyDate=1767225600"};
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(lines[3 + i], first[i]);
    }
    EXPECT_EQ(lines[17], "flags=80000010");

    const std::string text = lines.join();
    TCHSMTokens reread;
    reread.setLoader(loadText);
    reread.setUserData(reinterpret_cast<std::intptr_t>(&text));
    ASSERT_TRUE(reread.load(true));
    ASSERT_EQ(reread.count(), 2u);
    TCStringList again;
    reread.toLines(again);
    // Writing the reread list must give the same text again, so a key lost or changed by reading
    // shows up here.
    EXPECT_EQ(again.join(), text);
    // Each entry points back to the list that holds it, not to the one it was written from.
    EXPECT_EQ(reread.at(1)->list, &reread);
    EXPECT_TRUE(reread.at(0)->hasCriticalKeys());
    // The search ignores case for Cyrillic letters too: the stored nick is "Резервний".
    EXPECT_EQ(reread.findByNick("РЕЗЕРВНИЙ"), reread.at(1));
    EXPECT_EQ(reread.findByNick("missing"), nullptr);
    EXPECT_TRUE(logged.empty());
}

TEST_F(HsmTokensTest, ReadingSkipsTokensWithKeysItDoesNotAccept) {
    // There is no owner key in this template, so the sections that are kept also show that a
    // missing owner is accepted.
    const std::string good =
        "media=0\nnick=%s\nserial=01\ntokenName=T #01\nslot=%d\nflags=0\nmodifyDate=7\n";
    struct Case {
        const char* name;
        std::string section;
        bool kept;
        // The key that a log line must name in single quotes, or null when the section is kept.
        const char* badKey;
    };
    // 64 characters is the first length refused and 63, from substr(1), the last one accepted.
    // Reading refuses a long nick, whereas setNick() cuts it.
    const std::string nick64(64, 'n');
    const Case cases[] = {
        {"complete", tcs::format(good.c_str(), "ok", 1), true, nullptr},
        {"64-character nick", tcs::format(good.c_str(), nick64.c_str(), 2), false, "nick"},
        {"63-character nick", tcs::format(good.c_str(), nick64.substr(1).c_str(), 3), true,
         nullptr},
        {"slot -1", tcs::format(good.c_str(), "s", -1), false, "slot"},
        {"no media", "nick=m\nserial=1\ntokenName=x\nslot=1\nflags=0\n", false, "media"},
        {"flags not a number", "media=0\nnick=f\nserial=1\ntokenName=x\nslot=1\nflags=zz\n", false,
         "flags"},
        {"owner of 65 bytes kept empty",
         tcs::format(good.c_str(), "o", 4) + "owner=" + std::string(65, 'w') + "\n", true, nullptr},
    };
    // The count is one more than the seven cases, so reading also looks for [token.7], which the
    // text does not have; that must not make fromIni() fail.
    std::string text = tcs::format("[hsm]\ncount=%d\n", static_cast<int>(std::size(cases)) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        text += tcs::format("[token.%d]\n", static_cast<int>(i)) + cases[i].section;
    }
    // The last index has no section at all.
    TCHSMTokens list;
    ASSERT_TRUE(list.fromIni(TCSIniFile::fromText(text)));

    // index runs over the kept tokens only. The three kept cases must end up at 0, 1 and 2 without
    // gaps, in the order of the file.
    std::size_t index = 0;
    std::size_t badLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kept) {
            ASSERT_LT(index, list.count());
            // Holds for the case with a 65-byte owner as well: the text is dropped whole, not cut,
            // and the token stays.
            EXPECT_EQ(list.at(index)->owner, std::string());
            ++index;
        }
        if (c.badKey != nullptr) {
            ++badLines;
            bool found = false;
            for (const LogLine& line : logged) {
                found = found ||
                        (line.code == kHsmListBadParameter &&
                         line.text.find(std::string("'") + c.badKey + "'") != std::string::npos);
            }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_EQ(list.count(), index);
    // A lower bound only: the four refused sections need a line each, and further lines are
    // allowed.
    EXPECT_GE(logged.size(), badLines);
    EXPECT_EQ(list.at(0)->modifyDate, 7);
    EXPECT_EQ(list.at(1)->nick, nick64.substr(1));
}

TEST_F(HsmTokensTest, CountZeroOrMissingIsAnEmptyListAndNoSectionFails) {
    // The count decides, not the sections: with count=0 the [token.0] section is ignored, and a
    // missing count reads as zero.
    for (const char* text : {"[hsm]\ncount=0\n[token.0]\nmedia=0\n", "[hsm]\n"}) {
        SCOPED_TRACE(text);
        TCHSMTokens list;
        // An entry from before the load, which a successful load of an empty list has to remove.
        list.append(token("left over", 1, 0));
        const std::string content = text;
        list.setLoader(loadText);
        list.setUserData(reinterpret_cast<std::intptr_t>(&content));
        EXPECT_TRUE(list.load(true));
        EXPECT_EQ(list.count(), 0u);
    }
    EXPECT_TRUE(logged.empty());

    const std::string other = "[other]\ncount=1\n";
    TCHSMTokens list;
    list.setLoader(loadText);
    list.setUserData(reinterpret_cast<std::intptr_t>(&other));
    // The argument decides whether the failure is logged: false keeps the log empty, true adds one
    // line with the code.
    EXPECT_FALSE(list.load(false));
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(list.load(true));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].code, kHsmListNoSection);
}

TResult failingLoader(TCSIniFile&, std::intptr_t) {
    return 0xC0800002u;
}

TResult failingSaver(const TCStringList&, std::intptr_t) {
    return 0xC0800003u;
}

TResult capturingSaver(const TCStringList& lines, std::intptr_t userData) {
    *reinterpret_cast<TCString*>(userData) = lines.join();
    return 0x80000001u;  // a warning still counts as success
}

TEST_F(HsmTokensTest, LoadAndSaveFollowTheirBindings) {
    TCHSMTokens list;
    list.append(token("kept", 1, 0));
    // A missing binding is no error to report: load and save return false and log nothing, even
    // when asked to.
    EXPECT_FALSE(list.load(true));
    EXPECT_EQ(list.count(), 1u) << "no loader: the list is left as it is";
    EXPECT_FALSE(list.save(true)) << "neither saver nor path";
    EXPECT_TRUE(logged.empty());

    list.setLoader(failingLoader);
    EXPECT_FALSE(list.load(true));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].code, 0xC0800002u);

    TCString saved;
    // The failed load above emptied the list, so this is its only entry and the saved text says
    // count=1, not 2.
    list.append(token("again", 2, 0));
    list.setSaver(capturingSaver);
    // Loader and saver share this one value; the failing loader still bound ignores it.
    list.setUserData(reinterpret_cast<std::intptr_t>(&saved));
    EXPECT_TRUE(list.save(true));
    EXPECT_NE(saved.find("count=1"), TCString::npos);

    logged.clear();
    list.setSaver(failingSaver);
    EXPECT_FALSE(list.save(false));
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(list.save(true));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].code, 0xC0800003u);
}

TEST_F(HsmTokensTest, SavesIntoItsFileAndReportsAFileItCannotWrite) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("kw-hsm-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const TCString path = (folder / "hsmTokens.ini").string();
    TCHSMTokens list;
    list.append(token("filed", 5, 0));
    list.setFilePath(path);
    EXPECT_TRUE(list.save(true));
    TCHSMTokens reread;
    // Reads the file by its path and not through load(), so the check does not depend on a loader.
    ASSERT_TRUE(reread.fromIni(TCSIniFile(path)));
    ASSERT_EQ(reread.count(), 1u);
    EXPECT_STREQ(reread.at(0)->nick, "filed");

    // The folder "missing" is never created, so the file cannot be opened for writing. The single
    // log line expected below also shows that the first save logged nothing.
    list.setFilePath((folder / "missing" / "hsmTokens.ini").string());
    EXPECT_FALSE(list.save(true));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].code, kHsmListFileWrite);
    EXPECT_NE(logged[0].text.find("missing"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST_F(HsmTokensTest, CopiesCutTextsAtTheirArraysAndKeepTheirSessionToThemselves) {
    TCHSMTokenDescriptor d;
    // 80 characters are cut to 63, the same limit that reading applies to a nick.
    d.setNick(std::string(80, 'x'));
    // 64 one-byte letters and a two-byte one make 66 bytes; neither byte of the last letter may
    // remain, or the text would end in broken UTF-8.
    d.setOwner(std::string(64, 'o') + "ф");
    EXPECT_EQ(std::string(d.nick).size(), 63u);
    EXPECT_EQ(std::string(d.owner), std::string(64, 'o')) << "no half character";
    const TCHSMTokenDescriptor copy(d);
    EXPECT_STREQ(copy.nick, d.nick);
    EXPECT_EQ(copy.token, nullptr);
}

}  // namespace
