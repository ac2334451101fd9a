/*
 * Drives the step engine of the wizard without a window: a fake container, fake dialogs and
 * sometimes a fake registration service are loaded with answers, the engine runs, and the tests
 * compare its outcome, its step and the calls the fakes recorded. Step 0 leads to the analysis of
 * a loaded container in step 1, new keys are made in step 2 and certificates are taken in during
 * step 3. The analysis may jump from step 1 straight to step 3. The fakes are shared with the
 * engine by reference, so a test can change an answer between two steps.
 */
#include "wizard/stepengine.h"

#include <gtest/gtest.h>

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "fakes.h"
#include "testpki.h"

namespace {

// Boxes shown past the step dialogs, which tests would not see.
std::vector<std::string> bypassingBoxes;
// Has the signature the base library expects of a message function. The text is copied into a
// string, so the list does not depend on the caller's buffer.
void keepBox(const char* text, int, std::uintptr_t) {
    bypassingBoxes.emplace_back(text);
}

constexpr long kDay = 86400;

// Makes a certificate whose end is given in seconds from now, so -kDay makes one that ended
// yesterday. Each role is the last part of an identifier: "25" is appended to LYX_OID_ROLE_ARC
// after a dot and goes into the extended key usage.
std::unique_ptr<TLyX509> certificate(long notAfter, std::vector<std::string> roles = {}) {
    testpki::CertSpec spec;
    spec.commonName = "Іван Петренко";
    spec.notAfter = notAfter;
    for (const auto& role : roles) spec.extendedKeyUsage.push_back(LYX_OID_ROLE_ARC "." + role);
    return std::make_unique<TLyX509>(testpki::makeCert(spec).lyx());
}

// Starts each test with a certificate that lasts 200 more days, one successful load and one
// accepted check. A test that loads again has to supply further answers. The engine is declared
// last because it is built from the container and the dialogs, and so it is also destroyed before
// them.
class StepEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentLanguageID(kLangRussian);
        bypassingBoxes.clear();
        qmrSetShowMessageFunc(keepBox);
        container.self = certificate(200 * kDay);
        dialogs.loads = {0};
        dialogs.checks = {true};
    }
    void TearDown() override {
        // The function is taken back before the check, so no later message lands in the list. The
        // call to front() is evaluated only when the expectation fails, that is when the list has
        // an element.
        qmrSetShowMessageFunc(nullptr);
        EXPECT_TRUE(bypassingBoxes.empty()) << bypassingBoxes.front();
    }

    // Steps 0 and 1.
    TCStepOutcome runToAnalysis() {
        EXPECT_EQ(steps.execute(), TCStepOutcome::Next);
        return steps.execute();
    }

    FakeContainer container;
    FakeDialogs dialogs;
    TCWizardSteps steps{container, dialogs};
};

TEST_F(StepEngine, NotDueWithStoredRequestSkipsKeyGeneration) {
    // The key change is not due here, and a stored request is enough to pass over step 2. The
    // holder is only told of it, not asked.
    container.request = certificate(400 * kDay);
    ASSERT_EQ(runToAnalysis(), TCStepOutcome::Next);
    EXPECT_EQ(steps.step(), 3);
    EXPECT_TRUE(steps.certValid());
    EXPECT_TRUE(dialogs.called("message: Загруженный контейнер уже содержит запросы"));
    EXPECT_FALSE(dialogs.called("confirm"));
}

TEST_F(StepEngine, DueWithStoredRequestsOffersTheirCertificatesBeforeNewKeys) {
    container.needCode = 0x80800002u;
    container.self = certificate(10 * kDay);
    container.request = certificate(400 * kDay);
    // With a change due the holder is asked instead: yes leads to step 3 for the certificates of
    // the stored requests, no leads to step 2 for new keys.
    dialogs.confirms = {true};
    ASSERT_EQ(runToAnalysis(), TCStepOutcome::Next);
    EXPECT_EQ(steps.step(), 3);
    EXPECT_TRUE(dialogs.called("confirm: Загруженный контейнер уже содержит запросы"));

    // The first engine already stands on step 3, so the other answer needs a fresh one on the same
    // container, with the scripted answers filled in again.
    TCWizardSteps declined(container, dialogs);
    dialogs.loads = {0};
    dialogs.checks = {true};
    dialogs.confirms = {false};
    declined.execute();
    ASSERT_EQ(declined.execute(), TCStepOutcome::Next);
    EXPECT_EQ(declined.step(), 2);  // new keys, as without requests
}

TEST_F(StepEngine, NoToEarlyChangeClosesAndYesGoesOn) {
    // No answer to the confirmation is scripted, and the expected Close shows that this counts as
    // a refusal. The second engine below gets a yes and goes on to step 2.
    ASSERT_EQ(runToAnalysis(), TCStepOutcome::Close);
    EXPECT_TRUE(
        dialogs.called("confirm: Сертификат действующих ключей загруженного контейнера "
                       "окончит действие"));

    TCWizardSteps again(container, dialogs);
    dialogs.loads = {0};
    dialogs.checks = {true};
    dialogs.confirms = {true};
    again.execute();
    EXPECT_EQ(again.execute(), TCStepOutcome::Next);
    EXPECT_EQ(again.step(), 2);
}

// One row of the analysis table: the code and certificate the container offers, the holder's
// answers, then the expected results. certValid is compared only where goesOn is true; errorBox
// tells whether a failure was shown, which a plain message or question is not.
struct AnalysisCase {
    const char* name;
    TResult code;
    long notAfter;
    std::vector<std::string> roles;
    std::deque<bool> confirms;
    bool goesOn;
    bool certValid;
    bool errorBox;
};

TEST_F(StepEngine, AnalysisByKeyCheckAndCertificate) {
    // An ended certificate with role 0 is refused with an error and no question, while one without
    // roles leaves the decision to the holder. A holder's refusal and an administrator's
    // certificate stop the analysis too, but without an error box.
    const AnalysisCase cases[] = {
        {"due, start-confirmed", 0x80800001u, 10 * kDay, {"0"}, {}, true, true, false},
        {"due, self-confirmed", 0x80800002u, 10 * kDay, {}, {}, true, true, false},
        {"expired start certificate", kLyXExpired, -kDay, {"0"}, {}, false, false, true},
        {"expired, holder agrees", kLyXExpired, -kDay, {}, {true}, true, false, false},
        {"expired, holder refuses", kLyXExpired, -kDay, {}, {false}, false, false, false},
        {"administrator", 0x80800002u, 10 * kDay, {"25"}, {}, false, false, false},
        {"check failed", 0xC0800101u, 10 * kDay, {}, {}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContainer box;
        FakeDialogs answers;
        box.self = certificate(c.notAfter, c.roles);
        box.needCode = c.code;
        answers.loads = {0};
        answers.checks = {true};
        answers.confirms = c.confirms;
        TCWizardSteps engine(box, answers);
        EXPECT_EQ(engine.analyseContainer(), c.goesOn);
        if (c.goesOn) {
            EXPECT_EQ(engine.certValid(), c.certValid);
        }
        EXPECT_EQ(!answers.failures().empty(), c.errorBox);
    }
}

// The certificate ends ten days from now and the engine's clock is set to nine and then eleven
// days ahead. At nine it is still valid; at eleven certValid() turns false and the holder is asked
// whether to go on, although the real date has not changed.
TEST_F(StepEngine, TheClockDecidesWhetherTheCertificateHasEnded) {
    container.self = certificate(10 * kDay);
    container.needCode = 0x80800002u;
    const std::time_t now = std::time(nullptr);
    for (const std::time_t at : {now + 9 * kDay, now + 11 * kDay}) {
        FakeDialogs answers;
        answers.loads = {0};
        answers.checks = {true};
        answers.confirms = {true};
        TCWizardSteps engine(container, answers);
        engine.setClock([at] { return at; });
        EXPECT_TRUE(engine.analyseContainer());
        // The container must judge by the same moment as the engine, otherwise the two could
        // disagree about a certificate close to its end.
        EXPECT_EQ(container.judgedAt, at);
        const bool ended = at > now + 10 * kDay;
        EXPECT_EQ(engine.certValid(), !ended);
        EXPECT_EQ(answers.called("confirm: Сертификат действующих ключей загруженного контейнера "
                                 "УЖЕ ОКОНЧИЛ ДЕЙСТВИЕ"),
                  ended);
    }
}

TEST_F(StepEngine, AdministratorCertificateIsRefusedWithMessage) {
    container.self = certificate(10 * kDay, {"25"});
    container.needCode = 0x80800002u;
    EXPECT_EQ(runToAnalysis(), TCStepOutcome::Close);
    EXPECT_TRUE(dialogs.called("message: Ключи администраторов"));
}

TEST_F(StepEngine, CancelledPromptClosesAndEmptyOrRefusedContainerPromptsAgain) {
    dialogs.loads = {kLyXCancelled};
    EXPECT_EQ(runToAnalysis(), TCStepOutcome::Close);

    FakeContainer empty;
    FakeDialogs answers;
    // Two loads succeed on a container without keys, and each is followed by the message and a new
    // prompt. The third prompt has no scripted answer, which ends the loop and makes the analysis
    // return false.
    answers.loads = {0, 0};
    TCWizardSteps engine(empty, answers);
    EXPECT_FALSE(engine.analyseContainer());
    EXPECT_EQ(answers.calls, (std::vector<std::string>{
                                 "load",
                                 "message: Загруженный контейнер не содержит ключей, подлежащих "
                                 "смене!",
                                 "load",
                                 "message: Загруженный контейнер не содержит ключей, "
                                 "подлежащих смене!",
                                 "load"}));

    FakeDialogs refusing;
    refusing.loads = {0};
    refusing.checks = {false};
    TCWizardSteps checking(container, refusing);
    EXPECT_FALSE(checking.analyseContainer());
    EXPECT_EQ(refusing.calls[1], "check: Контроль загруженного");
    EXPECT_EQ(refusing.calls[2], "load");
}

TEST_F(StepEngine, FailedLoadPromptsAgainWithoutLookingAtTheContainerHeldBefore) {
    // The container still holds the one loaded and refused before; then a load fails (the
    // prompt has shown why).
    dialogs.loads = {0, 0xC0800201u, kLyXCancelled};
    dialogs.checks = {false};
    EXPECT_FALSE(steps.analyseContainer());
    // Three loads but one check: the failed second load goes straight back to the prompt, and the
    // cancelled third one ends the analysis.
    EXPECT_EQ(dialogs.calls,
              (std::vector<std::string>{"load", "check: Контроль загруженного", "load", "load"}));
}

TEST_F(StepEngine, KeyGenerationInFileModeSavesBothRequestsBesideTheContainer) {
    container.needCode = 0x80800002u;
    dialogs.files = {"", ""};
    ASSERT_EQ(runToAnalysis(), TCStepOutcome::Next);
    // The second file dialog is cancelled, yet the step ends with Next: by then the new keys are
    // in the container, and the requests can be saved again from step 3.
    dialogs.files = {"/tmp/none/keys.rq7", ""};
    EXPECT_EQ(steps.execute(), TCStepOutcome::Next);
    EXPECT_EQ(container.oldPassword, "old-secret");
    EXPECT_EQ(container.newPassword, "new-secret-1");
    EXPECT_EQ(steps.changeMask(), kDefaultChangeMask);
    // The names offered come from the container's own: the first request takes its name with the
    // rq7 extension, the second gets _ka added before it.
    EXPECT_TRUE(dialogs.called("save: /data/keys.rq7"));
    EXPECT_TRUE(dialogs.called("save: /data/keys_ka.rq7"));
    EXPECT_EQ(container.ends, 1);
    EXPECT_EQ(container.cancels, 0);
    EXPECT_EQ(steps.step(), 3);
}

TEST_F(StepEngine, RefusedReviewOrPasswordRollsBackAndCloses) {
    for (const bool refuseReview : {true, false}) {
        SCOPED_TRACE(refuseReview ? "review" : "password");
        FakeContainer box;
        FakeDialogs answers;
        box.self = certificate(10 * kDay);
        box.needCode = 0x80800002u;
        answers.loads = {0};
        answers.checks = {true};
        // Each round refuses one thing only. With the review refused (2) the password is entered,
        // and with the review accepted (1) it is not, so either refusal alone must undo the
        // update.
        answers.review = refuseReview ? 2 : 1;
        answers.passwordEntered = refuseReview;
        TCWizardSteps engine(box, answers);
        engine.execute();
        engine.execute();
        EXPECT_EQ(engine.execute(), TCStepOutcome::Close);
        EXPECT_EQ(box.cancels, 1);
        EXPECT_EQ(box.ends, 0);
        EXPECT_FALSE(answers.called("save"));
    }
}

// Fails the end of the container update and expects that no request leaves the program by either
// road. A request sent out for keys that were never stored would bring a certificate nobody can
// use.
TEST_F(StepEngine, NewKeysThatCannotBeStoredAreNeitherSavedNorSentAndClose) {
    for (const bool withService : {false, true}) {
        SCOPED_TRACE(withService ? "service" : "files");
        FakeContainer box;
        FakeDialogs answers;
        FakeService service;
        box.self = certificate(10 * kDay);
        box.needCode = 0x80800002u;
        box.endCode = 0xC0800101u;
        answers.loads = {0};
        answers.checks = {true};
        // Paths are scripted although no save is expected, so a missing save call cannot be put
        // down to a missing answer.
        answers.files = {"/tmp/none/keys.rq7", "/tmp/none/keys_ka.rq7"};
        TCWizardSteps engine(box, answers);
        if (withService)
            engine.setService(&service);
        engine.execute();
        engine.execute();
        EXPECT_EQ(engine.execute(), TCStepOutcome::Close);
        EXPECT_FALSE(answers.called("save"));
        EXPECT_EQ(service.registered, 0);
        ASSERT_EQ(answers.failures().size(), 1u);
        EXPECT_NE(answers.failures()[0].find("Смена ключей, владелец"), std::string::npos);
    }
}

TEST_F(StepEngine, ContainerThatCannotStartOrUndoAnUpdateIsReported) {
    struct Case {
        const char* name;
        TResult beginCode, cancelCode;
        const char* shown;
    };
    const Case cases[] = {
        {"begin", 0xC0800101u, 0, "failure C0800101: Начало изменения контейнера"},
        {"cancel", 0, 0xC0800102u, "failure C0800102: Отмена изменения контейнера"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContainer box;
        FakeDialogs answers;
        box.self = certificate(10 * kDay);
        box.needCode = 0x80800002u;
        box.beginCode = c.beginCode;
        box.cancelCode = c.cancelCode;
        answers.loads = {0};
        answers.checks = {true};
        // Leaving the password out makes the engine cancel the update, which is how the second
        // case reaches its failing cancel. The whole list of failures is compared, so a second
        // error box after the first would fail the test.
        answers.passwordEntered = false;  // the update is undone
        TCWizardSteps engine(box, answers);
        engine.execute();
        engine.execute();
        EXPECT_EQ(engine.execute(), TCStepOutcome::Close);
        EXPECT_EQ(answers.failures(), std::vector<std::string>{c.shown});
        EXPECT_EQ(box.ends, 0);
    }
}

TEST_F(StepEngine, CertificatesFromTheServiceThatCannotBeStoredKeepTheStep) {
    FakeService service;
    container.needCode = 0x80800002u;
    steps.setService(&service);
    runToAnalysis();
    ASSERT_EQ(steps.execute(), TCStepOutcome::Next);
    // Set only after step 2 has stored the new keys, so that the failure hits the storing of the
    // certificates. The engine then stays on step 3, where the holder can try again.
    container.endCode = 0xC0800101u;
    EXPECT_EQ(steps.execute(), TCStepOutcome::StayOnStep);
    EXPECT_EQ(steps.step(), 3);
    ASSERT_FALSE(dialogs.failures().empty());
    EXPECT_NE(dialogs.failures().back().find("Регистрация сертификата"), std::string::npos);
}

TEST_F(StepEngine, ServiceDecidesOnlineIssueAndRequestsAreSent) {
    struct Case {
        TResult code;
        std::uint32_t restrictions;
        bool online;
    };
    // In these rows issue is online only when 128 is set. The two due codes need one more bit
    // each: 0x80800001 goes with 16 and not with 32, 0x80800002 goes with 32. For an expired
    // certificate 128 alone is enough.
    const Case cases[] = {
        {0x80800001u, 16 | 128, true}, {0x80800001u, 32 | 128, false},
        {0x80800002u, 32 | 128, true}, {0x80800002u, 32, false},
        {kLyXExpired, 128, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FakeContainer box;
        FakeDialogs answers;
        FakeService service;
        box.self = certificate(10 * kDay);
        box.needCode = c.code;
        service.restrictions = c.restrictions;
        answers.loads = {0};
        answers.checks = {true};
        TCWizardSteps engine(box, answers);
        engine.setService(&service);
        ASSERT_TRUE(engine.analyseContainer());
        EXPECT_EQ(engine.onlineIssue(), c.online);
    }

    FakeService service;
    service.restrictions = 32;
    // A failed transmission does not hold the step: the holder sees a notice, the engine moves to
    // step 3, and the controls there offer sending again, asking for the status, loading from a
    // file and saving.
    service.registerCode = 0xC0C00001u;
    container.needCode = 0x80800002u;
    container.needMask = 0x20000;
    steps.setService(&service);
    runToAnalysis();
    EXPECT_EQ(steps.execute(), TCStepOutcome::Next);
    EXPECT_EQ(service.registeredKinds, 1);
    EXPECT_TRUE(dialogs.called("notice: В процессе передачи запросов возникла ошибка."));
    EXPECT_FALSE(dialogs.called("save"));
    const TCStepControls shown = steps.controls();
    EXPECT_TRUE(shown.sendRequest && shown.checkStatus && shown.fromFile && shown.saveRequest);
    // Without a service the page of step 3 is 0x13; here, with a service but no online issue, it
    // is 0x113. The hexadecimal digits appear in the page's file name.
    EXPECT_EQ(steps.pageNumber(), 0x113);
}

TEST_F(StepEngine, PagesAndControlsWithoutService) {
    const int pages[] = {0, 1, 0x12, 0x13, 4};
    setCurrentLanguageID(kLangEnglish);
    container.needCode = 0x80800002u;
    // Both save dialogs of step 2 are cancelled, which must not keep the loop from reaching step
    // 3.
    dialogs.files = {"", ""};
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(steps.step(), step);
        EXPECT_EQ(steps.pageNumber(), pages[step]);
        const TCStepControls shown = steps.controls();
        EXPECT_EQ(shown.viewCheck, step == 1 || step == 2);
        EXPECT_EQ(shown.saveRequest, step == 3);
        EXPECT_FALSE(shown.sendRequest || shown.checkStatus || shown.fromFile);
        if (step == 3) {
            EXPECT_EQ(steps.pagePath("/app"), "/app/steps/chk_step13_en.html");
            // Gives step 3 a request that still waits for its certificate. Cancelling the file
            // dialog then leaves the step open instead of closing the program, and the loop ends
            // here.
            container.ids.add(container.self->getKeyIDStr());
            container.request = certificate(300 * kDay);
            dialogs.files = {""};  // the holder cancels the certificate file dialog
            EXPECT_EQ(steps.execute(), TCStepOutcome::StayOnStep);
            EXPECT_EQ(steps.step(), 3);
            EXPECT_TRUE(dialogs.called("open: crt"));
            break;
        }
        EXPECT_EQ(steps.execute(), TCStepOutcome::Next);
    }
    // The text shown in place of an absent page must still tell the holder which step this is.
    EXPECT_NE(steps.missingPageHtml("/app/steps/chk_step13_en.html").find("<H1>Step No. 3</H1>"),
              TCString::npos);
}

// A link has to equal a command completely, apart from case. Both dostep2 and an address that ends
// in dostep give None, so an ordinary link cannot start a step.
TEST(PageCommands, LinksAreMatchedWholeAndWithoutCase) {
    const std::pair<const char*, TCPageCommand> cases[] = {
        {"dostep", TCPageCommand::DoStep},
        {"DoStep", TCPageCommand::DoStep},
        {"EXIT", TCPageCommand::Exit},
        {"tofile", TCPageCommand::ToFile},
        {"fromfile", TCPageCommand::FromFile},
        {"resend", TCPageCommand::Resend},
        {"status", TCPageCommand::Status},
        {"viewcerts", TCPageCommand::ViewCerts},
        {"print", TCPageCommand::Print},
        {"dostep2", TCPageCommand::None},
        {"http://x/dostep", TCPageCommand::None},
    };
    for (const auto& [link, command] : cases) {
        SCOPED_TRACE(link);
        EXPECT_EQ(pageCommandFor(link), command);
    }
}

}  // namespace
