// PKCS#11 return values and the facility's codes, and their texts.
#include <gtest/gtest.h>

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "tokenstore/codes.h"

namespace {

// The expected codes show the mapping: the return value sits in the low bits with 0x8000 added,
// below the facility's 0xC0A0. CKR_PIN_INCORRECT is 0xA0 and gives 0xC0A080A0.
TEST(Codes, ReturnValuesMapIntoTheFacility) {
    const struct {
        CK_RV rv;
        TResult code;
    } cases[] = {
        {CKR_OK, kResultOk},
        {CKR_PIN_INCORRECT, 0xC0A080A0u},
        {CKR_TOKEN_NOT_PRESENT, 0xC0A080E0u},
        {CKR_CRYPTOKI_ALREADY_INITIALIZED, 0xC0A08191u},
        {CKR_VENDOR_DEFINED | 5, kP11VendorError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rv);
        EXPECT_EQ(p11ResultCode(c.rv), c.code);
        // Vendor values share one code, so the original return value can't be recovered from it.
        if (c.code != kP11VendorError) {
            EXPECT_EQ(p11ReturnValueOf(c.code), c.rv);
        }
    }
    // Own codes, foreign codes and warnings carry no return value.
    EXPECT_EQ(p11ReturnValueOf(kP11SlotNotFound), CKR_OK);
    EXPECT_EQ(p11ReturnValueOf(kP11VendorError), CKR_OK);
    // Has the low half of the PIN code above but another facility, so the low half alone must not
    // decide.
    EXPECT_EQ(p11ReturnValueOf(0xC05080A0u), CKR_OK);
    EXPECT_EQ(p11ReturnValueOf(kP11TokenHasKeys), CKR_OK);
}

// The expected texts are Russian, so the language is fixed for each test and reset afterwards,
// also when a check fails.
class CodeTexts : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(setCurrentLanguageID(kLangRussian), kResultOk); }
    void TearDown() override { resetCurrentLanguageID(); }
};

TEST_F(CodeTexts, NameTheReturnValueAndSayWhatItMeans) {
    EXPECT_EQ(getTokenStoreErrorText(p11ResultCode(CKR_PIN_INCORRECT)),
              "CKR_PIN_INCORRECT: Неверный PIN-код");
    // A value without a known name is shown in hexadecimal with a general explanation.
    EXPECT_EQ(getTokenStoreErrorText(p11ResultCode(0x7ABC)),
              "CKR_0x7ABC: Неизвестная ошибка модуля PKCS#11");
    EXPECT_EQ(getTokenStoreErrorText(kP11NoModulePath), "Не задан путь к модулю PKCS#11");
    // A code of another facility yields an empty text, not an error message of this one.
    EXPECT_EQ(getTokenStoreErrorText(0xC0500001u), "");
}

TEST_F(CodeTexts, ReachBaselibThroughTheFacility) {
    // Baselib is asked only after this call, which makes the facility's texts, short name and
    // caption known to it.
    registerTokenStoreMessages();
    EXPECT_EQ(BLIB_GetTextMessage(kP11ModuleNotLoaded),
              getTokenStoreErrorText(kP11ModuleNotLoaded));
    EXPECT_EQ(BLIB_GetFacilityShortName(kP11ModuleNotLoaded), "P11");
    EXPECT_EQ(BLIB_GetFacilityCaption(kP11Facility), "Работа с PKCS#11-токенами");
}

// Stands outside the fixture because it needs English; it resets the language itself.
TEST(CodeTextsTranslated, FollowTheInterfaceLanguage) {
    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);
    EXPECT_EQ(getTokenStoreErrorText(p11ResultCode(CKR_PIN_INCORRECT)),
              "CKR_PIN_INCORRECT: Incorrect PIN");
    resetCurrentLanguageID();
}

}  // namespace
