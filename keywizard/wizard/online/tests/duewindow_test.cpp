// The step engine on a real file container with a pinned clock: whether the keys are due, and
// the time the new keys and their requests are made, follow the engine's clock alone.
#include <gtest/gtest.h>

#include "baselib/translation.h"
#include "containerfixture.h"
#include "fakes.h"
#include "online/cspcontainer.h"
#include "wizard/stepengine.h"

namespace {

constexpr long kDay = 86400;

// The step dialogs, with the prompt loading the real container once.
class ContainerDialogs : public FakeDialogs {
  public:
    ContainerDialogs(TLyX509Csp& csp, std::string path) : csp_(csp), path_(std::move(path)) {}

    TResult loadContainer(const char*, char* password) override {
        calls.push_back("load");
        if (loaded_)
            return kLyXCancelled;
        loaded_ = true;
        std::strcpy(password, ContainerFixture::kPassword);
        return csp_.load(path_, ContainerFixture::kPassword);
    }

  private:
    TLyX509Csp& csp_;
    std::string path_;
    bool loaded_ = false;
};

class DueWindow : public ContainerFixture {
  protected:
    void SetUp() override {
        ContainerFixture::SetUp();
        setCurrentLanguageID(kLangRussian);
    }
};

TEST_F(DueWindow, TheClockDecidesTheDueStateAndDatesTheKeyChange) {
    // Today the keys of the containers are not due: each case holds only at its pinned date.
    struct Case {
        const char* name;
        long daysAfterEnd;
        const char* question;  // the confirmation asked, "" for none
        bool certValid;
        std::uint32_t mask;  // from the key check
        bool early;          // the requests ask for an early change
    };
    const Case cases[] = {
        {"before the window", -100, "Вы хотите выполнить ДОСРОЧНУЮ смену ключей?", true, 0, true},
        {"inside the window", -5, "", true, 0x38000, false},
        {"after the end", 1, "УЖЕ ОКОНЧИЛ ДЕЙСТВИЕ", false, 0x38000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key change rewrites the container: one for each case.
        const std::string path = makeContainer(c.name, 200);
        std::time_t end = 0;
        {
            TLyX509Csp peek;
            ASSERT_EQ(peek.load(path, kPassword), 0u);
            end = peek.getSelfCrt()->getNotAfter_time(true);
        }
        TLyX509Csp csp;
        TCCspContainer container(csp);
        ContainerDialogs dialogs(csp, path);
        dialogs.checks = {true};
        dialogs.confirms = {true};
        dialogs.files = {"", ""};  // the requests stay in the container only
        TCWizardSteps steps(container, dialogs);
        const std::time_t at = end + c.daysAfterEnd * kDay;
        steps.setClock([at] { return at; });

        ASSERT_EQ(steps.execute(), TCStepOutcome::Next);
        ASSERT_EQ(steps.execute(), TCStepOutcome::Next);
        EXPECT_EQ(steps.certValid(), c.certValid);
        EXPECT_EQ(steps.changeMask(), c.mask);
        std::string confirmation;
        for (const std::string& call : dialogs.calls)
            if (call.rfind("confirm: ", 0) == 0)
                confirmation = call;
        if (*c.question == '\0')
            EXPECT_EQ(confirmation, "");
        else
            EXPECT_NE(confirmation.find(c.question), std::string::npos) << confirmation;

        ASSERT_EQ(steps.execute(), TCStepOutcome::Next);
        EXPECT_TRUE(dialogs.failures().empty());
        ASSERT_EQ(csp.reqCount(), 2);
        for (int kind : {kLyXObjSignRequest, kLyXObjKaRequest})
            EXPECT_EQ(testcontainer::signingTime(testcontainer::object(csp, kind)), at) << kind;
        EXPECT_EQ(csp.getSelfReq()->isPretermChanged(), c.early);
    }
}

}  // namespace
