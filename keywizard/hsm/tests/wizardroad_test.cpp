// The wizard's key change on a key container on an HSM token ("$:" + token name), on a SoftHSM2
// token directly and through hsmproxy: steps 0 to 4 with the dialogs answered by a script, the
// certificates of the new keys registered from files, the container checked on the token after.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "pkiapi/container.h"
#include "pkiapi/devices.h"
#include "softhsm_fixture.h"
#include "tokenbackends.h"
#include "tokencontainer.h"
#include "tokenstore/tokenstore.h"
#include "wizard_fixture.h"

namespace {

// The fixture base already is a googletest test class, so the route parameter comes in through
// WithParamInterface and not TestWithParam.
class WizardHsmRoadTest : public SoftHsmFixture,
                          public ::testing::WithParamInterface<TCTokenRoute> {
  protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv as long as it lives, so these must
        // outlast this function; hence static.
        static int argc = 1;
        static char name[] = "kw_hsm_wizardroad_test";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }

    void SetUp() override {
        SoftHsmFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(home_.isValid());
        // Both variables are set before the wizard starts, so it finds the test's temporary folder
        // and not the user's own.
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home_.path().toUtf8());
        if (!TCTokenRouteRunner::available(GetParam())) {
            GTEST_SKIP() << "hsmproxy and hsmproxyd are not built";
        }
        // The route has to stand before the first slot search below, which goes through the module
        // it selects.
        ASSERT_TRUE(route_.start(GetParam(), modulePath(), directory()));
        testpki::CertSpec caSpec;
        caSpec.commonName = "Token CA";
        caSpec.ca = true;
        ca_ = testpki::makeCert(caSpec);
        ASSERT_TRUE(initTokenWithTool("holder"));
        // Closes what the token layer holds, so that the search after it sees the token the tool
        // has just made.
        TCP11TokenStorage::closeAll();
        TCP11Slot slot;
        ASSERT_TRUE(findSlot("holder", slot));
        path_ = "$:" + slot.getTokenName();
        // A fatal failure inside the helper would leave only the helper; the macro ends SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(tokencontainer::writeContainer(slot, kUserPin, ca_, 5));
    }

    void TearDown() override {
        // The library is released first and the daemon stopped last, so the proxy module still has
        // its peer while it shuts down. After a skip this runs too, and stop() then has no daemon
        // to end.
        doneP11Lib();
        SoftHsmFixture::TearDown();
        route_.stop();
    }

    // The certificate of a new key with the CA's, as a ".p7b" file in the test's folder.
    QString chainFileFor(TLyX509Csp& csp, int requestKind, bool signing, const QString& name) {
        std::vector<unsigned char> request(0x4000);
        // Goes in as the room in the buffer, 16384 bytes, and comes back as the size of the
        // request; the resize then cuts off the unused rest.
        unsigned length = 0x4000;
        // EXPECT and not ASSERT, because googletest's fatal checks work only in functions that
        // return void.
        EXPECT_EQ(csp.LyX_GetX509Object(request.data(), &length, requestKind), 0u);
        request.resize(length);
        const auto der = tokencontainer::certificateForRequest(ca_, request, signing);
        TLyX509 cert;
        EXPECT_EQ(cert.fromDER(der.data(), der.size()), 0u);
        TLyX509List chain;
        chain.addCopy(cert);
        chain.addCopy(ca_.lyx());
        const QString file = home_.filePath(name);
        EXPECT_EQ(chain.writeP7(file.toStdString(), false), 0u);
        return file;
    }

    static QApplication* application_;
    QTemporaryDir home_;
    TCTokenRouteRunner route_;
    testpki::Issued ca_;
    std::string path_;
};

QApplication* WizardHsmRoadTest::application_ = nullptr;

TEST_P(WizardHsmRoadTest, KeysChangeOnTheTokenFromStartToEnd) {
    QStringList unexpected;
    closeUnexpectedWindows(unexpected);
    ASSERT_TRUE(prepareWizardDataFolder(QDir(home_.path())));
    TCScriptedWizardDialogs dialogs;
    TCHKForm form(dialogs);
    ASSERT_TRUE(form.startUp());
    form.executeButton()->click();  // step 0
    ASSERT_EQ(form.steps().step(), 1);

    // Answers are queued before each click, in the order the step opens its dialogs, since the
    // click runs the whole step. A dialog out of turn shows up in mismatches().
    dialogs.push({TCDialogAnswer::Prompt, true, 1, QString::fromStdString(path_), kUserPin});
    dialogs.push({TCDialogAnswer::CheckObject, true, 1});
    form.executeButton()->click();  // step 1: the container on the token
    ASSERT_EQ(form.steps().step(), 2) << dialogs.mismatches().join("; ").toStdString();
    ASSERT_FALSE(form.csp().container()->isFile());
    // Kept to prove after the reload that the token's certificate belongs to a new key.
    const std::string oldKeyId = form.csp().getSelfCrt()->getKeyIDStr();

    // No password change on a token: the PIN stays.
    dialogs.push({TCDialogAnswer::Review, true, 1});
    dialogs.push({TCDialogAnswer::FileDialog, true, 1, home_.filePath("holder.rq7")});
    dialogs.push({TCDialogAnswer::FileDialog, true, 1, home_.filePath("holder_ka.rq7")});
    form.executeButton()->click();  // step 2: new keys on the token
    ASSERT_EQ(form.steps().step(), 3) << dialogs.mismatches().join("; ").toStdString();
    EXPECT_TRUE(QFile::exists(home_.filePath("holder.rq7")));

    // The requests come from the form's own container object, so this has to happen after step 2
    // has made the keys and before step 3 takes the certificates.
    const QString signChain = chainFileFor(form.csp(), kLyXObjSignRequestBare, true, "sign.p7b");
    const QString kaChain = chainFileFor(form.csp(), kLyXObjKaRequestBare, false, "ka.p7b");
    // Two answers per file, the file choice and then its chain, with the signing certificate
    // first: four in all.
    for (const QString& file : {signChain, kaChain}) {
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, file});
        dialogs.push({TCDialogAnswer::CertChain, true, 1});
    }
    form.executeButton()->click();  // step 3: the certificates into the token container
    EXPECT_TRUE(dialogs.mismatches().isEmpty()) << dialogs.mismatches().join("; ").toStdString();
    ASSERT_EQ(form.steps().step(), 4);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join("; ").toStdString();

    // A fresh object reads the container back from the token, so the checks below do not rest on
    // what the form holds in memory. It opens with the same PIN as before.
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path_, kUserPin), 0u);
    ASSERT_NE(reloaded.getSelfCrt(), nullptr);
    EXPECT_NE(reloaded.getSelfCrt()->getKeyIDStr(), oldKeyId);
    // With both certificates stored, no request may be left waiting.
    EXPECT_EQ(reloaded.reqCount(), 0);
    EXPECT_EQ(reloaded.LyX_NeedChangeDefaultKeys(14, nullptr), 0u) << "the new keys are not due";
    TLyXSign sign;
    const char data[] = "signed on the token";
    // sizeof counts the closing zero, so 20 bytes are signed; the verification has to use the same
    // length.
    ASSERT_EQ(reloaded.signData(data, sizeof data, sign), 0u);
    EXPECT_EQ(reloaded.verifyData(data, sizeof data, sign, *reloaded.getSelfCrt()), 0u);
}

// Each route becomes a test of its own, ending in SoftHsm or ThroughHsmProxy, so a failure tells
// which way to the token broke.
INSTANTIATE_TEST_SUITE_P(Routes, WizardHsmRoadTest,
                         ::testing::Values(TCTokenRoute::direct, TCTokenRoute::proxy), routeName);

}  // namespace
