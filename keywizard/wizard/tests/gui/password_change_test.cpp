// A new Cyrillic password typed into the password dialog, put on a file container, and the
// container opened again with the same password typed into the container prompt.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "baselib/passwords.h"
#include "dialogs/containerprompt.h"
#include "dialogs/passworddialog.h"
#include "framework/messageview.h"
#include "modalhelper.h"
#include "pkiapi/container.h"
#include "testhome.h"

namespace {

// 15 Cyrillic letters and two signs: 17 characters, 32 bytes, the most a container keeps.
const QString kLongestKept = QStringLiteral("ЗимнийЛесТишина7!");
// 18 characters the fields take, 34 bytes; the 32nd byte lies inside "Г".
const QString kTooLong = QStringLiteral("7ЗимнийЛесТишинаГ!");

void typeBoth(TMakePasswordForm* form, const QString& password) {
    form->passwordEdit()->clear();
    form->passwordConfirm()->clear();
    // Typed as the keyboard would (the fields' length limit applies); QTest types Latin only.
    form->passwordEdit()->insert(password);
    form->passwordConfirm()->insert(password);
}

}  // namespace

class PasswordChangeTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        QVERIFY(setPassMinMax(8, 32, ""));
        QProcess demo;
        demo.start(qEnvironmentVariable("LYX_CONTAINER_TOOL"), {"demo", home_.filePath("demo")});
        QVERIFY(demo.waitForFinished(60000));
        QCOMPARE(demo.exitCode(), 0);
        const QString out = QString::fromUtf8(demo.readAllStandardOutput());
        const auto match = QRegularExpression("due\\.pfx\\s*\\n\\s*\\S+:\\s*(\\S+)").match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        demoPassword_ = match.captured(1).toStdString();
    }

    void longCyrillicPasswordOpensTheContainerAgain() {
        QString refusal;
        whenModalShown([&](QWidget* modal) {
            auto* form = qobject_cast<TMakePasswordForm*>(modal);
            QVERIFY(form != nullptr);
            typeBoth(form, kTooLong);
            QVERIFY(form->saveButton()->isEnabled());
            whenModalShown(
                [&, form](QWidget* box) {
                    auto* message = qobject_cast<TMessageViewForm*>(box);
                    QVERIFY(message != nullptr);
                    refusal = message->textLabel()->text();
                    message->done(1);
                    QTimer::singleShot(0, form, [form] {
                        QVERIFY(form->isVisible());
                        typeBoth(form, kLongestKept);
                        form->saveButton()->click();
                    });
                },
                form);
            form->saveButton()->click();
        });
        char newPassword[kPasswordBufferSize] = {};
        QCOMPARE(askNewPassword(newPassword, "Смена пароля шифрования контейнера"), 0);
        QVERIFY2(refusal.contains(QStringLiteral("Пароль слишком длинный")), qPrintable(refusal));
        QCOMPARE(QString::fromUtf8(newPassword), kLongestKept);

        const std::string container = home_.filePath("demo/due.pfx").toStdString();
        {
            TLyX509Csp csp;
            QCOMPARE(csp.load(container, demoPassword_.c_str()), 0u);
            QCOMPARE(csp.changePassword(demoPassword_.c_str(), newPassword), 0u);
        }
        // The prompt keeps what the holder types the same way.
        char typedAtPrompt[kPromptPasswordSize] = {};
        QVERIFY(checkPasswLen8(kLongestKept.toStdString(), typedAtPrompt, sizeof typedAtPrompt));
        TLyX509Csp reloaded;
        QCOMPARE(reloaded.load(container, typedAtPrompt), 0u);
        QVERIFY(reloaded.getSelfCrt() != nullptr);
    }

  private:
    TestHome home_;
    std::string demoPassword_;
};

QTEST_MAIN(PasswordChangeTest)
#include "password_change_test.moc"
