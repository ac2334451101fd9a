// Progress texts of token work reach the hook, and the end call comes once per operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/translation.h"
#include "tokenstore/progress.h"

namespace {

// Texts and end calls share one list, so a test can check the order in which they arrive and not
// only how many there were.
struct Recorder {
    std::vector<std::string> events;
};

// The recorder comes back through the untyped pointer given at registration. The prefix keeps a
// progress text apart from the plain "end" entry.
void onText(const char* text, void* user) {
    static_cast<Recorder*>(user)->events.push_back(std::string("text:") + text);
}
void onEnd(void* user) {
    static_cast<Recorder*>(user)->events.push_back("end");
}

class Progress : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(setCurrentLanguageID(kLangRussian), kResultOk);
        setP11ProgressHook(onText, onEnd, &recorder_);
    }
    void TearDown() override {
        // The hook was given the address of a member of this fixture, so it is dropped before the
        // fixture is destroyed.
        setP11ProgressHook(nullptr, nullptr, nullptr);
        resetCurrentLanguageID();
    }
    Recorder recorder_;
};

TEST_F(Progress, NestedOperationsEndOnce) {
    {
        TCP11ProgressScope outer("Инициализация HSM-токена");
        TCP11ProgressScope inner("Подключение к HSM-токену");
    }
    { TCP11ProgressScope next("Поиск ключей на HSM-токене"); }
    // Both nested scopes close at the same brace, yet one "end" stands between the second and
    // third texts.
    EXPECT_EQ(
        recorder_.events,
        (std::vector<std::string>{"text:Инициализация HSM-токена", "text:Подключение к HSM-токену",
                                  "end", "text:Поиск ключей на HSM-токене", "end"}));
}

TEST_F(Progress, NothingIsReportedWithoutAHook) {
    // SetUp has already registered the recorder, so it must be taken out here.
    setP11ProgressHook(nullptr, nullptr, nullptr);
    { TCP11ProgressScope scope("Поиск ключей на HSM-токене"); }
    EXPECT_TRUE(recorder_.events.empty());
}

}  // namespace
