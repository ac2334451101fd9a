// The main window against the local registration service, through steps 0 to 4 on both roads:
// issued at once, and registered, approved by the operator, fetched. The container is checked
// afterwards with the key-container library.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "baselib/translation.h"
#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "pkicore/certchain.h"
#include "wizard/startup.h"
#include "wizard_fixture.h"

namespace {

// The same text is answered in the password dialog at step 2 and used to open the renewed
// container in checkRenewed.
constexpr const char* kNewPassword = "Nov1y-Parol!2024";

// Takes the first line only and trims the line end, which would otherwise become part of the
// password. A file that cannot be opened gives an empty string.
QString readPassword(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readLine()).trimmed();
}

}  // namespace

// The two roads use different containers, start.pfx and due.pfx, so neither depends on what the
// other did. They share the running service, its CA certificate and the list of windows, which
// each test clears first.
class OnlineRoadTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir home_;
    QProcess service_;
    QString url_;
    QStringList shown_;  // the captured-log windows and any other window that came up

    QString path(const QString& name) const { return home_.filePath(name); }
    QString data() const { return path("service"); }

    // Runs an operator command of the service on its data folder; its standard output.
    QByteArray operatorCommand(const QStringList& arguments) {
        QProcess command;
        // Each command is a separate process working on the same data folder as the running
        // service. That is how an approval given here reaches the service.
        command.start(qEnvironmentVariable("JCMP_SERVICE_PROGRAM"),
                      QStringList{"--data", data()} + arguments);
        // A command that takes over a minute or ends with a nonzero code gives an empty result,
        // with its error output in the test log. The callers check the result themselves.
        if (!command.waitForFinished(60000) || command.exitCode() != 0) {
            qWarning() << command.readAllStandardError();
            return {};
        }
        return command.readAllStandardOutput();
    }

    // Steps 0 to 2 on a container; the key change answered by the script.
    void runToStep3(TCHKForm& form, TCScriptedWizardDialogs& dialogs, const QString& container) {
        QVERIFY(form.startUp());
        form.executeButton()->click();  // step 0
        // Cutting the four characters of ".pfx" leads to the password file beside the container:
        // demo/due.pfx gives demo/due.password.
        dialogs.push({TCDialogAnswer::Prompt, true, 1, container,
                      readPassword(container.chopped(4) + ".password").toStdString()});
        dialogs.push({TCDialogAnswer::CheckObject, true, 1});
        form.executeButton()->click();  // step 1
        QCOMPARE(form.steps().step(), 2);
        // Unlike the file road, no FileDialog answers are queued here, since the requests go to
        // the service and not into files.
        dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, kNewPassword});
        dialogs.push({TCDialogAnswer::Review, true, 1});
        form.executeButton()->click();  // step 2
        QCOMPARE(form.steps().step(), 3);
    }

    // New keys whose certificates verify to the service's CA; the old password is refused.
    void checkRenewed(const QString& container, const TCString& oldKeyId) {
        TLyX509Csp old;
        const std::string oldPassword =
            readPassword(container.chopped(4) + ".password").toStdString();
        // A nonzero code is wanted here: the key change must also have put the new password on the
        // container.
        QVERIFY(old.load(container.toStdString(), oldPassword.c_str()) != 0);
        TLyX509Csp renewed;
        QCOMPARE(renewed.load(container.toStdString(), kNewPassword), 0u);
        QVERIFY(renewed.getSelfCrt());
        QVERIFY(renewed.getSelfCrt()->getKeyIDStr() != oldKeyId);
        // No request may be left waiting once its certificate has been registered.
        QCOMPARE(renewed.reqCount(), 0);

        // The only trusted root is the CA certificate got from the service's own command. The
        // container's certificates serve merely as a pool for building the chain, so a container
        // cannot vouch for itself.
        TLyX509List roots;
        QCOMPARE(roots.fromBin(caPem_.data(), caPem_.size()), 0u);
        TLyX509List pool;
        getCspCertificateDefFunc()(&renewed, pool);
        TCXCertsChain chain;
        chain.setTrustedRoots(roots);
        QCOMPARE(chain.load(*renewed.getSelfCrt(), nullptr, nullptr, &pool), 0u);
        QCOMPARE(chain.verifyCert(*renewed.getSelfCrt()), 0u);
    }

    QByteArray caPem_;

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home_.path().toUtf8());
        QVERIFY(!operatorCommand({"demo", path("demo")}).isEmpty());
        caPem_ = operatorCommand({"ca-cert"});
        QVERIFY(caPem_.contains("BEGIN CERTIFICATE"));
        QFile ca(path("ca.pem"));
        QVERIFY(ca.open(QIODevice::WriteOnly));
        ca.write(caPem_);
        ca.close();

        // Port 0 lets the system choose a free port, so parallel runs do not collide. The real
        // address is therefore known only from the line the service prints when ready.
        service_.start(qEnvironmentVariable("JCMP_SERVICE_PROGRAM"),
                       {"--listen", "127.0.0.1:0", "--data", data()});
        QVERIFY(service_.waitForStarted());
        const QRegularExpression ready("^jcmp-service: ready on (\\S+)$",
                                       QRegularExpression::MultilineOption);
        // peek leaves the output in the buffer, so each pass matches against everything printed so
        // far, up to 4096 bytes. The loop ends with the address found or after 30 seconds without
        // new output, and then the next check shows the service's error output.
        while (url_.isEmpty() && service_.waitForReadyRead(30000))
            url_ = ready.match(QString::fromUtf8(service_.peek(4096))).captured(1);
        QVERIFY2(!url_.isEmpty(), service_.readAllStandardError().constData());

        // The program's own settings file names the service and the CA its chains end in.
        std::ofstream(programSettingsPath(QCoreApplication::applicationFilePath().toStdString(), ""))
            << "[]\nhttpRA=" << url_.toStdString()
            << "\nhttpRACaFile=" << path("ca.pem").toStdString() << "\n";
        QVERIFY(prepareWizardDataFolder(QDir(home_.path())));
        setCurrentLanguageID(kLangRussian);
        closeUnexpectedWindows(shown_);
    }

    void cleanupTestCase() {
        // The service gets up to ten seconds to end by itself, before the QProcess and the
        // temporary folder holding its data are destroyed.
        service_.terminate();
        service_.waitForFinished(10000);
        // This path comes from the program's own file and not from home_, so the file is removed
        // explicitly. A leftover one would name a service that no longer runs.
        QFile::remove(QString::fromStdString(
            programSettingsPath(QCoreApplication::applicationFilePath().toStdString(), "")));
    }

    void issuedAtOnce() {
        shown_.clear();
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        const QString container = path("demo/start.pfx");
        runToStep3(form, dialogs, container);
        QVERIFY(form.steps().onlineIssue());
        QVERIFY(shown_.isEmpty());  // nothing was sent at step 2
        QVERIFY(!form.findChild<QPushButton*>("btnSendReq")->isVisibleTo(&form));
        // Read after step 2 on purpose: the new keys have no certificate yet, so the current one
        // is still the old one that checkRenewed must find replaced.
        const TCString oldKeyId = form.csp().getSelfCrt()->getKeyIDStr();

        form.executeButton()->click();  // step 3: issued at once
        QCOMPARE(form.steps().step(), 4);
        QVERIFY2(dialogs.mismatches().isEmpty(), qPrintable(dialogs.mismatches().join("; ")));
        QCOMPARE(shown_.size(), 1);  // the captured log of the exchange
        checkRenewed(container, oldKeyId);
    }

    void registeredApprovedFetched() {
        shown_.clear();
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        const QString container = path("demo/due.pfx");
        runToStep3(form, dialogs, container);
        QVERIFY(!form.steps().onlineIssue());
        QCOMPARE(shown_.size(), 1);  // the log of the registration
        QVERIFY(form.findChild<QPushButton*>("btnSendReq")->isVisibleTo(&form));
        const TCString oldKeyId = form.csp().getSelfCrt()->getKeyIDStr();
        // Asks the service's side too: the holder's common name must be in its list, so a log
        // window alone does not count as a registration.
        QVERIFY(operatorCommand({"list"}).contains(
            QByteArray::fromStdString(TCString(form.csp().commonName()))));

        form.executeButton()->click();  // not yet approved: the step stays
        QCOMPARE(form.steps().step(), 3);
        // Queued only now, after the unsuccessful fetch. allAnswered then shows that the button
        // really opened the page.
        dialogs.push({TCDialogAnswer::HtmlPage, true, 1});
        form.findChild<QPushButton*>("btnCheckStatus")->click();  // the status table
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.calls().join("; ")));

        QVERIFY(!operatorCommand({"approve", "--all"}).isNull());
        form.executeButton()->click();  // fetched
        QCOMPARE(form.steps().step(), 4);
        QVERIFY2(dialogs.mismatches().isEmpty(), qPrintable(dialogs.mismatches().join("; ")));
        checkRenewed(container, oldKeyId);
    }
};

QTEST_MAIN(OnlineRoadTest)
#include "online_road_test.moc"
