// The HSM token windows on the offscreen platform: what read mode offers, the properties
// dialog's checks, and the list bound to a file by the host setting, opened from the
// key-container prompt's "..." button and saved when a token is deleted.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "baselib/passwords.h"
#include "components/advancedlistview.h"
#include "components/compoundhistoryedit.h"
#include "dialogs/containerprompt.h"
#include "dialogs/deviceoptions.h"
#include "dialogs/modalresults.h"
#include "dialogs/pkiapidevices.h"
#include "dialogs/promptframe.h"
#include "framework/messageview.h"
#include "hsm/hsmtokenfile.h"
#include "hsm/hsmtokenpropsdlg.h"
#include "hsm/hsmtokensform.h"
#include "hsm/hsmtokenwindows.h"
#include "hsmsamples.h"
#include "modalhelper.h"
#include "testhome.h"

namespace {

// The text of a message window, which is then closed with the button of that result.
QString answerMessage(QWidget* modal, int result) {
    // For a window of another kind the text stays empty but the window is still closed, so the
    // test fails on the text instead of hanging in a modal loop.
    auto* message = qobject_cast<TMessageViewForm*>(modal);
    const QString text = message != nullptr ? message->textLabel()->text() : QString();
    qobject_cast<QDialog*>(modal)->done(result);
    return text;
}

}  // namespace

// The slots run one after another in one process, so the password limits, device options and token
// list that a test changes are put back at its end.
class HsmWindowsTest : public QObject {
    Q_OBJECT
  private:
    TestHome home_;

  private slots:
    // Qt Test runs none of the test slots if this one fails, so they can rely on the home folder.
    void initTestCase() { QVERIFY(home_.enter()); }

    void readModeOffersOnlySelectAndCancel() {
        TCHSMTokens tokens;
        tokens.append(sampleToken("Основний", "aa01", 1, kHsmTokenCriticalKeys));
        tokens.append(sampleToken("Резервний", "bb02", 2, 0));
        TCNoHsmAnswers answers;
        TCHsmTokenWork work(tokens, answers);
        THSMTokensForm form(nullptr, work, false);
        // isVisible() is false for any child of a window not yet shown, so without this the checks
        // for hidden controls would prove nothing.
        form.show();
        QVERIFY(!form.managementPanel()->isVisible());
        for (QAction* action : {form.addAction(), form.initializeAction(), form.deleteAction()}) {
            QVERIFY(!action->isVisible());
        }
        QCOMPARE(form.list()->topLevelItemCount(), 2);
        // OK waits for a selection, which the next step makes through the descriptor and not
        // through a row number.
        QVERIFY(!form.okAction()->isEnabled());
        form.selectDescriptor(tokens.at(0));
        QVERIFY(form.okAction()->isEnabled());
        QCOMPARE(form.selectedDescriptor(), tokens.at(0));
        // The row is taken from the selection, so the test does not depend on how the list orders
        // its tokens.
        QTreeWidgetItem* row = form.list()->selectedItems().first();
        QCOMPARE(row->text(0), QString("SoftHSM v2 #aa01"));
        QCOMPARE(row->text(1), QString("Основний"));
        // Critical keys are marked; the other token's row has an empty mark.
        QTreeWidgetItem* other = form.list()->topLevelItem(0) == row ? form.list()->topLevelItem(1)
                                                                     : form.list()->topLevelItem(0);
        QVERIFY(row->icon(0).pixmap(16).toImage() != other->icon(0).pixmap(16).toImage());

        // The same tokens and work object, now with the last argument true: the panel appears, and
        // deleting stays disabled because no row is selected.
        THSMTokensForm writing(nullptr, work, true);
        writing.show();
        QVERIFY(writing.managementPanel()->isVisible());
        QVERIFY(writing.addAction()->isEnabled());
        QVERIFY(!writing.deleteAction()->isEnabled());
    }

    void propertiesDialogRefusesBadNamesAndWantsEqualPins() {
        setPassMinMax(8, 32, "Test-Pin-777");
        TCHSMTokens tokens;
        tokens.append(sampleToken("Основний", "aa01", 1, 0));
        const TCHSMTokenDescriptor edited = sampleToken("Новий", "cc03", 3, 0);
        THsmTokenPropsDlg dialog(nullptr, tokens, edited);
        dialog.show();
        QCOMPARE(dialog.nameEdit()->getUCTextValue(), QString("Новий"));
        // OK follows the equality of the two entries: "abc" against an empty confirmation disables
        // it, and "abc" in both enables it.
        QTest::keyClicks(dialog.pinEdit(), "abc");
        QVERIFY(!dialog.okButton()->isEnabled());
        QTest::keyClicks(dialog.confirmEdit(), "abc");
        QVERIFY(dialog.okButton()->isEnabled());

        QStringList shown;
        // A name of blanks only, then the listed name in another case; both have to be refused.
        for (const char* name : {"   ", "основний"}) {
            dialog.nameEdit()->setUCTextValue(QString::fromUtf8(name));
            // The answer is arranged before the click, because the click opens the message window
            // that it closes.
            whenModalShown([&shown](QWidget* modal) { shown << answerMessage(modal, kModalOk); },
                           &dialog);
            dialog.okButton()->click();
            // A refused name leaves the dialog open for another try.
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].contains("Заполните поле 'Название слота'"));
        QVERIFY(shown[1].contains("Слот с названием 'основний' уже присутствует в списке!"));

        // The message windows may have taken the activation, so the dialog gets it back before the
        // key press.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Ctrl+Alt+1 replaces "abc" in both fields with the third argument of setPassMinMax()
        // above.
        QTest::keyClick(dialog.confirmEdit(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(dialog.pinEdit()->text(), QString("Test-Pin-777"));
        QCOMPARE(dialog.confirmEdit()->text(), QString("Test-Pin-777"));
        // The blanks around the name are accepted and removed: name() returns "Третій".
        dialog.nameEdit()->setUCTextValue(QStringLiteral(" Третій "));
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), kModalOk);
        QCOMPARE(dialog.name(), TCString("Третій"));
        QCOMPARE(dialog.soPin(), TCString("Test-Pin-777"));
        setPassMinMax(8, 32, "");
    }

    void fileBoundListOpensFromThePromptAndIsSavedOnChanges() {
        const QString file = home_.filePath("hsmTokens.ini");
        {
            // This list only writes the file and is gone before the binding, so the entry counted
            // below can come only from the file.
            TCHSMTokens tokens;
            tokens.append(sampleToken("Основний", "aa01", 1, 0));
            tokens.setFilePath(file.toStdString());
            QVERIFY(tokens.save(true));
        }
        setDeviceOptions(kDevOptHsmRead | kDevOptHsmWrite);
        // The binding adds kDevOptHsmTokenList to the options and keeps the read and write bits
        // set just before.
        QVERIFY(bindHsmTokenListToFile(file.toStdString()));
        QVERIFY(hasDeviceOptions(kDevOptHsmTokenList | kDevOptHsmRead | kDevOptHsmWrite));
        QCOMPARE(hsmTokens().count(), std::size_t(1));

        // "..." on the HSM type of a prompt for writing: the token list, and a question before
        // a token that this window did not initialise is used.
        TCtxPtromptFrame frame(nullptr, makePkiApiKeyDevices());
        frame.setFlags(PROMPT_WRITE);
        frame.fillDeviceTypes();
        frame.init("");
        frame.setDeviceType('$');
        QCOMPARE(frame.path(), TCString("$:"));
        QString question;
        // Runs while Button3Click() is still busy with the token list. It arranges the answer to
        // the question first and then triggers OK, which asks it. A failed QVERIFY in here leaves
        // only the lambda, not the test.
        whenModalShown([&question](QWidget* modal) {
            auto* form = qobject_cast<THSMTokensForm*>(modal);
            QVERIFY(form != nullptr);
            QVERIFY(form->managementPanel()->isVisible());
            form->selectDescriptor(hsmTokens().at(0));
            whenModalShown([&question](QWidget* asked) { question = answerMessage(asked, 7); },
                           form);
            form->okAction()->trigger();
        });
        frame.Button3Click();
        QVERIFY(question.contains("Выполнить инициализацию носителя 'Основний' перед генерацией"));
        // Answering the question with 7 still takes the token: its name follows "$:" in the path.
        QCOMPARE(frame.path(), TCString("$:SoftHSM v2 #aa01"));

        // Deleting in the window saves the file.
        TCString path;
        whenModalShown([](QWidget* modal) {
            auto* form = qobject_cast<THSMTokensForm*>(modal);
            QVERIFY(form != nullptr);
            form->selectDescriptor(hsmTokens().at(0));
            // The answer 6 confirms the deletion, and the row is gone as soon as the action
            // returns.
            whenModalShown([](QWidget* asked) { answerMessage(asked, 6); }, form);
            form->deleteAction()->trigger();
            QCOMPARE(form->list()->topLevelItemCount(), 0);
            // Closing the window without a choice makes selectHsmToken() return false, but the
            // deletion stands, in memory and in the file.
            form->reject();
        });
        QVERIFY(!selectHsmToken(path, true));
        QCOMPARE(hsmTokens().count(), std::size_t(0));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The exact bytes show that the whole file was written anew, with no section of the
        // deleted token left.
        QCOMPARE(saved.readAll(), QByteArray("[hsm]\ncount=0\n"));
        // The bound list and the device options are global and would otherwise reach whatever runs
        // next.
        resetHsmTokens();
        setDeviceOptions(0);
    }
};

QTEST_MAIN(HsmWindowsTest)
#include "windows_test.moc"
