// Error codes and texts of the SRV facility, and the address helper.
#include <gtest/gtest.h>

#include <baselib/messages.h>
#include <baselib/translation.h>

#include "securelink/errors.h"
#include "securelink/settings.h"

namespace {

// Checks how codes become texts, how socket error numbers become codes, which codes mean a lost
// connection, and how an address splits into host and port. The upper half of an SRV code is
// 0xC050; the lower half is a small number of the facility's own or a socket error, as in
// 0xC0502746, where 0x2746 is 10054. The language is shared state, so the fixture selects Russian
// before each text test and resets it afterwards.
class SrvTexts : public ::testing::Test {
  protected:
    void SetUp() override { setCurrentLanguageID(kLangRussian); }
    void TearDown() override { resetCurrentLanguageID(); }
};

TEST_F(SrvTexts, TextOfEachKindOfCode) {
    struct Case {
        TResult code;
        const char* text;
    };
    const Case cases[] = {
        {0xC0502746u, "WSAECONNRESET:Cоединение закрыто сервером"},
        {0xC050274Du, "WSAECONNREFUSED:В соединении отказано (возможно, не загружен сервер)"},
        {0xC050274Cu, "WSAETIMEDOUT:Истекло время ожидания"},
        {0xC0502711u, "Внутренняя ошибка системы"},  // 10001: not in the table
        {0xC0500018u, "Время ожидания запроса истекло"},
        {0xC0500025u, "Неизвестный код ошибки"},
        {0xC0500026u, "Неверный дескриптор соединения"},
        {0xC0800024u, "Неверный код ошибки"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.text, getCSocErrorText(c.code));
    }
    EXPECT_EQ("Неизвестный источник ошибки.", getCServerErrorText(0x80000001u));
    // The general function gives an SRV code the same text as the socket function.
    EXPECT_EQ(getCSocErrorText(0xC050000Au), getCServerErrorText(0xC050000Au));
}

TEST_F(SrvTexts, FacilityIsRegisteredAtLoad) {
    EXPECT_EQ("WSAECONNRESET:Cоединение закрыто сервером", BLIB_GetTextMessage(0xC0502746u));
    EXPECT_EQ("SRV", BLIB_GetFacilityShortName(0xC0500001u));
    EXPECT_EQ("Сервер", BLIB_GetFacilityCaption(0xC0500001u));
}

TEST_F(SrvTexts, StorageFacilityIsRegisteredAtLoad) {
    EXPECT_EQ("Контейнер с заданным именем отсутствует", BLIB_GetTextMessage(0xC0E00002u));
    EXPECT_EQ("Служба хранения данных не загружена", BLIB_GetTextMessage(0xC0E00008u));
    EXPECT_EQ("Неизвестный код ошибки", BLIB_GetTextMessage(0xC0E00009u));
    EXPECT_EQ("PST", BLIB_GetFacilityShortName(0xC0E00001u));
    // The double space belongs to the expected caption.
    EXPECT_EQ("Работа со службой  хранения данных", BLIB_GetFacilityCaption(0xC0E00001u));
}

TEST_F(SrvTexts, TextsAreTranslated) {
    setCurrentLanguageID(kLangEnglish);
    EXPECT_NE("Ошибка чтения данных", csGetErrorText(kSrvErrRead));
    // The English wording is left open: it only has to exist and differ from the Russian one.
    EXPECT_FALSE(csGetErrorText(kSrvErrRead).empty());
}

TEST(SrvCodes, SocketErrorsBecomeCodes) {
    EXPECT_EQ(0xC0502746u, srvSocketCode(10054));
    EXPECT_EQ(0xC050274Cu, srvSocketCode(10060));
    EXPECT_EQ(0xC050274Du, srvSocketCode(10061));
    EXPECT_TRUE(isCSError(0xC0500001u));
    EXPECT_FALSE(isCSError(0xC0800001u));
}

// Returns the code itself when the connection is lost and 0 otherwise. 10035 only means that a
// call would block, so it gives 0. The last two cases hold the number 10054 under another upper
// half and do not count either.
TEST(SrvCodes, CheckBreakConnection) {
    const std::pair<TResult, TResult> cases[] = {
        {0xC0502746u, 0xC0502746u}, {0xC050274Du, 0xC050274Du},
        {0xC050274Cu, 0xC050274Cu}, {0xC0502AFCu, 0xC0502AFCu},  // 11004
        {0xC050271Du, 0xC050271Du},                              // 10013
        {0xC0500018u, 0},           {0xC0502733u, 0},            // 10035
        {0x00002746u, 0},           {0xC0802746u, 0}};
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(expected, checkBreakConnection(code)) << std::hex << code;
    }
}

TEST(Address, ParseAddress) {
    struct Case {
        const char* address;
        const char* defaultPort;
        bool ok;
        const char* host;
        const char* port;
    };
    // The first colon separates host and port, so "a:b:c" gives "a" and "b:c". Without a port the
    // default is used; with no default either the call fails, though the host is still filled in.
    const Case cases[] = {{"ca.example:831", "835", true, "ca.example", "831"},
                          {"127.0.0.1", "835", true, "127.0.0.1", "835"},
                          {"127.0.0.1", nullptr, false, "127.0.0.1", ""},
                          {"host:", nullptr, false, "host", ""},
                          {"a:b:c", nullptr, true, "a", "b:c"},
                          {"", "831", false, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        char host[kMaxAddressLength + 1] = {};
        char port[kMaxAddressLength + 1] = {};
        EXPECT_EQ(c.ok, parseAddress(c.address, host, port, c.defaultPort));
        // For an empty address only the result is checked, so callers should not count on the
        // buffers.
        if (*c.address != '\0') {
            EXPECT_STREQ(c.host, host);
            EXPECT_STREQ(c.port, port);
        }
    }
}

TEST(Address, TooLongAddressIsRefused) {
    // ":831" adds 4 characters, which makes exactly kMaxAddressLength; one more "h" is refused.
    const TCString longest(kMaxAddressLength - 4, 'h');
    char host[kMaxAddressLength + 1];
    char port[kMaxAddressLength + 1];
    EXPECT_TRUE(parseAddress((longest + ":831").c_str(), host, port, nullptr));
    EXPECT_FALSE(parseAddress((longest + "h:831").c_str(), host, port, nullptr));
}

}  // namespace
