// The rules of the container prompt, the password dialog and the views, without widgets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "baselib/passwords.h"
#include "baselib/translation.h"
#include "dialogs/passwordrules.h"
#include "dialogs/promptrules.h"
#include "dialogs/quickfill.h"
#include "dialogs/viewrules.h"

namespace {

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kwdlg-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Two device types besides files: 'T' (a token reader) and the HSM type.
class FakeDevices : public TCKeyDevices {
  public:
    void initLib() override {}
    void setProgress(std::function<void(const TCString&)>, std::function<void()>) override {}
    std::vector<TCDeviceType> supportedDevices() override {
        return {{"Файл", kFileContainerType}, {"Токен", 'T'}, {"HSM", kHsmDeviceType}};
    }
    std::vector<TCDeviceEntry> devicesList(const TCString&) override {
        ++listQueries;
        return connected;
    }
    bool isFileContainer(const TCString& path) override {
        return path.size() < 2 || path[1] != ':';
    }
    char containerType(const TCString& path) override {
        return isFileContainer(path) ? kFileContainerType : path[0];
    }
    TResult fileExistsEx(const TCString&, const char*, int) override {
        ++existQueries;
        return existsAnswer;
    }
    TResult cleanStorage(const TCString& path, const char*) override {
        cleaned.push_back(path);
        return kResultOk;
    }

    std::vector<TCDeviceEntry> connected;
    TResult existsAnswer = kKeysAbsent;
    int listQueries = 0;
    int existQueries = 0;
    std::vector<TCString> cleaned;
};

// Answers questions in order and records every message.
class ScriptedAsker : public TCPromptAsker {
  public:
    void error(const TCString& text) override { shown.push_back("error: " + text); }
    bool askYesNo(const TCString& text) override { return answer("yesno: " + text); }
    bool askOkCancel(const TCString& text) override { return answer("okcancel: " + text); }
    void inform(const TCString& text) override { shown.push_back("inform: " + text); }
    void libraryError(TResult, const TCString& caption) override {
        shown.push_back("library: " + caption);
    }
    bool selectDevice(const std::vector<TCDeviceEntry>& list, TCString& path) override {
        shown.push_back("device list");
        if (!answer("select")) {
            return false;
        }
        path = list.back().text;
        return true;
    }
    void trace(const TCString&) override {}

    std::deque<bool> answers;
    std::vector<TCString> shown;

  private:
    bool answer(const TCString& question) {
        shown.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        const bool given = answers.front();
        answers.pop_front();
        return given;
    }
};

class PromptChecksTest : public ::testing::Test {
  protected:
    void SetUp() override { setCurrentLanguageID(kLangRussian); }
    void TearDown() override { resetCurrentLanguageID(); }
    FakeDevices devices;
    ScriptedAsker asker;
    ScratchDir dir;
};

}  // namespace

TEST(PromptPaths, OnlyAMissingExtensionBecomesPfx) {
    struct Case {
        const char* path;
        const char* accepted;
    };
    const Case cases[] = {
        {"/home/u/keys/ivanov", "/home/u/keys/ivanov.pfx"},
        {"/home/u/keys/readme.txt", "/home/u/keys/readme.txt"},
        {"/home/u/keys/ivanov.PFX", "/home/u/keys/ivanov.PFX"},
        {"/home/u/my.keys/ivanov", "/home/u/my.keys/ivanov.pfx"},
        {"ivanov", "ivanov.pfx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(withDefaultPfxExtension(c.path, true), c.accepted);
    }
    // A file the user chose keeps its name even without an extension.
    ScratchDir dir;
    const TCString bare = dir.file("keys");
    std::ofstream(bare) << "x";
    EXPECT_EQ(withDefaultPfxExtension(bare, true), bare);
    EXPECT_EQ(withDefaultPfxExtension("T:reader 1", false), "T:reader 1");
    EXPECT_EQ(deviceTypePrefix('T'), "T:");
    EXPECT_EQ(deviceTypePrefix(kFileContainerType), "");
}

TEST(PromptDeviceTypes, HsmNeedsItsOptionBit) {
    FakeDevices devices;
    struct Case {
        bool write;
        std::uint32_t options;
        std::size_t offered;
    };
    const Case cases[] = {{false, 0, 2}, {false, 8, 3}, {false, 16, 2},
                          {true, 8, 2},  {true, 16, 3}, {true, 24, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "write " << c.write << " options " << c.options);
        EXPECT_EQ(offeredDeviceTypes(devices.supportedDevices(), c.write, c.options).size(),
                  c.offered);
    }
}

TEST(PromptHistory, NamesAndSwitching) {
    EXPECT_EQ(promptHistoryBaseName("keywizard", "", false), "keywizard");
    EXPECT_EQ(promptHistoryBaseName("keywizard", "New", true), "keywizardNew_Sv");
    const std::vector<TCString> history{"a.pfx", "b.pfx", "c.pfx"};
    EXPECT_EQ(switchedHistoryEntry(history, "a.pfx"), 1);
    EXPECT_EQ(switchedHistoryEntry(history, "b.pfx"), 0);
    EXPECT_EQ(switchedHistoryEntry(history, "c.pfx"), -1);
    EXPECT_EQ(switchedHistoryEntry({"a.pfx"}, "a.pfx"), -1);
}

TEST(DeviceList, HeaderClicksSortAndReverse) {
    TCDeviceSortOrder order;  // column 0, ascending at first
    order = nextDeviceSortOrder(order, 0);
    EXPECT_EQ(order.column, 0);
    EXPECT_FALSE(order.ascending);
    order = nextDeviceSortOrder(order, 2);
    EXPECT_EQ(order.column, 2);
    EXPECT_TRUE(order.ascending);
    order = nextDeviceSortOrder(order, 2);
    EXPECT_FALSE(order.ascending);
}

TEST(PromptOkButton, PasswordLengthAndPath) {
    EXPECT_TRUE(promptOkEnabled(false, "", 8, ""));
    EXPECT_FALSE(promptOkEnabled(true, "1234567", 8, "k.pfx"));
    EXPECT_FALSE(promptOkEnabled(true, "  1234567  ", 8, "k.pfx"));
    EXPECT_TRUE(promptOkEnabled(true, "пароль12", 8, "k.pfx"));  // characters, not bytes
    EXPECT_FALSE(promptOkEnabled(true, "12345678", 8, ""));
}

TEST_F(PromptChecksTest, BareTypeWithOneDeviceTakesItWithoutTheList) {
    devices.connected = {{"T:reader 1"}};
    TCPromptChecks checks(devices, asker, 0, 0);
    TCString accepted;
    EXPECT_TRUE(checks.validate("T:", "", accepted));
    EXPECT_EQ(accepted, "T:reader 1");
    EXPECT_TRUE(asker.shown.empty());
}

TEST_F(PromptChecksTest, BareTypeWithoutDevicesStaysOpen) {
    TCPromptChecks checks(devices, asker, 0, 0);
    TCString accepted;
    EXPECT_FALSE(checks.validate("T:", "", accepted));
    ASSERT_EQ(asker.shown.size(), 1u);
    EXPECT_EQ(asker.shown[0], "error: Нет ни одного подключенного носителя выбранного типа!");
}

TEST_F(PromptChecksTest, BareTypeWithSeveralDevicesAsksAndHonoursCancel) {
    devices.connected = {{"T:reader 1"}, {"T:reader 2"}};
    TCPromptChecks checks(devices, asker, 0, 0);
    TCString accepted;
    asker.answers = {true};
    EXPECT_TRUE(checks.validate("T:", "", accepted));
    EXPECT_EQ(accepted, "T:reader 2");
    asker.answers = {false};
    EXPECT_FALSE(checks.validate("T:", "", accepted));
}

TEST_F(PromptChecksTest, ReadModeNeverQueriesTheDevice) {
    devices.existsAnswer = kKeysPresent;
    TCPromptChecks checks(devices, asker, 0, 0);
    EXPECT_TRUE(checks.checkOverwrite("T:reader 1", "secret"));
    EXPECT_EQ(devices.existQueries, 0);
}

TEST_F(PromptChecksTest, ExistingFileIsReplacedOnlyAfterYes) {
    // Any extension: the chosen file itself is the one replaced.
    const TCString path = dir.file("keys.nctx");
    std::ofstream(path) << "x";
    TCPromptChecks checks(devices, asker, 1, 0);
    asker.answers = {false, true};
    TCString accepted;
    EXPECT_FALSE(checks.validate(path, "", accepted));
    EXPECT_EQ(accepted, path);
    EXPECT_TRUE(checks.checkOverwrite(path, ""));
    EXPECT_EQ(asker.shown[0].rfind("yesno: Заменить обнаруженный файл", 0), 0u);
}

TEST_F(PromptChecksTest, NewFileNeedsAWritableFolder) {
    TCPromptChecks checks(devices, asker, 1, 0);
    EXPECT_TRUE(checks.checkOverwrite(dir.file("new.pfx"), ""));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.pfx.tmp")));
    EXPECT_TRUE(asker.shown.empty());
    EXPECT_FALSE(checks.checkOverwrite(dir.file("missing/new.pfx"), ""));
    ASSERT_EQ(asker.shown.size(), 1u);
    EXPECT_EQ(asker.shown[0].rfind("error: Программе не удалось создать тестовый файл", 0), 0u);
}

TEST_F(PromptChecksTest, HsmTokenWithKeysIsRefused) {
    devices.existsAnswer = kKeysPresent;
    TCPromptChecks checks(devices, asker, 1, 0);
    EXPECT_FALSE(checks.checkOverwrite("$:token1", "pin"));
    ASSERT_EQ(asker.shown.size(), 1u);
    EXPECT_NE(asker.shown[0].find("inform: На HSM-токене '$:token1'"), TCString::npos);
    EXPECT_TRUE(devices.cleaned.empty());
}

TEST_F(PromptChecksTest, DeviceWithKeysIsCleanedAfterOk) {
    devices.existsAnswer = kKeysPresent;
    TCPromptChecks checks(devices, asker, 1, 0);
    asker.answers = {false, true};
    EXPECT_FALSE(checks.checkOverwrite("T:reader 1", "pin"));
    EXPECT_TRUE(devices.cleaned.empty());
    EXPECT_TRUE(checks.checkOverwrite("T:reader 1", "pin"));
    EXPECT_EQ(devices.cleaned, std::vector<TCString>{"T:reader 1"});
}

TEST_F(PromptChecksTest, DeviceQueryFailureIsShownAndRefused) {
    devices.existsAnswer = 0xC0800005u;
    TCPromptChecks checks(devices, asker, 1, 0);
    EXPECT_FALSE(checks.checkOverwrite("T:reader 1", "pin"));
    ASSERT_EQ(asker.shown.size(), 1u);
    EXPECT_EQ(asker.shown[0], "library: Поиск аналогичных ключей на носителе 'T:reader 1'");
}

TEST(PasswordRules, SaveButton) {
    struct Case {
        const char* changed;
        const char* other;
        bool enabled;
    };
    const Case cases[] = {
        {"1234567", "1234567", false},  // below the minimum even when equal
        {"12345678", "12345678", true},    {"12345678", "12345679", false},
        {"Abcdefgh", "abcdefgh", false},  // case-sensitive
        {"пароль12", "пароль12", true},   // characters, not bytes
        {"1234567890", "12345678", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        EXPECT_EQ(passwordSaveEnabled(c.changed, c.other, 8), c.enabled);
    }
    EXPECT_EQ(passwordFieldLength(0), 31);
    EXPECT_EQ(passwordFieldLength(32), 32);
}

TEST(PasswordRules, QualityAndTestPassword) {
    EXPECT_FALSE(passwordAcceptable("aaaaaaaa", ""));
    EXPECT_TRUE(passwordAcceptable("aaaaaaaa", "aaaaaaaa"));  // the test password skips the test
    EXPECT_TRUE(passwordAcceptable("Vx7#kLm9pQ", ""));
    EXPECT_FALSE(passwordAcceptable("", ""));  // no test password: an empty one is no pass
}

TEST(PasswordRules, HotKeysFillOnlyConfiguredPasswords) {
    setQuickFillPasswords({});
    EXPECT_EQ(passwordHotKeyFill(1, ""), "");
    EXPECT_EQ(passwordHotKeyFill(2, "t"), "");
    setQuickFillPasswords({"second-Pass1", "third-Pass1", "open"});
    EXPECT_EQ(passwordHotKeyFill(1, "t"), "t");
    EXPECT_EQ(passwordHotKeyFill(2, "t"), "second-Pass1");
    EXPECT_EQ(passwordHotKeyFill(3, "t"), "third-Pass1");
    setQuickFillPasswords({});
}

TEST(ChainRules, ImagesFirstMatchWins) {
    const std::pair<std::uint32_t, int> cases[] = {{0x400 | 0x1, 13}, {0x1 | 0x2000, 14},
                                                   {0x2000, 11},      {0x20000 | 0x10000, 9},
                                                   {0x10000, 8},      {0, 12}};
    for (const auto& [flags, image] : cases) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(certificateImageIndex(flags), image);
    }
    EXPECT_TRUE(chainRowHighlighted(0x10000));
    EXPECT_FALSE(chainRowHighlighted(0x10000 | 0x20000));
    EXPECT_FALSE(chainRowHighlighted(0));
}

TEST(ChainRules, NoTwoSeparatorsSideBySide) {
    // [ok hidden][cancel] | [load hidden][add hidden][save hidden] | [crt hidden][print] | [verify]
    const std::vector<TCToolButtonState> bar = {{false, false}, {false, true},  {true, true},
                                                {false, false}, {false, false}, {false, false},
                                                {true, true},   {false, false}, {false, true},
                                                {true, true},   {false, true},  {true, true}};
    EXPECT_EQ(redundantSeparators(bar), std::vector<int>{2});
}
