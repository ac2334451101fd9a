/*
 * Checks the password length rules, the quality levels and the detection of the keyboard layout.
 * The limits and test password set by setPassMinMax are shared by the process and steer both
 * checkPasswLen8 and passwordQuality, so the fixture sets 8 to 32 before each of its tests and the
 * defaults afterwards. The layout tests need no fixture: one parses setting texts, the other
 * changes an environment variable and restores it.
 */
#include "baselib/passwords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class PasswordRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(setPassMinMax(8, 32, "")); }
    void TearDown() override { setPassMinMax(kDefaultPasswordMin, kDefaultPasswordMax, ""); }
};

TEST_F(PasswordRulesTest, LimitsAndTestPasswordTravelThrough) {
    int minLength = -1;
    int maxLength = -1;
    EXPECT_EQ(getPassMinMax(minLength, maxLength), "");
    EXPECT_EQ(minLength, 8);
    EXPECT_EQ(maxLength, 32);

    ASSERT_TRUE(setPassMinMax(6, 20, "QuickFill-1"));
    EXPECT_EQ(getPassMinMax(minLength, maxLength), "QuickFill-1");
    EXPECT_EQ(minLength, 6);
    EXPECT_EQ(maxLength, 20);

    // Limits no buffer can hold are cut; impossible ones are refused and change nothing.
    ASSERT_TRUE(setPassMinMax(8, 100, "x"));
    getPassMinMax(minLength, maxLength);
    EXPECT_EQ(maxLength, 32);
    EXPECT_FALSE(setPassMinMax(-1, 32, "changed"));
    EXPECT_FALSE(setPassMinMax(33, 32, "changed"));
    EXPECT_EQ(getPassMinMax(minLength, maxLength), "x");
}

TEST_F(PasswordRulesTest, BufferGetsTheCutTerminatedPassword) {
    char buffer[kPasswordBufferSize];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_TRUE(checkPasswLen8("Secret#2024", buffer));
    EXPECT_STREQ(buffer, "Secret#2024");

    // The buffer is filled even when the check fails, so the result must be tested and not the
    // buffer.
    EXPECT_FALSE(checkPasswLen8("short", buffer)) << "below the minimum";
    EXPECT_STREQ(buffer, "short");

    const std::string overlong(40, 'a');
    EXPECT_FALSE(checkPasswLen8(overlong, buffer));
    EXPECT_EQ(std::strlen(buffer), 32u);

    // Lengths count characters: 17 two-byte letters fit whole, 33 are cut to 32 whole letters.
    std::string cyrillic;
    for (int i = 0; i < 17; ++i) {
        cyrillic += "ж";
    }
    EXPECT_TRUE(checkPasswLen8(cyrillic, buffer));
    EXPECT_EQ(std::string(buffer), cyrillic);
    for (int i = 17; i < 33; ++i) {
        cyrillic += "ж";
    }
    EXPECT_FALSE(checkPasswLen8(cyrillic, buffer));
    // 32 letters of two bytes make 64 bytes, so the buffer needs at least 65 with the terminator.
    EXPECT_EQ(std::strlen(buffer), 64u);
    EXPECT_EQ(std::string(buffer), cyrillic.substr(0, 64));
    // A buffer smaller than the password still never cuts inside a letter.
    char small[6];
    EXPECT_FALSE(checkPasswLen8(cyrillic, small, sizeof small));
    // Five bytes are free before the terminator. Two letters take four, and the fifth byte could
    // hold only half a letter.
    EXPECT_EQ(std::string(small), cyrillic.substr(0, 4));

    char tiny[4];
    // Eight characters meet the minimum, but a password that had to be cut for the buffer still
    // fails.
    EXPECT_FALSE(checkPasswLen8("abcdefgh", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "abc");
    EXPECT_FALSE(checkPasswLen8("abcdefgh", nullptr, 0));
}

struct QualityCase {
    const char* password;
    int quality;
};

// Quality runs from 0 to 6, and a failed length check gives 0 whatever the password holds. The
// second sample has 35 characters, three above the maximum. Lower levels name the worst flaw
// found, as "Password2024!" stays at 3 despite its four kinds of characters.
TEST_F(PasswordRulesTest, QualityLevels) {
    const QualityCase cases[] = {
        {"Ab1!", 0},                                 // too short
        {"Kk1-Kk1-Kk1-Kk1-Kk1-Kk1-Kk1-Kk1-Kk1", 0},  // above the maximum
        {"zzzzzzzzzz", 1},                           // one character
        {"abcdefghij", 2},                           // one kind
        {"ЖОВТНЕВИЙ", 2},
        {"Password2024!", 3},  // well known behind the digits
        {"P@ssw0rd", 3},
        {"qwerty123", 3},
        {"Пароль123", 3},
        {"Tiger1234xy", 4},  // "1234"
        {"mapleQWERt", 4},   // keys in a row
        {"Rosesaaaab", 4},   // four times the same
        {"tigerlily57", 5},  // two kinds only
        {"Tiger-lily57", 6},
        {"Зелений-Гай9", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(passwordQuality(c.password), c.quality);
        // testPassword accepts a password whose quality reaches the requested level, so level 6
        // passes only the best ones and level 0 passes even quality 0.
        EXPECT_EQ(testPassword(c.password, 6) != 0, c.quality == 6);
        EXPECT_NE(testPassword(c.password, c.quality), 0);
        EXPECT_NE(testPassword(c.password, 0), 0);
    }
    EXPECT_EQ(testPassword("Tiger-lily57", 99), 1) << "levels above 6 mean 6";
}

TEST(KeyboardLayout, SettingTexts) {
    // Of several layouts the first counts, so "ua,us" gives ua.
    EXPECT_EQ(kbLayoutFromSettingText("XKBMODEL=\"pc105\"\nXKBLAYOUT=\"ua,us\"\n"), "ua");
    EXPECT_EQ(kbLayoutFromSettingText("XKBLAYOUT=ru"), "ru");
    EXPECT_EQ(kbLayoutFromSettingText("Section \"InputClass\"\n"
                                      "        Option \"XkbLayout\" \"us,ru\"\nEndSection\n"),
              "us");
    // A commented assignment is ignored and the variant is not taken for a layout, which leaves an
    // empty result.
    EXPECT_EQ(kbLayoutFromSettingText("# XKBLAYOUT=ua\nXKBVARIANT=\"\"\n"), "");
    EXPECT_EQ(kbLayoutFromSettingText(""), "");
}

TEST(KeyboardLayout, NamesFromTheEnvironment) {
    const char* saved = std::getenv("XKB_DEFAULT_LAYOUT");
    // The value is copied before the first setenv, which may invalidate the pointer from getenv.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XKB_DEFAULT_LAYOUT", "us,ua", 1);
    EXPECT_EQ(getKBLayoutNameSN3(), "eng");
    EXPECT_FALSE(getKBLayoutName().empty());
    setenv("XKB_DEFAULT_LAYOUT", "ru", 1);
    EXPECT_EQ(getKBLayoutNameSN3(), "rus");
    // A layout without a known name falls back to its own code, in capitals for the display name.
    setenv("XKB_DEFAULT_LAYOUT", "ge", 1);
    EXPECT_EQ(getKBLayoutNameSN3(), "ge");
    EXPECT_EQ(getKBLayoutName(), "GE");
    if (saved != nullptr) {
        setenv("XKB_DEFAULT_LAYOUT", savedValue.c_str(), 1);
    } else {
        unsetenv("XKB_DEFAULT_LAYOUT");
    }
}

}  // namespace
