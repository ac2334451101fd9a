/*
 * Checks how result codes become texts and how those texts reach a message box. A facility
 * registers a function that gives texts for its codes; lookups find it by the facility part of a
 * code, and the show functions put a formatted caption above the text found. The fixture registers
 * such a facility and replaces the box with recordBox, so nothing is displayed. Registration,
 * language and box function are shared by the process and are undone in TearDown.
 */
#include "baselib/messages.h"

#include "baselib/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The facility sits in the middle bits: 0xC0900018 and 0x80900006 both belong to it, though their
// top and low bits differ.
constexpr std::uint32_t kTestFacility = 0x00900000;

struct ShownBox {
    std::string text;
    int isError;
    std::uintptr_t extra;
};
std::vector<ShownBox> g_shown;

// The text is copied into a string, so the record does not depend on how long the caller's pointer
// lasts. The third argument returns the value given at installation, 77 in the fixture.
void recordBox(const char* text, int isError, std::uintptr_t extra) {
    g_shown.push_back({text, isError, extra});
}

TCString caTexts(TResult code) {
    switch (code) {
        case 0xC0900018u:
            return "База данных занята";
        case 0x80900006u:
            return "Отсутствует сертификат издателя";
        default:
            return "Неизвестный код";
    }
}

class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(setCurrentLanguageID(kLangRussian), kResultOk);  // the texts as written
        g_shown.clear();
        ASSERT_EQ(BLIB_AddFacilityMessages(kTestFacility, caTexts, "CA", "Сервер"), kResultOk);
        previous_ = qmrSetShowMessageFunc(recordBox, 77);
    }
    void TearDown() override {
        qmrSetShowMessageFunc(previous_);
        // Removal goes by facility number, so it also drops the replacement that one test
        // registers in place of caTexts.
        BLIB_RemoveFacilityMessages(kTestFacility);
        resetCurrentLanguageID();
    }
    TShowMessageFunc previous_ = nullptr;
};

TEST_F(MessagesTest, FacilityTextsAndCaptions) {
    EXPECT_EQ(BLIB_GetTextMessage(0xC0900018u), "База данных занята");
    EXPECT_EQ(qmrMessageByCode(0x80900006u), "Отсутствует сертификат издателя");
    // The facility is known but the code is not, so the answer is the default text of caTexts, not
    // the generic one with the number.
    EXPECT_EQ(BLIB_GetTextMessage(0xC0900FFFu), "Неизвестный код");
    EXPECT_EQ(BLIB_GetFacilityCaption(0xC0900018u), "Сервер");
    EXPECT_EQ(BLIB_GetFacilityCaption(kTestFacility), "Сервер");
    EXPECT_EQ(BLIB_GetFacilityShortName(0xC0900001u), "CA");

    // A code of a facility nobody registered gets a generic text with the code in it.
    EXPECT_NE(BLIB_GetTextMessage(0xC0A10005u).find("C0A10005"), std::string::npos);
    EXPECT_EQ(BLIB_GetFacilityCaption(0xC0A10005u), "");
    // baselib's own codes have their texts.
    EXPECT_EQ(BLIB_GetTextMessage(kErrUnknownLanguage), "Неизвестный номер языка");
}

TEST_F(MessagesTest, RegistrationIsCheckedAndReplaceable) {
    // A null text function is refused, and so is 0xC0900001, which carries more than the facility
    // bits. Both leave the fixture's registration in force until the valid call below replaces it.
    EXPECT_EQ(BLIB_AddFacilityMessages(kTestFacility, nullptr, "CA", "Сервер"),
              kErrInvalidArgument);
    EXPECT_EQ(BLIB_AddFacilityMessages(0xC0900001u, caTexts, "CA", "Сервер"), kErrInvalidArgument);
    ASSERT_EQ(BLIB_AddFacilityMessages(
                  kTestFacility, [](TResult) { return TCString("другой"); }, "CA2", nullptr),
              kResultOk);
    EXPECT_EQ(BLIB_GetTextMessage(0xC0900018u), "другой");
    // A null caption reads back as empty; the old one does not stay.
    EXPECT_EQ(BLIB_GetFacilityCaption(kTestFacility), "");
}

// The box text is the formatted caption, a line break and the text of the code. The second call
// shows a plain caption and passes 0 for isError, which arrives unchanged.
TEST_F(MessagesTest, ErrorBoxShowsCodeTextUnderFormattedCaption) {
    qmrShowErrorLibMessage(nullptr, 0xC0900018u, 1, "%s в файл \"%s\"", "Сохранение запроса",
                           "/tmp/a.rq7");
    BLIB_ShowErrorMessage(nullptr, 0xC0900018u, 0, "Регистрация сертификата");
    qmrShowErrorLibMessage(nullptr, 0xFFFFFFFFu, 1, "Ошибка загрузки \"%s\"", "x.crt");

    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[0].text, "Сохранение запроса в файл \"/tmp/a.rq7\"\nБаза данных занята");
    EXPECT_EQ(g_shown[0].isError, 1);
    EXPECT_EQ(g_shown[0].extra, 77u);
    EXPECT_EQ(g_shown[1].text, "Регистрация сертификата\nБаза данных занята");
    EXPECT_EQ(g_shown[1].isError, 0);
    EXPECT_EQ(g_shown[2].text, "Ошибка загрузки \"x.crt\"");  // -1 carries no text of its own
    EXPECT_EQ(BLIB_lastMesage(), "Ошибка загрузки \"x.crt\"");
}

TEST_F(MessagesTest, PlainErrorBoxAndLastMessage) {
    qmrShowErrorMessage(0xC0800002u, "Загрузка контейнера %s. %s!", "/k.pfx", "Нет доступа");
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, "Загрузка контейнера /k.pfx. Нет доступа!");
    EXPECT_EQ(g_shown[0].isError, 1);
    // Showing a message also records its code and text as the last message.
    EXPECT_EQ(BLIB_lastMessageCode(), 0xC0800002u);

    BLIB_SetLastMessage("Файл конфигурации %s не найден", "main.xcfg");
    EXPECT_EQ(BLIB_lastMesage(), "Файл конфигурации main.xcfg не найден");
    EXPECT_EQ(g_shown.size(), 1u);  // recording is not showing
}

TEST_F(MessagesTest, InstallReturnsPreviousAndDefaultIsStandardError) {
    // Null selects the default, which prints to standard error. The last line of this test gets
    // null back, so the default is reported as null and not as a function.
    EXPECT_EQ(qmrSetShowMessageFunc(nullptr), recordBox);
    testing::internal::CaptureStderr();
    qmrShowErrorLibMessage(nullptr, 0xC0900018u, 1, "Подпись");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Подпись\nБаза данных занята"), std::string::npos);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(qmrSetShowMessageFunc(recordBox, 77), nullptr);
}

}  // namespace
