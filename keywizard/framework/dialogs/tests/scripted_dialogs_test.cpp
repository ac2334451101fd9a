// The scripted double the wizard's tests answer dialogs with: answers in order, mismatches
// recorded and answered as a cancel.
#include <QtTest>

#include "dialogs/modalresults.h"
#include "dialogs/wizarddialogs.h"

class ScriptedDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void answersInOrder() {
        TCScriptedWizardDialogs dialogs;
        dialogs.push({TCDialogAnswer::Prompt, true, 1, QStringLiteral("/tmp/k.pfx"), "pw-12345"});
        dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, "New-pw-123"});
        int loads = 0;
        QByteArray loadedPassword;
        const TResult loaded = dialogs.loadContainerWithPrompt(
            "личных ключей", [&](const char* path, const char* password) {
                ++loads;
                loadedPassword = password;
                // The result depends on the path, so kResultOk below also proves that the pushed
                // path reached the callback.
                return QByteArray(path) == "/tmp/k.pfx" ? kResultOk : kUserCancelled;
            });
        QCOMPARE(loaded, kResultOk);
        QCOMPARE(loads, 1);
        QCOMPARE(loadedPassword, QByteArray("pw-12345"));
        char password[kPromptPasswordSize] = {};
        QCOMPARE(dialogs.askNewPassword(password, "Смена пароля"), 0);
        QCOMPARE(QByteArray(password), QByteArray("New-pw-123"));
        QVERIFY(dialogs.allAnswered());
        QVERIFY(dialogs.mismatches().isEmpty());
    }

    void callOutOfOrderIsAMismatchAndACancel() {
        TCScriptedWizardDialogs dialogs;
        // A review answer is next in line, but the calls below ask for a file and then for a
        // container.
        dialogs.push({TCDialogAnswer::Review, true, kModalOk});
        QString path;
        QVERIFY(!dialogs.openFileDialog(path, "Запись запроса", "", "rq7"));
        QCOMPARE(dialogs.mismatches().size(), 1);
        // The review answer is still waiting: a mismatch does not use it up, so the next call
        // meets it again and is cancelled too.
        QVERIFY(!dialogs.allAnswered());
        int loads = 0;
        QCOMPARE(dialogs.loadContainerWithPrompt("x",
                                                 [&](const char*, const char*) {
                                                     ++loads;
                                                     return kResultOk;
                                                 }),
                 kUserCancelled);
        QCOMPARE(loads, 0);
    }
};

QTEST_MAIN(ScriptedDialogsTest)
#include "scripted_dialogs_test.moc"
