// A new Cyrillic password typed into the password dialog, put on a file container, and the
// container opened again with the same password typed into the container prompt.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "baselib/passwords.h"
#include "dialogs/containerprompt.h"
#include "dialogs/passworddialog.h"
#include "modalhelper.h"
#include "pkiapi/container.h"
#include "testhome.h"
#include "wizard_fixture.h"

namespace {

// As long as the fields allow: 32 characters, 63 bytes, so a cut at 32 bytes would fall inside
// a letter.
const QString kLongest = QStringLiteral("7ЗимнийЛесТишинаГораРекаНебоСвет");

}  // namespace

class PasswordChangeTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        QVERIFY(setPassMinMax(8, 32, ""));
        demoPassword_ = makeDemoContainers(home_.filePath("demo")).toStdString();
        QVERIFY(!demoPassword_.empty());
    }

    void longCyrillicPasswordOpensTheContainerAgain() {
        QCOMPARE(kLongest.size(), 32);
        whenModalShown([&](QWidget* modal) {
            auto* form = qobject_cast<TMakePasswordForm*>(modal);
            QVERIFY(form != nullptr);
            // Typed as the keyboard would, within the fields' limit; QTest types Latin only.
            form->passwordEdit()->insert(kLongest);
            form->passwordConfirm()->insert(kLongest);
            form->saveButton()->click();
        });
        char newPassword[kPasswordBufferSize] = {};
        QCOMPARE(askNewPassword(newPassword, "Смена пароля шифрования контейнера"), 0);
        QCOMPARE(QString::fromUtf8(newPassword), kLongest);

        const std::string container = home_.filePath("demo/due.pfx").toStdString();
        {
            TLyX509Csp csp;
            QCOMPARE(csp.load(container, demoPassword_.c_str()), 0u);
            QCOMPARE(csp.changePassword(demoPassword_.c_str(), newPassword), 0u);
        }
        // What the holder types at the container prompt, kept the prompt's way.
        char typedAtPrompt[kPromptPasswordSize] = {};
        QVERIFY(checkPasswLen8(kLongest.toStdString(), typedAtPrompt, sizeof typedAtPrompt));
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
