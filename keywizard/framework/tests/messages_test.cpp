// The message window's rules (sizing, buttons, defaults and Esc) and the log capture window.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "framework/loggrabber.h"
#include "framework/messageview.h"
#include "framework/operationlog.h"
#include "framework/tcolor.h"

namespace {

// Answers the next modal dialog from the event loop once it is shown.
void answerNextModal(std::function<void(QWidget*)> answer) {
    // The zero timer fires only from a running event loop, so a test calls this helper first and
    // opens the blocking dialog afterwards; the dialog's own loop then runs the answer. The
    // callback is captured by value because the helper has returned by that time.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed check returns from the lambda only, so the answer is skipped while the test
        // function itself goes on.
        QVERIFY(modal != nullptr);
        answer(modal);
    });
}

// A text of `words` words with a known extent per character for the pure rule.
TextExtent fixedGlyphs(int chars, int wrapWidth) {
    constexpr int kGlyph = 7;
    constexpr int kLine = 15;
    // At least one character per line keeps the next division from dividing by zero when the wrap
    // width is under 7.
    const int perLine = std::max(1, wrapWidth / kGlyph);
    // Division rounded up: 2000 characters at wrap width 316 fit 45 to a line, so (2000 + 44) / 45
    // gives 45 lines, 675 pixels high.
    const int lines = (chars + perLine - 1) / perLine;
    return {std::min(chars, perLine) * kGlyph, lines * kLine};
}

// Lives at namespace scope because the log hook is a plain function and can carry no state of its
// own; the grabber test clears it before use.
std::vector<TCString> seenByPrevious;
void recordingOutput(TResult, const char* text) {
    seenByPrevious.emplace_back(text);
}

}  // namespace

// Qt Test runs initTestCase once before the other slots, and runs a slot that has a _data partner
// once for each row the partner adds. QFETCH finds a column by its name, so the two must agree on
// names and types.
class MessagesTest : public QObject {
    Q_OBJECT
  private slots:
    // Captions and button texts below are compared with Russian literals, so the language has to
    // be set before a form is prepared.
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void sizingRuleEndsThreeTimesWiderThanHigh_data() {
        QTest::addColumn<int>("chars");
        // Fits without widening: the text is 140 by 15, the client 15 + 47 + 4 = 66 high, and 3 *
        // 66 = 198 is already below the start width of 400.
        QTest::newRow("one line") << 20;
        QTest::newRow("long text") << 2000;
        QTest::newRow("very long text") << 9000;
    }
    void sizingRuleEndsThreeTimesWiderThanHigh() {
        QFETCH(int, chars);
        // Start width 400, 84 taken off it for the text, 47 added to the text height, and an upper
        // limit of 5000. A result at the limit would fail the step check, as 4600 is not a
        // multiple of 21.
        const MessageGeometry geometry{400, 84, 47, 5000};
        const TextExtent client =
            fitMessageClient(geometry, [chars](int w) { return fixedGlyphs(chars, w); });
        // For 2000 characters a width of 925 passes: 841 pixels hold 120 per line, 17 lines,
        // client height 306, and 918 < 925. One step less, 904, gives 18 lines and height 321, and
        // 963 is too much.
        QVERIFY(client.width * 1 > client.height * 3);
        // Widening happens in steps of 21 pixels from the start width.
        QCOMPARE((client.width - 400) % 21, 0);
        // The height must belong to the final width, so the text is measured again here at that
        // width instead of reusing an earlier measurement.
        QCOMPARE(client.height, fixedGlyphs(chars, client.width - 84).height + 47 + 4);
    }

    void sizingRuleWidensByTheOverflowOfAnUnbreakableText() {
        const MessageGeometry geometry{400, 84, 47, 5000};
        // The text needs 600 pixels however it is wrapped.
        const TextExtent client = fitMessageClient(geometry, [](int) {
            // Ignores the wrap width, unlike fixedGlyphs. The start leaves 400 - 84 = 316 pixels,
            // so the client has to grow to 686, which is off the 21 pixel grid.
            return TextExtent{600, 15};
        });
        QCOMPARE(client.width, 84 + 600 + 2);
    }

    void sizingRuleStopsAtTheScreenWidth() {
        const MessageGeometry geometry{400, 84, 47, 500};
        const TextExtent client = fitMessageClient(geometry, [](int w) {
            // A height of 4000 at each width makes the proportion unreachable, so only the limit
            // can end the widening. Steps of 21 from 400 would go from 484 to 505, hence the exact
            // 500 shows that the result is cut to the limit.
            return TextExtent{w, 4000};
        });
        QCOMPARE(client.width, 500);
    }

    void messageWindowIsWideEnoughForItsText() {
        // The replacement keeps the length: 100 groups of five letters become 100 short words with
        // a space, 500 characters that can wrap.
        TMessageViewForm form;
        form.prepare(
            QString(500, QLatin1Char('w')).replace(QLatin1String("wwwww"), QLatin1String("word ")),
            mkError, msgButton(MsgButton::Ok));
        // Allows three pixels less than the strict proportion that the pure rule is held to.
        QVERIFY(form.width() >= 3 * form.height() - 3);
        QCOMPARE(form.windowTitle(), QString::fromUtf8("Ошибка"));
        QCOMPARE(form.shownPicture(), int(mkError));
    }

    void buttonsAppearInTableOrderFromTheRight() {
        TMessageViewForm form;
        // Cancel is named first on purpose of the check: the mask carries no order, so the order
        // seen below comes from the form.
        form.prepare(
            QStringLiteral("?"), mkConfirmation,
            msgButton(MsgButton::Cancel) | msgButton(MsgButton::Yes) | msgButton(MsgButton::No));
        const auto& buttons = form.buttons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->text(), QString::fromUtf8("Да"));
        QCOMPARE(buttons[1]->text(), QString::fromUtf8("Нет"));
        QCOMPARE(buttons[2]->text(), QString::fromUtf8("Отменить"));
        // QRect::right() is x + width - 1, so this asks for at least 11 free pixels between the
        // two buttons.
        QVERIFY(buttons[0]->geometry().right() + 12 < buttons[1]->x() + 1);
        // The row is anchored at the right: the last button ends two pixels before the window's
        // edge.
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
        QTest::newRow("only OK closes with Esc") << ok << int(Qt::Key_Escape) << 1;
        QTest::newRow("Enter chooses OK") << okCancel << int(Qt::Key_Return) << 1;
        // With neither OK nor Cancel present, Esc picks Abort and the call returns 3.
        QTest::newRow("Abort answers Esc")
            << uint(msgButton(MsgButton::Abort) | msgButton(MsgButton::Retry))
            << int(Qt::Key_Escape) << 3;
    }
    void escapeAndEnter() {
        QFETCH(uint, buttons);
        QFETCH(int, key);
        QFETCH(int, expected);
        // Queued before MessageView, which returns only when the window is closed; a key that did
        // not close it would leave the test waiting.
        answerNextModal([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
        QCOMPARE(MessageView(QStringLiteral("text"), mkInformation, buttons), expected);
    }

    void escapeWithoutAnEscapeButtonDoesNotClose() {
        TMessageViewForm form;
        form.prepare(QStringLiteral("?"), mkConfirmation,
                     msgButton(MsgButton::Yes) | msgButton(MsgButton::No));
        // Shown without a modal loop, because the window is expected to stay open and a blocking
        // call would not return.
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    void messageBoxFlags_data() {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("question yes/no: yes") << 0x24u << 0 << int(mkConfirmation) << 6;
        QTest::newRow("question yes/no: no") << 0x24u << 1 << int(mkConfirmation) << 7;
        QTest::newRow("warning abort/retry/ignore") << 0x32u << 2 << int(mkWarning) << 5;
        QTest::newRow("information, OK") << 0x40u << 0 << int(mkInformation) << 1;
        // The pressed column is a position in the row of buttons, not an identifier: Cancel stands
        // at 0 here, ahead of Retry, and gives 2.
        QTest::newRow("error cancel/retry: cancel") << 0x15u << 0 << int(mkError) << 2;
    }
    void messageBoxFlags() {
        QFETCH(uint, flags);
        QFETCH(int, pressed);
        QFETCH(int, kind);
        QFETCH(int, result);
        QCOMPARE(messageKindFromBoxFlags(flags), kind);
        answerNextModal([pressed](QWidget* modal) {
            auto* form = qobject_cast<TMessageViewForm*>(modal);
            QVERIFY(form != nullptr);
            form->buttons().at(pressed)->click();
        });
        QCOMPARE(MessageViewBox(nullptr, QStringLiteral("?"), QString(), flags), result);
    }

    void libraryMessagesGoToTheMessageWindow() {
        installMessageViewForLibraries();
        QString caption;
        QString text;
        int buttons = 0;
        // Capturing by reference works because the locals outlive the blocking call below. The
        // values are read before Esc closes the form.
        answerNextModal([&](QWidget* modal) {
            auto* form = qobject_cast<TMessageViewForm*>(modal);
            QVERIFY(form != nullptr);
            caption = form->windowTitle();
            text = form->textLabel()->text();
            buttons = static_cast<int>(form->buttons().size());
            QTest::keyClick(form, Qt::Key_Escape);
        });
        qmrShowErrorMessage(0xC0000001u, "broken %d", 7);
        // Taken out before the comparisons, since a failed one returns at once and would leave the
        // hook in place for later tests.
        qmrSetShowMessageFunc(nullptr);
        QCOMPARE(caption, QString::fromUtf8("Ошибка"));
        QCOMPARE(text, QStringLiteral("broken 7"));
        QCOMPARE(buttons, 1);
    }

    void boxResultOfAButtonWithoutOneIsEight() {
        QCOMPARE(boxResultForModal(12, msgButton(MsgButton::All)), kBoxResultUnmatched);
    }

    void grabberCollectsAndPassesLinesOn() {
        seenByPrevious.clear();
        // The recorder is installed before the grabber is built, which makes it the previous
        // output that the grabber has to pass lines on to.
        TLogOutFunc before = csSetZQ_HLogOutFunc(&recordingOutput);
        {
            TCLogGrabber grabber;
            ZQ_HLogFmtText(0, "first %d", 1);
            ZQ_HLogFmtText(0xC0800024u, "failed");
            const TCStringList lines = grabber.lines();
            QCOMPARE(lines.count(), std::size_t(2));
            QCOMPARE(QString::fromStdString(lines.at(0)), QStringLiteral("first 1"));
            // The code travels in a pointer-sized integer; the cast back to 32 bits gives the same
            // value whether or not it was sign-extended.
            QCOMPARE(static_cast<std::uint32_t>(lines.objectAt(1)), 0xC0800024u);
        }
        // Logged after the grabber's scope has ended, so this line reaches the recorder directly.
        // The total is 3: two passed on and this one.
        ZQ_HLogFmtText(0, "after");
        csSetZQ_HLogOutFunc(before);
        QCOMPARE(seenByPrevious.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(seenByPrevious.back()), QStringLiteral("after"));
    }

    void operationLogColoursAndPicture() {
        TCStringList lines;
        lines.add("Сервер ответил", 0);
        lines.add("ошибка", static_cast<std::intptr_t>(0xC0C00001u));
        lines.add("готово", 0);
        // The first and third lines both carry code 0 yet differ in colour, so the text takes part
        // in the choice as well as the code.
        QCOMPARE(operationLineColour(lines.objectAt(0), QString::fromUtf8(lines.at(0))), kClNavy);
        QCOMPARE(operationLineColour(lines.objectAt(1), QString::fromUtf8(lines.at(1))), kClMaroon);
        QCOMPARE(operationLineColour(lines.objectAt(2), QString::fromUtf8(lines.at(2))), kClBlack);
        // An error only on an earlier line keeps the information picture.
        QCOMPARE(operationLogPicture(0, lines), 2);
        // The failing code is now on the last line, which turns the picture from 2 to 3.
        lines.add("сбой", static_cast<std::intptr_t>(0xC0000001u));
        QCOMPARE(operationLogPicture(0, lines), 3);
        // The question flag outranks the failing last line, and the error flag needs no lines at
        // all.
        QCOMPARE(operationLogPicture(kOpLogQuestion, lines), 1);
        QCOMPARE(operationLogPicture(kOpLogError, TCStringList()), 3);
    }

    void operationLogWindowWithoutYesShowsOk() {
        TCStringList lines;
        lines.add("строка", 0);
        TLogGrabViewForm form;
        form.prepare(lines, 16, QString(), QString());
        // The form is not shown here, so isVisible() would be false for each child; isVisibleTo()
        // tells whether the child would appear with the form.
        QVERIFY(!form.yesButton()->isVisibleTo(&form));
        QCOMPARE(form.noButton()->text(), QStringLiteral("Ok"));
        QCOMPARE(form.collectedText(), QString::fromUtf8("строка\n"));
        QVERIFY(!form.noteLabel()->isVisibleTo(&form));
        QCOMPARE(form.windowTitle(), QString::fromUtf8("Результат операции"));
        QVERIFY(form.width() >= 3 * 145);
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
