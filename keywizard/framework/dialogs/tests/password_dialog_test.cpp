// The password dialog driven for real: the save button, the quality test and cancelling.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "baselib/passwords.h"
#include "dialogs/modalresults.h"
#include "dialogs/passworddialog.h"
#include "dialogs/quickfill.h"
#include "framework/messageview.h"
#include "modalhelper.h"
#include "testhome.h"

// Checks the new-password form on its own and through askNewPassword, which shows it modally,
// returns 0 when a password is saved and 1 when the user cancels. The modal tests register a
// handler first; it types into the form and clicks while askNewPassword is still waiting. The
// length limits and the quick-fill passwords are shared settings outside the form: the limits are
// set once before all tests, and the quick-fill test clears its own entries at the end.
class PasswordDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        // The third argument is a password accepted despite its quality; the last row of the
        // saving test relies on it.
        QVERIFY(setPassMinMax(8, 32, "Test-Pass-1"));
    }

    void saveButtonNeedsMinimumAndEqualTexts_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("enabled");
        // Equal texts are not enough: seven characters fall one short of the minimum of 8, and the
        // next row just reaches it.
        QTest::newRow("seven characters, equal") << "1234567"
                                                 << "1234567" << false;
        QTest::newRow("eight, equal") << "12345678"
                                      << "12345678" << true;
        // Long enough, but the last letters differ in case, so the comparison has to be
        // case-sensitive.
        QTest::newRow("different, long") << "1234567890ab"
                                         << "1234567890aB" << false;
    }
    void saveButtonNeedsMinimumAndEqualTexts() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, enabled);
        TMakePasswordForm form(nullptr, QStringLiteral("Создание пароля"));
        QVERIFY(!form.saveButton()->isEnabled());
        QTest::keyClicks(form.passwordEdit(), first);
        QTest::keyClicks(form.passwordConfirm(), second);
        QCOMPARE(form.saveButton()->isEnabled(), enabled);
    }

    void fieldsTakeTheConfiguredMaximum() {
        TMakePasswordForm form(nullptr, QString());
        QCOMPARE(form.passwordEdit()->maxLength(), 32);
        QCOMPARE(form.passwordConfirm()->maxLength(), 32);
    }

    void weakPasswordKeepsTheDialogOpen() {
        // A known text in the buffer shows at the end that a refused and then cancelled dialog
        // writes nothing to it.
        char out[kPasswordBufferSize] = "unchanged";
        bool warned = false;
        whenModalShown([&](QWidget* modal) {
            auto* form = qobject_cast<TMakePasswordForm*>(modal);
            QVERIFY(form != nullptr);
            // Eight equal letters meet the length rule and enable the button, so only the quality
            // test can refuse them.
            QTest::keyClicks(form->passwordEdit(), "aaaaaaaa");
            QTest::keyClicks(form->passwordConfirm(), "aaaaaaaa");
            // The handler for the warning box is registered before the save click, because the box
            // opens inside that click and blocks it until answered.
            whenModalShown(
                [&, form](QWidget* box) {
                    auto* message = qobject_cast<TMessageViewForm*>(box);
                    QVERIFY(message != nullptr);
                    warned = message->textLabel()->text().contains(
                        QStringLiteral("Пароль имеет плохое качество!"));
                    message->done(1);
                    // Still open after the refusal: cancel closes it.
                    QTimer::singleShot(0, form, [form] {
                        QVERIFY(form->isVisible());
                        form->cancelButton()->click();
                    });
                },
                form);
            form->saveButton()->click();
        });
        QCOMPARE(askNewPassword(out, "Создание пароля"), 1);
        QVERIFY(warned);
        QCOMPARE(QByteArray(out), QByteArray("unchanged"));
    }

    void strongAndTestPasswordsAreSaved_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("strong") << "Vx7#kLm9pQ";
        QTest::newRow("the test password, weak as it is") << "Test-Pass-1";
    }
    void strongAndTestPasswordsAreSaved() {
        QFETCH(QString, password);
        char out[kPasswordBufferSize] = {};
        whenModalShown([&](QWidget* modal) {
            auto* form = qobject_cast<TMakePasswordForm*>(modal);
            QVERIFY(form != nullptr);
            QTest::keyClicks(form->passwordEdit(), password);
            QTest::keyClicks(form->passwordConfirm(), password);
            form->saveButton()->click();
        });
        // The second row, Test-Pass-1, is saved without a warning box; no handler is registered
        // here to answer one.
        QCOMPARE(askNewPassword(out, "Создание пароля"), 0);
        QCOMPARE(QString::fromUtf8(out), password);
    }

    void hotKeyFillsOnlyAConfiguredPassword() {
        // The quick-fill passwords outlive a form, so the test starts from an empty set.
        setQuickFillPasswords({});
        TMakePasswordForm form(nullptr, QString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(form.passwordEdit()->text().isEmpty());
        // Ctrl+Alt+2 takes the first entry of the list. One key press fills both fields, and 13
        // equal characters are enough to enable saving.
        setQuickFillPasswords({"Second-Pass-2", "", ""});
        QTest::keyClick(&form, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(form.passwordEdit()->text(), QStringLiteral("Second-Pass-2"));
        QCOMPARE(form.passwordConfirm()->text(), QStringLiteral("Second-Pass-2"));
        QVERIFY(form.saveButton()->isEnabled());
        // Leaves no configured password behind for other tests.
        setQuickFillPasswords({});
    }

  private:
    TestHome home_;
};

QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
