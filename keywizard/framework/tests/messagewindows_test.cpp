// The message window (its size, buttons, defaults and Esc, its answers on screen) and the log
// capture window, driven as windows; their rules are tested without widgets in core/.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "core/messageboxflagcases.h"
#include "framework/messageview.h"
#include "framework/operationlog.h"

namespace {

// Answers the next modal dialog from the event loop once it is shown.
void answerNextModal(std::function<void(QWidget*)> answer) {
    // Control passes from here to the dialog's own event loop: the timer is queued, the test opens
    // the dialog, and its loop fires the timer. Calling the helper after the dialog would be too
    // late, since that call blocks.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // Stops the lambda before a null window reaches the answer; the test function is not left
        // by this return.
        QVERIFY(modal != nullptr);
        answer(modal);
    });
}

}  // namespace

// Two styles of driving a window are used: forms prepared directly and inspected without a modal
// loop, and blocking calls answered through answerNextModal. In the second style the answer is
// queued first, and what it reads from the form is read before the form closes.
class MessageWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void messageWindowIsWideEnoughForItsText() {
        TMessageViewForm form;
        // Five letters are swapped for five characters, so the text stays 500 long but gains 100
        // places to wrap; without them it would be a single unbreakable word.
        form.prepare(
            QString(500, QLatin1Char('w')).replace(QLatin1String("wwwww"), QLatin1String("word ")),
            mkError, msgButton(MsgButton::Ok));
        // Compares the whole form, with a slack of three pixels on the proportion of three to one.
        QVERIFY(form.width() >= 3 * form.height() - 3);
        QCOMPARE(form.windowTitle(), QString::fromUtf8("Ошибка"));
        QCOMPARE(form.shownPicture(), int(mkError));
    }

    void buttonsAppearInTableOrderFromTheRight() {
        TMessageViewForm form;
        form.prepare(
            QStringLiteral("?"), mkConfirmation,
            msgButton(MsgButton::Cancel) | msgButton(MsgButton::Yes) | msgButton(MsgButton::No));
        const auto& buttons = form.buttons();
        // A failed comparison leaves the test here, before the subscripts below reach past the end
        // of a shorter list.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->text(), QString::fromUtf8("Да"));
        QCOMPARE(buttons[1]->text(), QString::fromUtf8("Нет"));
        QCOMPARE(buttons[2]->text(), QString::fromUtf8("Отменить"));
        // Since right() is the last pixel inside the button, a button ending at pixel 100 needs
        // the next to start at 112 or later.
        QVERIFY(buttons[0]->geometry().right() + 12 < buttons[1]->x() + 1);
        QCOMPARE(buttons[2]->geometry().right() + 1, form.width() - 2);
        QCOMPARE(buttons[2]->y(), 6);
        QCOMPARE(buttons[2]->height(), 25);
        QVERIFY(buttons[0]->isDefault());
    }

    void escapeAndEnter_data() {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        const uint ok = msgButton(MsgButton::Ok);
        const uint okCancel = ok | msgButton(MsgButton::Cancel);
        // A lone OK is also the answer to Esc, so the result is 1 just as if it had been pressed.
        QTest::newRow("only OK closes with Esc") << ok << int(Qt::Key_Escape) << 1;
        // Enter takes the default button, OK, although Cancel is present too.
        QTest::newRow("Enter chooses OK") << okCancel << int(Qt::Key_Return) << 1;
        QTest::newRow("Abort answers Esc")
            << uint(msgButton(MsgButton::Abort) | msgButton(MsgButton::Retry))
            << int(Qt::Key_Escape) << 3;
    }
    void escapeAndEnter() {
        QFETCH(uint, buttons);
        QFETCH(int, key);
        QFETCH(int, expected);
        // The key goes to the dialog itself, not to one of its buttons, so the form's own key
        // handling decides the result.
        answerNextModal([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
        QCOMPARE(MessageView(QStringLiteral("text"), mkInformation, buttons), expected);
    }

    void escapeWithoutAnEscapeButtonDoesNotClose() {
        TMessageViewForm form;
        form.prepare(QStringLiteral("?"), mkConfirmation,
                     msgButton(MsgButton::Yes) | msgButton(MsgButton::No));
        form.show();
        // Neither Yes nor No answers Esc, so the key has to be swallowed; otherwise a question
        // could be closed without a choice.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    // The rows come from a shared helper, which has to supply the columns flags, pressed, kind and
    // result under the names and types that QFETCH asks for below.
    void messageBoxFlags_data() { addMessageBoxFlagCases(); }
    void messageBoxFlags() {
        QFETCH(uint, flags);
        QFETCH(int, pressed);
        QFETCH(int, kind);
        QFETCH(int, result);
        answerNextModal([pressed, kind](QWidget* modal) {
            auto* form = qobject_cast<TMessageViewForm*>(modal);
            QVERIFY(form != nullptr);
            // Checked before the click, because the click ends the dialog. A mismatch returns from
            // the lambda with the button not yet pressed.
            QCOMPARE(form->shownPicture(), kind);
            form->buttons().at(pressed)->click();
        });
        QCOMPARE(MessageViewBox(nullptr, QStringLiteral("?"), QString(), flags), result);
    }

    void libraryMessagesGoToTheMessageWindow() {
        installMessageViewForLibraries();
        QString caption;
        QString text;
        int buttons = 0;
        // The form exists only during the blocking call, so caption, text and button count are
        // copied out and compared later.
        answerNextModal([&](QWidget* modal) {
            auto* form = qobject_cast<TMessageViewForm*>(modal);
            QVERIFY(form != nullptr);
            caption = form->windowTitle();
            text = form->textLabel()->text();
            buttons = static_cast<int>(form->buttons().size());
            // Esc is enough to close it because the window has a single button, as in the first
            // row of escapeAndEnter.
            QTest::keyClick(form, Qt::Key_Escape);
        });
        qmrShowErrorMessage(0xC0000001u, "broken %d", 7);
        // The hook is global; it is cleared ahead of the comparisons so that a failing one cannot
        // leave it set.
        qmrSetShowMessageFunc(nullptr);
        QCOMPARE(caption, QString::fromUtf8("Ошибка"));
        QCOMPARE(text, QStringLiteral("broken 7"));
        QCOMPARE(buttons, 1);
    }

    void operationLogWindowWithoutYesShowsOk() {
        TCStringList lines;
        lines.add("строка", 0);
        TLogGrabViewForm form;
        form.prepare(lines, 16, QString(), QString());
        // Asked relative to the form, which is not on screen: plain visibility would be false for
        // both buttons and prove nothing.
        QVERIFY(!form.yesButton()->isVisibleTo(&form));
        QCOMPARE(form.noButton()->text(), QStringLiteral("Ok"));
        // Each collected line is closed with a newline, the last one included.
        QCOMPARE(form.collectedText(), QString::fromUtf8("строка\n"));
        QVERIFY(!form.noteLabel()->isVisibleTo(&form));
        QCOMPARE(form.windowTitle(), QString::fromUtf8("Результат операции"));
        QVERIFY(form.width() >= 3 * 145);
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MessageWindowsTest)
#include "messagewindows_test.moc"
