// The texts of the jCMP facility: socket numbers in the low bits, every other code whole.
#include <baselib/messages.h>

#include <gtest/gtest.h>

#include "jcmptestlog.h"

namespace {

using JcmpFacilityTest = JcmpTestBase;

TEST_F(JcmpFacilityTest, CodesGiveTheirTexts) {
    const struct {
        TResult code;
        const char* text;
    } cases[] = {
        {0xC0C0274Du, "WSAECONNREFUSED:В соединении отказано (возможно, не загружен сервер)"},
        {0xC0C02746u, "WSAECONNRESET:Cоединение закрыто сервером"},
        {0xC0C0274Cu, "WSAESHUTDOWN:Истекло время ожидания"},
        {0xC0C02726u, "WSAEFAULT:Неверно заданы параметры"},  // 10022 shares the text of 10014
        {0xC0C02AF9u, "WSAHOST_NOT_FOUND:Хост соединения не найден"},
        {0xC0C02711u, "Внутренняя ошибка системы"},  // 10001: a number without a text
        {0xC0C00194u, "Ресурс не найден"},
        {0xC0C001F4u, "Внутренняя ошибка сервера"},
        {0xC0C00327u, "LyX_jCMP_INDY_EXCEPTION"},
        {0xC0C0032Du, "Операция отменена"},
        {0xC0C00192u, "Неопределенный код ошибки"},  // 402 has no text
        {0x00C00194u, "Неопределенный код ошибки"},  // the table holds error codes only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tcs::format("0x%08X", c.code));
        EXPECT_EQ(jcmpCodeText(c.code), c.text);
    }
    EXPECT_EQ(BLIB_GetTextMessage(0xC0C00321u), "Ошибка разбора данных");
    EXPECT_EQ(BLIB_GetFacilityShortName(0xC0C00321u), "jCMP");
    EXPECT_EQ(BLIB_GetFacilityCaption(0xC0C00321u), "jCMP-сервер");
}

TEST_F(JcmpFacilityTest, TextsFollowTheLanguage) {
    setCurrentLanguageID(kLangEnglish);
    EXPECT_NE(jcmpCodeText(0xC0C00194u), "Ресурс не найден");
    EXPECT_FALSE(jcmpCodeText(0xC0C00194u).empty());
}

}  // namespace
