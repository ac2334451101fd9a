/*
 * Exercises TCRequestFiles on its three roads: loading issued certificates, saving requests and
 * printing them. The fixture joins it to a fake container and fake dialogs, so no window opens and
 * no real container is needed. A test sets the dialogs' answers and the container's result codes,
 * calls one method, and then reads what the fakes recorded. Certificates are made anew for each
 * test, and the files live in a temporary folder. The message and log hooks are global, so they
 * are set before each test and put back after it.
 */
#include "wizard/requestfiles.h"

#include <gtest/gtest.h>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "fakes.h"
#include "pkicore/x509list.h"
#include "testpki.h"
#include "wizard/startup.h"

namespace {

// The log hook is a lambda without captures and cannot reach the fixture, so the lines are kept
// here and cleared in SetUp.
std::vector<std::string> loggedLines;  // the event list's failures

class RequestFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentLanguageID(kLangRussian);
        qmrSetShowMessageFunc([](const char*, int, std::uintptr_t) {});
        loggedLines.clear();
        // Only error codes are kept, so the tests can count failures exactly whatever else is
        // logged. The previous hook is remembered for TearDown.
        previousLog = csSetZQ_HLogOutFunc([](TResult code, const char* text) {
            if (isErrorCode(code))
                loggedLines.emplace_back(text);
        });
        ca = testpki::makeCert({.commonName = "CA", .ca = true});
        signature = testpki::makeCert({.commonName = "Іван Петренко"}, &ca);
        agreement = testpki::makeCert({.commonName = "Іван Петренко"}, &ca);
        // Two requests are pending by their key identifiers, one for each of the holder's
        // certificates. Only the signature one is present as a request object; the printing test
        // adds the other.
        container.request = std::make_unique<TLyX509>(signature.lyx());
        container.ids.add(signature.lyx().getKeyIDStr());
        container.ids.add(agreement.lyx().getKeyIDStr());
    }
    void TearDown() override {
        qmrSetShowMessageFunc(nullptr);
        csSetZQ_HLogOutFunc(previousLog);
    }

    std::string chainFile(const std::string& name, std::vector<const testpki::Issued*> certs) {
        TLyX509List list;
        for (const auto* issued : certs) list.addCopy(issued->lyx());
        const std::string path = dir.file(name);
        EXPECT_EQ(list.writeP7(path, false), 0u);
        return path;
    }
    std::string certFile(const std::string& name, const testpki::Issued& issued) {
        const std::string path = dir.file(name);
        testpki::writePem(path, issued.cert.get());
        return path;
    }

    TLogOutFunc previousLog = nullptr;
    testpki::TempDir dir;
    testpki::Issued ca, signature, agreement;
    FakeContainer container;
    FakeDialogs dialogs;
    bool view = false;
    // The lambda reads view at each call, so a test may still switch it on after files has been
    // built. The member stands last because it is initialized from container and dialogs.
    TCRequestFiles files{container, dialogs, [this] { return view; }};
};

TEST_F(RequestFiles, UpperCaseP7BIsReadAsChainHoldingBothCertificates) {
    dialogs.files = {chainFile("both.P7B", {&ca, &signature, &agreement})};
    EXPECT_TRUE(files.loadCertificatesFromFiles());
    EXPECT_EQ(container.stored.size(), 3u);         // the CA certificate is kept too
    EXPECT_EQ(dialogs.calls.front(), "open: p7b");  // two requests: chains first
    // Three certificates are stored between one begin and one end, so the whole chain is
    // registered together.
    EXPECT_EQ(container.begins, 1);
    EXPECT_EQ(container.ends, 1);
}

TEST_F(RequestFiles, ChainAlreadyRegisteredLeavesRequestsPendingAndAsksAgain) {
    // The container already holds everything in the file, so nothing is stored and the pending
    // requests stay unanswered. The second dialog shows that the load does not count the first
    // file as success.
    container.heldKeyIds = {ca.lyx().getKeyIDStr(), signature.lyx().getKeyIDStr(),
                            agreement.lyx().getKeyIDStr()};
    dialogs.files = {chainFile("all.p7b", {&signature, &agreement}), ""};
    EXPECT_FALSE(files.loadCertificatesFromFiles());
    EXPECT_TRUE(container.stored.empty());
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"open: p7b", "open: p7b"}));
}

TEST_F(RequestFiles, CertificateMatchingNoRequestIsRefusedThenMatchingOnesRegister) {
    // Issued by the same CA as the matching ones, so the refusal can only come from the key, not
    // from the issuer.
    const auto stranger = testpki::makeCert({.commonName = "Other"}, &ca);
    view = true;
    dialogs.checks = {true, true};
    dialogs.files = {certFile("other.cer", stranger), certFile("sig.crt", signature),
                     certFile("ka.cer", agreement)};
    EXPECT_TRUE(files.loadCertificatesFromFiles());
    EXPECT_TRUE(dialogs.called("message: Загруженный сертификат не соответствует ни одному"));
    EXPECT_EQ(container.stored, (std::vector<std::string>{signature.lyx().getKeyIDStr(),
                                                          agreement.lyx().getKeyIDStr()}));
    EXPECT_TRUE(dialogs.called("check: Просмотр загруженного"));
}

TEST_F(RequestFiles, FailedChainRegistrationRollsBackAndStops) {
    // Adding a certificate fails, so the registration begun must be cancelled and never ended.
    container.addCode = 0xC0800209u;
    dialogs.files = {chainFile("both.p7b", {&signature, &agreement})};
    EXPECT_FALSE(files.loadCertificatesFromFiles());
    EXPECT_EQ(container.cancels, 1);
    EXPECT_EQ(container.ends, 0);
}

TEST_F(RequestFiles, ChainThatCannotBeStoredIsNotReportedAsRegistered) {
    // Here adding works and only the closing store fails. The exact list of calls shows that the
    // failure box is the last thing the holder sees, with no word of success.
    container.endCode = 0xC0800101u;
    dialogs.files = {chainFile("both.p7b", {&signature, &agreement})};
    EXPECT_FALSE(files.loadCertificatesFromFiles());
    EXPECT_EQ(dialogs.calls,
              (std::vector<std::string>{"open: p7b", "failure C0800101: Регистрация сертификата"}));
}

TEST_F(RequestFiles, NoStoredRequestGivesTheMessageAndNoDialog) {
    // The pending identifiers are still there. The missing request object alone must stop the
    // load, and the single call being the message shows that no file dialog was opened.
    container.request.reset();
    EXPECT_FALSE(files.loadCertificatesFromFiles());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.called("message: В контейнере отсутсвует хотя бы  однин запрос"));
}

TEST_F(RequestFiles, SavingOnDemandProposesFilesBesideTheContainer) {
    const std::string target = dir.file("keys.rq7");
    dialogs.files = {target};
    files.saveRequests();
    // The proposal stands beside the fake container's path, while the bytes go to the file chosen
    // in the dialog.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"save: /data/keys.rq7"}));
    EXPECT_EQ(testpki::readFile(target), std::string("\x01\x02\x03"));

    // A second set of dialogs starts with no calls, so the empty list below speaks for this run
    // alone.
    FakeDialogs quiet;
    container.signatureObject.clear();
    TCRequestFiles without(container, quiet, [] { return false; });
    without.saveRequests();
    EXPECT_TRUE(quiet.calls.empty());  // nothing saved, no message, no key-agreement offer
}

TEST_F(RequestFiles, RequestIsNeverWrittenOverTheContainerFile) {
    registerCAFacility();  // as the program does at start
    container.path = dir.file("keys.pfx");
    testpki::writeFile(container.path, "keys");
    // The texts of the two paths differ though they name one file, so comparing them as strings
    // would not be enough.
    const std::string sameFile = dir.file("./keys.pfx");  // another spelling of its path
    const unsigned char sig[] = {1};

    dialogs.files = {sameFile};
    files.saveRequests();
    dialogs.files = {sameFile};
    // The result is true even though the file was refused: a request that could not be saved does
    // not undo the key generation.
    EXPECT_TRUE(files.saveAfterKeyGeneration(sig, 1, sig, 1, 0x20000, "o", dir.file("keys")));
    EXPECT_EQ(testpki::readFile(container.path), "keys");
    ASSERT_EQ(dialogs.failures().size(), 2u);
    for (const auto& box : dialogs.failures())
        EXPECT_NE(box.find(sameFile), std::string::npos) << box;
    ASSERT_EQ(loggedLines.size(), 2u);
    for (const auto& line : loggedLines)
        EXPECT_NE(line.find("нельзя записать в файл контейнера ключей"), std::string::npos) << line;
}

TEST_F(RequestFiles, FailedWriteNamesTheFileAndTheSystemsReasonAndIsLogged) {
    // The folder "gone" is never made, so opening the file fails. Both ways of saving are tried,
    // which gives the two failures counted below.
    const std::string missing = dir.file("gone/keys.rq7");
    const unsigned char sig[] = {1};
    dialogs.files = {missing};
    files.saveRequests();
    dialogs.files = {missing};
    EXPECT_TRUE(files.saveAfterKeyGeneration(sig, 1, sig, 1, 0x20000, "o", dir.file("keys")));
    ASSERT_EQ(dialogs.failures().size(), 2u);
    for (const auto& box : dialogs.failures()) {
        EXPECT_NE(box.find("\"" + missing + "\""), std::string::npos) << box;
        EXPECT_NE(box.find("папка не существует"), std::string::npos) << box;
    }
    ASSERT_EQ(loggedLines.size(), 2u);
    EXPECT_NE(loggedLines[0].find(missing), std::string::npos) << loggedLines[0];
}

TEST_F(RequestFiles, AfterKeyGenerationTheMaskChoosesTheFilesAndCancelSkipsTheRest) {
    const unsigned char sig[] = {1};
    const unsigned char ka[] = {2};
    dialogs.files = {dir.file("a.rq7")};
    // Both requests are handed over, yet with this mask only the first is offered.
    EXPECT_TRUE(files.saveAfterKeyGeneration(sig, 1, ka, 1, 0x28000, "o", "/data/keys"));
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"save: /data/keys.rq7"}));

    // The fake keeps adding to its calls, so they are cleared before the second mask is tried.
    dialogs.calls.clear();
    dialogs.files = {""};
    EXPECT_TRUE(files.saveAfterKeyGeneration(sig, 1, ka, 1, 0x38000, "o", "/data/keys"));
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(RequestFiles, BothRequestsArePrintedInOneJob) {
    container.agreementRequest = std::make_unique<TLyX509>(agreement.lyx());
    files.printRequests();
    // One call carries both requests, the signature one first; two separate jobs would give two
    // entries.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"print 2: " + signature.lyx().getKeyIDStr() +
                                                       " " + agreement.lyx().getKeyIDStr()}));
}

}  // namespace
