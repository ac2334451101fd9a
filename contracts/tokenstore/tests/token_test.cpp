// Token initialisation, login and PINs as the HSM token window drives them, and the key check.
#include <gtest/gtest.h>

#include "softhsm_fixture.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/p11token.h"

namespace {

class TokenTest : public SoftHsmFixture {};

TEST_F(TokenTest, DirectoryListsTheFreeSlotOnlyWithOption18) {
    TCP11ActiveToken active(kP11MediaHSM);
    ASSERT_EQ(active.status(), kResultOk) << getTokenStoreErrorText(active.status());
    TCP11Slots slots;
    ASSERT_EQ(active.directory(slots), kResultOk);
    EXPECT_EQ(slots.findEmpty(), nullptr);

    // The same object is listed twice, so the free slot's appearance in the second listing comes
    // from this option alone.
    ASSERT_EQ(active.setOption(kP11OptionListUninitialised, 1), kResultOk);
    ASSERT_EQ(active.directory(slots), kResultOk);
    TCP11Slot* free = slots.findEmpty();
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->tokenInitialized());
    EXPECT_EQ(free->getSerial(), "");
    EXPECT_EQ(free->mediaType(), kP11MediaHSM);
    EXPECT_EQ(active.setOption(99, 1), kP11BadArgument);
}

// The order of the HSM token window: initialise, open, SO login, start user PIN; then the user
// can log in with that PIN and only with it.
TEST_F(TokenTest, InitialisedTokenTakesItsUserPin) {
    TCP11ActiveToken active(kP11MediaHSM);
    active.setOption(kP11OptionListUninitialised, 1);
    TCP11Slots slots;
    ASSERT_EQ(active.directory(slots), kResultOk);
    ASSERT_NE(slots.findEmpty(), nullptr);
    TCP11Slot slot;
    // The slot is built afresh from its media type and id, so the rest of the test does not depend
    // on the listing.
    ASSERT_EQ(slot.initSlot(kP11MediaHSM, slots.findEmpty()->slotId()), kResultOk);

    TCP11Token token;
    ASSERT_EQ(token.initToken(slot, kSoPin, "Ключи ЦСК"), kResultOk);
    // PKCS#11 lets the user PIN be set only in a read-write session with the SO logged in, hence
    // this order: open with true, log in as SO, set the PIN.
    ASSERT_EQ(token.startSession(slot, true), kResultOk);
    ASSERT_EQ(token.login(kSoPin, true), kResultOk);
    ASSERT_EQ(token.setUserPin(kUserPin), kResultOk);
    // Ends the SO login as well. A user cannot log in while the SO is still logged in to the
    // token.
    token.closeSession();

    EXPECT_EQ(slot.getLabel(), "");  // the slot shows the old information until refreshed
    // Reads the token information again. Until then the slot keeps what it read before
    // initialisation, although the token already has a label.
    ASSERT_EQ(slot.getTokenInfo(), kResultOk);
    EXPECT_EQ(slot.getLabel(), "Ключи ЦСК");
    EXPECT_NE(slot.getSerial(), "");
    EXPECT_TRUE(slot.userPinInitialized());
    EXPECT_EQ(slot.getTokenName(), slot.getModel() + " #" + slot.getSerial());

    ASSERT_EQ(token.startSession(slot, true), kResultOk);
    const TResult wrong = token.login("not-the-pin", false);
    // The store's code carries the module's own result: CKR_PIN_INCORRECT is 0xA0, and
    // p11ReturnValueOf gets it back from the full code.
    EXPECT_EQ(wrong, 0xC0A080A0u);
    EXPECT_EQ(p11ReturnValueOf(wrong), CKR_PIN_INCORRECT);
    EXPECT_FALSE(token.isLoggedIn());
    // The refused PIN does not spoil the session: the right one is accepted next without reopening
    // it.
    EXPECT_EQ(token.login(kUserPin, false), kResultOk);
    EXPECT_TRUE(token.isLoggedIn());

    ASSERT_EQ(token.changePin(kUserPin, "changed-pin-1"), kResultOk);
    token.closeSession();
    // A new session proves that the changed PIN was stored on the token. Read-only is enough here,
    // since logging in changes nothing the test needs to write.
    ASSERT_EQ(token.startSession(slot, false), kResultOk);
    EXPECT_EQ(p11ReturnValueOf(token.login(kUserPin, false)), CKR_PIN_INCORRECT);
    EXPECT_EQ(token.login("changed-pin-1", false), kResultOk);
}

TEST_F(TokenTest, RefusesEmptyPinsAndLabelsWithoutCallingTheModule) {
    TCP11ActiveToken active(kP11MediaHSM);
    active.setOption(kP11OptionListUninitialised, 1);
    TCP11Slots slots;
    ASSERT_EQ(active.directory(slots), kResultOk);
    ASSERT_NE(slots.findEmpty(), nullptr);
    const TCP11Slot slot = *slots.findEmpty();

    TCP11Token token;
    EXPECT_EQ(token.initToken(slot, "", "label"), kP11EmptyPin);
    EXPECT_EQ(token.initToken(slot, kSoPin, ""), kP11BadArgument);
    // A PKCS#11 token label is a field of 32 bytes, so 33 characters are one too many. The limit
    // is in bytes: the Cyrillic label used above has 9 characters but takes 17 bytes in UTF-8.
    EXPECT_EQ(token.initToken(slot, kSoPin, std::string(33, 'x')), kP11BadArgument);
    EXPECT_EQ(token.login(kSoPin, true), kP11NoSession);
    // With no session open, that is what gets reported, ahead of the empty PIN.
    EXPECT_EQ(token.setUserPin(""), kP11NoSession);
    // An uninitialised token cannot be opened.
    EXPECT_EQ(token.startSession(slot, true), kP11TokenNotInitialized);
}

TEST_F(TokenTest, IsTokenEmptyNamesTheKeysItFinds) {
    TCP11Token token;
    ASSERT_TRUE(openUserToken("container", token));
    const TCString tokenName = token.slot().getTokenName();

    // Starting with a leftover text shows that the output is cleared even when there are no keys
    // to name.
    TCString text = "stale";
    EXPECT_EQ(isTokenEmpty(tokenName, text), kResultOk);
    EXPECT_EQ(text, "");

    // A data object is not a key.
    ASSERT_EQ(token.createData("container", "lyx", {1, 2, 3}), kResultOk);
    EXPECT_EQ(isTokenEmpty(tokenName, text), kResultOk);

    TCP11KeyPair pair;
    // The id bytes come back as two upper-case hex digits each, with a comma between keys: {0xAB,
    // 0x01} and {0x0C} give "AB01,0C". A pair is stored as a public and a private object, but its
    // id is listed once.
    ASSERT_EQ(token.generateEcKeyPair("sign", {0xAB, 0x01}, TP11KeyUsage::sign, pair), kResultOk);
    ASSERT_EQ(token.generateEcKeyPair("ka", {0x0C}, TP11KeyUsage::derive, pair), kResultOk);
    EXPECT_EQ(isTokenEmpty(tokenName, text), kP11TokenHasKeys);
    // Finding keys is a warning, so a caller can tell it from a failure to examine the token, such
    // as kP11TokenNotFound.
    EXPECT_TRUE(isWarningCode(kP11TokenHasKeys));
    EXPECT_EQ(text, "AB01,0C");
}

TEST_F(TokenTest, IsTokenEmptyFailsClearlyForAnUnknownToken) {
    TCString text;
    // The name has the usual form of model, " #" and serial, but this test creates no token that
    // could match it.
    EXPECT_EQ(isTokenEmpty("SoftHSM v2 #0000000000000000", text), kP11TokenNotFound);
}

TEST_F(TokenTest, FreeSlotCountsAsEmpty) {
    TCP11ActiveToken active(kP11MediaHSM);
    active.setOption(kP11OptionListUninitialised, 1);
    TCP11Slots slots;
    ASSERT_EQ(active.directory(slots), kResultOk);
    ASSERT_NE(slots.findEmpty(), nullptr);
    TCString text;
    // The free slot has no serial, yet the name built for it is still enough to find it again.
    EXPECT_EQ(isTokenEmpty(slots.findEmpty()->getTokenName(), text), kResultOk);
}

}  // namespace
