/*
 * Checks the decisions made when the wizard starts: which command the arguments ask for, which
 * language is stored and used, which settings file is read and what the CA facility's messages
 * say. The tests call the start-up functions directly and compare what they return or leave in the
 * language store. A stored language would carry over, so the fixture gives each test its own
 * folder and the argument loops clear the store before each case.
 */
#include "wizard/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "testpki.h"

namespace {

// Every test keeps the stored language in a folder of its own.
class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last argument 1 lets setenv replace a value left by the environment or by the test
        // before, whose folder was another one.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        resetCurrentLanguageID();
    }
    testpki::TempDir dir;
};

TEST_F(StartUp, LanguageArgumentsAsTheyAreSpelled) {
    struct Case {
        std::vector<std::string> args;
        int stored;  // -1: nothing stored
    };
    // The first argument is taken as the program's name and not examined, so a lone -lang=1 stores
    // nothing. When the option is repeated the last one counts: -lang=1 followed by /Lang=3 stores
    // 3. An unusable value such as x or -3 stores nothing, yet the command stays Run.
    const Case cases[] = {
        {{"kw", "-lang=1"}, 1},   {{"kw", "/lang=1"}, 1},   {{"kw", "-LANG=3"}, 3},
        {{"kw", "-lang=01"}, 1},  {{"kw", "-lang="}, -1},   {{"kw", "-lang=x"}, -1},
        {{"kw", "-lang=-3"}, -1}, {{"kw", "-langx=1"}, -1}, {{"kw", "-lang=1", "/Lang=3"}, 3},
        {{"-lang=1"}, -1},
    };
    ASSERT_GT(std::size(cases), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::filesystem::remove_all(dir.file("config"));
        EXPECT_EQ(parseCommandLine(c.args).command, TWizardCommand::Run);
        EXPECT_EQ(getStoredLanguageID(), c.stored);
    }
}

// Only "--" options are the program's to refuse: Qt's own take one dash. A program that is not
// to run stores no language.
TEST_F(StartUp, HelpVersionAndUnknownDoubleDashOptionsStopBeforeAnythingIsStored) {
    const struct {
        std::vector<std::string> args;
        TWizardCommand command;
        std::string wrong;
    } cases[] = {
        {{"kw", "-lang=3", "--help"}, TWizardCommand::Help, ""},
        {{"kw", "--version", "-lang=3"}, TWizardCommand::Version, ""},
        {{"kw", "-lang=3", "--colour"}, TWizardCommand::Wrong, "--colour"},
        {{"kw", "--lang=3"}, TWizardCommand::Wrong, "--lang=3"},
        {{"kw", "--", "-lang=3"}, TWizardCommand::Wrong, "--"},
        {{"--help", "-lang=3", "-platform", "offscreen"}, TWizardCommand::Run, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::filesystem::remove_all(dir.file("config"));
        const TWizardCommandLine commandLine = parseCommandLine(c.args);
        EXPECT_EQ(commandLine.command, c.command);
        EXPECT_EQ(commandLine.wrongArgument, c.wrong);
        // The one case that runs carries -lang=3 and must store it. In the others -1 shows that
        // nothing was written, even where -lang=3 stands before the option that stops the program.
        EXPECT_EQ(getStoredLanguageID(), c.command == TWizardCommand::Run ? 3 : -1);
    }
}

TEST_F(StartUp, FirstRunStoresUkrainianAndAStoredChoiceStays) {
    settleLanguage();
    EXPECT_EQ(getStoredLanguageID(), kLangUkrainian);
    EXPECT_EQ(getCurrentLanguageID(), kLangUkrainian);
    storeLanguageID(kLangEnglish);
    settleLanguage();
    EXPECT_EQ(getStoredLanguageID(), kLangEnglish);
    // A choice made during the run waits for the next start.
    EXPECT_EQ(getCurrentLanguageID(), kLangUkrainian);
}

TEST_F(StartUp, ServiceUrlComesFromTheEmptySectionOnlyCutTo259) {
    // A value of 259 characters passes whole; with bcd appended it has 262 and loses the last
    // three.
    const std::string exact(259, 'a');
    const struct {
        std::string text;
        std::string url;
    } cases[] = {
        {"[]\nhttpRA=http://ra.local/api\n", "http://ra.local/api"},
        {"[main]\nhttpRA=http://ra.local/api\n", ""},
        {"[]\nhttpRA=" + exact + "\n", exact},
        {"[]\nhttpRA=" + exact + "bcd\n", exact},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("keywizard.ini");
        testpki::writeFile(path, c.text);
        EXPECT_EQ(readRegistrationServiceUrl(path), c.url) << c.text;
    }
    EXPECT_EQ(readRegistrationServiceUrl(dir.file("none.ini")), "");
}

TEST_F(StartUp, SettingsFileIsBesideTheProgramElseInTheSystemConfiguration) {
    const std::string program = dir.file("keywizard");
    const std::string etc = dir.file("etc");
    // No settings file exists yet, so the system folder is chosen, or the path beside the program
    // when no such folder is given. Once the file beside the program is written, it wins over etc.
    EXPECT_EQ(programSettingsPath(program, etc), etc + "/keywizard.ini");
    EXPECT_EQ(programSettingsPath(program, ""), program + ".ini");
    testpki::writeFile(program + ".ini", "[]\n");
    EXPECT_EQ(programSettingsPath(program, etc), program + ".ini");
}

TEST_F(StartUp, QuickFillPasswordsExistOnlyWhereConfigured) {
    const std::string path = dir.file("keywizard.ini");
    testpki::writeFile(path, "[]\nQuickFillPassword2=Second-Pass-2\nQuickFillOpenPassword=open\n");
    EXPECT_EQ(readProgramSetting(path, "QuickFillPassword2"), "Second-Pass-2");
    EXPECT_EQ(readProgramSetting(path, "QuickFillOpenPassword"), "open");
    EXPECT_EQ(readProgramSetting(path, "QuickFillPassword3"), "");
    // Names match as a whole: this one is only the beginning of a configured name and yields
    // nothing.
    EXPECT_EQ(readProgramSetting(path, "QuickFillPassword"), "");
}

TEST_F(StartUp, CAFacilityTextsAndUnknownCodes) {
    setCurrentLanguageID(kLangRussian);
    registerCAFacility();
    EXPECT_EQ(BLIB_GetTextMessage(0xC0900258u), "Неверный запрос");
    EXPECT_EQ(BLIB_GetTextMessage(0xC09002C1u), "Версия НТТР не поддерживается");
    EXPECT_EQ(BLIB_GetTextMessage(0xC890001Du), "Ошибка издания СОС");
    EXPECT_EQ(BLIB_GetFacilityShortName(0xC890001Eu), "CA");
    EXPECT_EQ(BLIB_GetTextMessage(0xC0900003u), "Неизвестный код");
    EXPECT_EQ(BLIB_GetFacilityShortName(0xC0900001u), "CA");
    setCurrentLanguageID(kLangEnglish);
    // The language changes after registration, so the text has to be picked at the lookup.
    EXPECT_EQ(BLIB_GetTextMessage(0xC09002BFu), "Service unavailable");
}

}  // namespace
