// The file road where it meets trouble: the container's folder gone when the new keys are stored,
// a container deep in folders with Cyrillic names, the program run twice on one container. The
// container file must keep the keys whose requests the holder was given, and stay as it was
// whenever the wizard does not go on.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "wizard_fixture.h"

namespace {

const char kNewPassword[] = "Nov1y-Parol!2024";

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class FileRoadFaultsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir home_;
    QString demo_;  // a folder with a blank and Cyrillic letters in its path
    QString password_;
    QStringList shown_;  // the texts of the windows that came up unasked

    QString path(const QString& name) const { return home_.filePath(name); }

    // Steps 0 and 1 on the container.
    void openContainer(TCHKForm& form, TCScriptedWizardDialogs& dialogs, const QString& container) {
        QVERIFY(form.startUp());
        form.executeButton()->click();
        dialogs.push({TCDialogAnswer::Prompt, true, 1, container, password_.toStdString()});
        dialogs.push({TCDialogAnswer::CheckObject, true, 1});
        form.executeButton()->click();
        QCOMPARE(form.steps().step(), 2);
    }

    // Step 2, the requests saved as base.rq7 and base_ka.rq7.
    void makeNewKeys(TCHKForm& form, TCScriptedWizardDialogs& dialogs, const QString& base) {
        dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, kNewPassword});
        dialogs.push({TCDialogAnswer::Review, true, 1});
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, base + ".rq7"});
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, base + "_ka.rq7"});
        form.executeButton()->click();
    }

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home_.path().toUtf8());
        demo_ = path("мої ключі");
        password_ = makeDemoContainers(demo_);
        QVERIFY(!password_.isEmpty());
        QVERIFY(prepareWizardDataFolder(QDir(home_.path())));
        setCurrentLanguageID(kLangRussian);
        closeUnexpectedWindows(shown_);
    }

    void init() { shown_.clear(); }

    void containerFolderGoneWhenTheNewKeysAreStored() {
        const QString folder = path("stick");
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(demo_ + "/due.pfx", folder + "/due.pfx"));
        const QByteArray before = contentsOf(folder + "/due.pfx");
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        form.show();
        openContainer(form, dialogs, folder + "/due.pfx");
        QVERIFY(QDir().rename(folder, path("stick-away")));
        makeNewKeys(form, dialogs, path("due"));
        QVERIFY(QDir().rename(path("stick-away"), folder));
        QVERIFY(!form.isVisible());
        QCOMPARE(shown_.size(), 1);
        QVERIFY2(shown_[0].contains("Смена ключей, владелец"), qPrintable(shown_[0]));
        QVERIFY(!QFile::exists(path("due.rq7")));
        QCOMPARE(contentsOf(folder + "/due.pfx"), before);
    }

    void containerDeepInFoldersWithCyrillicNames() {
        // Fewer than 260 letters, yet more than 260 bytes.
        const QString name = QString("Ключі електронного цифрового підпису бухгалтерії");
        const QString folder = path(name + "/" + name + "/" + name + " 2026");
        QVERIFY(folder.size() < 259 && folder.toUtf8().size() > 260);
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(demo_ + "/due.pfx", folder + "/due.pfx"));
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        openContainer(form, dialogs, folder + "/due.pfx");
        QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join("; ")));
    }

    void theProgramTwiceOnOneContainer() {
        const QString folder = path("twice");
        QDir().mkpath(folder);
        const QString container = folder + "/due.pfx";
        QVERIFY(QFile::copy(demo_ + "/due.pfx", container));
        {
            TCScriptedWizardDialogs first;
            TCHKForm one(first);
            openContainer(one, first, container);

            TCScriptedWizardDialogs second;
            TCHKForm two(second);
            two.show();
            QVERIFY(two.startUp());
            two.executeButton()->click();
            // Another spelling of the same path meets the same lock.
            second.push({TCDialogAnswer::Prompt, true, 1, folder + "/../twice/due.pfx",
                         password_.toStdString()});
            second.push({TCDialogAnswer::Prompt, false});
            two.executeButton()->click();
            QVERIFY(!two.isVisible());
            QCOMPARE(shown_.size(), 1);
            QVERIFY2(shown_[0].contains("уже открыт другой копией программы"),
                     qPrintable(shown_[0]));

            makeNewKeys(one, first, folder + "/one");
            QCOMPARE(one.steps().step(), 3);
        }
        TLyX509Csp reloaded;
        QCOMPARE(reloaded.load(container.toStdString(), kNewPassword), 0u);
        std::vector<unsigned char> request(0x4000);
        unsigned length = static_cast<unsigned>(request.size());
        QCOMPARE(reloaded.LyX_GetX509Object(request.data(), &length, 2), 0u);
        QCOMPARE(
            QByteArray(reinterpret_cast<const char*>(request.data()), static_cast<int>(length)),
            contentsOf(folder + "/one.rq7"));

        // Once the first run has ended, the container opens again.
        TCScriptedWizardDialogs later;
        TCHKForm three(later);
        QVERIFY(three.startUp());
        three.executeButton()->click();
        later.push({TCDialogAnswer::Prompt, true, 1, container, kNewPassword});
        later.push({TCDialogAnswer::CheckObject, true, 1});
        three.executeButton()->click();
        QCOMPARE(three.steps().step(), 2);
    }
};

QTEST_MAIN(FileRoadFaultsTest)
#include "fileroad_faults_test.moc"
