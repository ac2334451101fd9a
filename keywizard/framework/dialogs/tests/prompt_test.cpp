// The key-container prompt driven for real: the ".pfx" rules, cancelling, the hidden password.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "baselib/passwords.h"
#include "components/historyedit.h"
#include "dialogs/containerprompt.h"
#include "dialogs/modalresults.h"
#include "dialogs/promptdialog.h"
#include "dialogs/promptframe.h"
#include "modalhelper.h"
#include "testhome.h"

namespace {

// Fills the prompt when it shows and presses "Выполнить".
void answerPrompt(const QString& path, const QString& password) {
    // Path and password are captured by value: the handler runs after answerPrompt has returned,
    // when references to the caller's temporaries could be dangling.
    whenModalShown([path, password](QWidget* modal) {
        auto* dialog = qobject_cast<TNctxLoadPaswordPrompt*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->frame()->setPath(path.toStdString());
        // Setting the path from code moves no focus, so the field's exit handler is called by hand
        // before the button is checked.
        dialog->frame()->Edit1Exit();
        if (dialog->passwordVisible()) {
            QTest::keyClicks(dialog->passwordEdit(), password);
        }
        // A click on a disabled button does nothing and would leave the caller blocked in the
        // modal prompt, so the state is checked first. The passwords passed in have at least 8
        // characters for this reason.
        QVERIFY(dialog->okButton()->isEnabled());
        dialog->okButton()->click();
    });
}

}  // namespace

// Drives the container prompt directly, through promptKeyContainer, and through
// loadContainerWithPrompt, which adds the load callback. Calls that show the prompt block until it
// closes, so each test registers its handler, by answerPrompt or whenModalShown, before making the
// call.
class PromptTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        // These settings are shared by all tests here. The minimum of 8 decides when the OK button
        // is enabled, and the empty last argument names no exempt password.
        QVERIFY(setPassMinMax(8, 32, ""));
        setKeyDevices(std::make_shared<TCFileKeyDevices>());
    }

    void onlyAMissingExtensionBecomesPfx_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted");
        // Only a name without any extension is completed: ivanov becomes ivanov.pfx, while
        // readme.txt and ivanov.pfx come back as typed.
        QTest::newRow("no extension") << "ivanov"
                                      << "ivanov.pfx";
        QTest::newRow("another extension") << "readme.txt"
                                           << "readme.txt";
        QTest::newRow(".pfx") << "ivanov.pfx"
                              << "ivanov.pfx";
    }
    void onlyAMissingExtensionBecomesPfx() {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        const QString folder = home_.path() + QStringLiteral("/keys");
        // mkpath also succeeds when the folder already exists, so every data row can repeat it.
        QVERIFY(QDir().mkpath(folder));
        answerPrompt(folder + '/' + typed, QStringLiteral("password1"));
        char path[kContainerPathSize] = {};
        char password[kPromptPasswordSize] = {};
        QVERIFY(
            promptKeyContainer("Загрузка контейнера личных ключей", path, password, 0, nullptr, 0));
        QCOMPARE(QString::fromUtf8(path), folder + '/' + accepted);
        QCOMPARE(QByteArray(password), QByteArray("password1"));
    }

    void cancellingLoadsNothing() {
        // Counts the calls of the load callback; a cancelled prompt must not reach it.
        int loads = 0;
        whenModalShown([](QWidget* modal) {
            auto* dialog = qobject_cast<TNctxLoadPaswordPrompt*>(modal);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Загрузка контейнера личных ключей"));
            dialog->cancelButton()->click();
        });
        // The old text shows that cancelling also clears the caller's password buffer, so no
        // earlier password can be taken for a new answer.
        char password[kPromptPasswordSize] = "stale";
        const TResult result = loadContainerWithPrompt(
            "личных ключей", TCContainerLoad([&loads](const char*, const char*) {
                ++loads;
                return kResultOk;
            }),
            0, password);
        // The callback would have returned kResultOk, so this result can only come from the
        // cancelled prompt.
        QCOMPARE(result, kUserCancelled);
        QCOMPARE(loads, 0);
        QCOMPARE(password[0], '\0');
    }

    void acceptedContainerIsLoadedWithThePassword() {
        // Typed without an extension: the callback must receive the completed path, petrov.pfx,
        // and not the text as entered.
        const QString file = home_.path() + QStringLiteral("/petrov");
        answerPrompt(file, QStringLiteral("secret-pw"));
        QByteArray loadedPath;
        QByteArray loadedPassword;
        const TResult result = loadContainerWithPrompt(
            "личных ключей", TCContainerLoad([&](const char* path, const char* password) {
                // Assigning to a QByteArray copies the characters, so the values can be compared
                // after the callback's pointers are gone.
                loadedPath = path;
                loadedPassword = password;
                return kResultOk;
            }));
        QCOMPARE(result, kResultOk);
        QCOMPARE(QString::fromUtf8(loadedPath), file + QStringLiteral(".pfx"));
        QCOMPARE(loadedPassword, QByteArray("secret-pw"));
    }

    void lastPathComesBackWhenReading() {
        const QString file = home_.path() + QStringLiteral("/sydorenko.pfx");
        answerPrompt(file, QStringLiteral("password1"));
        char path[kContainerPathSize] = {};
        char password[kPromptPasswordSize] = {};
        // Both calls pass the same name, "Last". The path accepted here must be in the history
        // that the second prompt offers.
        QVERIFY(promptKeyContainer("Загрузка", path, password, 0, "Last", 0));
        QString shown;
        whenModalShown([&shown, file](QWidget* modal) {
            auto* dialog = qobject_cast<TNctxLoadPaswordPrompt*>(modal);
            QVERIFY(dialog != nullptr);
            // The shown path is taken while the dialog still exists and compared only after the
            // call has returned.
            shown = QString::fromUtf8(dialog->frame()->path());
            QVERIFY(dialog->frame()->historyEdit()->history().entries().contains(file));
            dialog->cancelButton()->click();
        });
        QVERIFY(!promptKeyContainer("Загрузка", path, password, 0, "Last", 0));
        QCOMPARE(shown, file);
    }

    void shortPasswordKeepsOkDisabled() {
        TNctxLoadPaswordPrompt dialog(nullptr, QString());
        dialog.frame()->setPath("/tmp/a.pfx");
        // Seven characters are one short of the minimum. The next key click appends to them, so
        // the text becomes 12345678 and reaches the limit exactly.
        QTest::keyClicks(dialog.passwordEdit(), "1234567");
        QVERIFY(!dialog.okButton()->isEnabled());
        QTest::keyClicks(dialog.passwordEdit(), "8");
        QVERIFY(dialog.okButton()->isEnabled());
    }

    void hiddenPasswordShrinksAndEnablesOk() {
        // The two prompts differ only in the hidden password field, so the difference in height
        // comes from that field alone. Both are exposed first, so their real window sizes are
        // compared.
        TNctxLoadPaswordPrompt withPassword(nullptr, QString());
        withPassword.show();
        QVERIFY(QTest::qWaitForWindowExposed(&withPassword));
        TNctxLoadPaswordPrompt without(nullptr, QString());
        without.show();
        QVERIFY(QTest::qWaitForWindowExposed(&without));
        without.setPasswordVisible(false);
        QVERIFY(!without.passwordEdit()->isVisible());
        // Nothing was typed into the password field: once hidden, it no longer holds back the OK
        // button.
        QVERIFY(without.okButton()->isEnabled());
        QVERIFY(without.height() < withPassword.height());
    }

    void writeModeRefusesAnExistingFileOnNo() {
        const QString file = home_.path() + QStringLiteral("/existing.pfx");
        // Opening for writing creates an empty file, which is enough to bring up the replacement
        // question.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        whenModalShown([file](QWidget* modal) {
            auto* dialog = qobject_cast<TNctxLoadPaswordPrompt*>(modal);
            QVERIFY(dialog != nullptr);
            dialog->frame()->setPath(file.toStdString());
            // The replacement question: No keeps the prompt open; then cancel.
            whenModalShown(
                [dialog](QWidget* question) {
                    // The prompt is still open and modal at this point, so the handler makes sure
                    // it was given the question and not the prompt again.
                    QVERIFY(question != dialog);
                    qobject_cast<QDialog*>(question)->done(7);
                    // Delayed by a zero timer, so the prompt is checked after the question has
                    // closed and this handler has returned.
                    QTimer::singleShot(0, dialog, [dialog] {
                        QVERIFY(dialog->isVisible());
                        dialog->cancelButton()->click();
                    });
                },
                dialog);
            // The question opens inside this click, so its handler has to be registered above.
            dialog->okButton()->click();
        });
        char path[kContainerPathSize] = {};
        // The handler types no password; the buffer goes in with nine characters, above the
        // minimum of 8.
        char password[kPromptPasswordSize] = "newpass12";
        QVERIFY(!promptKeyContainer("Запись", path, password, PROMPT_WRITE, nullptr, 0));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(PromptTest)
#include "prompt_test.moc"
