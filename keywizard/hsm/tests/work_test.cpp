// What the HSM token windows do, against a SoftHSM2 token directly and through hsmproxy: adding
// free slots, initialising (SO PIN, label, start user PIN), refusing a name twice, asking before
// keys are lost and refusing keys marked critical, deleting from the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "baselib/logging.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "dialogs/containerprompt.h"
#include "dialogs/pkiapidevices.h"
#include "dialogs/promptrules.h"
#include "hsm/hsmtokenwork.h"
#include "softhsm_fixture.h"
#include "tokenbackends.h"
#include "tokenstore/tokenstore.h"

namespace {

constexpr const char* kStartPin = "start-pin-2468";
// The security officer PIN of the fixture's tokens, which re-initialising them asks for.
constexpr const char* kToolSoPin = "so-pin-1234";

std::vector<std::string> logged;
void captureLog(TResult, const char* text) {
    logged.push_back(text);
}

// Answers in the order the test gives them; what was asked is kept.
class ScriptedAsker : public TCHsmTokenAsker {
  public:
    std::deque<bool> answers;
    std::deque<std::string> names;
    std::vector<std::string> errors, questions;
    // The slots offered at each call (the entries live only as long as the call).
    std::vector<std::vector<CK_SLOT_ID>> offered;
    // Picks the candidate of this name, or the one whose token is not initialised.
    std::string slotToPick;

    void error(const TCString& text) override { errors.push_back(text); }
    bool askYesNo(const TCString& text, bool) override {
        questions.push_back(text);
        bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
    bool tokenProps(const TCHSMTokenDescriptor&, TCString& name, TCString& soPin) override {
        if (names.empty()) {
            return false;
        }
        name = names.front();
        names.pop_front();
        soPin = kToolSoPin;
        return true;
    }
    const TCP11Slot* selectSlot(const std::vector<TCDeviceEntry>& candidates) override {
        offered.emplace_back();
        for (const TCDeviceEntry& entry : candidates) {
            offered.back().push_back(entry.slot->slotId());
        }
        for (const TCDeviceEntry& entry : candidates) {
            if (slotToPick.empty() ? !entry.slot->tokenInitialized()
                                   : entry.slot->getLabel() == slotToPick) {
                return entry.slot;
            }
        }
        return nullptr;
    }
};

// A certificate database that knows one certificate for any keys.
class OneCertificate : public TCHsmCertificateLookup {
  public:
    TCHsmKeyCertificate known;
    bool findByKeys(const TCString&, TCHsmKeyCertificate& found) override {
        found = known;
        return true;
    }
};

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&part](const std::string& t) { return t.find(part) != std::string::npos; });
}

class HsmTokenWorkTest : public SoftHsmFixture, public ::testing::WithParamInterface<TCTokenRoute> {
  protected:
    void SetUp() override {
        SoftHsmFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        setCurrentLanguageID(kLangRussian);  // the texts are checked as written
        if (!TCTokenRouteRunner::available(GetParam())) {
            GTEST_SKIP() << "hsmproxy and hsmproxyd are not built";
        }
        ASSERT_TRUE(route_.start(GetParam(), modulePath(), directory()));
        setCTXDef_p(kStartPin);
        logged.clear();
        previousLog_ = csSetZQ_HLogOutFunc(captureLog);
    }
    void TearDown() override {
        csSetZQ_HLogOutFunc(previousLog_);
        setCTXDef_p("");
        tokens_.clear();
        SoftHsmFixture::TearDown();
        route_.stop();
    }

    // A token made with the tool, seen by the module from now on.
    void makeToolToken(const std::string& label) {
        ASSERT_TRUE(initTokenWithTool(label));
        TCP11TokenStorage::closeAll();
    }

    // A descriptor of the list for the token labelled so.
    TCHSMTokenDescriptor* listToolToken(const std::string& label) {
        TCP11Slot slot;
        EXPECT_TRUE(findSlot(label, slot));
        TCHSMTokenDescriptor descriptor;
        descriptor.fillFromSlot(slot);
        return tokens_.append(descriptor);
    }

    // A key pair on the token, its public key visible without a login.
    void putKeys(const std::string& label) {
        TCP11Slot slot;
        ASSERT_TRUE(findSlot(label, slot));
        TCP11Token token;
        ASSERT_EQ(token.startSession(slot, true), 0u);
        ASSERT_EQ(token.login(kUserPin, false), 0u);
        TCP11KeyPair pair;
        ASSERT_EQ(token.generateEcKeyPair("lyx-sign", {0x01, 0x02}, TP11KeyUsage::sign, pair), 0u);
    }

    static TResult keysOn(const TCHSMTokenDescriptor& descriptor) {
        TCString text;
        return isTokenEmpty(descriptor.tokenName, text);
    }

    // The user PIN the token got at initialisation opens it.
    static ::testing::AssertionResult opensWithStartPin(const TCHSMTokenDescriptor& descriptor) {
        TCP11ActiveToken active(kP11MediaHSM);
        TCP11Slots slots;
        active.directory(slots);
        const TCP11Slot* slot = slots.findByTokenName(descriptor.tokenName);
        if (slot == nullptr) {
            return ::testing::AssertionFailure() << "no token " << descriptor.tokenName;
        }
        TCP11Token token;
        if (TResult code = token.startSession(*slot, true); code != 0) {
            return ::testing::AssertionFailure() << std::hex << code;
        }
        if (TResult code = token.login(kStartPin, false); code != 0) {
            return ::testing::AssertionFailure() << "login " << std::hex << code;
        }
        return ::testing::AssertionSuccess();
    }

    TCTokenRouteRunner route_;
    TCHSMTokens tokens_;
    ScriptedAsker asker_;
    TLogOutFunc previousLog_ = nullptr;
};

TEST_P(HsmTokenWorkTest, AddsFreeSlotsRefusesANameTwiceAndDeletes) {
    ASSERT_NO_FATAL_FAILURE(makeToolToken("spare"));
    TCHsmTokenWork work(tokens_, asker_);
    const std::uint32_t before = u_time();

    asker_.names = {"Основний"};
    TCHSMTokenDescriptor* first = work.addToken();
    ASSERT_NE(first, nullptr) << (asker_.errors.empty() ? "" : asker_.errors.front());
    ASSERT_EQ(asker_.offered.size(), 1u);
    EXPECT_EQ(asker_.offered[0].size(), 2u) << "the free slot and the spare token";
    EXPECT_STREQ(first->nick, "Основний");
    EXPECT_NE(std::string(first->serial), "");
    EXPECT_EQ(std::string(first->tokenName), "SoftHSM v2 #" + std::string(first->serial));
    EXPECT_GE(static_cast<std::uint32_t>(first->modifyDate), before);
    EXPECT_EQ(first->list, &tokens_);
    EXPECT_EQ(work.lastInitialized(), first->tokenName);
    EXPECT_TRUE(opensWithStartPin(*first));
    EXPECT_TRUE(contains(logged, "Выполнена инициализация HSM-токена 'Основний'"));
    EXPECT_TRUE(asker_.questions.empty()) << "an empty token is initialised without a question";

    // The listed slot is offered no more; a name already in the list is refused, ignoring case.
    asker_.slotToPick = "spare";
    asker_.names = {"ОСНОВНИЙ", "Резервний"};
    TCHSMTokenDescriptor* second = work.addToken();
    ASSERT_NE(second, nullptr) << testing::PrintToString(asker_.errors);
    for (CK_SLOT_ID offered : asker_.offered.back()) {
        EXPECT_NE(offered, static_cast<CK_SLOT_ID>(first->slot));
    }
    ASSERT_EQ(asker_.errors.size(), 1u);
    EXPECT_TRUE(contains(asker_.errors, "HSM-токен с именем 'ОСНОВНИЙ'  уже присутсвует"));
    EXPECT_STREQ(second->nick, "Резервний");
    EXPECT_TRUE(opensWithStartPin(*second));
    EXPECT_EQ(tokens_.count(), 2u);

    // Cancelling the properties dialog leaves the list as it was.
    asker_.slotToPick.clear();
    asker_.names.clear();
    EXPECT_EQ(work.addToken(), nullptr);
    EXPECT_EQ(tokens_.count(), 2u);

    asker_.answers = {false, true};
    EXPECT_FALSE(work.deleteToken(*first));
    EXPECT_EQ(tokens_.count(), 2u);
    logged.clear();
    EXPECT_TRUE(work.deleteToken(*tokens_.at(0)));
    ASSERT_EQ(tokens_.count(), 1u);
    EXPECT_STREQ(tokens_.at(0)->nick, "Резервний");
    EXPECT_TRUE(contains(asker_.questions, "Удалить HSM-токен 'Основний' из спика"));
    // Without a saver or a file the list cannot be saved, so the deletion is not logged.
    EXPECT_FALSE(contains(logged, "исключен из списка"));
}

TEST_P(HsmTokenWorkTest, KeysOnATokenAskFirstAndCriticalKeysAreRefused) {
    ASSERT_NO_FATAL_FAILURE(makeToolToken("keys"));
    ASSERT_NO_FATAL_FAILURE(putKeys("keys"));
    TCHSMTokenDescriptor* token = listToolToken("keys");
    ASSERT_EQ(keysOn(*token), kP11TokenHasKeys);
    TCHsmTokenWork work(tokens_, asker_);
    work.setPresetName("Новий");

    asker_.answers = {false};
    EXPECT_FALSE(work.initializeEntry(*token));
    ASSERT_EQ(asker_.questions.size(), 1u);
    EXPECT_TRUE(contains(asker_.questions, "сгенерированы ранее"));
    EXPECT_EQ(keysOn(*token), kP11TokenHasKeys);
    EXPECT_STREQ(token->nick, "keys");

    token->flags = kHsmTokenCriticalKeys;
    EXPECT_FALSE(work.initializeEntry(*token));
    EXPECT_EQ(asker_.questions.size(), 1u) << "no question for critical keys";
    ASSERT_EQ(asker_.errors.size(), 1u);
    EXPECT_TRUE(contains(asker_.errors, "критична для функционрования системы, и на данном"));
    EXPECT_EQ(keysOn(*token), kP11TokenHasKeys);

    // Yes loses the keys; the preset name becomes the label.
    token->flags = 0;
    asker_.answers = {true};
    asker_.names = {"Новий"};
    ASSERT_TRUE(work.initializeEntry(*token)) << testing::PrintToString(asker_.errors);
    EXPECT_EQ(keysOn(*token), 0u);
    EXPECT_STREQ(token->nick, "Новий");
    EXPECT_TRUE(opensWithStartPin(*token));

    // The token just initialised is taken without a question; another one is offered first.
    const std::size_t asked = asker_.questions.size();
    EXPECT_TRUE(work.chooseToken(*token, true));
    EXPECT_EQ(asker_.questions.size(), asked);
    TCHSMTokenDescriptor other(*token);
    other.setTokenName("SoftHSM v2 #other");
    asker_.answers = {false};
    EXPECT_TRUE(work.chooseToken(other, true));
    EXPECT_EQ(asker_.questions.size(), asked + 1);
    EXPECT_TRUE(work.chooseToken(other, false)) << "nothing is initialised when opening";
    EXPECT_EQ(asker_.questions.size(), asked + 1);
}

TEST_P(HsmTokenWorkTest, AFailedInitialisationKeepsTheNameAndShowsOneError) {
    ASSERT_NO_FATAL_FAILURE(makeToolToken("nopin"));
    TCHSMTokenDescriptor* token = listToolToken("nopin");
    setCTXDef_p("");  // no start user PIN configured
    TCHsmTokenWork work(tokens_, asker_);
    asker_.names = {"Інший"};
    EXPECT_FALSE(work.initializeEntry(*token));
    EXPECT_STREQ(token->nick, "nopin");
    ASSERT_EQ(asker_.errors.size(), 1u) << testing::PrintToString(asker_.errors);
    EXPECT_TRUE(contains(asker_.errors,
                         "Ошибка задания стартового пользовательского пароля к HSM-токену: '"));
}

// The key-container prompt's answers, kept for checking.
class PromptAnswers : public TCPromptAsker {
  public:
    std::vector<std::string> shown;
    void error(const TCString& text) override { shown.push_back(text); }
    bool askYesNo(const TCString& text) override {
        shown.push_back(text);
        return true;
    }
    bool askOkCancel(const TCString& text) override {
        shown.push_back(text);
        return true;
    }
    void inform(const TCString& text) override { shown.push_back(text); }
    void libraryError(TResult code, const TCString& caption) override {
        shown.push_back(tcs::format("%08X %s", code, caption.c_str()));
    }
    bool selectDevice(const std::vector<TCDeviceEntry>&, TCString&) override { return false; }
    void trace(const TCString&) override {}
};

// New keys are not written over keys on an HSM token: the prompt sends the user to the token
// list instead. An empty token is accepted.
TEST_P(HsmTokenWorkTest, ThePromptRefusesToWriteOverKeysOnAToken) {
    ASSERT_NO_FATAL_FAILURE(makeToolToken("keys"));
    ASSERT_NO_FATAL_FAILURE(putKeys("keys"));
    ASSERT_NO_FATAL_FAILURE(makeToolToken("empty"));
    const TCString withKeys = TCString("$:") + listToolToken("keys")->tokenName;
    const TCString empty = TCString("$:") + listToolToken("empty")->tokenName;
    auto devices = makePkiApiKeyDevices();
    PromptAnswers answers;
    TCPromptChecks writing(*devices, answers, PROMPT_WRITE, 0);
    EXPECT_FALSE(writing.checkOverwrite(withKeys, kUserPin));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], "На HSM-токене '" + withKeys +
                                    "' обнаружены сгенерированные ранее ключи.\nДля повторного "
                                    "использования токена необходимо произвести инициализацию "
                                    "носителя в окне работы со списком HSM-токенов.");
    EXPECT_TRUE(writing.checkOverwrite(empty, kUserPin));
    EXPECT_EQ(answers.shown.size(), 1u);
    TCPromptChecks reading(*devices, answers, 0, 0);
    EXPECT_TRUE(reading.checkOverwrite(withKeys, kUserPin));
    TCString accepted;
    EXPECT_FALSE(writing.validate(withKeys, kUserPin, accepted));
    EXPECT_EQ(accepted, withKeys);
}

INSTANTIATE_TEST_SUITE_P(Routes, HsmTokenWorkTest,
                         ::testing::Values(TCTokenRoute::direct, TCTokenRoute::proxy), routeName);

// The answer for keys that a certificate of the database matches.
TEST(HsmCertificateForKeys, StatusAndProfileDecide) {
    struct Case {
        int status, profile, expected;
    };
    const Case cases[] = {{8193, 1, 1}, {8194, 110, 1}, {8199, 22, 1}, {8193, 5, 0},
                          {8199, 0, 0}, {8195, 1, -1},  {0, 5, -1}};
    ScriptedAsker asker;
    TCHSMTokens tokens;
    OneCertificate database;
    TCHsmTokenWork work(tokens, asker, &database);
    database.known.name = "Іваненко";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.profile);
        database.known.status = c.status;
        database.known.profile = c.profile;
        TCString name, profile;
        EXPECT_EQ(work.findCertificateForKeys("0102", name, profile), c.expected);
        EXPECT_EQ(name, "Іваненко");
    }
    TCHsmTokenWork withoutDatabase(tokens, asker);
    TCString name, profile;
    EXPECT_EQ(withoutDatabase.findCertificateForKeys("0102", name, profile), -1);
}

TEST(HsmTokenNames, ThePropertiesDialogRefusesEmptyLongAndTakenNames) {
    setCurrentLanguageID(kLangRussian);
    TCHSMTokens tokens;
    TCHSMTokenDescriptor listed;
    listed.setNick("Основний");
    listed.slot = 7;
    tokens.append(listed);
    TCHSMTokenDescriptor edited;
    edited.slot = 8;
    EXPECT_NE(tokenNameProblem(tokens, edited, "  ").find("Заполните поле"), std::string::npos);
    EXPECT_NE(tokenNameProblem(tokens, edited, std::string(33, 'x')), "");
    EXPECT_EQ(tokenNameProblem(tokens, edited, std::string(32, 'x')), "");
    EXPECT_NE(tokenNameProblem(tokens, edited, " основний ").find("уже присутствует"),
              std::string::npos);
    edited.slot = 7;  // the token's own name again
    EXPECT_EQ(tokenNameProblem(tokens, edited, "Основний"), "");
}

}  // namespace
