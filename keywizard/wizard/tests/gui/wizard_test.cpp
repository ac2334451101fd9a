// The main window driven through steps 0 to 4 in file mode, the dialogs answered by a script,
// the container checked afterwards with the key-container library.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <vector>

#include "baselib/translation.h"
#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "entry.h"
#include "wizard_fixture.h"

namespace {

// The key identifiers of the holder's own certificates of the container: its current keys and the
// certificates it keeps besides, without the CA ones.
std::vector<std::vector<unsigned char>> holderCertificateIds(TLyX509Csp& csp) {
    // The certificates are collected by the function the library currently has set for this,
    // called on the container with an empty list to fill.
    TLyX509List certificates;
    getCspCertificateDefFunc()(&csp, certificates);
    std::vector<std::vector<unsigned char>> ids;
    for (int i = 0; i < certificates.count(); ++i) {
        // CA certificates stay the same through a key change, so leaving them in would spoil both
        // the count of two and the search for old identifiers.
        if (!certificates.at(i)->isCA()) {
            ids.push_back(certificates.at(i)->getKeyID());
        }
    }
    return ids;
}

// runKeyWizard gets a plain function as its shutdown callback, so the count is kept at namespace
// level. The test that reads it sets it to zero first.
int shutdownCalls = 0;
void countShutdown() {
    ++shutdownCalls;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and these depend on it. The missing
// configuration is tried before fileRoadFromStartToEnd prepares the shared folder. The later tests
// use that folder and the English language set there, and the last one takes the step pages away.
class WizardTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir home_;
    QString demoPassword_;
    QStringList unexpected_;

    QString path(const QString& name) const { return home_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home_.path().toUtf8());  // the containers' lock files
        demoPassword_ = makeDemoContainers(path("demo"));
        QVERIFY(!demoPassword_.isEmpty());
        closeUnexpectedWindows(unexpected_);
    }

    void missingConfigurationEndsWithMinusOne() {
        // The shared folder exists but is empty, so the program finds no configuration. Setting
        // the application name makes the path macros follow the changed variable.
        qputenv("VERDAN_ALLUSERS", path("empty").toUtf8());
        QDir().mkpath(path("empty"));
        setApplicationName("none");
        TCScriptedWizardDialogs dialogs;
        shutdownCalls = 0;
        unexpected_.clear();
        // The start fails before the shutdown callback is due, so the count stays 0. The message
        // window is modal and would block here, were it not for the timer that closes it and keeps
        // its text.
        QCOMPARE(runKeyWizard(*qApp, dialogs, countShutdown), -1);
        QCOMPARE(shutdownCalls, 0);
        QCOMPARE(unexpected_.size(), 1);  // the message window with the reason
    }

    void fileRoadFromStartToEnd() {
        unexpected_.clear();
        // Points VERDAN_ALLUSERS away from the empty folder of the previous test to one with
        // pages, catalogs and configuration.
        QVERIFY(prepareWizardDataFolder(QDir(home_.path())));
        setCurrentLanguageID(kLangEnglish);
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        QVERIFY(form.startUp());
        QVERIFY(form.htmlView()->toPlainText().contains("Key change"));
        QCOMPARE(form.executeButton()->text(), QString("&Start"));

        form.executeButton()->click();  // step 0
        QCOMPARE(form.steps().step(), 1);

        const QString container = path("demo/due.pfx");
        // Answers are queued before the click, because the click runs the whole step and its
        // dialogs before it returns. Their order must be that in which the step opens the dialogs.
        dialogs.push({TCDialogAnswer::Prompt, true, 1, container, demoPassword_.toStdString()});
        dialogs.push({TCDialogAnswer::CheckObject, true, 1});
        form.executeButton()->click();  // step 1
        QCOMPARE(form.steps().step(), 2);
        // A copy, not a reference: the form's container changes in the next steps, and the old key
        // identifier is needed at the end.
        TLyX509 oldCertificate = *form.csp().getSelfCrt();
        const auto oldIds = holderCertificateIds(form.csp());
        QCOMPARE(oldIds.size(), std::size_t(2));  // the signature and the key-agreement key's

        dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, "Nov1y-Parol!2024"});
        dialogs.push({TCDialogAnswer::Review, true, 1});
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, path("demo/due.rq7")});
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, path("demo/due_ka.rq7")});
        form.executeButton()->click();  // step 2
        QCOMPARE(form.steps().step(), 3);
        QVERIFY(QFile::exists(path("demo/due.rq7")));
        QVERIFY(QFile::exists(path("demo/due_ka.rq7")));
        QVERIFY(form.findChild<QPushButton*>("btnSaveReq")->isVisibleTo(&form));
        QVERIFY(!form.findChild<QPushButton*>("btnSendReq")->isVisibleTo(&form));

        // The container tool plays the certification authority here. It takes both request files,
        // and the chains it issues are then looked for in the demo folder.
        QProcess issue;
        issue.start(qEnvironmentVariable("LYX_CONTAINER_TOOL"),
                    {"issue", path("demo/due.rq7"), path("demo/due_ka.rq7")});
        QVERIFY(issue.waitForFinished(60000));
        QCOMPARE(issue.exitCode(), 0);
        const QStringList chains = QDir(path("demo")).entryList({"*.p7b"});
        QVERIFY(!chains.isEmpty());

        dialogs.push({TCDialogAnswer::FileDialog, true, 1, path("demo/" + chains.first())});
        dialogs.push({TCDialogAnswer::CertChain, true, 1});
        // Each chain file needs a pair of answers, the file and then the view of its chain. Two
        // files give FileDialog, CertChain, FileDialog, CertChain; with a single file the loop
        // adds nothing.
        for (int i = 1; i < chains.size(); ++i) {
            dialogs.push({TCDialogAnswer::FileDialog, true, 1, path("demo/" + chains[i])});
            dialogs.push({TCDialogAnswer::CertChain, true, 1});
        }
        form.executeButton()->click();  // step 3
        // Checked before the step number, so that a dialog out of turn is named in the failure
        // instead of showing only as a wrong step.
        QVERIFY2(dialogs.mismatches().isEmpty(), qPrintable(dialogs.mismatches().join("; ")));
        QCOMPARE(form.steps().step(), 4);
        QVERIFY(!form.exitButton()->isVisibleTo(&form));
        QVERIFY2(unexpected_.isEmpty(), qPrintable(unexpected_.join("; ")));

        // The container is loaded afresh from its file, so the checks below see what was stored
        // and not what the form holds in memory.
        TLyX509Csp reloaded;
        QCOMPARE(reloaded.load(container.toStdString(), "Nov1y-Parol!2024"), 0u);
        QVERIFY(reloaded.getSelfCrt());
        QVERIFY(reloaded.getSelfCrt()->getKeyIDStr() != oldCertificate.getKeyIDStr());
        QCOMPARE(reloaded.reqCount(), 0);
        TCStringList ids;
        QCOMPARE(reloaded.getReqsIDList(ids), 0);
        QVERIFY(reloaded.getSelfCrt()->isExpired_l(0) == 0);
        // Both old certificates are retired: neither current nor kept besides, yet still known
        // to the container.
        const auto newIds = holderCertificateIds(reloaded);
        QCOMPARE(newIds.size(), std::size_t(2));
        for (const auto& oldId : oldIds) {
            QVERIFY(std::find(newIds.begin(), newIds.end(), oldId) == newIds.end());
            TLyX509* retired =
                reloaded.container()->findCert(TCASN1OctetString(oldId.data(), oldId.size()));
            QVERIFY(retired != nullptr);
            QCOMPARE(retired->getKeyID(), oldId);
        }
    }

    void cancelledReviewLeavesTheContainerUnchanged() {
        QFile::remove(path("demo/due.rq7"));
        const QString password = makeDemoContainers(path("second"));
        QVERIFY(!password.isEmpty());
        const QString container = path("second/due.pfx");
        QFile file(container);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is kept as bytes, so even a rewrite with the same keys would be noticed.
        const QByteArray before = file.readAll();
        file.close();

        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        QVERIFY(form.startUp());
        // Without show, isVisible would be false from the start and the later check that the
        // window closed would pass for nothing.
        form.show();
        form.executeButton()->click();
        dialogs.push({TCDialogAnswer::Prompt, true, 1, container, password.toStdString()});
        dialogs.push({TCDialogAnswer::CheckObject, true, 1});
        form.executeButton()->click();
        dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, "Nov1y-Parol!2024"});
        // The review is answered with 2, where the full run answers 1. The new password has
        // already been given by then, yet it must not reach the file.
        dialogs.push({TCDialogAnswer::Review, true, 2});
        form.executeButton()->click();
        QVERIFY(!form.isVisible());  // the window closed
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void missingPageShowsTheRedPage() {
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        QVERIFY(form.startUp());
        // This path is a link to the build's pages, so remove takes away the link and leaves the
        // pages alone. The empty folder put in its place makes the next page impossible to find.
        QFile::remove(path("allusers/steps"));
        QDir().mkpath(path("allusers/steps"));
        form.executeButton()->click();
        // The page shown instead must name the missing file and still tell the holder which step
        // this is.
        QVERIFY(form.htmlView()->toHtml().contains("chk_step1_en.html"));
        QVERIFY(form.htmlView()->toPlainText().contains("Step No. 1"));
    }
};

QTEST_MAIN(WizardTest)
#include "wizard_test.moc"
